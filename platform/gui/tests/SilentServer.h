// A loopback server that takes connections and never says a word: the system completes each
// connection into the listening socket's queue, which is never read.
#pragma once

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class CSilentServer {
public:
    CSilentServer() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || bind(m_fd, (sockaddr*)&addr, sizeof addr) != 0 || listen(m_fd, 16) != 0 ||
            getsockname(m_fd, (sockaddr*)&addr, &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~CSilentServer() {
        if (m_fd >= 0)
            close(m_fd);
    }
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;
    // 0 when it could not listen.
    int Port() const { return m_port; }
    // "127.0.0.1:port".
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The listening socket, for a server that does answer to accept from.
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    int m_port = 0;
};
