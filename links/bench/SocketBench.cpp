// Throughput of the asynchronous sockets on loopback, driven by the poll event source: a 64 MiB
// block sent with StartSend, 64 MiB received through read notices, and 1000 instant messages to
// one listener.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "links/InstantMessage.h"
#include "links/KovAsyncSocket.h"
#include "links/ListeningSocket.h"
#include "platform/net/SocketEvents.h"
#include "sms/Sender.h"
#include "sms/Sms.h"

namespace {

// The block both transfer tests move, 64 MiB; the printed rate divides it by 1e6, about 67.1 MB,
// by the elapsed seconds.
constexpr size_t kBlock = 64u * 1024 * 1024;

// Seconds since start as a double, measured on the steady clock so that a change of the wall clock
// cannot skew a rate.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Accepts one connection into a socket made by the factory.
template <class S> class OneShotListener : public CAsyncSocket {
public:
    // Null until the accept notice arrives; Connect polls it to know the connection is in, and it
    // owns the accepted socket until the listener is destroyed.
    std::unique_ptr<S> accepted;

protected:
    void OnAccept(int) override {
        accepted = std::make_unique<S>();
        Accept(*accepted);
    }
};

// Reads everything with large reads.
class BulkReader : public CAsyncSocket {
public:
    size_t total = 0;

protected:
    // One static 256 KiB buffer serves every read, so reads stay large without an allocation each;
    // the bytes are dropped, only their count is kept, and a failed or empty read adds nothing.
    void OnReceive(int) override {
        static char buf[256 * 1024];
        int n = Receive(buf, sizeof buf);
        if (n > 0)
            total += static_cast<size_t>(n);
    }
};

// Writes a block with large sends whenever the socket takes data.
class BulkWriter : public CAsyncSocket {
public:
    std::string block;
    size_t sent = 0;

protected:
    // Sends until the socket takes no more (n <= 0), then returns and resumes from sent at the
    // next write notice; once the whole block is out, only close notices are left on.
    void OnSend(int) override {
        while (sent < block.size()) {
            int n = Send(block.data() + sent, static_cast<int>(block.size() - sent));
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
        AsyncSelect(FD_CLOSE);
    }
};

class CountingReader : public CKovAsyncSocket {
public:
    size_t total = 0;

protected:
    // Tallies each chunk before the base class handles it.
    void OnDataReceived(int length) override {
        total += static_cast<size_t>(length);
        CKovAsyncSocket::OnDataReceived(length);
    }
};

class Completing : public CKovAsyncSocket {
public:
    bool done = false;

protected:
    // Set when the StartSend run reports completion; SendBlock prints INCOMPLETE if its wait ended
    // first.
    void OnSendComplete() override { done = true; }
};

template <class Server, class Client>
bool Connect(CPollEventSource& events, OneShotListener<Server>& listener, Client& client) {
    CString address;
    UINT port = 0;
    // Port 0 lets the system pick a free loopback port, read back by GetSockName for the client to
    // connect to.
    if (!listener.Create(0, 1, FD_ACCEPT, "127.0.0.1") || !listener.Listen(5) ||
        !listener.GetSockName(address, port) || !client.Create(0, 1, FD_CONNECT))
        return false;
    client.Connect("127.0.0.1", port);
    // True only if the listener accepted within 5 s; the client's Connect result is not checked,
    // the accept is what counts.
    return events.RunUntil([&] { return listener.accepted != nullptr; }, 5000);
}

void SendBlock(CPollEventSource& events) {
    OneShotListener<BulkReader> listener;
    Completing sender;
    if (!Connect(events, listener, sender))
        return std::puts("StartSend: no connection"), void();
    // The accepted reader gets read and close notices before the send begins.
    listener.accepted->AsyncSelect(FD_READ | FD_CLOSE);
    std::string block(kBlock, 'b');
    auto start = std::chrono::steady_clock::now();
    sender.SetEvents(FD_CLOSE);
    sender.StartSend(block.data(), static_cast<int>(block.size()));
    // Gives up after 120 s; the rate is printed even then, from whatever time passed.
    events.RunUntil([&] { return listener.accepted->total == kBlock; }, 120000);
    double s = Seconds(start);
    std::printf("StartSend of 64 MiB: %.1f MB/s (%s)\n", kBlock / 1e6 / s,
                sender.done ? "complete" : "INCOMPLETE");
}

void ReceiveBlock(CPollEventSource& events) {
    OneShotListener<BulkWriter> listener;
    CountingReader reader;
    if (!Connect(events, listener, reader))
        return std::puts("read notices: no connection"), void();
    reader.SetEvents(FD_READ | FD_CLOSE);
    listener.accepted->block.assign(kBlock, 'r');
    auto start = std::chrono::steady_clock::now();
    // Turning on write notices is what sets the writer going, so the timer started just before
    // covers the whole transfer.
    listener.accepted->AsyncSelect(FD_WRITE | FD_CLOSE);
    events.RunUntil([&] { return reader.total == kBlock; }, 120000);
    double s = Seconds(start);
    std::printf("64 MiB through read notices (1023 bytes each): %.1f MB/s (%zu bytes)\n",
                kBlock / 1e6 / s, reader.total);
}

class Sink : public CIListeningSocketOwner, public CIIncomingSmsSink {
public:
    _CSender account{"bench"};
    int count = 0;
    _CSender* GetListeningAccount() override { return &account; }
    void MarkModified() override {}
    // Deleting each message leaves the account's boxes empty and no held box is given, so the
    // unseen count stays 0 and kMaxUnseen never refuses.
    LRESULT DeliverIncomingSms(_CSms* pSms, _CSender*) override {
        delete pSms;
        ++count;
        return 1;
    }
};

void InstantMessages(CPollEventSource& events) {
    Sink sink;
    CListeningSocket listener(&sink, &sink);
    CString address;
    UINT port = 0;
    if (!listener.Create(0, 1, FD_ALL_EVENTS, "127.0.0.1") || !listener.Listen(5) ||
        !listener.GetSockName(address, port))
        return std::puts("instant messages: no listener"), void();
    // Sends go to this listener's port; set back to 0 at the end.
    SetInstantMessageSendPortForTesting(port);
    // All the messages come from this one address, of which the listener files ten a minute:
    // its clock moves on a minute at each one it files, so that the road is timed, not the limit.
    long long minutes = 0;
    // Each reading moves a minute on: a message stamped 60000 is erased when the next reads
    // 120000, since 120000 - 60000 >= 60000, so the per-peer limit never refuses one; the previous
    // clock is kept to be restored.
    CListeningSocket::Clock clock =
        CListeningSocket::SetClockForTesting([&minutes] { return ++minutes * 60000; });
    _CSender from("sender");
    const int kMessages = 1000;
    int failed = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i) {
        if (SendInstantMessage(from, "127.0.0.1", "基准测试的一条即时消息", "bench") != 0)
            ++failed;
        // Keep the listener's queue short, as a user's copy would.
        events.Pump(0);
    }
    // Done when every message was either delivered or failed to send, or after 60 s.
    events.RunUntil([&] { return sink.count + failed == kMessages; }, 60000);
    double s = Seconds(start);
    std::printf("instant messages: %.0f messages/s (%d delivered, %d failed)\n", kMessages / s,
                sink.count, failed);
    SetInstantMessageSendPortForTesting(0);
    CListeningSocket::SetClockForTesting(std::move(clock));
}

} // namespace

int main() {
    CPollEventSource events;
    // Every socket and timer here runs on this poll source; it is detached before events goes out
    // of scope.
    AfxSetSocketEventSource(&events);
    SendBlock(events);
    ReceiveBlock(events);
    InstantMessages(events);
    AfxSetSocketEventSource(nullptr);
    return 0;
}
