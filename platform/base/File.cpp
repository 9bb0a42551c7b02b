/*
 * Implements file access over POSIX descriptors. CFile opens only regular files, takes a
 * non-blocking flock() share lock for each open, and throws CFileException on read, write and seek
 * errors, while Open reports failure through an optional CFileException and returns FALSE.
 * CStdioFile puts a stdio stream on that same descriptor, and in text mode it turns "\r\n" into
 * "\n" when reading and "\n" into "\r\n" when writing. CMemFile keeps the file in a memory buffer
 * that grows by whole blocks. Program paths are turned into OS paths before each system call, and
 * opening an object that already holds a file first aborts the old one.
 */
#include "platform/base/File.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {

// Fills pError when one is given: the cause mapped from errno, the raw error and the name. Always
// answers FALSE, so an open can return its result directly.
BOOL FailOpen(CFileException* pError, int err, LPCTSTR lpszFileName) {
    if (pError != nullptr) {
        pError->m_cause = CFileException::OsErrorToException(err);
        pError->m_lOsError = err;
        pError->m_strFileName = lpszFileName;
    }
    return FALSE;
}

// Sharing is kept with whole-file flock() locks: they belong to one open of the file, so two opens
// in this process contend with each other just as opens in two processes do. An open that denies
// others anything takes the exclusive lock; a reader that only denies writers, and an open that
// denies nothing, take the shared lock, which keeps them out of files opened exclusively. The one
// combination this cannot see is a writer that denies nothing meeting a reader that denies writers;
// the program does not open files that way.
int LockFor(UINT nOpenFlags) {
    // Share bits are 0x70 and access is the low two bits. For example, modeRead|shareDenyWrite
    // takes LOCK_SH, while modeWrite|shareDenyWrite and any other combination not matched here
    // take LOCK_EX.
    UINT share = nOpenFlags & 0x70;
    UINT access = nOpenFlags & 3;
    if (share == CFile::shareDenyNone) {
        return LOCK_SH;
    }
    if (share == CFile::shareDenyWrite && access == CFile::modeRead) {
        return LOCK_SH;
    }
    return LOCK_EX;
}

// Answers a locked descriptor, or -1 with err set. An access value of 3 matches neither case and
// opens read-only.
int OpenFd(LPCTSTR lpszFileName, UINT nOpenFlags, int& err) {
    std::string osPath = OsPathFromProgramPath(lpszFileName);
    int flags = 0;
    switch (nOpenFlags & 3) {
    case CFile::modeWrite:
        flags |= O_WRONLY;
        break;
    case CFile::modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (nOpenFlags & CFile::modeCreate) {
        flags |= O_CREAT;
    }
    // Only regular files are documents: a pipe would hang the open (or the first read) for as
    // long as nobody writes to it, and a device reads as an endless or empty file.
    // A new file is the user's alone; an existing one keeps its mode.
    int fd = OpenRegularOsFile(osPath, flags);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // LOCK_NB makes a file held by another open fail at once instead of waiting for it to be
    // released.
    if (flock(fd, LockFor(nOpenFlags) | LOCK_NB) != 0) {
        err = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
        ::close(fd);
        return -1;
    }
    // Truncate only once the lock is ours: a refused open must not empty a file someone holds.
    if ((nOpenFlags & CFile::modeCreate) && !(nOpenFlags & CFile::modeNoTruncate) &&
        ftruncate(fd, 0) != 0) {
        err = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Opens osPath only when it is a regular file, and the file opened is the very one whose type was
// checked. access keeps only the access mode and never O_CREAT or O_TRUNC, so reopening an
// existing file neither creates nor empties it. Answers the descriptor, or -1 with errno set.
int OpenRegularOsFile(const std::string& osPath, int flags) {
    const int access = (flags & O_ACCMODE) | O_CLOEXEC | O_NOCTTY;
    // A few rounds at most: each further one means the name changed under us.
    for (int round = 0; round < 8; ++round) {
        // A path descriptor opens nothing: no driver sees it and no pipe waits on it.
        const int probe = ::open(osPath.c_str(), O_PATH | O_CLOEXEC);
        // A name that exists but is not a regular file, or whose fstat fails, gives EACCES.
        if (probe >= 0) {
            struct stat st;
            if (::fstat(probe, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(probe);
                errno = EACCES;
                return -1;
            }
            // The very file just looked at, whatever has taken its name meanwhile.
            char self[48];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", probe);
            // Reopening through the probe's /proc entry reaches the checked inode even if the name
            // was replaced in between.
            int fd = ::open(self, access);
            if (fd < 0 && errno == ENOENT) {
                // No /proc: by name, without waiting, and only when it still is that file.
                fd = ::open(osPath.c_str(), access | O_NONBLOCK);
                struct stat now;
                if (fd >= 0 && (::fstat(fd, &now) != 0 || now.st_dev != st.st_dev ||
                                now.st_ino != st.st_ino)) {
                    ::close(fd);
                    fd = -1;
                    errno = EACCES;
                } else if (fd >= 0) {
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                }
            }
            // Saved because close(probe) may overwrite errno before the caller reads it.
            const int err = errno;
            ::close(probe);
            errno = err;
            return fd;
        }
        // Only a missing name in a create open goes on; every other probe failure returns with the
        // probe's errno.
        if (errno != ENOENT || !(flags & O_CREAT))
            return -1;
        // Nothing there: made new, and only here (an exclusive create never follows a link).
        const int fd = ::open(osPath.c_str(), access | O_CREAT | O_EXCL, 0600);
        // EEXIST means an entry appeared after the probe. A dangling link is one example: the
        // probe follows it to nothing and gets ENOENT, yet O_EXCL sees the link. Such a link would
        // fail the same way each round, so it ends at once with ELOOP. Any other newcomer is
        // probed again on the next round.
        if (fd >= 0 || errno != EEXIST)
            return fd;
        struct stat st;
        if (::lstat(osPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            ::stat(osPath.c_str(), &st) != 0) {
            errno = ELOOP; // a link to nothing
            return -1;
        }
    }
    // Eight rounds in which the name kept changing end with EAGAIN.
    errno = EAGAIN;
    return -1;
}

// Empty when stat fails or the target (through links) is a regular file. Otherwise it answers a
// sentence naming the display path and the kind of file, and lstat picks the wording for a path
// that is itself a link.
CString DescribeIrregularFile(LPCTSTR lpszPath) {
    const std::string osPath = OsPathFromProgramPath(lpszPath);
    struct stat st;
    if (::stat(osPath.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return CString();
    const char* kind = S_ISFIFO(st.st_mode)                         ? "命名管道"
                       : S_ISSOCK(st.st_mode)                        ? "套接字"
                       : S_ISDIR(st.st_mode)                         ? "文件夹"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "设备"
                                                                     : "特殊文件";
    struct stat linkSt;
    const bool linked = ::lstat(osPath.c_str(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode);
    CString text;
    text.Format(linked ? "%s 指向的不是普通文件，而是一个%s。" : "%s 不是普通文件，而是一个%s。",
                (LPCTSTR)DisplayPathFromProgramPath(lpszPath), kind);
    return text;
}

namespace {

// The text after the last separator, or the whole path when there is none: "a/b.txt" gives
// "b.txt".
CString NameOf(const CString& path) {
    int sep = FindLastPathSeparator(path);
    return sep < 0 ? path : path.Mid(sep + 1);
}

// Drops the last dot and what follows: "b.tar.gz" gives "b.tar", a name without a dot stays whole,
// and ".profile" (dot at 0) gives an empty title.
CString TitleOf(const CString& path) {
    CString name = NameOf(path);
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

} // namespace

// ---- CFile ----

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Wraps a descriptor without owning it: the destructor leaves it open.
CFile::CFile(int hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Copies the exception that Open filled into a heap one and throws the pointer.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile() {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) {
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
    }
}

CFile::~CFile() {
    if (m_hFile != hFileNull && m_bCloseOnDelete) {
        ::close(m_hFile);
    }
}

// On success the object owns the descriptor. On failure it is left holding no file.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != hFileNull) {
        Abort();
    }
    int err = 0;
    int fd = OpenFd(lpszFileName, nOpenFlags, err);
    if (fd < 0) {
        return FailOpen(pError, err, lpszFileName);
    }
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;
    m_strFileName = lpszFileName;
    return TRUE;
}

void CFile::ThrowErrno(int err) const {
    CFileException::ThrowOsError(err, m_strFileName);
}

// Loops until nCount bytes are read, retrying EINTR, so a short count means end of file. Reading a
// descriptor not opened for reading fails with EBADF, which is reported as access denied.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    char* p = static_cast<char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::read(m_hFile, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno == EBADF ? EACCES : errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

// A write that stores nothing is reported as a full disk.
void CFile::Write(const void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    const char* p = static_cast<const char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::write(m_hFile, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno == EBADF ? EACCES : errno);
        }
        if (n == 0) {
            ThrowErrno(ENOSPC);
        }
        done += static_cast<UINT>(n);
    }
}

// Any nFrom other than current or end counts from the beginning.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    off_t pos = lseek(m_hFile, static_cast<off_t>(lOff), whence);
    if (pos < 0) {
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    }
    return static_cast<ULONGLONG>(pos);
}

// A closed file, or a failing lseek, is reported as an invalid file.
ULONGLONG CFile::GetPosition() const {
    off_t pos = m_hFile == hFileNull ? -1 : lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
    struct stat st;
    if (m_hFile == hFileNull || fstat(m_hFile, &st) != 0) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    return static_cast<ULONGLONG>(st.st_size);
}

// Lengths above LLONG_MAX are refused before the cast to off_t. An EINVAL from ftruncate is
// reported as EBADF.
void CFile::SetLength(ULONGLONG dwNewLen) {
    if (m_hFile == hFileNull) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    if (dwNewLen > static_cast<ULONGLONG>(LLONG_MAX) ||
        ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0) {
        ThrowErrno(errno == EINVAL ? EBADF : errno);
    }
}

// Syncs the descriptor to the disk. EINVAL, which fsync gives for descriptors that cannot be
// synced, is not treated as a failure.
void CFile::Flush() {
    if (m_hFile != hFileNull && fsync(m_hFile) != 0 && errno != EINVAL) {
        ThrowErrno(errno);
    }
}

// The state is cleared before closing, so the object holds no file even when the close throws.
// EINTR is not reported.
void CFile::Close() {
    int fd = m_hFile;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (fd != hFileNull && ::close(fd) != 0 && errno != EINTR) {
        ThrowErrno(errno);
    }
}

// Never throws; close errors are ignored.
void CFile::Abort() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const {
    return NameOf(GetFilePath());
}

CString CFile::GetFileTitle() const {
    return TitleOf(GetFilePath());
}

// FALSE for an object that has no file name.
BOOL CFile::GetStatus(CFileStatus& rStatus) const {
    return !m_strFileName.IsEmpty() && GetStatus(m_strFileName, rStatus);
}

// Answers FALSE, with an empty full name, when the path is empty or stat fails. readOnly means the
// current user cannot write; hidden means the name starts with a dot. If realpath fails the full
// name stays empty, yet TRUE is returned.
BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
    std::string osPath = OsPathFromProgramPath(lpszFileName);
    struct stat st;
    if (osPath.empty() || stat(osPath.c_str(), &st) != 0) {
        rStatus.m_szFullName[0] = '\0';
        return FALSE;
    }
    rStatus.m_ctime = CTime(static_cast<__time64_t>(st.st_ctime));
    rStatus.m_mtime = CTime(static_cast<__time64_t>(st.st_mtime));
    rStatus.m_atime = CTime(static_cast<__time64_t>(st.st_atime));
    rStatus.m_size = static_cast<ULONGLONG>(st.st_size);
    BYTE attr = 0;
    if (S_ISDIR(st.st_mode)) {
        attr |= directory;
    }
    if (access(osPath.c_str(), W_OK) != 0) {
        attr |= readOnly;
    }
    int sep = FindLastPathSeparator(lpszFileName);
    // With no separator sep is -1, so the first character is checked: both "dir/.x" and ".x" are
    // hidden.
    if (lpszFileName[sep + 1] == '.') {
        attr |= hidden;
    }
    rStatus.m_attribute = attr;

    CString full;
    if (char* real = realpath(osPath.c_str(), nullptr)) {
        full = ProgramPathFromOsPath(real);
        std::free(real);
    }
    // GbkFitLength limits the copy to the buffer size less one byte, leaving room for the
    // terminator.
    size_t n = GbkFitLength(full, full.GetLength(), sizeof rStatus.m_szFullName - 1);
    std::memcpy(rStatus.m_szFullName, (LPCTSTR)full, n);
    rStatus.m_szFullName[n] = '\0';
    return TRUE;
}

// Refuses to replace an existing target. A rename that only changes the spelling of the same file
// is done with a plain rename.
void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
    std::string from = OsPathFromProgramPath(lpszOldName);
    std::string to = OsPathFromProgramPath(lpszNewName);
    if (IsSameProgramPath(lpszOldName, lpszNewName)) {
        // Only the spelling changes (the new name resolved to the file itself): give the entry
        // the name exactly as asked.
        const char* name = lpszNewName + FindLastPathSeparator(lpszNewName) + 1;
        // Keeps the converted folder and appends the requested name converted from GBK to UTF-8.
        to = to.substr(0, to.rfind('/') + 1) + GbkToUtf8(name, std::strlen(name));
        if (::rename(from.c_str(), to.c_str()) != 0) {
            CFileException::ThrowOsError(errno, lpszOldName);
        }
        return;
    }
    // The target must not exist: moving over a file would silently destroy it.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    int err = errno;
    // The kernel or file system lacks RENAME_NOREPLACE. lstat then treats any entry as existing,
    // even a dangling link, before the plain rename runs.
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the no-replace flag.
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) {
            err = EEXIST;
        } else if (::rename(from.c_str(), to.c_str()) == 0) {
            return;
        } else {
            err = errno;
        }
    }
    CFileException::ThrowOsError(err, lpszOldName);
}

// Throws the unlink errno as a CFileException for that name.
void CFile::Remove(LPCTSTR lpszFileName) {
    std::string osPath = OsPathFromProgramPath(lpszFileName);
    if (::unlink(osPath.c_str()) != 0) {
        CFileException::ThrowOsError(errno, lpszFileName);
    }
}

// ---- CStdioFile ----

CStdioFile::CStdioFile() : m_pStream(nullptr), m_bText(TRUE) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CStdioFile() {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) {
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
    }
}

// Owns a non-null stream and takes its descriptor from fileno.
CStdioFile::CStdioFile(FILE* pOpenStream, BOOL bText) : m_pStream(pOpenStream), m_bText(bText) {
    m_hFile = pOpenStream != nullptr ? fileno(pOpenStream) : hFileNull;
    m_bCloseOnDelete = pOpenStream != nullptr;
}

// Closing the stream also closes the descriptor, so m_hFile is cleared to keep it from being
// closed twice.
CStdioFile::~CStdioFile() {
    if (m_pStream != nullptr && m_bCloseOnDelete) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
    }
}

// The type flags are stripped before the base open. The base open creates, locks and truncates,
// and fdopen only attaches a stream of the matching access.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_pStream != nullptr) {
        Abort();
    }
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError)) {
        return FALSE;
    }
    const char* mode = (nOpenFlags & 3) == modeWrite       ? "w"
                       : (nOpenFlags & 3) == modeReadWrite ? "r+"
                                                           : "r";
    m_pStream = fdopen(m_hFile, mode);
    if (m_pStream == nullptr) {
        // Abort closes the descriptor, which the failed fdopen did not take over.
        int err = errno;
        CFile::Abort();
        return FailOpen(pError, err, lpszFileName);
    }
    // Text mode is the default; only typeBinary turns it off.
    m_bText = (nOpenFlags & typeBinary) == 0;
    return TRUE;
}

// In text mode "\r\n" reads as '\n'. A lone '\r' is kept, and the character after it is pushed
// back: "a\r\rb" reads as a, \r, \r, b.
int CStdioFile::ReadChar() {
    int c = getc(m_pStream);
    if (c == '\r' && m_bText) {
        int next = getc(m_pStream);
        if (next == '\n') {
            return '\n';
        }
        if (next != EOF) {
            ungetc(next, m_pStream);
        }
    }
    return c;
}

// Throws only when fewer bytes came than asked and the stream reports an error. The error is
// cleared first so the stream stays usable.
UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
    if (m_pStream == nullptr) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    char* p = static_cast<char*>(lpBuf);
    UINT done = 0;
    if (!m_bText) {
        done = static_cast<UINT>(std::fread(p, 1, nCount, m_pStream));
    } else {
        int c;
        while (done < nCount && (c = ReadChar()) != EOF) {
            p[done++] = static_cast<char>(c);
        }
    }
    if (done < nCount && std::ferror(m_pStream)) {
        clearerr(m_pStream);
        ThrowErrno(EIO);
    }
    return done;
}

// Reads one line without its newline. Answers FALSE only when end of file comes before any
// character, so an empty line gives TRUE with "". For a file "x" with no final newline the first
// call gives "x" and TRUE, and the next gives FALSE.
BOOL CStdioFile::ReadString(CString& rString) {
    if (m_pStream == nullptr) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    std::string line;
    int c;
    bool any = false;
    while ((c = ReadChar()) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        line += static_cast<char>(c);
    }
    if (std::ferror(m_pStream)) {
        clearerr(m_pStream);
        ThrowErrno(EIO);
    }
    // In binary mode a "\r\n" file still gives lines without the "\r".
    if (c == '\n' && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    rString = CString(line.data(), static_cast<int>(line.size()));
    return any;
}

// Like fgets, it keeps the '\n' and stops after nMax-1 bytes. Nothing read gives null, except when
// nMax is 1: the buffer then holds just the terminator and lpsz is returned.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
    if (m_pStream == nullptr) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    if (lpsz == nullptr || nMax == 0) {
        return nullptr;
    }
    UINT n = 0;
    int c = 0;
    while (n + 1 < nMax && (c = ReadChar()) != EOF) {
        lpsz[n++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    lpsz[n] = '\0';
    if (std::ferror(m_pStream)) {
        clearerr(m_pStream);
        ThrowErrno(EIO);
    }
    return n == 0 && nMax > 1 ? nullptr : lpsz;
}

// Binary mode writes the bytes as they are. Text mode writes each '\n' as "\r\n", so "a\nb"
// becomes "a\r\nb". A failure that leaves errno at 0 is reported as a full disk.
void CStdioFile::Write(const void* lpBuf, UINT nCount) {
    if (m_pStream == nullptr) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    const char* p = static_cast<const char*>(lpBuf);
    if (!m_bText) {
        if (std::fwrite(p, 1, nCount, m_pStream) != nCount) {
            ThrowErrno(errno != 0 ? errno : ENOSPC);
        }
        return;
    }
    const char* end = p + nCount;
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const size_t n = (lf != nullptr ? lf : end) - p;
        if (std::fwrite(p, 1, n, m_pStream) != n ||
            (lf != nullptr && std::fwrite("\r\n", 1, 2, m_pStream) != 2)) {
            ThrowErrno(errno != 0 ? errno : ENOSPC);
        }
        if (lf == nullptr)
            break;
        p = lf + 1;
    }
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
    Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

// Uses fseeko so that buffered data and the stream position stay consistent, then answers ftello's
// position.
ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (m_pStream == nullptr) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    if (fseeko(m_pStream, static_cast<off_t>(lOff), whence) != 0) {
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    }
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const {
    off_t pos = m_pStream == nullptr ? -1 : ftello(m_pStream);
    if (pos < 0) {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    return static_cast<ULONGLONG>(pos);
}

// Flushes first so that bytes still buffered count in the size fstat reports.
ULONGLONG CStdioFile::GetLength() const {
    if (m_pStream != nullptr) {
        std::fflush(m_pStream);
    }
    return CFile::GetLength();
}

// Flushes first so that buffered bytes are not written after the truncation, past the new length.
void CStdioFile::SetLength(ULONGLONG dwNewLen) {
    if (m_pStream != nullptr) {
        std::fflush(m_pStream);
    }
    CFile::SetLength(dwNewLen);
}

// Only moves stdio's buffer to the operating system; unlike CFile::Flush it does not sync to the
// disk.
void CStdioFile::Flush() {
    if (m_pStream != nullptr && std::fflush(m_pStream) != 0) {
        ThrowErrno(errno);
    }
}

void CStdioFile::Close() {
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    // fclose writes what is still buffered; a full disk shows up here.
    if (stream != nullptr && std::fclose(stream) != 0) {
        ThrowErrno(errno);
    }
}

// Never throws; fclose errors are ignored.
void CStdioFile::Abort() {
    if (m_pStream != nullptr) {
        std::fclose(m_pStream);
    }
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

// ---- CMemFile ----

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

// m_nGrowBytes is zeroed first because Attach begins with Close.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(0) {
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
    Close();
}

// The caller keeps the buffer. With nGrowBytes 0 the buffer is a fixed file whose whole size is
// its content. Otherwise the file starts empty, writes into the buffer, and moves to memory of its
// own once it outgrows it.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
    Close();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    m_nGrowBytes = nGrowBytes;
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

// Hands the buffer to the caller and leaves the object empty. The next growth then allocates anew.
BYTE* CMemFile::Detach() {
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return p;
}

// Rounds up to a whole number of grow blocks: with blocks of 1024, a need of 1500 gives 2048. A
// fixed buffer (grow 0) that must grow throws a memory exception. The caller's first block is
// copied, never freed or reallocated.
void CMemFile::GrowFile(size_t nNewSize) {
    if (nNewSize <= m_nBufferSize) {
        return;
    }
    if (m_nGrowBytes == 0) {
        AfxThrowMemoryException();
    }
    size_t newBuffer = (nNewSize + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    BYTE* p;
    if (m_bAutoDelete) {
        p = static_cast<BYTE*>(std::realloc(m_lpBuffer, newBuffer));
    } else {
        // The first block was the caller's; from now on the memory is ours.
        p = static_cast<BYTE*>(std::malloc(newBuffer));
        if (p != nullptr && m_nFileSize > 0) {
            std::memcpy(p, m_lpBuffer, m_nFileSize);
        }
    }
    if (p == nullptr) {
        AfxThrowMemoryException();
    }
    m_lpBuffer = p;
    m_nBufferSize = newBuffer;
    m_bAutoDelete = TRUE;
}

// A position at or past the end reads nothing.
UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    if (m_nPosition >= m_nFileSize || nCount == 0) {
        return 0;
    }
    size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

// Grows to position plus count, so a write after seeking past the end also stores the gap.
void CMemFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) {
        return;
    }
    size_t end = m_nPosition + nCount;
    GrowFile(end);
    if (m_nPosition > m_nFileSize) {
        // Writing after a seek past the end: the gap reads as zeros.
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    }
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    if (end > m_nFileSize) {
        m_nFileSize = end;
    }
}

// The position may lie past the end. A negative result, or one past LLONG_MAX, is refused as a bad
// seek.
ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG base = nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                    : nFrom == end   ? static_cast<LONGLONG>(m_nFileSize)
                                     : 0;
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > LLONG_MAX - lOff)) {
        AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
    }
    m_nPosition = static_cast<size_t>(base + lOff);
    return m_nPosition;
}

// Bytes added by lengthening read as zeros. The position is pulled back when it lies past the new
// end.
void CMemFile::SetLength(ULONGLONG dwNewLen) {
    if (dwNewLen > m_nBufferSize) {
        GrowFile(static_cast<size_t>(dwNewLen));
    }
    if (dwNewLen > m_nFileSize) {
        std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(dwNewLen) - m_nFileSize);
    }
    if (m_nPosition > dwNewLen) {
        m_nPosition = static_cast<size_t>(dwNewLen);
    }
    m_nFileSize = static_cast<size_t>(dwNewLen);
}

// Frees only memory the object owns. m_bAutoDelete is set back to TRUE, so the next growth
// reallocates from null.
void CMemFile::Close() {
    if (m_bAutoDelete) {
        std::free(m_lpBuffer);
    }
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
}
