/*
 * Emulates the registry calls (RegOpenKeyEx, RegSetValueEx, RegEnumValue and the rest) over a tree
 * of keys held in memory, which is read once from profile.reg in the configuration folder and
 * written back whole after each change. Handles are numbers mapped to keys in g_open, except the
 * three fixed root numbers; every public call takes g_lock, and the private helpers named Locked,
 * and those they call, expect it held. While a CProfileWriteBatch lives, changes only mark the
 * tree dirty and the last batch to end saves once. A failed save is reported by a message box that
 * SaveFailureTeller shows only after the lock is released. CProfileStore builds the application's
 * profile calls on top of these functions, under HKEY_CURRENT_USER.
 */
#include "platform/base/Profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "platform/base/Document.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/Gbk.h"
#include "platform/base/ModuleDir.h"
#include "platform/base/OsPath.h"

namespace fs = std::filesystem;

namespace {

// One named value of a key: type is the registry type code and data its raw bytes, so a REG_SZ
// string keeps its terminator. The name keeps the case it was first stored with; lookups compare
// folded names.
struct Value {
    std::string name;
    DWORD type;
    std::string data;
};

// A node of the tree. Children are keyed by the folded name, so lookups ignore ASCII case while
// name keeps its first spelling, and the map's order is both the order of RegEnumKeyEx and of the
// file. Keys are shared so that an open handle keeps its key alive after DeleteKeyLocked has
// removed it and set deleted.
struct Key {
    std::string name;
    std::vector<Value> values;
    std::map<std::string, std::shared_ptr<Key>> children; // by folded name
    bool deleted = false;
};

// The index of each name is the index in g_roots and the offset of its handle number from
// 0x80000000. Header lines must spell these names exactly, with the same case.
const char* const kRootNames[3] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
const char* const kFileName = "profile.reg";
constexpr UINT kExclamationBox = 0x30; // the message box of a warning

// Guards every g_ variable of this file.
std::mutex g_lock;
// Set by the first LoadLocked, so the file is read once per run; ReloadForTesting clears it.
bool g_loaded = false;
std::shared_ptr<Key> g_roots[3];
// Handle number to key, for handles opened and not yet closed.
std::unordered_map<uintptr_t, std::shared_ptr<Key>> g_open;
// Each open takes the next number and the counter moves on by 4, so numbers start far below the
// root numbers and a closed number is not handed out again.
uintptr_t g_nextKey = 0x1000;

// ASCII letters folded; the second byte of a double-byte character is never touched.
std::string Fold(const std::string& s) {
    // For example "Ab" becomes "ab", while a double-byte character whose trail byte is 'A' (0x41)
    // stays as it is, since only one-byte characters are changed.
    std::string out = s;
    for (size_t i = 0; i < out.size();) {
        int n = GbkCharSize(out.data() + i, out.size() - i);
        if (n == 1 && out[i] >= 'A' && out[i] <= 'Z')
            out[i] = (char)(out[i] - 'A' + 'a');
        i += n;
    }
    return out;
}

// Splits a key path at `\` separators (never a trail byte); empty components are dropped.
std::vector<std::string> SplitPath(const char* path) {
    std::vector<std::string> parts;
    std::string cur;
    // A null path gives no components, so Walk then stops at the key of the handle itself.
    size_t len = path ? std::strlen(path) : 0;
    for (size_t i = 0; i < len;) {
        int n = GbkCharSize(path + i, len - i);
        // For example "a\\\\b\\" gives {"a", "b"}: a doubled or trailing separator adds nothing.
        if (n == 1 && path[i] == '\\') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur.append(path + i, n);
        }
        i += n;
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

// Refuses control bytes and DEL; bytes of 0x80 and above pass, so GBK names are allowed. Checked
// when a key is created by Walk and for each header component read from the file.
bool IsValidKeyName(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// --- the file ---

// Names and strings are written as UTF-8 with %HH escapes for '%', '"', '\' and control bytes, so
// a line never holds a bare quote or backslash of its own text. Text that does not survive the
// trip through Unicode (broken GBK) keeps its bytes: every non-ASCII byte is escaped instead.
std::string Encode(const std::string& gbk) {
    static const char hex[] = "0123456789ABCDEF";
    std::string utf8 = GbkToUtf8(gbk);
    // The round trip through UTF-8 and back must give the very same bytes; any text that comes
    // back different, such as one with a lone lead byte, is written in raw form instead.
    bool raw = std::string((const char*)Utf8ToGbk(utf8)) != gbk;
    const std::string& src = raw ? gbk : utf8;
    std::string out;
    for (unsigned char c : src) {
        // In raw form every byte of 0x80 and above is escaped too, and Decode appends escaped
        // bytes without conversion, so the original GBK bytes come back exactly; in UTF-8 form the
        // non-ASCII bytes stay bare and Decode converts them back.
        if (c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '\\' || (raw && c >= 0x80)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += (char)c;
        }
    }
    return out;
}

// Either case of hex digit is read, although Encode writes upper case and HexBytes lower case.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Inverse of Encode. Runs of bare text gather in pending and are converted from UTF-8 to GBK in
// one piece; each %HH is one GBK byte appended as it is. For example "a%25b" gives "a%b". False on
// a '%' without two hex digits after it, with gbk left partly filled.
bool Decode(const std::string& text, std::string& gbk) {
    gbk.clear();
    std::string pending; // UTF-8 not converted yet
    auto flush = [&] {
        gbk += (const char*)Utf8ToGbk(pending);
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            pending += text[i];
            continue;
        }
        // "%41" at the end passes (i + 2 is the last index); "%4" at the end fails.
        if (i + 2 >= text.size())
            return false;
        int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // The text before the escape is converted first, so the bytes keep their order.
        flush();
        gbk += (char)(hi * 16 + lo);
        i += 2;
    }
    flush();
    return true;
}

// Lower-case byte pairs joined by commas: {0x01, 0xAB} gives "01,ab", and empty data gives an
// empty string.
std::string HexBytes(const std::string& data) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        // Four bytes hold ",xx" and the terminator.
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", (unsigned char)data[i]);
        out += buf;
    }
    return out;
}

// Reads the form HexBytes writes: pairs of hex digits, each but the last followed by a comma. An
// empty text gives empty data, a single digit fails, and a comma at the very end is accepted.
bool ParseHexBytes(const std::string& text, std::string& data) {
    data.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i < 2)
            return false;
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        data += (char)(hi * 16 + lo);
        i += 2;
        if (i < text.size() && text[i++] != ',')
            return false;
    }
    return true;
}

// Chooses the form of a value line: dword: only for REG_DWORD data of exactly 4 bytes; a quoted
// string only for REG_SZ data with one NUL, at its end; hex: for REG_BINARY; hex(type): with the
// type in decimal for everything else. So a REG_SZ without its terminator, or with an inner NUL,
// is written as hex(1): and comes back byte for byte.
std::string ValueLine(const Value& v) {
    std::string line;
    if (v.name.empty()) {
        line = "@=";
    } else {
        line = '"';
        line += Encode(v.name);
        line += "\"=";
    }
    const std::string& d = v.data;
    if (v.type == REG_DWORD && d.size() == 4) {
        DWORD x;
        // The DWORD is read in the machine's byte order, the same order in which ParseValueLine
        // stores it.
        std::memcpy(&x, d.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", (unsigned)x);
        return line + buf;
    }
    if (v.type == REG_SZ && !d.empty() && d.find('\0') == d.size() - 1)
        return line + "\"" + Encode(d.substr(0, d.size() - 1)) + "\"";
    if (v.type == REG_BINARY)
        return line + "hex:" + HexBytes(d);
    return line + "hex(" + std::to_string(v.type) + "):" + HexBytes(d);
}

// Inverse of ValueLine; eq ends up at the index of the '='. For "\"Width\"=dword:00000320", close
// is 6, eq is 7 and rest is "dword:00000320". The name ends at the first quote after the opening
// one, which works because Encode escapes every quote of a name.
bool ParseValueLine(const std::string& line, Value& v) {
    size_t eq;
    if (line.rfind("@=", 0) == 0) {
        v.name.clear();
        eq = 1;
    } else {
        size_t close = line.find('"', 1);
        if (line[0] != '"' || close == std::string::npos || close + 1 >= line.size() ||
            line[close + 1] != '=' || !Decode(line.substr(1, close - 1), v.name))
            return false;
        eq = close + 1;
    }
    std::string rest = line.substr(eq + 1);
    // A string only when its one other quote is the last character; Encode leaves no bare quote
    // inside.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"' &&
        rest.find('"', 1) == rest.size() - 1) {
        v.type = REG_SZ;
        if (!Decode(rest.substr(1, rest.size() - 2), v.data))
            return false;
        // The terminator is added back, so the stored data matches what RegSetValue and
        // WriteProfileString store (the length plus one) and ValueLine writes it as a string
        // again.
        v.data += '\0';
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        std::string digits = rest.substr(6);
        // At most 8 hex digits keep the number within 32 bits; an empty or non-hex text is refused
        // before stoul, which would throw on it.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        DWORD x = (DWORD)std::stoul(digits, nullptr, 16);
        v.type = REG_DWORD;
        v.data.assign((const char*)&x, 4);
        return true;
    }
    if (rest.rfind("hex:", 0) == 0) {
        v.type = REG_BINARY;
        return ParseHexBytes(rest.substr(4), v.data);
    }
    if (rest.rfind("hex(", 0) == 0) {
        size_t close = rest.find("):");
        // The type must be one to eight decimal digits ending exactly at "):" (close above 12
        // means more than eight), so stoul cannot throw or go past 32 bits.
        if (close == std::string::npos || close == 4 ||
            rest.find_first_not_of("0123456789", 4) != close || close > 12)
            return false;
        v.type = (DWORD)std::stoul(rest.substr(4, close - 4));
        return ParseHexBytes(rest.substr(close + 2), v.data);
    }
    return false;
}

// A name already present, in any case, gets the new type and data but keeps its place and its
// spelling; a new name goes at the end, which is the order of RegEnumValue and of the file. On
// reading, a later line of the same name wins.
void SetValue(Key& key, Value v) {
    std::string folded = Fold(v.name);
    for (Value& old : key.values) {
        if (Fold(old.name) == folded) {
            old.type = v.type;
            old.data = std::move(v.data);
            return;
        }
    }
    key.values.push_back(std::move(v));
}

// *created is only ever set to true, so the caller starts it at false and learns whether any
// component of a path was new.
std::shared_ptr<Key> Child(Key& parent, const std::string& name, bool create, bool* created) {
    std::string folded = Fold(name);
    auto it = parent.children.find(folded);
    if (it != parent.children.end())
        return it->second;
    if (!create)
        return nullptr;
    auto key = std::make_shared<Key>();
    key->name = name;
    parent.children[folded] = key;
    if (created)
        *created = true;
    return key;
}

// A header line "[ROOT\a\b]": the key it names, created as needed; null when it is not one.
std::shared_ptr<Key> ParseHeader(const std::string& line) {
    // "[X]" is the shortest header.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return nullptr;
    std::vector<std::string> parts = SplitPath(line.substr(1, line.size() - 2).c_str());
    if (parts.empty())
        return nullptr;
    std::shared_ptr<Key> key;
    // The root name is compared as written, without Decode; an unknown root leaves key null, and
    // the values up to the next header are dropped.
    for (int r = 0; r < 3; ++r)
        if (parts[0] == kRootNames[r])
            key = g_roots[r];
    for (size_t i = 1; key && i < parts.size(); ++i) {
        std::string name;
        // A component that does not decode, is empty or holds a control byte makes the whole
        // header invalid, although the components before it have already been created.
        if (!Decode(parts[i], name) || name.empty() || !IsValidKeyName(name))
            return nullptr;
        key = Child(*key, name, true, nullptr);
    }
    return key;
}

// Worked out again on each call, from GetConfigFolderPath.
fs::path StoreFile() {
    return GetConfigFolderPath() / kFileName;
}

// g_loaded is set before the read, so a profile that cannot be read still counts as loaded and is
// not tried again. The roots are made new on each load, which is what lets ReloadForTesting start
// from the file again.
void LoadLocked() {
    if (g_loaded)
        return;
    g_loaded = true;
    for (auto& root : g_roots)
        root = std::make_shared<Key>();
    // Only a regular file is read: a profile linked to a pipe or a device would hold the start
    // for ever or fill the memory. The settings then start empty, as with no profile at all.
    std::string text;
    CDocument::ReadOsFileContents(StoreFile().string(), text);
    std::istringstream in(text);
    // The stream holds its own copy of the text, so this releases the second copy.
    text = std::string();
    std::string line;
    std::shared_ptr<Key> current;
    while (std::getline(in, line)) {
        // Lines ending in CRLF are read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A ';' line is a comment, such as the first line SaveLocked writes.
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // An invalid header makes current null, so its value lines are dropped instead of
            // landing in the key before it.
            current = ParseHeader(line);
            continue;
        }
        Value v;
        // A value line that does not parse is skipped.
        if (current && ParseValueLine(line, v))
            SetValue(*current, std::move(v));
    }
}

// Each key gets a header even with no values, so an empty key is created again by ParseHeader on
// the next load. Children follow in folded-name order.
void WriteKey(std::string& out, const Key& key, const std::string& path) {
    out += "\n[" + path + "]\n";
    for (const Value& v : key.values)
        out += ValueLine(v) + "\n";
    for (const auto& [folded, child] : key.children)
        WriteKey(out, *child, path + "\\" + Encode(child->name));
}

// A save that fails is told to the user once; a later one is told again only after a save went
// through. The text waits here while the store is locked and is shown once it is not, so that the
// message box cannot hold the store (or be asked for again from within).
bool g_failureTold = false;
bool g_lastSaveWentThrough = false; // a save of this run went through, and no later one failed
// The text not yet shown; empty means nothing waits.
std::string g_untoldFailure;
bool g_holdFailures = false; // the text waits until HoldFailureMessages(FALSE)

// Only the first failure since the last save that went through composes a text; later ones add
// nothing. The text stays in g_untoldFailure until a teller shows it.
void NoteSaveFailure(CException* e) {
    if (g_failureTold)
        return;
    g_failureTold = true;
    const CString why =
        CDocument::GetSaveFailureText(ProgramPathFromOsPath(StoreFile().string()), e);
    g_untoldFailure = std::string("设置没有保存：\n") + (LPCTSTR)why +
                      "\n本次运行中更改的选项和窗口状态不会保留到下次启动。";
}

bool SaveLocked() {
    // The first line is a comment, which LoadLocked skips.
    std::string out = "; Quillmar profile (UTF-8)\n";
    for (int r = 0; r < 3; ++r)
        if (!g_roots[r]->values.empty() || !g_roots[r]->children.empty())
            WriteKey(out, *g_roots[r], kRootNames[r]);
    // The whole text takes the file's place in one step, through a temporary name of this
    // process's own: a save killed part-way, or two copies of the program saving at once, never
    // leave a profile cut short or mixed, and a profile linked in from elsewhere stays linked.
    try {
        CDocument::ReplaceOsFileContents(StoreFile().string(),
                                         reinterpret_cast<const BYTE*>(out.data()), out.size());
    } catch (CException* e) {
        NoteSaveFailure(e);
        e->Delete();
        g_lastSaveWentThrough = false;
        return false;
    }
    // A save that went through lets the next failure be told again.
    g_failureTold = false;
    g_lastSaveWentThrough = true;
    return true;
}

// Declared ahead of the lock of a call that may save: once the lock is released, tells the user
// of a save that failed within the call.
struct SaveFailureTeller {
    SaveFailureTeller() = default;
    SaveFailureTeller(const SaveFailureTeller&) = delete;
    SaveFailureTeller& operator=(const SaveFailureTeller&) = delete;
    // Declared before the lock_guard, the teller is destroyed after the lock is released; it then
    // takes the lock again only to take the text, and shows the box with the lock free. While
    // failures are held the text stays for a later teller, such as the one of
    // HoldFailureMessages(FALSE).
    ~SaveFailureTeller() {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            if (!g_holdFailures)
                text.swap(g_untoldFailure);
        }
        if (!text.empty())
            CDocument::ShowMessage(text.c_str(), kExclamationBox);
    }
};

int g_batchDepth = 0;      // live CProfileWriteBatch objects
bool g_batchDirty = false; // a change waits for the batch to end

// Inside a batch the change is only marked and success is returned, although nothing is written
// yet. Outside one it saves at once; on ERROR_WRITE_FAULT the change still stays in memory.
LONG Saved() {
    if (g_batchDepth > 0) {
        g_batchDirty = true;
        return ERROR_SUCCESS;
    }
    return SaveLocked() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The key behind a handle: a root or an open key.
LONG Resolve(HKEY hKey, std::shared_ptr<Key>& key) {
    LoadLocked();
    uintptr_t id = (uintptr_t)hKey;
    // 0x80000000 + r stands for g_roots[r], in the order of kRootNames.
    if (id >= 0x80000000u && id <= 0x80000002u) {
        key = g_roots[id - 0x80000000u];
        return ERROR_SUCCESS;
    }
    auto it = g_open.find(id);
    if (it == g_open.end())
        return ERROR_INVALID_HANDLE;
    key = it->second;
    // A handle to a key removed since it was opened still resolves, but reports ERROR_KEY_DELETED.
    return key->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// The sub-key of hKey named by a path; created along the way when `create`.
LONG Walk(HKEY hKey, LPCSTR subKey, bool create, std::shared_ptr<Key>& key, bool* created) {
    LONG rc = Resolve(hKey, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    for (const std::string& part : SplitPath(subKey)) {
        if (create && !IsValidKeyName(part))
            return ERROR_INVALID_PARAMETER;
        key = Child(*key, part, create, created);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

// The handle owns a reference to the key, which keeps it alive after DeleteKeyLocked.
HKEY OpenHandle(std::shared_ptr<Key> key) {
    uintptr_t id = g_nextKey;
    g_nextKey += 4;
    g_open[id] = std::move(key);
    return (HKEY)id;
}

const Value* FindValue(const Key& key, LPCSTR name) {
    // A null name reads the same as "", the default value.
    std::string folded = Fold(name ? name : "");
    for (const Value& v : key.values)
        if (Fold(v.name) == folded)
            return &v;
    return nullptr;
}

// The key behind a handle and its value of that name.
LONG ResolveValue(HKEY hKey, LPCSTR name, std::shared_ptr<Key>& key, const Value*& value) {
    LONG rc = Resolve(hKey, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    value = FindValue(*key, name);
    return value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Copies `size` bytes out the way the registry does: the size is always reported, the data only
// when it fits.
LONG CopyOut(const void* src, DWORD size, LPBYTE dst, LPDWORD capacity) {
    if (!capacity)
        return dst ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD room = *capacity;
    *capacity = size;
    if (!dst)
        return ERROR_SUCCESS;
    if (room < size)
        return ERROR_MORE_DATA;
    std::memcpy(dst, src, size);
    return ERROR_SUCCESS;
}

// Copies a name with its terminator; *cch is in characters without the terminator on success.
LONG CopyName(const std::string& name, LPSTR dst, LPDWORD cch) {
    if (!dst || !cch)
        return ERROR_INVALID_PARAMETER;
    if (*cch < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(dst, name.c_str(), name.size() + 1);
    *cch = (DWORD)name.size();
    return ERROR_SUCCESS;
}

// The path before the last component is walked without creating; the last component is found by
// its folded name. Without tree, a key that still has children gives ERROR_ACCESS_DENIED, while
// its values do not prevent the delete.
LONG DeleteKeyLocked(HKEY hKey, LPCSTR lpSubKey, bool tree) {
    std::vector<std::string> parts = SplitPath(lpSubKey);
    if (parts.empty())
        return ERROR_INVALID_PARAMETER; // a key cannot delete itself through an empty path
    std::string last = parts.back();
    parts.pop_back();
    std::shared_ptr<Key> parent;
    LONG rc = Resolve(hKey, parent);
    for (size_t i = 0; rc == ERROR_SUCCESS && i < parts.size(); ++i) {
        parent = Child(*parent, parts[i], false, nullptr);
        if (!parent)
            rc = ERROR_FILE_NOT_FOUND;
    }
    if (rc != ERROR_SUCCESS)
        return rc;
    auto it = parent->children.find(Fold(last));
    if (it == parent->children.end())
        return ERROR_FILE_NOT_FOUND;
    if (!tree && !it->second->children.empty())
        return ERROR_ACCESS_DENIED;
    // Handles still open on the key or below it now fail with ERROR_KEY_DELETED.
    std::vector<Key*> pending = {it->second.get()};
    // The whole subtree is marked, without recursion, so handles open anywhere below see
    // ERROR_KEY_DELETED.
    while (!pending.empty()) {
        Key* k = pending.back();
        pending.pop_back();
        k->deleted = true;
        for (auto& [folded, child] : k->children)
            pending.push_back(child.get());
    }
    // This drops the tree's reference; keys that open handles still refer to stay alive until
    // those are closed.
    parent->children.erase(it);
    return Saved();
}

} // namespace

// The options and the access mask are ignored. A null or empty subkey opens a new handle to hKey's
// own key; on failure *phkResult is null.
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    LONG rc = Walk(hKey, lpSubKey, false, key, nullptr);
    *phkResult = rc == ERROR_SUCCESS ? OpenHandle(key) : nullptr;
    return rc;
}

// Saves only when some key of the path was new; an existing path changes nothing and writes
// nothing.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                    PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    bool created = false;
    LONG rc = Walk(hKey, lpSubKey, true, key, &created);
    if (rc == ERROR_SUCCESS && created)
        rc = Saved();
    *phkResult = key && rc != ERROR_INVALID_PARAMETER && rc != ERROR_INVALID_HANDLE &&
                         rc != ERROR_KEY_DELETED
                     ? OpenHandle(key)
                     : nullptr;
    // The disposition says created even when the save of the new key failed.
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return rc;
}

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult,
                          nullptr);
}

// Closing a root does nothing and succeeds; no load is needed, since only g_open is touched.
LONG RegCloseKey(HKEY hKey) {
    std::lock_guard<std::mutex> lock(g_lock);
    uintptr_t id = (uintptr_t)hKey;
    if (id >= 0x80000000u && id <= 0x80000002u)
        return ERROR_SUCCESS;
    return g_open.erase(id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The type is stored without checking the data's shape; ValueLine then chooses a hex form for data
// that does not fit it. Null data with a size of zero stores an empty value.
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    LONG rc = Resolve(hKey, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    SetValue(*key, Value{lpValueName ? lpValueName : "", dwType,
                         std::string((const char*)lpData, cbData)});
    return Saved();
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    const Value* v;
    LONG rc = ResolveValue(hKey, lpValueName, key, v);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (lpType)
        *lpType = v->type;
    return CopyOut(v->data.data(), (DWORD)v->data.size(), lpData, lpcbData);
}

// The last argument is ignored: the length comes from strlen, plus one for the terminator. A
// failed save of the created key does not stop the value from being set.
LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    HKEY sub;
    LONG rc = RegCreateKey(hKey, lpSubKey, &sub);
    if (rc != ERROR_SUCCESS && rc != ERROR_WRITE_FAULT)
        return rc;
    rc = RegSetValueEx(sub, "", 0, REG_SZ, (const BYTE*)lpData, (DWORD)std::strlen(lpData) + 1);
    RegCloseKey(sub);
    return rc;
}

LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    HKEY sub;
    LONG rc = RegOpenKey(hKey, lpSubKey, &sub);
    if (rc != ERROR_SUCCESS)
        return rc;
    // lpcbData is a LONG in and out, so its value passes through a DWORD.
    DWORD type = REG_SZ, size = lpcbData ? (DWORD)*lpcbData : 0;
    rc = RegQueryValueEx(sub, "", nullptr, &type, (LPBYTE)lpData, lpcbData ? &size : nullptr);
    RegCloseKey(sub);
    if (rc == ERROR_FILE_NOT_FOUND) { // a key without a default value reads as empty text
        static const char empty = 0;
        size = lpcbData ? (DWORD)*lpcbData : 0;
        rc = CopyOut(&empty, 1, (LPBYTE)lpData, lpcbData ? &size : nullptr);
    }
    // On ERROR_MORE_DATA this is the size needed, not the size copied.
    if (lpcbData)
        *lpcbData = (LONG)size;
    return rc;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    const Value* v;
    LONG rc = ResolveValue(hKey, lpValueName, key, v);
    if (rc != ERROR_SUCCESS)
        return rc;
    // v points into key->values, which the shared key keeps alive, so the difference is the
    // value's index.
    key->values.erase(key->values.begin() + (v - key->values.data()));
    return Saved();
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    return DeleteKeyLocked(hKey, lpSubKey, false);
}

LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey) {
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    return DeleteKeyLocked(hKey, lpSubKey, true);
}

// The index runs over children in folded-name order, reached by stepping through the map; a key
// created or deleted between calls shifts the indexes. The class is reported as empty when its
// buffer has room.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                  LPDWORD lpcchClass, struct _FILETIME*) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    LONG rc = Resolve(hKey, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (dwIndex >= key->children.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = key->children.begin();
    std::advance(it, dwIndex);
    if (lpClass && lpcchClass && *lpcchClass) {
        lpClass[0] = 0;
        *lpcchClass = 0;
    }
    return CopyName(it->second->name, lpName, lpcchName);
}

// Values come in the order they were first stored; when the name does not fit, neither type nor
// data is written.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Key> key;
    LONG rc = Resolve(hKey, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = key->values[dwIndex];
    rc = CopyName(v.name, lpValueName, lpcchValueName);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (lpType)
        *lpType = v.type;
    return CopyOut(v.data.data(), (DWORD)v.data.size(), lpData, lpcbData);
}

// --- the application's profile calls ---

CProfileStore::CProfileStore(LPCSTR appName, LPCSTR company) : m_company(company), m_app(appName) {}

CString CProfileStore::GetAppKeyPath() const {
    // The callers open this path under HKEY_CURRENT_USER.
    return CString("Software\\") + m_company + "\\" + m_app;
}

CString CProfileStore::SectionPath(LPCSTR section) const {
    // A null section leaves a trailing separator, which SplitPath drops, so the path names the
    // application's key itself.
    return GetAppKeyPath() + "\\" + (section ? section : "");
}

namespace {
// Reads a value of the section; false when the section or the value is missing.
bool ReadEntry(const CString& sectionPath, LPCSTR entry, DWORD& type, std::string& data) {
    HKEY key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, sectionPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool ok = RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data.assign(size, '\0');
        ok = RegQueryValueEx(key, entry, nullptr, &type, (LPBYTE)data.data(), &size) ==
             ERROR_SUCCESS;
        // Cut to the size the second query reports.
        data.resize(size);
    }
    RegCloseKey(key);
    return ok;
}

// The handle, not rc, decides whether to go on, so after a failed save of the new key the value is
// still set in memory. Either call may save, and either failing makes the result FALSE.
BOOL WriteEntry(const CString& sectionPath, LPCSTR entry, DWORD type, const void* data,
                DWORD size) {
    HKEY key;
    LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, sectionPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr);
    if (!key)
        return FALSE;
    LONG set = RegSetValueEx(key, entry, 0, type, (const BYTE*)data, size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && set == ERROR_SUCCESS;
}
} // namespace

// The default comes back when the entry is missing or is not 4 bytes of REG_DWORD; a negative
// default keeps its bits as a UINT.
UINT CProfileStore::GetProfileInt(LPCSTR section, LPCSTR entry, int nDefault) const {
    DWORD type;
    std::string data;
    if (!ReadEntry(SectionPath(section), entry, type, data) || type != REG_DWORD ||
        data.size() != 4)
        return (UINT)nDefault;
    DWORD value;
    std::memcpy(&value, data.data(), 4);
    return value;
}

BOOL CProfileStore::WriteProfileInt(LPCSTR section, LPCSTR entry, int nValue) {
    // The int's bits are stored unchanged, so GetProfileInt returns the same bits.
    DWORD value = (DWORD)nValue;
    return WriteEntry(SectionPath(section), entry, REG_DWORD, &value, 4);
}

// REG_EXPAND_SZ is accepted, but returned without expansion.
CString CProfileStore::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR lpszDefault) const {
    DWORD type;
    std::string data;
    if (!ReadEntry(SectionPath(section), entry, type, data) ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString(lpszDefault ? lpszDefault : "");
    return CString(data.c_str()); // up to the terminator
}

// A null entry deletes the section with everything below it; a null value deletes just that entry.
// A section or an entry that was not there counts as success.
BOOL CProfileStore::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (!entry) {
        LONG rc = RegDeleteTree(HKEY_CURRENT_USER, SectionPath(section));
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    if (!value) {
        HKEY key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionPath(section), 0, KEY_WRITE, &key) !=
            ERROR_SUCCESS)
            return TRUE; // nothing to delete
        LONG rc = RegDeleteValue(key, entry);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    return WriteEntry(SectionPath(section), entry, REG_SZ, value, (DWORD)std::strlen(value) + 1);
}

// The caller owns *ppData, allocated with new[], and must free it with delete[]. Empty binary data
// still gives a non-null block of zero bytes.
BOOL CProfileStore::GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** ppData,
                                     UINT* pBytes) const {
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    DWORD type;
    std::string data;
    if (!ReadEntry(SectionPath(section), entry, type, data) || type != REG_BINARY)
        return FALSE;
    *ppData = new BYTE[data.size()];
    std::memcpy(*ppData, data.data(), data.size());
    *pBytes = (UINT)data.size();
    return TRUE;
}

BOOL CProfileStore::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* pData,
                                       UINT nBytes) {
    return WriteEntry(SectionPath(section), entry, REG_BINARY, pData, nBytes);
}

// Batches nest; only the outermost one to end saves.
CProfileWriteBatch::CProfileWriteBatch() {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_batchDepth;
}

// At most one save, and only when a change waited. Its result is not returned; a failure is told
// by the teller once the lock is free.
CProfileWriteBatch::~CProfileWriteBatch() {
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    if (--g_batchDepth == 0 && g_batchDirty) {
        g_batchDirty = false;
        SaveLocked();
    }
}

// Without such a save, or when the name now shows anything other than a regular file or nothing,
// it loads and then writes the whole profile; loading first keeps this test from writing an empty
// tree over the settings in the file.
BOOL CProfileStore::CheckSavable() {
    SaveFailureTeller teller;
    std::lock_guard<std::mutex> lock(g_lock);
    // After a save that went through, only a file put in its place since (a link to a pipe, a
    // folder) is tried again: a look at the name, no write.
    struct stat st;
    // A missing file counts as savable, since the save creates it.
    if (g_lastSaveWentThrough && (::stat(StoreFile().c_str(), &st) == 0 ? S_ISREG(st.st_mode)
                                                                         : errno == ENOENT))
        return TRUE;
    LoadLocked();
    return SaveLocked();
}

void CProfileStore::HoldFailureMessages(BOOL bHold) {
    SaveFailureTeller teller; // ends after the lock: tells what waited once the hold is off
    std::lock_guard<std::mutex> lock(g_lock);
    // Turning the hold on keeps a failure text waiting; turning it off lets this call's own teller
    // show it.
    g_holdFailures = bHold != FALSE;
}

// The next call reads the file again, and every open handle becomes invalid. The batch counters
// and g_nextKey stay as they are.
void CProfileStore::ReloadForTesting() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_loaded = false;
    g_open.clear();
    g_failureTold = false;
    g_lastSaveWentThrough = false;
    g_untoldFailure.clear();
    g_holdFailures = false;
}
