// Files that are not regular files, made in a test's own folder: a pipe, a socket, a folder and
// (for root only) a device node of its own, for tests that a save never replaces one of them.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace test_folders {

enum class SpecialKind { pipe, socket, folder, device };

inline const char* NameOf(SpecialKind kind) {
    switch (kind) {
    case SpecialKind::pipe:
        return "pipe";
    case SpecialKind::socket:
        return "socket";
    case SpecialKind::folder:
        return "folder";
    case SpecialKind::device:
        return "device";
    }
    return "?";
}

// The kinds this process can make: a device node needs root.
inline std::vector<SpecialKind> SpecialKinds() {
    std::vector<SpecialKind> kinds = {SpecialKind::pipe, SpecialKind::socket, SpecialKind::folder};
    if (::geteuid() == 0)
        kinds.push_back(SpecialKind::device);
    return kinds;
}

// Makes one at `path`; answers whether it was made. The device is a private null device.
inline bool MakeSpecialFile(SpecialKind kind, const std::filesystem::path& path) {
    switch (kind) {
    case SpecialKind::pipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case SpecialKind::socket: {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof addr.sun_path)
            return false;
        std::strcpy(addr.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0)
            ::close(fd);
        return made;
    }
    case SpecialKind::folder:
        return ::mkdir(path.c_str(), 0700) == 0;
    case SpecialKind::device:
        return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    return false;
}

// What a file is, not following a link: kind, inode and device. Equal before and after means
// the very same file is still in its place.
struct FileIdentity {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && mode == o.mode && inode == o.inode && device == o.device;
    }
};

inline FileIdentity IdentityOf(const std::filesystem::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_mode, st.st_ino, st.st_dev};
}

// The names in a folder, sorted: to show that nothing was left beside a refused save.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the kernel reports of a file and of a folder while they are watched: each open of the
// file (a path descriptor or a stat is none) and each name made in the folder. To show that a
// save looked at a pipe or a device without opening it, and made nothing beside it.
class FileWatch {
public:
    FileWatch(const std::filesystem::path& file, const std::filesystem::path& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        m_file = ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN | IN_DONT_FOLLOW);
        m_folder = ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE);
    }
    ~FileWatch() { ::close(m_fd); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool Watching() const { return m_fd >= 0 && m_file >= 0 && m_folder >= 0; }
    // Reads what was reported since the last call.
    void Collect() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->wd == m_file && (e->mask & IN_OPEN))
                    ++opens;
                if (e->wd == m_folder && (e->mask & IN_CREATE))
                    made.emplace_back(e->len ? e->name : "");
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

    int opens = 0;
    std::vector<std::string> made;

private:
    int m_fd;
    int m_file = -1;
    int m_folder = -1;
};

} // namespace test_folders
