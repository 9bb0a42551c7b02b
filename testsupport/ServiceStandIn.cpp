/*
 * Runs a one-request-per-connection HTTP server on loopback for tests. The constructor binds port
 * 0 and starts an accept thread, and each accepted connection gets its own worker thread. A worker
 * reads one request, picks a reply (a scripted page reply, then the send page's number check, then
 * the handler, then the defaults), records the request and sends the reply as its kind says.
 * m_lock guards the replies, the recorded requests, the abandoned count and the worker list, and
 * m_changed wakes anyone waiting on the last two. Every loop polls with a short time-out and
 * checks m_stop, so Stop's joins end within a few tens of milliseconds.
 */
#include "testsupport/ServiceStandIn.h"
#include "testsupport/ECardService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace test_net {

namespace {

// Past 64 KiB of head, or past an announced body of 16 MiB, ReadRequest gives up and the
// connection is closed without a reply.
const size_t kMaxHead = 64 * 1024;
const size_t kMaxBody = 16 * 1024 * 1024;

// Only the statuses the defaults and tests use get their own phrase; any other code is sent with
// the generic phrase "Status".
const char* ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

bool StartsWith(const std::string& s, const char* prefix) {
    // Compares only the prefix's length, so a string shorter than the prefix simply fails to
    // match: StartsWith("ecard/x", "ecard/") is true, StartsWith("ecard", "ecard/") is false.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Digits, a "+" before them allowed: what the gateway takes as a number to send to.
bool IsPhoneNumber(const std::string& number) {
    // A leading "+" moves the check to index 1, so "+8613800000001" passes, while "+" alone and ""
    // fail because the size must exceed first.
    const size_t first = number.compare(0, 1, "+") == 0 ? 1 : 0;
    return number.size() > first &&
           std::all_of(number.begin() + (long)first, number.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Names are compared without regard to case and the first match wins, so of two headers with the
// same name only the earlier value is returned.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    return std::string();
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return strcasecmp(h.first.c_str(), name.c_str()) == 0;
    });
}

// Leaves kind as Normal, so the reply is a plain status line, headers and body.
Reply Reply::Text(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Leaves status at 200, which matters only for kinds that send a status line.
Reply Reply::Of(Kind kind, std::string body) {
    Reply r;
    r.kind = kind;
    r.body = std::move(body);
    return r;
}

// The POST-only pages are checked before the "ecard/" prefix catch-all, and a GET to one of them
// falls through to the method-independent pages or to 404.
Reply ServiceStandIn::DefaultReply(const std::string& method, const std::string& page) {
    // The service's replies: a decimal status first (0 success), then text; "#" before a hint.
    if (method == "POST") {
        if (page == "ecard/sms/sendsms.asp")
            return Reply::Text("0#短信已提交");
        if (page == "ecard/sms/incoming.asp")
            return Reply::Text("0");
        if (page == "sms/user/sendcheckcode.asp")
            return Reply::Text("0#校验码已发送到您的手机");
        if (page == "sms/user/checkcode.asp")
            return Reply::Text("0#校验码正确");
        if (page == "sms/user/submitpsw.asp")
            return Reply::Text("0#注册成功#请用手机号码和密码登录");
        if (StartsWith(page, "ecard/"))
            return Reply::Text("0");
    }
    if (page == "Profiles/version.htm")
        return Reply::Text("Version 3.00\r\n当前版本已是最新版本。");
    if (page == "Profiles/board.htm")
        return Reply::Text("欢迎使用墨川！\r\n服务器运行正常。");
    if (page == "download.htm" || StartsWith(page, "ecard/help/"))
        return Reply::Text("<html><body>Quillmar</body></html>");
    return Reply::Text("Not Found", 404);
}

// On any failure here m_listenFd stays -1 and no thread starts, so IsListening reports false and
// Stop has nothing to join.
ServiceStandIn::ServiceStandIn() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return;
    }
    m_listenFd = fd;
    m_port = ntohs(addr.sin_port);
    // The thread starts only after m_listenFd and m_port are set, so the accept loop never polls
    // an unset descriptor.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

ServiceStandIn::~ServiceStandIn() {
    Stop();
}

std::string ServiceStandIn::BaseAddress() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void ServiceStandIn::SetReply(const std::string& page, Reply reply) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies[page] = std::move(reply);
}

std::vector<RecordedRequest> ServiceStandIn::Requests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

// The predicate counts every request recorded so far, earlier ones included, and at the time-out
// wait_for returns its last value.
bool ServiceStandIn::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
}

bool ServiceStandIn::WaitForAbandoned(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_abandoned >= n; });
}

int ServiceStandIn::Abandoned() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_abandoned;
}

// The exchange makes Stop run only once, so the destructor's call after an explicit Stop returns
// at once. The accept thread is joined before the swap so that no worker can be added afterwards.
// The listening socket is closed last.
void ServiceStandIn::Stop() {
    if (m_stop.exchange(true))
        return;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        workers.swap(m_workers);
    }
    for (Worker& w : workers)
        w.thread.join();
    if (m_listenFd >= 0)
        close(m_listenFd);
    m_listenFd = -1;
}

void ServiceStandIn::AcceptLoop() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 20 ms poll keeps the loop rechecking m_stop even when no client connects.
        if (poll(&p, 1, 20) <= 0)
            continue;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_lock);
        // Ended workers are joined and removed under the lock before a new one is added. Since
        // done is set after close, such a join returns almost at once.
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Each worker closes its own descriptor. The done flag is shared through a pointer, so it
        // stays valid when the vector moves its Worker entries.
        m_workers.push_back({std::thread([this, fd, done] {
                                 Serve(fd);
                                 close(fd);
                                 *done = true;
                             }),
                             done});
    }
}

void ServiceStandIn::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_handlerLock);
    m_handler = std::move(handler);
}

// A scripted reply is copied out and the lock is released before the handler runs. The handler is
// guarded by its own lock, so two connections never run it at the same time.
Reply ServiceStandIn::ReplyFor(const RecordedRequest& request) const {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_replies.find(request.page);
        if (it != m_replies.end())
            return it->second;
    }
    if (request.method == "POST" && request.page == "ecard/sms/sendsms.asp") {
        const FormPairs form = ParseForm(request.body);
        // The check applies only when the form has a "Phone" field at all; a form without one goes
        // on to the handler and the defaults.
        const bool hasPhone = std::any_of(form.begin(), form.end(),
                                          [](const auto& field) { return field.first == "Phone"; });
        if (hasPhone && !IsPhoneNumber(FormValue(form, "Phone")))
            return Reply::Text("10#接收方手机号码不正确");
    }
    {
        std::lock_guard<std::mutex> lock(m_handlerLock);
        Reply reply;
        // When the handler returns false, whatever it wrote into reply is dropped and the default
        // for the page is used.
        if (m_handler && m_handler(request, reply))
            return reply;
    }
    return DefaultReply(request.method, request.page);
}

// Polls every 10 ms. It returns false as soon as a peek reads zero bytes or an error, meaning the
// peer closed, and true once ms have passed or the server is stopping.
bool ServiceStandIn::WaitWhileConnected(int fd, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char c;
            if (recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
                return false;
            // A client does not send more after its request; swallow what it does send.
            recv(fd, &c, 1, MSG_DONTWAIT);
        }
    }
    return true;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error return rather than SIGPIPE. The result
// is false on any error, or when Stop interrupts the send before all bytes are out.
bool ServiceStandIn::SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size() && !m_stop) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return sent == data.size();
}

// Buffers bytes until the blank line ends the head, parses the head once, then keeps reading until
// Content-Length body bytes follow it. "POST /ecard/sms/sendsms.asp?x=1 HTTP/1.1" gives method
// "POST", target "/ecard/sms/sendsms.asp?x=1" and page "ecard/sms/sendsms.asp".
bool ServiceStandIn::ReadRequest(int fd, RecordedRequest& request) {
    std::string data;
    size_t headEnd = std::string::npos;
    size_t bodyLength = 0;
    char buf[16384];
    while (!m_stop) {
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = data.substr(0, headEnd);
                size_t lineEnd = head.find("\r\n");
                std::string line = head.substr(0, lineEnd);
                // The method ends at the first space and the version starts after the last one, so
                // a request line with a single space gives s2 == s1 and is rejected.
                size_t s1 = line.find(' '), s2 = line.rfind(' ');
                if (s1 == std::string::npos || s2 == s1)
                    return false;
                request.method = line.substr(0, s1);
                request.target = line.substr(s1 + 1, s2 - s1 - 1);
                request.version = line.substr(s2 + 1);
                size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
                while (pos < head.size()) {
                    size_t end = head.find("\r\n", pos);
                    if (end == std::string::npos)
                        end = head.size();
                    std::string h = head.substr(pos, end - pos);
                    pos = end + 2;
                    size_t colon = h.find(':');
                    if (colon == std::string::npos)
                        continue;
                    size_t v = h.find_first_not_of(" \t", colon + 1);
                    request.headers.emplace_back(h.substr(0, colon),
                                                 v == std::string::npos ? "" : h.substr(v));
                }
                std::string length = request.Header("Content-Length");
                // Without a Content-Length the body is taken as empty and the request completes at
                // the blank line.
                bodyLength = length.empty() ? 0 : std::stoul(length);
                if (bodyLength > kMaxBody)
                    return false;
                std::string path = request.target;
                size_t scheme = path.find("://");
                if (scheme != std::string::npos) {
                    size_t slash = path.find('/', scheme + 3);
                    path = slash == std::string::npos ? "/" : path.substr(slash);
                }
                path = path.substr(0, path.find('?'));
                request.page = path.empty() ? path : path.substr(1);
            } else if (data.size() > kMaxHead) {
                return false;
            }
        }
        // The offset of 4 skips the blank line's "\r\n\r\n". Bytes beyond the announced length are
        // left out of the body.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) {
            request.body = data.substr(headEnd + 4, bodyLength);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        data.append(buf, static_cast<size_t>(n));
    }
    return false;
}

// A request is recorded only once it has been read whole and its reply chosen, so a connection
// whose read fails leaves no trace in Requests().
void ServiceStandIn::Serve(int fd) {
    RecordedRequest request;
    if (!ReadRequest(fd, request))
        return;
    Reply reply = ReplyFor(request);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(request);
    }
    m_changed.notify_all();

    auto abandoned = [this] {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_abandoned;
        }
        m_changed.notify_all();
    };
    // The delay comes before any byte is sent. A client that leaves during it counts as abandoned
    // and gets nothing.
    if (reply.delayMs > 0 && !WaitWhileConnected(fd, reply.delayMs)) {
        abandoned();
        return;
    }

    using Kind = Reply::Kind;
    if (reply.kind == Kind::Close)
        return;
    if (reply.kind == Kind::Raw) {
        SendAll(fd, reply.body);
        return;
    }
    // Waits in one-second slices until the client leaves, which is counted as abandoned, or the
    // server stops, which is not.
    if (reply.kind == Kind::Silent) {
        while (!m_stop)
            if (!WaitWhileConnected(fd, 1000)) {
                abandoned();
                return;
            }
        return;
    }

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       ReasonPhrase(reply.status) +
                       "\r\nContent-Type: text/plain; charset=gbk\r\nConnection: close\r\n";
    for (const std::string& h : reply.extraHeaders)
        head += h + "\r\n";
    switch (reply.kind) {
    case Kind::Chunked: {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        std::string out = head;
        // The body goes out in 7-byte chunks, each preceded by its size in hex. A 10-byte body is
        // sent as "7\r\n" plus 7 bytes, then "3\r\n" plus 3 bytes, then the final "0\r\n\r\n".
        for (size_t pos = 0; pos < reply.body.size(); pos += 7) {
            std::string piece = reply.body.substr(pos, 7);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            out += size + piece + "\r\n";
        }
        SendAll(fd, out + "0\r\n\r\n");
        return;
    }
    case Kind::CutShort:
        // Announces the full length but sends half of it, rounded down; an 11-byte body sends 5
        // bytes, and the return then closes the connection.
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        SendAll(fd, head + reply.body.substr(0, reply.body.size() / 2));
        return;
    case Kind::HeadersOnly:
        // Announces 1000000 bytes, sends only the body, then holds the connection open until the
        // client leaves or the server stops.
        head += "Content-Length: 1000000\r\n\r\n";
        if (SendAll(fd, head + reply.body))
            while (!m_stop)
                if (!WaitWhileConnected(fd, 1000)) {
                    abandoned();
                    return;
                }
        return;
    case Kind::Endless: {
        // With neither a length nor chunking, the body ends only with the connection. The piece is
        // sent again every 5 ms until a send fails or the client goes away.
        head += "\r\n";
        if (!SendAll(fd, head))
            return;
        std::string piece = reply.body.empty() ? std::string("0123456789\r\n") : reply.body;
        while (!m_stop) {
            if (!SendAll(fd, piece) || !WaitWhileConnected(fd, 5)) {
                abandoned();
                return;
            }
        }
        return;
    }
    default:
        // Normal and any other remaining kind send the whole body with its exact Content-Length.
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        SendAll(fd, head + reply.body);
        return;
    }
}

} // namespace test_net
