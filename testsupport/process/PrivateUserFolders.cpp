// Linked into every test program and every benchmark: before any test runs, the program's
// settings folder, its user folder, the desktop's settings folder (XDG_CONFIG_HOME, where Qt
// keeps its own) and the runtime folder (XDG_RUNTIME_DIR: the single-instance channel, named
// mutexes, Qt's own sockets) point into a fresh temporary folder of this process, so tests and
// benchmarks never read or write the settings of the person running them, programs running side
// by side never share (and race on) one settings file, and the suite behaves the same whether
// or not the caller's session has a runtime folder. That holds whatever the caller exported:
// QUILLMAR_HOME and QUILLMAR_CONFIG set in the caller's shell (to keep the user's data elsewhere,
// or to try the stand-in server) are replaced too. The print system (libcups, asked by Qt for its
// printers whenever a printer object or print dialog is made) is pointed at a socket in that
// folder that nobody serves, so a connection to it is refused at once: no test waits for, or
// depends on, the print server of the machine it runs on (the caller's CUPS_SERVER included).
// A test that sets these variables itself still wins for as long as it holds them. The folder
// is removed when the process that made it ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Set by a test program to its own folder: a test program that a test starts (a second
// instance, a child running one test) finds it and keeps the folders it was handed.
const char* const kSuiteFolderVariable = "QUILLMAR_TEST_FOLDERS";

class PrivateUserFolders {
public:
    PrivateUserFolders() {
        // A test program started by a test (a second instance, a child) inherits its folders,
        // the runtime folder or its absence included.
        if (std::getenv(kSuiteFolderVariable))
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillmar-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            // Running on in the caller's own folders is never an option.
            std::fprintf(stderr, "cannot make a private folder %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            std::_Exit(1);
        }
        m_root = pattern;
        m_owner = ::getpid();
        std::error_code ec;
        for (const char* name : {"config", "home", "runtime", "xdg-config"})
            std::filesystem::create_directories(m_root / name, ec);
        ::setenv(kSuiteFolderVariable, m_root.c_str(), 1);
        ::setenv("QUILLMAR_CONFIG", (m_root / "config").c_str(), 1);
        ::setenv("QUILLMAR_HOME", (m_root / "home").c_str(), 1);
        // Qt keeps its own settings there (the file dialog's folders, history and column
        // widths): the caller's are neither read nor written.
        ::setenv("XDG_CONFIG_HOME", (m_root / "xdg-config").c_str(), 1);
        // The caller's own runtime folder (a desktop session's) is never used, and its absence
        // (a plain shell, a CI runner) changes nothing: the folder is private, as a session's is.
        std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        ::setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        // Never made: connecting to it fails at once, as to a machine without a print server.
        ::setenv("CUPS_SERVER", (m_root / "no-print-server").c_str(), 1);
    }
    ~PrivateUserFolders() {
        // A child made by fork() that ends through exit() must not take its parent's folder.
        if (m_root.empty() || ::getpid() != m_owner)
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::filesystem::path m_root;
    pid_t m_owner = 0;
};

PrivateUserFolders g_folders;

} // namespace
