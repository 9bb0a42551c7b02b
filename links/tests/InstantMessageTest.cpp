#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "links/InstantMessage.h"
#include "links/ListeningSocket.h"
#include "platform/base/tests/TempFolder.h"
#include "sms/Sender.h"
#include "sms/Sms.h"
#include "testsupport/SocketTestSupport.h"

extern char** environ;

using test_net::ListenOnLoopback;
using test_net::RecordingSocket;
using test_net::ScopedPollSource;

namespace {

// One running copy of the program as far as instant messages go: an account, the document that
// owns the listener, and the manager that takes delivered messages.
class Copy : public CIListeningSocketOwner, public CIIncomingSmsSink {
public:
    explicit Copy(const char* name, int backlog = 5) : account(name) {
        listener = std::make_unique<CListeningSocket>(this, this);
        port = ListenOnLoopback(*listener, backlog);
    }

    _CSender* GetListeningAccount() override { return &account; }
    void MarkModified() override { ++modified; }
    LRESULT DeliverIncomingSms(_CSms* pSms, _CSender* pAccount) override {
        EXPECT_EQ(&account, pAccount);
        delivered.emplace_back(pSms);
        return 1;
    }
    _CSmsBox* GetHeldMessages() override { return &held; }

    // Sends from this copy to another listening on its port.
    int SendTo(const Copy& to, const CString& content, const CString& subject = "",
               LPCTSTR address = "127.0.0.1") {
        UINT old = SetInstantMessageSendPortForTesting(to.port);
        int result = SendInstantMessage(account, address, content, subject);
        SetInstantMessageSendPortForTesting(old == kInstantMessagePort ? 0 : old);
        return result;
    }

    _CSender account;
    // Messages taken but not filed yet (the manager's holding box).
    _CSmsBox held;
    std::unique_ptr<CListeningSocket> listener;
    UINT port = 0;
    int modified = 0;
    std::vector<std::unique_ptr<_CSms>> delivered;
};

// A shorter time for a connection to bring its record, for one test.
class ScopedReadLimit {
public:
    explicit ScopedReadLimit(UINT ms) : m_old(CListeningSocket::SetReadLimitMs(ms)) {}
    ~ScopedReadLimit() { CListeningSocket::SetReadLimitMs(m_old); }

private:
    UINT m_old;
};

// The listener's clock at a time the test sets, for one test.
class ScopedClock {
public:
    ScopedClock()
        : m_old(CListeningSocket::SetClockForTesting([this] { return now; })) {}
    ~ScopedClock() { CListeningSocket::SetClockForTesting(m_old); }
    long long now = 1000000;

private:
    CListeningSocket::Clock m_old;
};

class InstantMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0u, a.port);
        ASSERT_NE(0u, b.port);
        ASSERT_NE(kInstantMessagePort, a.port);
        ASSERT_NE(kInstantMessagePort, b.port);
    }
    void TearDown() override { SetInstantMessageSendPortForTesting(0); }

    bool WaitForDelivered(Copy& c, size_t n, int ms = 5000) {
        return events.RunUntil([&] { return c.delivered.size() >= n; }, ms);
    }
    // Writes the record to the copy from a socket bound to the local address, and waits until
    // the copy is done with the connection.
    void SendRaw(Copy& to, const InstantMessageRecord& record, const char* from = "127.0.0.1") {
        RecordingSocket peer;
        ASSERT_TRUE(peer.Create(0, 1, FD_CONNECT | FD_CLOSE, from));
        peer.Connect("127.0.0.1", to.port);
        ASSERT_TRUE(events.RunUntil([&] { return peer.Count("connect:0") == 1; }));
        std::vector<BYTE> bytes = StoreInstantMessage(record);
        ASSERT_EQ(static_cast<int>(bytes.size()),
                  peer.Send(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_TRUE(events.RunUntil([&] { return peer.Count("close:0") == 1; }));
        ASSERT_TRUE(events.RunUntil([&] { return to.listener->GetOpenConnections() == 0; }));
    }

    ScopedPollSource events{2000, 2000};
    Copy a{"甲"};
    Copy b{"乙"};
};

TEST_F(InstantMessageTest, MessageGoesToTheOtherCopyAndTheReplyComesBack) {
    a.account.GetRecord().m_remote.m_strSignature = "小甲";
    ASSERT_EQ(0, a.SendTo(b, "今晚七点见", "约会"));
    ASSERT_TRUE(WaitForDelivered(b, 1));
    const _CSms& got = *b.delivered[0];
    EXPECT_EQ(CString("今晚七点见"), got.m_strContent);
    EXPECT_EQ(CString("约会"), got.m_strSubject);
    EXPECT_EQ(CString("小甲"), got.m_sender.GetName());
    EXPECT_EQ(CString("127.0.0.1"), got.m_sender.GetCode());
    EXPECT_EQ(CString("乙"), got.m_recipient.m_str);
    EXPECT_EQ(_CSms::KIND_INSTANT, got.m_nKind);
    EXPECT_EQ(_CSms::STATE_HELD, got.GetState());
    EXPECT_EQ(1, b.modified);

    // The reply goes to the address the message brought; without a signature the name signs.
    ASSERT_EQ(0, b.SendTo(a, "好的", "", got.m_sender.GetCode()));
    ASSERT_TRUE(WaitForDelivered(a, 1));
    EXPECT_EQ(CString("好的"), a.delivered[0]->m_strContent);
    EXPECT_EQ(CString("乙\n127.0.0.1"), a.delivered[0]->m_sender.m_str);
    EXPECT_EQ(1, a.modified);
    events.Settle(50);
    EXPECT_EQ(0, b.listener->GetOpenConnections());
}

TEST_F(InstantMessageTest, TwoMessagesAreTwoConnectionsAndALongOneIsNeverSplit) {
    CString longText;
    for (int i = 0; i < 400; ++i)
        longText += "长消息";
    ASSERT_EQ(0, a.SendTo(b, "第一条"));
    ASSERT_EQ(0, a.SendTo(b, longText));
    ASSERT_TRUE(WaitForDelivered(b, 2));
    EXPECT_EQ(CString("第一条"), b.delivered[0]->m_strContent);
    EXPECT_EQ(longText, b.delivered[1]->m_strContent);
    EXPECT_EQ(2400, b.delivered[1]->m_nSize);
}

TEST_F(InstantMessageTest, WireHoldsThreeArchiveStringsAndNothingElse) {
    RecordingSocket raw;
    std::unique_ptr<RecordingSocket> conn;
    raw.onAccept = [&](RecordingSocket& l, int) {
        conn = std::make_unique<RecordingSocket>();
        ASSERT_TRUE(l.Accept(*conn));
        conn->AsyncSelect(FD_READ | FD_CLOSE);
    };
    UINT port = ListenOnLoopback(raw);
    SetInstantMessageSendPortForTesting(port);
    ASSERT_EQ(0, SendInstantMessage(a.account, "127.0.0.1", "内容", "主题"));
    ASSERT_TRUE(events.RunUntil([&] { return conn && conn->Count("close:0") == 1; }));
    InstantMessageRecord expected{"内容", "甲\n127.0.0.1", "主题"};
    std::vector<BYTE> bytes = StoreInstantMessage(expected);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), conn->received);
}

TEST_F(InstantMessageTest, UnreachableAddressOrOversizedRecordFailsWith1000) {
    // Nobody listens on this port any more.
    RecordingSocket gone;
    UINT deadPort = ListenOnLoopback(gone);
    gone.Close();
    SetInstantMessageSendPortForTesting(deadPort);
    for (const char* address : {"127.0.0.1", "13800138000", "no such host", "张三", ""})
        EXPECT_EQ(1000, SendInstantMessage(a.account, address, "hi", "")) << address;

    // Over the limit: refused before any connection is made.
    RecordingSocket watcher;
    watcher.onAccept = [](RecordingSocket&, int) {};
    UINT port = ListenOnLoopback(watcher);
    SetInstantMessageSendPortForTesting(port);
    CString huge(CString('x', kInstantMessageMaxRecord));
    EXPECT_EQ(1000, SendInstantMessage(a.account, "127.0.0.1", huge, ""));
    events.Settle(100);
    EXPECT_EQ(0, watcher.Count("accept"));
    // Just under the limit still goes.
    CString fits(CString('x', kInstantMessageMaxRecord - 64));
    ASSERT_EQ(0, a.SendTo(b, fits));
    ASSERT_TRUE(WaitForDelivered(b, 1));
    EXPECT_EQ(fits, b.delivered[0]->m_strContent);
}

TEST_F(InstantMessageTest, CompleteRecordIsTakenWithoutWaitingForThePeerToClose) {
    RecordingSocket peer;
    ASSERT_TRUE(peer.Create(0, 1, FD_CONNECT | FD_READ | FD_CLOSE));
    peer.Connect("127.0.0.1", b.port);
    ASSERT_TRUE(events.RunUntil([&] { return peer.Count("connect:0") == 1; }));
    std::vector<BYTE> bytes = StoreInstantMessage({"不关的连接", "丁\n10.0.0.9", ""});
    ASSERT_EQ(static_cast<int>(bytes.size()),
              peer.Send(bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_TRUE(WaitForDelivered(b, 1));
    EXPECT_EQ(CString("丁\n127.0.0.1"), b.delivered[0]->m_sender.m_str);
    // The listener ends the connection itself.
    ASSERT_TRUE(events.RunUntil([&] { return peer.Count("close:0") == 1; }));
    EXPECT_EQ(0, b.listener->GetOpenConnections());
}

// ---- Peers that claim to be others or flood ------------------------------------------------

TEST_F(InstantMessageTest, ARecordIsFiledUnderTheAddressItCameFromAndTheReplyGoesThere) {
    SendRaw(b, {"冒充的消息", "丁\n10.9.8.7", "主题"});
    ASSERT_TRUE(WaitForDelivered(b, 1));
    const _CSms& got = *b.delivered[0];
    EXPECT_EQ(CString("丁"), got.m_sender.GetName()) << "the stated name stays";
    ASSERT_EQ(CString("127.0.0.1"), got.m_sender.GetCode());

    ASSERT_EQ(0, b.SendTo(a, "回复", "", got.m_sender.GetCode()));
    ASSERT_TRUE(WaitForDelivered(a, 1));
    EXPECT_EQ(CString("回复"), a.delivered[0]->m_strContent);
}

TEST(InstantMessageRecord, TheSenderKeepsItsNameAndTakesThePeersAddress) {
    const struct {
        const char* stated;
        const char* peer;
        const char* filed;
    } cases[] = {
        {"丁\n10.9.8.7", "127.0.0.1", "丁\n127.0.0.1"},
        {"丁\n127.0.0.1", "127.0.0.1", "丁\n127.0.0.1"},
        {"丁", "127.0.0.1", "丁\n127.0.0.1"},           // the sender could not read its address
        {"10.9.8.7", "127.0.0.1", "127.0.0.1"},         // an address alone names nobody
        {"1.2.3.4\n10.9.8.7", "127.0.0.1", "1.2.3.4\n127.0.0.1"}, // a name that looks like one
        {"丁\n10.9.8.7", "", ""},                        // no peer known: nothing to file
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString(c.filed), InstantMessageSenderFromPeer(c.stated, c.peer)) << c.stated;
}

TEST_F(InstantMessageTest, APeerFilesTenMessagesAMinuteAndTheRestAreDropped) {
    ScopedClock clock;
    for (int i = 0; i < 11; ++i) {
        CString text;
        text.Format("第%d条", i + 1);
        ASSERT_EQ(0, a.SendTo(b, text));
        // Taken one by one, so that the listener's queue never fills.
        ASSERT_TRUE(WaitForDelivered(b, std::min<size_t>(i + 1, 10)));
    }
    events.Settle(50);
    ASSERT_EQ(0, b.listener->GetOpenConnections());
    EXPECT_EQ(10u, b.delivered.size()) << "the eleventh within the minute is dropped";

    // Another machine is not held back by the first.
    SendRaw(b, {"别的机器", "戊\n127.0.0.2", ""}, "127.0.0.2");
    ASSERT_EQ(11u, b.delivered.size());
    EXPECT_EQ(CString("戊\n127.0.0.2"), b.delivered[10]->m_sender.m_str);

    // A moment before the minute is up the first is still held back; then it may go on.
    clock.now += 59999;
    SendRaw(b, {"还早", "甲\n127.0.0.1", ""});
    EXPECT_EQ(11u, b.delivered.size());
    clock.now += 1;
    SendRaw(b, {"一分钟后", "甲\n127.0.0.1", ""});
    ASSERT_EQ(12u, b.delivered.size());
    EXPECT_EQ(CString("一分钟后"), b.delivered[11]->m_strContent);
}

TEST_F(InstantMessageTest, NothingIsFiledWhileTooManyMessagesWaitUnseen) {
    // Unseen messages wait in the account (filed, unread) or in the manager (not filed yet).
    for (bool inAccount : {true, false}) {
        SCOPED_TRACE(inAccount ? "in the account" : "held");
        Copy c{"丙"};
        _CSmsBox* box = inAccount ? static_cast<_CSmsBox*>(
                                        c.account.GetRootSmsBox().FindSubBoxByType(0))
                                  : &c.held;
        ASSERT_NE(box, nullptr);
        _CSms* first = nullptr;
        for (int i = 0; i < CListeningSocket::kMaxUnseen; ++i) {
            auto* sms = new _CSms("");
            sms->m_nKind = _CSms::KIND_INSTANT;
            sms->SetState(inAccount ? _CSms::STATE_UNREAD : _CSms::STATE_HELD);
            box->AddSms(sms);
            first = first != nullptr ? first : sms;
        }
        // Read messages and unread ones of other kinds do not count.
        auto* read = new _CSms("");
        read->m_nKind = _CSms::KIND_INSTANT;
        read->SetState(_CSms::STATE_READ);
        box->AddSms(read);
        auto* mobile = new _CSms("");
        mobile->SetState(_CSms::STATE_UNREAD);
        box->AddSms(mobile);
        SendRaw(c, {"满了", "甲\n127.0.0.1", ""});
        EXPECT_TRUE(c.delivered.empty());
        EXPECT_EQ(0, c.modified);

        // One seen (or filed away read): room for one more.
        if (inAccount)
            first->SetRead(TRUE);
        else
            box->RemoveMessage(first, TRUE);
        SendRaw(c, {"有空了", "甲\n127.0.0.1", ""});
        ASSERT_EQ(1u, c.delivered.size());
        EXPECT_EQ(CString("有空了"), c.delivered[0]->m_strContent);
    }
}

// ---- Bad peers ----------------------------------------------------------------------------

// What a hostile or broken peer writes, and whether it closes afterwards.
struct BadInput {
    const char* name;
    std::string bytes;
    bool closes;
};

std::string Le(unsigned long long v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::vector<BadInput> BadInputs() {
    std::vector<BYTE> good = StoreInstantMessage({"完整", "x\n1.2.3.4", "s"});
    std::string half(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    return {
        {"garbage", "GET / HTTP/1.0\r\n\r\n\x01\x02", true},
        {"gigabytes announced, 4-byte form", "\xFF" + Le(0xFFFF, 2) + Le(0x40000000, 4) + "abc",
         false},
        {"gigabytes announced, 8-byte form",
         "\xFF" + Le(0xFFFF, 2) + Le(0xFFFFFFFF, 4) + Le(0x100000000ULL, 8) + "abc", false},
        {"wide string of odd length", "\xFF" + Le(0xFFFE, 2) + "\x03" + std::string("a\0b\0c", 5),
         true},
        {"half a record", half, true},
        {"silent peer", "", false},
        {"record over the limit", "\xFF" + Le(0xFFFF, 2) + Le(70000, 4) + std::string(70000, 'o'),
         false},
    };
}

TEST_F(InstantMessageTest, BadInputIsDroppedWithoutHoldingUpTheNextGoodMessage) {
    ScopedReadLimit limit(1500);
    for (const BadInput& bad : BadInputs()) {
        SCOPED_TRACE(bad.name);
        b.delivered.clear();
        auto peer = std::make_unique<RecordingSocket>();
        ASSERT_TRUE(peer->Create(0, 1, FD_CONNECT | FD_CLOSE));
        peer->Connect("127.0.0.1", b.port);
        ASSERT_TRUE(events.RunUntil([&] { return peer->Count("connect:0") == 1; }));
        // Written as the socket takes it: the large record needs several rounds.
        size_t written = 0;
        ASSERT_TRUE(events.RunUntil([&] {
            if (written < bad.bytes.size()) {
                int n = peer->Send(bad.bytes.data() + written,
                                   static_cast<int>(bad.bytes.size() - written));
                if (n > 0)
                    written += static_cast<size_t>(n);
            }
            return written == bad.bytes.size() ||
                   peer->Count("close:0") + peer->Count("close:10054") > 0;
        }));
        if (bad.closes)
            peer->ShutDown(CAsyncSocket::sends);

        // The good message arrives while the bad peer may still be connected.
        ASSERT_EQ(0, a.SendTo(b, "之后的好消息"));
        ASSERT_TRUE(WaitForDelivered(b, 1, 3000));
        EXPECT_EQ(CString("之后的好消息"), b.delivered[0]->m_strContent);
        // Whatever the bad peer did, it ends with its connection closed by the listener.
        ASSERT_TRUE(events.RunUntil([&] { return b.listener->GetOpenConnections() == 0; }, 4000));
        events.Settle(50);
        EXPECT_EQ(1u, b.delivered.size());
    }
}

TEST(InstantMessageRecord, OnlyTheStoredSenderFormAndNothingAfterTheRecordIsTaken) {
    struct Case {
        const char* sender;
        bool taken;
    };
    const Case cases[] = {
        {"丁\n10.0.0.9", true},
        {"丁", true},
        {"10.0.0.9", true},
        {"1.2.3.4\n255.255.255.255", true},
        {"", false},
        {"丁\n", false},
        {"\n10.0.0.9", false},
        {"丁\nhost.example", false},
        {"丁\n10.0.0", false},
        {"丁\n10.0.0.256", false},
        {"丁\n10.0.0.9\n", false},
        {"丁\n10.0.0.9 ", false},
        {"丁\n0010.0.0.9", false},
        {"a\x01b", false},
        {"a\x7F", false},
        {"\x81", false},
        {"\xFF\xA1", false},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = StoreInstantMessage({"内容", c.sender, "主题"});
        InstantMessageRecord record;
        EXPECT_EQ(c.taken ? InstantMessageParse::complete : InstantMessageParse::damaged,
                  ParseInstantMessage(bytes, record))
            << c.sender;
        // One byte more is never a record.
        if (c.taken) {
            bytes.push_back(0);
            EXPECT_EQ(InstantMessageParse::damaged, ParseInstantMessage(bytes, record)) << c.sender;
        }
    }
    // Random bytes practically never make a record.
    srand(7086);
    int taken = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<BYTE> noise(static_cast<size_t>(1 + rand() % 64));
        for (BYTE& b : noise)
            b = static_cast<BYTE>(rand());
        InstantMessageRecord record;
        taken += ParseInstantMessage(noise, record) == InstantMessageParse::complete;
    }
    EXPECT_EQ(0, taken);
}

TEST_F(InstantMessageTest, RecordPastTheCapEndsTheConnectionAtOnce) {
    // A connection has all the time in the world for its record: only the cap can end it.
    ScopedReadLimit limit(3600 * 1000);
    RecordingSocket peer;
    ASSERT_TRUE(peer.Create(0, 1, FD_CONNECT | FD_CLOSE));
    peer.Connect("127.0.0.1", b.port);
    ASSERT_TRUE(events.RunUntil([&] { return peer.Count("connect:0") == 1; }));
    ASSERT_TRUE(events.RunUntil([&] { return b.listener->GetOpenConnections() == 1; }));
    // A string announced as 70000 bytes; the peer keeps the connection open.
    const std::string bytes = "\xFF" + Le(0xFFFF, 2) + Le(70000, 4) + std::string(70000, 'o');
    size_t written = 0;
    bool passedCap = false;
    ASSERT_TRUE(events.RunUntil([&] {
        if (written < bytes.size()) {
            int n = peer.Send(bytes.data() + written, static_cast<int>(bytes.size() - written));
            if (n > 0)
                written += static_cast<size_t>(n);
            passedCap = written > static_cast<size_t>(kInstantMessageMaxRecord);
        }
        return passedCap;
    }));
    ASSERT_TRUE(events.RunUntil([&] { return b.listener->GetOpenConnections() == 0; }, 60000));
    EXPECT_TRUE(b.delivered.empty());
}

// A peer on a plain blocking socket bound to a loopback address of its own: the system makes its
// connection without the listener's loop running, and what it writes waits there unread.
class RawPeer {
public:
    RawPeer(const char* from, UINT port, const std::vector<BYTE>& bytes = {}) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, from, &a.sin_addr);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        m_ok = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
               (bytes.empty() || send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                     static_cast<ssize_t>(bytes.size()));
    }
    ~RawPeer() {
        if (m_fd >= 0)
            close(m_fd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Ok() const { return m_ok; }
    int Fd() const { return m_fd; }
    // Whether the listener has closed the connection.
    bool Closed() const {
        char b;
        ssize_t n = recv(m_fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

int CountClosed(const std::vector<std::unique_ptr<RawPeer>>& peers) {
    return static_cast<int>(
        std::count_if(peers.begin(), peers.end(), [](const auto& p) { return p->Closed(); }));
}

// However many connections other addresses hold open, silent or with a record begun, a record
// from an address of its own is read at once (long before their read limit frees a slot), also
// while they keep coming, and also when it was begun before them and has been idle longest: the
// address holding the most gives way. The listener never reads more than kMaxConnections at once.
TEST_F(InstantMessageTest, ConnectionsHeldOpenFromOneAddressDoNotShutAnotherOut) {
    static_assert(CListeningSocket::kDefaultReadLimitMs >= 10000);
    struct Case {
        const char* name;
        std::vector<const char*> from; // the addresses of the connections held open, in order
        bool recordBegun;              // each writes the first bytes of a record and waits
        bool honestFirst;              // the honest peer writes half its record before they come
    };
    const std::vector<const char*> twelve(12, "127.0.0.1");
    std::vector<const char*> twoAddresses;
    for (int i = 0; i < 6; ++i)
        twoAddresses.insert(twoAddresses.end(), {"127.0.0.1", "127.0.0.3"});
    const Case cases[] = {
        {"twelve silent from one address", twelve, false, false},
        {"six silent each from two addresses", twoAddresses, false, false},
        {"twelve from one address, each with a record begun", twelve, true, false},
        {"twelve silent after the honest peer began", twelve, false, true},
    };
    std::vector<BYTE> begun = StoreInstantMessage({"永远不完", "x\n127.0.0.1", ""});
    begun.resize(begun.size() / 2);
    const std::vector<BYTE> record = StoreInstantMessage({"照样收到", "戊\n127.0.0.2", ""});
    const std::vector<BYTE> firstHalf(record.begin(), record.begin() + record.size() / 2);
    const std::vector<BYTE> secondHalf(record.begin() + record.size() / 2, record.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A queue long enough for every attempt to be accepted at once.
        Copy d{"丁", 64};
        std::unique_ptr<RawPeer> honest;
        if (c.honestFirst) {
            honest = std::make_unique<RawPeer>("127.0.0.2", d.port, firstHalf);
            ASSERT_TRUE(honest->Ok());
            ASSERT_TRUE(events.RunUntil([&] { return d.listener->GetOpenConnections() == 1; }));
            events.Settle(50);
        }
        std::vector<std::unique_ptr<RawPeer>> held;
        auto hold = [&](const char* from) {
            held.push_back(std::make_unique<RawPeer>(from, d.port,
                                                     c.recordBegun ? begun : std::vector<BYTE>{}));
            ASSERT_TRUE(held.back()->Ok()) << from;
        };
        for (const char* from : c.from)
            hold(from);
        const int nOver = static_cast<int>(c.from.size()) + (c.honestFirst ? 1 : 0) -
                          CListeningSocket::kMaxConnections;
        ASSERT_TRUE(events.RunUntil([&] { return CountClosed(held) >= nOver; }));
        events.Settle(50);
        EXPECT_EQ(nOver, CountClosed(held));
        EXPECT_EQ(CListeningSocket::kMaxConnections, d.listener->GetOpenConnections());

        // The honest record (or its rest) from another address, with more of the others coming
        // behind it.
        const long long sent = AfxSocketClockMs();
        if (c.honestFirst) {
            EXPECT_FALSE(honest->Closed());
            ASSERT_EQ(static_cast<ssize_t>(secondHalf.size()),
                      send(honest->Fd(), secondHalf.data(), secondHalf.size(), MSG_NOSIGNAL));
        } else {
            honest = std::make_unique<RawPeer>("127.0.0.2", d.port, record);
            ASSERT_TRUE(honest->Ok());
        }
        for (int i = 0; i < 6; ++i)
            hold(c.from[static_cast<size_t>(i)]);
        ASSERT_TRUE(WaitForDelivered(d, 1, 3000));
        EXPECT_LT(AfxSocketClockMs() - sent, 2000);
        EXPECT_EQ(CString("照样收到"), d.delivered[0]->m_strContent);
        EXPECT_EQ(CString("戊\n127.0.0.2"), d.delivered[0]->m_sender.m_str);
        // The honest connection is done: the others fill every slot again, and no more.
        const int nHeldOver = static_cast<int>(held.size()) - CListeningSocket::kMaxConnections;
        ASSERT_TRUE(events.RunUntil([&] { return CountClosed(held) >= nHeldOver; }));
        events.Settle(50);
        EXPECT_EQ(nHeldOver, CountClosed(held));
        EXPECT_EQ(CListeningSocket::kMaxConnections, d.listener->GetOpenConnections());
    }
}

// When a connection must give way, one that brought nothing goes before one whose record has
// arrived and waits to be read, though that one is older: every waiting record is read.
TEST_F(InstantMessageTest, AnIdleConnectionGivesWayBeforeOneWhoseRecordWaits) {
    Copy d{"丁", 64};
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < CListeningSocket::kMaxConnections; ++i)
        peers.push_back(std::make_unique<RawPeer>("127.0.0.1", d.port));
    ASSERT_TRUE(events.RunUntil(
        [&] { return d.listener->GetOpenConnections() == CListeningSocket::kMaxConnections; }));
    // All but the newest write their whole record; one more comes with its own, and the loop
    // sees them all at once.
    auto record = [](int i) {
        CString text;
        text.Format("第%d条", i + 1);
        return StoreInstantMessage({text, "甲\n127.0.0.1", ""});
    };
    for (int i = 0; i + 1 < CListeningSocket::kMaxConnections; ++i) {
        const std::vector<BYTE> bytes = record(i);
        ASSERT_EQ(
            static_cast<ssize_t>(bytes.size()),
            send(peers[static_cast<size_t>(i)]->Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
    }
    RawPeer last("127.0.0.1", d.port, record(CListeningSocket::kMaxConnections - 1));
    ASSERT_TRUE(last.Ok());
    ASSERT_TRUE(WaitForDelivered(d, CListeningSocket::kMaxConnections, 3000));
    events.Settle(50);
    EXPECT_EQ(static_cast<size_t>(CListeningSocket::kMaxConnections), d.delivered.size());
    EXPECT_TRUE(peers.back()->Closed()) << "the idle one made the room";
}

// The busiest address gives up its longest idle connections, never the one half-way through a
// record, whether that one began before the silent ones or after them: six silent connections
// and one with half a record from 127.0.0.2, then two newcomers from 127.0.0.1. The half
// record's connection stays open, and its record arrives whole.
TEST_F(InstantMessageTest, TheBusiestAddressGivesUpItsLongestIdleNeverARecordUnderWay) {
    const std::vector<BYTE> record = StoreInstantMessage({"说到一半", "戊\n127.0.0.2", ""});
    const std::vector<BYTE> firstHalf(record.begin(), record.begin() + record.size() / 2);
    const std::vector<BYTE> secondHalf(record.begin() + record.size() / 2, record.end());
    for (bool halfFirst : {false, true}) {
        SCOPED_TRACE(halfFirst ? "the half record began first" : "the half record came last");
        Copy d{"丁", 64};
        std::vector<std::unique_ptr<RawPeer>> silent;
        std::unique_ptr<RawPeer> half;
        auto begin = [&] {
            half = std::make_unique<RawPeer>("127.0.0.2", d.port, firstHalf);
            ASSERT_TRUE(half->Ok());
            ASSERT_TRUE(
                events.RunUntil([&] { return d.listener->GetConnectionsMidRecord() == 1; }, 10000));
        };
        if (halfFirst)
            begin();
        for (int i = 0; i < 6; ++i) {
            silent.push_back(std::make_unique<RawPeer>("127.0.0.2", d.port));
            ASSERT_TRUE(silent.back()->Ok());
            // One at a time, so that their ages are known.
            ASSERT_TRUE(events.RunUntil(
                [&] { return d.listener->GetOpenConnections() == i + 1 + (halfFirst ? 1 : 0); },
                10000));
        }
        if (!halfFirst)
            begin();
        ASSERT_EQ(7, d.listener->GetOpenConnections());

        // The first newcomer takes the last free slot; the second needs one given up.
        std::vector<std::unique_ptr<RawPeer>> newcomers;
        for (int i = 0; i < 2; ++i) {
            newcomers.push_back(std::make_unique<RawPeer>("127.0.0.1", d.port));
            ASSERT_TRUE(newcomers.back()->Ok());
            ASSERT_TRUE(events.RunUntil(
                [&] {
                    return CountClosed(silent) == i &&
                           d.listener->GetOpenConnections() == CListeningSocket::kMaxConnections;
                },
                10000));
        }
        for (size_t i = 0; i < silent.size(); ++i)
            EXPECT_EQ(i == 0, silent[i]->Closed()) << "silent connection " << i;
        EXPECT_FALSE(half->Closed());
        for (const auto& n : newcomers)
            EXPECT_FALSE(n->Closed());
        EXPECT_EQ(1, d.listener->GetConnectionsMidRecord());

        ASSERT_EQ(static_cast<ssize_t>(secondHalf.size()),
                  send(half->Fd(), secondHalf.data(), secondHalf.size(), MSG_NOSIGNAL));
        ASSERT_TRUE(WaitForDelivered(d, 1, 10000));
        EXPECT_EQ(CString("说到一半"), d.delivered[0]->m_strContent);
        EXPECT_EQ(CString("戊\n127.0.0.2"), d.delivered[0]->m_sender.m_str);
    }
}

// The newcomer counts with its own address: four silent connections from 127.0.0.2 and four from
// 127.0.0.1, then a ninth from 127.0.0.1. That address now holds five, so one of its own goes
// (its oldest), and every connection of 127.0.0.2 stays, though they are older.
TEST_F(InstantMessageTest, TheNewcomersAddressCountsInTheShares) {
    Copy d{"丁", 64};
    std::vector<std::unique_ptr<RawPeer>> two, one;
    for (const char* from : {"127.0.0.2", "127.0.0.1"}) {
        auto& peers = std::string(from) == "127.0.0.2" ? two : one;
        for (int i = 0; i < 4; ++i) {
            peers.push_back(std::make_unique<RawPeer>(from, d.port));
            ASSERT_TRUE(peers.back()->Ok());
            const int open = static_cast<int>(two.size() + one.size());
            ASSERT_TRUE(
                events.RunUntil([&] { return d.listener->GetOpenConnections() == open; }, 10000));
        }
    }
    RawPeer ninth("127.0.0.1", d.port);
    ASSERT_TRUE(ninth.Ok());
    ASSERT_TRUE(events.RunUntil([&] { return CountClosed(two) + CountClosed(one) == 1; }, 10000));
    ASSERT_TRUE(events.RunUntil(
        [&] { return d.listener->GetOpenConnections() == CListeningSocket::kMaxConnections; },
        10000));
    EXPECT_EQ(0, CountClosed(two));
    EXPECT_TRUE(one[0]->Closed());
    EXPECT_FALSE(ninth.Closed());
}

TEST_F(InstantMessageTest, ListenerClosedWhileConnectionsAreOpenLeavesNothingBehind) {
    auto peer = std::make_unique<RecordingSocket>();
    ASSERT_TRUE(peer->Create(0, 1, FD_READ | FD_CLOSE));
    peer->Connect("127.0.0.1", b.port);
    ASSERT_TRUE(events.RunUntil([&] { return b.listener->GetOpenConnections() == 1; }));
    b.listener.reset();
    ASSERT_TRUE(events.RunUntil([&] { return peer->Count("close:0") == 1; }));
    events.Settle(50);
    EXPECT_TRUE(b.delivered.empty());
}

// ---- Two processes ------------------------------------------------------------------------

TEST_F(InstantMessageTest, ExchangeWithACopyInAnotherProcess) {
    test_folders::TempDir peerHome;
    test_folders::TempDir ownHome;
    test_folders::ScopedEnv home("QUILLMAR_HOME", ownHome.str().c_str());
    // A port for the peer's listener; the peer answers on ours.
    RecordingSocket probe;
    UINT peerPort = ListenOnLoopback(probe);
    probe.Close();

    std::string exe = INSTANT_MESSAGE_PEER;
    std::string listenArg = std::to_string(peerPort);
    std::string replyArg = std::to_string(a.port);
    std::vector<char*> argv = {exe.data(), listenArg.data(), replyArg.data(), nullptr};
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUILLMAR_HOME=", 0) != 0)
            envStore.push_back(*e);
    envStore.push_back("QUILLMAR_HOME=" + peerHome.str());
    std::vector<char*> envp;
    for (auto& s : envStore)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()));

    // The peer listens once it has started; until then the connection is refused.
    UINT old = SetInstantMessageSendPortForTesting(peerPort);
    int sent = 1000;
    events.RunUntil(
        [&] {
            sent = SendInstantMessage(a.account, "127.0.0.1", "跨进程的问候", "问候");
            return sent == 0;
        },
        15000);
    SetInstantMessageSendPortForTesting(old == kInstantMessagePort ? 0 : old);
    EXPECT_EQ(0, sent);
    EXPECT_TRUE(WaitForDelivered(a, 1, 15000));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    ASSERT_EQ(1u, a.delivered.size());
    EXPECT_EQ(CString("收到：跨进程的问候"), a.delivered[0]->m_strContent);
    EXPECT_EQ(CString("回复：问候"), a.delivered[0]->m_strSubject);
    EXPECT_EQ(CString("乙方\n127.0.0.1"), a.delivered[0]->m_sender.m_str);
    // The peer kept what it received in its own program folder.
    FILE* f = fopen((peerHome.str() + "/received.txt").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char buf[256] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(CString("甲\n127.0.0.1\n跨进程的问候\n问候")), std::string(buf, n));
}

} // namespace
