#include "notes/WordPadDoc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

IMPLEMENT_DYNCREATE(CWordPadDoc, CQuillmarBaseDoc)

namespace {
// A file of this kind opened as another kind of document is named for what it is.
[[maybe_unused]] const BOOL g_fileKind =
    CQuillmarBaseDoc::RegisterFileKind(RUNTIME_CLASS(CWordPadDoc), 83);
} // namespace

CWordPadDoc::CWordPadDoc() = default;

CWordPadDoc::~CWordPadDoc() = default;

void CWordPadDoc::Serialize(CArchive& ar) {
    CQuillmarBaseDoc::Serialize(ar);
    m_root.Serialize(ar);
    // The tree is the whole notebook: bytes after it mean a file that only starts like one (or
    // one whose tree was read wrongly), which must not open as a notebook missing its pages.
    BYTE extra;
    if (ar.IsLoading() && ar.Read(&extra, 1) != 0)
        AfxThrowArchiveException(CArchiveException::badSchema);
}

CString CWordPadDoc::GetLoadFailureReason(CException* e, LPCTSTR lpszPathName) const {
    const CString notNotebook = "这个文件不是记事本。";
    CFileStatus status;
    if (lpszPathName != nullptr && CFile::GetStatus(lpszPathName, status) && status.m_size < 4) {
        // Too short for the version word: a notebook cut short holds the first bytes of one.
        if (status.m_size == 0)
            return "这个文件是空的，不是记事本。";
        BYTE head[4] = {};
        CFile file;
        if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyNone))
            return CQuillmarBaseDoc::GetLoadFailureReason(e, lpszPathName);
        const UINT n = file.Read(head, sizeof head);
        // The bytes of a version word from the plain one to this release's (0x00010000 to
        // 0x0001003C), which differ only in the first byte.
        static_assert((kCurrentVersion & ~0xFFu) == kPlainVersion);
        const BYTE plain[4] = {0x00, 0x00, 0x01, 0x00};
        if (n > 0 &&
            (head[0] > (BYTE)kCurrentVersion || std::memcmp(head + 1, plain + 1, n - 1) != 0))
            return notNotebook;
        return CQuillmarBaseDoc::GetLoadFailureReason(e, lpszPathName);
    }
    // Every document file starts with a version word of 0x0001xxxx, kept as read even when the
    // rest could not be.
    if ((GetVersion() >> 16) != (kCurrentVersion >> 16))
        return notNotebook;
    // The program's other documents start alike: one of them reads the file whole.
    const CString kind = FindFileKind(lpszPathName, GetRuntimeClass());
    if (!kind.IsEmpty())
        return "这个文件不是记事本，而是" + kind + "。";
    return CQuillmarBaseDoc::GetLoadFailureReason(e, lpszPathName);
}

void CWordPadDoc::DeleteContents() {
    m_root.RemoveAll();
    m_root.ModifyFlags(0xFFFFFFFF, 0);
    m_root.SetPasswordChecksum(0);
    m_root.SetName("");
    CQuillmarBaseDoc::DeleteContents();
}

RtfObjectCount CountRtfObjects(const CString& rtf) {
    // A control word is a backslash and letters; the words that open an object or a picture
    // destination are looked for as whole words (\pictwgoal is no picture). A picture counts
    // once: the one inside an object or a shape is its look, and \nonshppict gives again, for
    // older readers, the picture of the \shppict before it.
    RtfObjectCount count;
    const char* p = rtf.GetString();
    const int n = rtf.GetLength();
    int depth = 0;
    int insideFrom = -1; // the depth of the object, shape or alternative picture we are in
    for (int i = 0; i < n; ++i) {
        if (p[i] == '{') {
            ++depth;
            continue;
        }
        if (p[i] == '}') {
            if (depth-- == insideFrom)
                insideFrom = -1;
            continue;
        }
        if (p[i] != '\\' || i + 1 >= n)
            continue;
        if (!std::isalpha((unsigned char)p[i + 1])) {
            ++i; // an escaped character or a one-character control
            continue;
        }
        int j = i + 1;
        while (j < n && std::isalpha((unsigned char)p[j]))
            ++j;
        const std::string word(p + i + 1, (size_t)(j - i - 1));
        long param = 0;
        bool hasParam = false;
        int k = j;
        if (k < n && p[k] == '-')
            ++k;
        while (k < n && std::isdigit((unsigned char)p[k]) && k - j < 10) {
            param = param * 10 + (p[k] - '0');
            hasParam = true;
            ++k;
        }
        i = (k < n && p[k] == ' ' ? k : k - 1);
        if (word == "bin" && hasParam) {
            i += (int)std::min<long>(param, n - 1 - i); // binary data: never read as RTF
            continue;
        }
        const bool picture = word == "pict";
        const bool object = word == "object" || word == "shp";
        const bool alternative = word == "nonshppict";
        if (picture || object || alternative || word == "shppict" || word == "objdata")
            count.any = true;
        if (insideFrom >= 0)
            continue;
        if (picture)
            ++count.pictures;
        if (object)
            ++count.objects;
        if (object || alternative)
            insideFrom = depth;
    }
    return count;
}

BOOL RtfHoldsObjects(const CString& rtf) {
    return CountRtfObjects(rtf).any ? TRUE : FALSE;
}
