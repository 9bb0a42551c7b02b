/*
 * Path helpers for program-side paths: GBK strings with backslash separators, which become OS
 * paths through OsPathFromProgramPath. Every scan steps one whole character at a time with
 * GbkCharSize, so a GBK pair is never split. CanonicalizePath does the joining and the dot
 * handling behind CombinePath, GetParentDirectory, ResolveRelativePath and MakeRelativePath.
 * Deleting a folder goes through the recursive DeleteContentsAt and DeleteDirectoryAt pair, which
 * checks each entry with symlink_status. The public functions report failure as FALSE and catch
 * thrown CException pointers.
 */
#include "core/FileUtil.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/ModuleDir.h"
#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"

namespace fs = std::filesystem;

namespace {

// Both separators are accepted on input; CanonicalizePath writes backslashes only.
bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Byte length of the character at p (n bytes left): a GBK pair counts as one character, so its
// second byte is never taken for a separator or a forbidden character.
int CharLength(const char* p, size_t n) {
    return GbkCharSize(p, n);
}

// The components of a path, split at single-byte separators; empty components are dropped.
std::vector<CString> SplitComponents(const CString& path) {
    std::vector<CString> parts;
    const char* p = path;
    const int len = path.GetLength();
    int start = 0;
    // For example, "a\\b//c\\" splits into a, b and c. A leading separator leaves no trace, so
    // callers check for it with StartsWithSeparator.
    for (int i = 0; i < len;) {
        const int size = CharLength(p + i, static_cast<size_t>(len - i));
        if (size == 1 && IsSeparator(p[i])) {
            if (i > start)
                parts.emplace_back(p + start, i - start);
            start = i + 1;
        }
        i += size;
    }
    if (len > start)
        parts.emplace_back(p + start, len - start);
    return parts;
}

bool StartsWithSeparator(LPCTSTR path) {
    return path != nullptr && IsSeparator(path[0]);
}

fs::path OsPath(LPCTSTR programPath) {
    return fs::path(OsPathFromProgramPath(programPath ? programPath : ""));
}

// The path without separators at its end (a root becomes empty).
CString WithoutTrailingSeparators(LPCTSTR path) {
    CString s(path ? path : "");
    const char* p = s;
    const int len = s.GetLength();
    int keep = 0; // length up to the end of the last character that is not a separator
    for (int i = 0; i < len;) {
        const int size = CharLength(p + i, static_cast<size_t>(len - i));
        // For example, "\\a\\\\" keeps "\\a", and "\\\\" keeps "".
        if (size != 1 || !IsSeparator(p[i]))
            keep = i + size;
        i += size;
    }
    return s.Left(keep);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    // A link counts as existing even when its target is missing; a status error counts as absent.
    return fs::exists(fs::symlink_status(p, ec));
}

bool IsRealDirectory(const fs::path& p) {
    std::error_code ec;
    // A link to a folder is not a real directory, so the recursion never enters it and removes it
    // as a file instead.
    return fs::is_directory(fs::symlink_status(p, ec));
}

bool DeleteDirectoryAt(const fs::path& dir);

bool DeleteContentsAt(const fs::path& dir) {
    std::error_code ec;
    std::vector<fs::path> entries;
    // Entries are collected before anything is removed, so deleting does not disturb the walk. A
    // folder that is already gone counts as emptied, and any other listing error as failure.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        return ec == std::errc::no_such_file_or_directory;

    bool allFoldersGone = true;
    for (const fs::path& entry : entries) {
        if (IsRealDirectory(entry)) {
            if (!DeleteDirectoryAt(entry))
                allFoldersGone = false;
        } else {
            std::error_code ignored; // a file that stays is not the caller's concern here
            fs::remove(entry, ignored);
        }
    }
    // Only subfolders that stay make this false.
    return allFoldersGone;
}

bool DeleteDirectoryAt(const fs::path& dir) {
    // Anything that is not a real folder, a link to one included, is refused.
    if (!IsRealDirectory(dir))
        return false;
    DeleteContentsAt(dir);
    std::error_code ec;
    fs::remove(dir, ec);
    // The result of DeleteContentsAt is not needed here, because success depends only on the
    // folder being gone at the end.
    return !ec && !Exists(dir);
}

} // namespace

CString GetModuleFilePath(HMODULE hModule) {
    // GetModuleFileName returns the length it wrote, and only those bytes are kept.
    char buf[261] = {};
    const DWORD n = GetModuleFileName(hModule, buf, sizeof buf);
    return CString(buf, static_cast<int>(n));
}

CString GetAppFilePath(LPCTSTR name) {
    CString path;
    CombinePath(GetModuleDirectory(), name, path);
    return path;
}

CString CanonicalizePath(LPCTSTR path) {
    const bool absolute = StartsWithSeparator(path);
    std::vector<CString> kept;
    for (const CString& part : SplitComponents(CString(path ? path : ""))) {
        // "." is dropped and ".." removes the last kept name. Above the root of an absolute path
        // ".." vanishes, while a relative path keeps it at the front: "a\\.\\b\\..\\..\\..\\c"
        // gives "..\\c", and "\\..\\x" gives "\\x".
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    CString out = absolute ? "\\" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += '\\';
        out += kept[i];
    }
    return out;
}

void CombinePath(LPCTSTR folder, LPCTSTR name, CString& out) {
    const bool noFolder = folder == nullptr || *folder == '\0';
    const bool noName = name == nullptr || *name == '\0';
    // An empty name gives the folder alone. A missing folder or a name starting with a separator
    // gives the name alone; otherwise the two are joined. For example, "a\\b" and "..\\c" give
    // "a\\c".
    if (noName)
        out = CanonicalizePath(folder);
    else if (noFolder || StartsWithSeparator(name))
        out = CanonicalizePath(name);
    else
        out = CanonicalizePath(CString(folder) + "\\" + name);
}

CString GetSystemDir() {
    return ProgramPathFromOsPath("/usr/lib");
}

CString GetParentDirectory(LPCTSTR path) {
    // Appending ".." lets CanonicalizePath do the work: "a\\b\\c.txt" gives "a\\b", "file" gives
    // "" and "\\" stays "\\".
    return CanonicalizePath(CString(path ? path : "") + "\\..");
}

void ReplaceFileName(CString& path, LPCTSTR newName) {
    CString result;
    CombinePath(GetParentDirectory(path), newName, result);
    // The result is empty only when both the parent and the new name are empty, and the path is
    // then left as it was.
    if (!result.IsEmpty())
        path = result;
}

BOOL RenameFileInPlace(CString& path, LPCTSTR newName) {
    CString newPath = path;
    ReplaceFileName(newPath, newName);
    if (newPath.IsEmpty())
        return FALSE;
    try {
        // Rename throws on failure, so the caller's path changes only after the file has moved.
        CFile::Rename(path, newPath);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    path = newPath;
    return TRUE;
}

void ChangeFileExtension(CString& path, LPCTSTR extension) {
    const int nameStart = FindLastPathSeparator(path) + 1;
    const int dot = path.ReverseFind('.');
    // A dot counts only inside the last component: "a.b\\c" becomes "a.b\\c.txt", while "x.tar.gz"
    // loses only ".gz". The extension is given without its dot.
    if (dot >= nameStart)
        path = path.Left(dot);
    path += '.';
    path += extension ? extension : "";
}

BOOL ResolveRelativePath(CString& path, LPCTSTR base, BOOL bBaseIsFile) {
    CString folder(base ? base : "");
    if (bBaseIsFile)
        folder = folder.Left(std::max(FindLastPathSeparator(folder), 0));
    CString result;
    CombinePath(folder, path, result);
    if (result.IsEmpty())
        return FALSE;
    path = result;
    return TRUE;
}

namespace {
// The drive of a path ("X:"), empty for none.
CString DriveOf(LPCTSTR path) {
    if (path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return CString(path, 2);
    return CString();
}
} // namespace

BOOL IsRelativePath(LPCTSTR path) {
    return !StartsWithSeparator(path) && DriveOf(path).IsEmpty();
}

BOOL MakeRelativePath(CString& path, LPCTSTR base, BOOL bBaseIsFile) {
    // Both paths must be absolute and on the same drive, compared case-insensitively.
    if (IsRelativePath(path) || IsRelativePath(base))
        return FALSE;
    const CString drive = DriveOf(path);
    if (drive.CompareNoCase(DriveOf(base)) != 0)
        return FALSE;
    // Past the drive both are rooted paths of one file system.
    std::vector<CString> to =
        SplitComponents(CanonicalizePath(CString(path).Mid(drive.GetLength())));
    std::vector<CString> from =
        SplitComponents(CanonicalizePath(CString(base).Mid(drive.GetLength())));
    if (bBaseIsFile && !from.empty())
        from.pop_back();
    size_t common = 0;
    while (common < to.size() && common < from.size() &&
           to[common].CompareNoCase(from[common]) == 0)
        ++common;
    // For path "\\a\\b\\c" and base folder "\\a\\d\\e", one part is shared and the result is
    // "..\\..\\b\\c". For base "\\a" and path "\\a\\b" the result is ".\\b", and for equal paths
    // it is ".".
    CString out = common == from.size() ? CString(".") : CString();
    for (size_t i = common; i < from.size(); ++i)
        out += i == common ? ".." : "\\..";
    for (size_t i = common; i < to.size(); ++i)
        out += "\\" + to[i];
    path = out;
    return TRUE;
}

BOOL IsValidFileName(LPCTSTR name) {
    const size_t len = name ? std::strlen(name) : 0;
    for (size_t i = 0; i < len;) {
        const int size = CharLength(name + i, len - i);
        // Only single-byte characters are tested, and a null or empty name passes.
        if (size == 1 && std::strchr("\\/:*?\"<>|", name[i]) != nullptr)
            return FALSE;
        i += static_cast<size_t>(size);
    }
    return TRUE;
}

CString RemoveInvalidFileNameChars(LPCTSTR name) {
    CString out;
    const size_t len = name ? std::strlen(name) : 0;
    for (size_t i = 0; i < len;) {
        const int size = CharLength(name + i, len - i);
        // A multibyte character is copied whole.
        if (size != 1 || std::strchr("\\/:*?\"<>|", name[i]) == nullptr)
            out += CString(name + i, size);
        i += static_cast<size_t>(size);
    }
    return out;
}

CString& MakeUniqueFileName(CString& out, LPCTSTR folder, LPCTSTR base, LPCTSTR extension,
                            BOOL bFullPath) {
    CString name, path;
    // Tries base plus extension, then base1, base2 and so on until a name is free: "Note" with
    // ".txt" gives "Note.txt", then "Note1.txt". The extension must carry its own dot.
    for (int n = 0;; ++n) {
        if (n == 0)
            name.Format("%s%s", base, extension);
        else
            name.Format("%s%d%s", base, n, extension);
        CombinePath(folder, name, path);
        if (!Exists(OsPath(path)))
            break;
    }
    out = bFullPath ? path : name;
    return out;
}

BOOL SubdirectoryExists(LPCTSTR folder, LPCTSTR name) {
    if (name == nullptr || *name == '\0')
        return FALSE;
    std::error_code ec;
    // Names are compared exactly after conversion to GBK. directory_entry::is_directory follows
    // links, so a link to a folder counts; a listing error ends the search with FALSE.
    for (fs::directory_iterator it(OsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && Utf8ToGbk(it->path().filename().string()) == name)
            return TRUE;
    }
    return FALSE;
}

BOOL IsDirectoryEmpty(LPCTSTR folder) {
    std::error_code ec;
    fs::directory_iterator it(OsPath(folder), ec);
    // A folder that is missing or cannot be read counts as empty.
    return ec || it == fs::directory_iterator();
}

BOOL DeleteDirectoryContents(LPCTSTR folder) {
    return DeleteContentsAt(OsPath(folder));
}

BOOL DeleteDirectory(LPCTSTR folder) {
    // Separators at the end are stripped so that the folder entry itself is examined, not the
    // folder reached through it.
    return DeleteDirectoryAt(OsPath(WithoutTrailingSeparators(folder)));
}

BOOL CreateDirectoryPath(LPCTSTR folder, int nDepth) {
    const CString path = WithoutTrailingSeparators(folder);
    // nDepth limits how many missing folders can be made: each missing parent uses one level, so
    // with 1 the parent must already exist.
    if (path.IsEmpty() || nDepth <= 0)
        return FALSE;
    std::error_code ec;
    if (fs::is_directory(OsPath(path), ec))
        return TRUE;
    const int sep = FindLastPathSeparator(path);
    // A separator at position 0 is the root, which is never created.
    if (sep > 0) {
        const CString parent = path.Left(sep);
        if (!Exists(OsPath(parent)) && !CreateDirectoryPath(parent, nDepth - 1))
            return FALSE;
    }
    return CreatePrivateFolders(OsPath(path));
}

BOOL IsRegularFile(LPCTSTR path) {
    std::error_code ec;
    // A link, even one to a regular file, gives FALSE.
    return fs::is_regular_file(fs::symlink_status(OsPath(path), ec)) ? TRUE : FALSE;
}

BOOL DeleteFileByPath(LPCTSTR path) {
    try {
        // Remove throws on failure, and that is reported as FALSE.
        CFile::Remove(path);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}
