#include "core/QuillmarBaseDoc.h"

#include <algorithm>
#include <mutex>
#include <vector>

IMPLEMENT_DYNCREATE(CQuillmarBaseDoc, CKovDocument)

namespace {

// The documents alive now. Records may be destroyed on worker threads (an import, a search), so
// the list is guarded.
std::mutex g_docsMutex;
std::vector<CQuillmarBaseDoc*>& LiveDocuments() {
    static std::vector<CQuillmarBaseDoc*> docs;
    return docs;
}

} // namespace

CQuillmarBaseDoc::CQuillmarBaseDoc() {
    std::lock_guard<std::mutex> lock(g_docsMutex);
    LiveDocuments().push_back(this);
}

CQuillmarBaseDoc::~CQuillmarBaseDoc() {
    std::lock_guard<std::mutex> lock(g_docsMutex);
    auto& docs = LiveDocuments();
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
