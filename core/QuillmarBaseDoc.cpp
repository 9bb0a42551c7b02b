/*
 * Keeps two registries. A mutex-guarded list of live documents lets a destroyed object be cleared
 * from every document's current pointers. A list of file kinds is used to tell which document
 * class can read a given file. The constructor and destructor add and remove the document, and
 * FindFileKind tries each registered kind in turn with messages silenced.
 */
#include "core/QuillmarBaseDoc.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/DocString.h"

IMPLEMENT_DYNCREATE(CQuillmarBaseDoc, CKovDocument)

namespace {

// The documents alive now. Records may be destroyed on worker threads (an import, a search), so
// the list is guarded.
std::mutex g_docsMutex;
std::vector<CQuillmarBaseDoc*>& LiveDocuments() {
    static std::vector<CQuillmarBaseDoc*> docs;
    return docs;
}

struct FileKind {
    CRuntimeClass* pDocClass;
    UINT nTypeStringId;
};
// Filled by RegisterFileKind and read by FindFileKind in registration order, which decides the
// answer when more than one kind reads a file.
std::vector<FileKind>& FileKinds() {
    static std::vector<FileKind> kinds;
    return kinds;
}

// The filter name of a document type string.
CString FilterNameOf(UINT nTypeStringId) {
    CString text, name;
    // An id with no loadable string leaves the name empty, so that kind answers as unnamed.
    if (text.LoadString(nTypeStringId))
        GetDocStringLine(text, docStringFilterName, name);
    return name;
}

} // namespace

BOOL CQuillmarBaseDoc::RegisterFileKind(CRuntimeClass* pDocClass, UINT nTypeStringId) {
    FileKinds().push_back({pDocClass, nTypeStringId});
    return TRUE;
}

CString CQuillmarBaseDoc::FindFileKind(LPCTSTR lpszPathName, const CRuntimeClass* pExcept) {
    if (lpszPathName == nullptr || *lpszPathName == '\0')
        return CString();
    for (const FileKind& kind : FileKinds()) {
        if (kind.pDocClass == pExcept)
            continue;
        // Each candidate is a throwaway instance, freed by the unique_ptr whether or not it reads
        // the file.
        std::unique_ptr<CObject> made(kind.pDocClass->CreateObject());
        auto* pDoc = dynamic_cast<CDocument*>(made.get());
        if (pDoc == nullptr)
            continue;
        // A file this kind cannot read either is no business of the user's here.
        CDocument::MessageHook told =
            CDocument::SetMessageHook([](LPCTSTR, UINT) { return 1; });
        const BOOL bRead = pDoc->OnOpenDocument(lpszPathName);
        // The caller's hook is put back before the contents are dropped, whatever the read result.
        CDocument::SetMessageHook(told);
        // Loaded contents are dropped even on success; only the filter name is returned.
        pDoc->DeleteContents();
        if (bRead)
            return FilterNameOf(kind.nTypeStringId);
    }
    return CString();
}

CQuillmarBaseDoc::CQuillmarBaseDoc() {
    std::lock_guard<std::mutex> lock(g_docsMutex);
    LiveDocuments().push_back(this);
}

CQuillmarBaseDoc::~CQuillmarBaseDoc() {
    std::lock_guard<std::mutex> lock(g_docsMutex);
    auto& docs = LiveDocuments();
    // Removal happens under the same lock that ForgetObject holds while it walks the list.
    docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end());
}

void CQuillmarBaseDoc::ForgetObject(const CObject* pObject) {
    if (pObject == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_docsMutex);
    for (CQuillmarBaseDoc* pDoc : LiveDocuments()) {
        if (pDoc->m_pCurrentObject == pObject)
            pDoc->m_pCurrentObject = nullptr;
        if (pDoc->m_pCurrentBox == pObject)
            pDoc->m_pCurrentBox = nullptr;
        if (pDoc->m_pCurrentMessage == pObject)
            pDoc->m_pCurrentMessage = nullptr;
    }
}

void CQuillmarBaseDoc::Serialize(CArchive& ar) {
    CKovDocument::Serialize(ar);
}

BOOL CQuillmarBaseDoc::OnNewDocument() {
    return CKovDocument::OnNewDocument();
}

BOOL CQuillmarBaseDoc::IsCurrentObjectKindOf(const CRuntimeClass* pClass) const {
    return m_pCurrentObject != nullptr && m_pCurrentObject->IsKindOf(pClass);
}
