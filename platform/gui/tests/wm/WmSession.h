// A private X display with a real window manager for the tests whose behaviour depends on one:
// Xvfb on a free display number, openbox on it, and this process's Qt pointed at it. The
// session starts before the first test makes the Qt application and ends with the process.
//
// Every test of such a program begins with WM_SESSION_REQUIRED(): where the programs a session
// needs are not installed the test is skipped (and the program's exit status tells CTest so),
// where they are installed but no session could be made the test fails, naming the cause.
#pragma once

#include "platform/gui/tests/CommandOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class WmSession {
public:
    static WmSession& Instance() {
        static WmSession session;
        return session;
    }
    // Whether Xvfb, openbox and the X utilities the tests use are there at all.
    bool Installed() const { return m_installed; }
    bool Ready() const { return m_ready; }
    // Called before the Qt application is made: without a display Qt draws offscreen, for the
    // tests to skip or fail themselves.
    static void ChoosePlatform() {
        if (!Instance().Ready())
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Why there is no session.
    const std::string& Why() const { return m_why; }
    const std::string& Display() const { return m_display; }

    // What a command of the X utilities prints (xprop, xwininfo), or "" when it cannot run.
    static std::string Run(const std::string& command) {
        return CommandOutput(command);
    }

    ~WmSession() {
        Stop(m_wm);
        Stop(m_server);
        if (m_messages >= 0)
            ::close(m_messages);
    }

private:
    using Clock = std::chrono::steady_clock;

    WmSession() {
        for (const char* tool : {"Xvfb", "openbox", "xprop", "xmessage", "xdotool"})
            if (Run(std::string("command -v ") + tool).empty()) {
                m_why =
                    std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
                return;
            }
        m_installed = true;
        Start();
        if (!m_ready)
            m_why = "no window manager session although Xvfb and openbox are installed: " + m_why +
                    Messages();
    }

    void Start() {
        // What openbox says goes to a file in memory, to be shown when no session comes.
        m_messages = ::memfd_create("openbox-messages", MFD_CLOEXEC);
        int fds[2];
        if (::pipe(fds) != 0) {
            m_why = "no pipe";
            return;
        }
        // Xvfb picks a free display number itself and writes it to the pipe. It keeps running
        // when its last client leaves: by default it resets then, and a client still
        // connecting at that moment (openbox, while a query of ours ends) is cut off.
        std::string fd = std::to_string(fds[1]);
        m_server = Spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x900x24",
                          "-nolisten", "tcp", "-noreset"},
                         -1);
        ::close(fds[1]);
        std::string number = ReadLine(fds[0], 60000);
        ::close(fds[0]);
        if (m_server <= 0 || number.empty()) {
            m_why = "Xvfb did not start";
            return;
        }
        m_display = ":" + number;
        ::setenv("DISPLAY", m_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

        // The window manager is ready once it has framed a window. Naming itself on the root
        // window is not enough: it does so early in its start, and openbox 3.6 takes a window
        // mapped during the rest of its start into a queue of its own that it does not look
        // at until the next event from the X server wakes it, so a lone window can stay
        // unframed for good. A new probe every few seconds is such an event. Bounds are
        // generous: the suite runs many programs at once on a loaded machine.
        const auto until = Clock::now() + std::chrono::seconds(120);
        std::vector<pid_t> probes;
        int starts = 0;
        while (!m_ready && Clock::now() < until) {
            if (Exited(m_server)) {
                m_why = "Xvfb on " + m_display + " exited";
                break;
            }
            if (Exited(m_wm)) {
                if (starts == 4) {
                    m_why = "openbox on " + m_display + " exited 4 times";
                    break;
                }
                ++starts;
                m_wm = Spawn({"openbox", "--sm-disable"}, m_messages);
                if (!WaitFor([this] { return Named(); }, until, std::chrono::seconds(60))) {
                    if (Exited(m_wm))
                        continue;
                    m_why = "openbox on " + m_display + " did not name itself";
                    break;
                }
            }
            const std::string title = "quillmar-wm-probe-" + std::to_string(probes.size());
            probes.push_back(
                Spawn({"xmessage", "-title", title.c_str(), "-timeout", "150", "probe"}, -1));
            m_ready = WaitFor([] { return AWindowIsFramed(); }, until, std::chrono::seconds(3));
        }
        for (pid_t& probe : probes)
            Stop(probe);
        if (!m_ready && m_why.empty())
            m_why = "openbox on " + m_display + " framed none of " + std::to_string(probes.size()) +
                    " windows in 120 s (openbox started " + std::to_string(starts) +
                    (starts == 1 ? " time)" : " times)");
    }

    // True once this session's openbox has put its process number on the root window: a
    // previous one's name stays there after it died.
    bool Named() const {
        return Run("xprop -root _OPENBOX_PID").find(" = " + std::to_string(m_wm) + "\n") !=
               std::string::npos;
    }

    // True once a window the window manager manages is in the normal state with a frame.
    static bool AWindowIsFramed() {
        const std::string list = Run("xprop -root _NET_CLIENT_LIST");
        for (size_t p = list.find("0x"); p != std::string::npos; p = list.find("0x", p + 2)) {
            const std::string props =
                Run("xprop -id " + list.substr(p, list.find_first_of(", \n", p) - p) +
                    " WM_STATE _NET_FRAME_EXTENTS");
            if (props.find("window state: Normal") != std::string::npos &&
                props.find("_NET_FRAME_EXTENTS(CARDINAL) =") != std::string::npos)
                return true;
        }
        return false;
    }

    // Asks pred until it holds, for at most `within` and never past `until`, giving up early
    // when openbox has gone.
    template <class Pred>
    bool WaitFor(Pred pred, Clock::time_point until, std::chrono::seconds within) {
        const auto end = std::min(until, Clock::now() + within);
        while (Clock::now() < end) {
            if (pred())
                return true;
            if (Exited(m_wm))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The last lines openbox wrote, for the message.
    std::string Messages() const {
        if (m_messages < 0)
            return std::string();
        std::string text(4096, '\0');
        struct stat st {};
        const off_t size = ::fstat(m_messages, &st) == 0 ? st.st_size : 0;
        const off_t from = size > (off_t)text.size() ? size - (off_t)text.size() : 0;
        const ssize_t n = ::pread(m_messages, text.data(), text.size(), from);
        text.resize(n > 0 ? (size_t)n : 0);
        return text.empty() ? "; openbox wrote nothing" : "; openbox wrote:\n" + text;
    }

    // True once the process has ended; its number is then forgotten.
    static bool Exited(pid_t& pid) {
        if (pid <= 0)
            return true;
        if (::waitpid(pid, nullptr, WNOHANG) != pid)
            return false;
        pid = -1;
        return true;
    }

    static void Stop(pid_t& pid) {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    // Starts the program with its output thrown away, or its error output to errors.
    static pid_t Spawn(std::vector<const char*> args, int errors) {
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (errors >= 0)
            posix_spawn_file_actions_adddup2(&actions, errors, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr,
                                const_cast<char* const*>(args.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    static std::string ReadLine(int fd, int ms) {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return std::string();
            char c;
            if (::read(fd, &c, 1) != 1)
                return std::string();
            line += c;
        }
        line.pop_back();
        return line;
    }

    bool m_installed = false;
    bool m_ready = false;
    std::string m_why;
    std::string m_display;
    int m_messages = -1;
    pid_t m_server = -1;
    pid_t m_wm = -1;
};

// Ends the calling test unless the session is there: a skip where the programs it needs are not
// installed, a failure naming the cause where they are but no session could be made.
#define WM_SESSION_REQUIRED()                                                                      \
    do {                                                                                           \
        const WmSession& wmSession = WmSession::Instance();                                        \
        if (!wmSession.Installed())                                                                \
            GTEST_SKIP() << wmSession.Why();                                                       \
        if (!wmSession.Ready())                                                                    \
            FAIL() << wmSession.Why();                                                             \
    } while (0)
