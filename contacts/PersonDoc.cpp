/*
 * Reads and writes one contact through the document framework. Serialize writes the base
 * document's part first and then the contact. Loading into a card with no contact makes one that
 * the card owns; DeleteContents frees it. The static helpers open or save through OnOpenDocument
 * and OnSaveDocument on a card made for that one call.
 */
#include "contacts/PersonDoc.h"
#include "core/QuillmarBaseDoc.h"

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"

IMPLEMENT_DYNCREATE(CPersonDoc, CKovDocument)

namespace {
// A file of this kind opened as another kind of document is named for what it is.
[[maybe_unused]] const BOOL g_fileKind =
    CQuillmarBaseDoc::RegisterFileKind(RUNTIME_CLASS(CPersonDoc), 84);
} // namespace

CPersonDoc::CPersonDoc() = default;

CPersonDoc::~CPersonDoc() = default;

void CPersonDoc::Serialize(CArchive& ar) {
    CKovDocument::Serialize(ar);
    // With no contact set, a store writes only the base part.
    if (m_pPerson == nullptr) {
        if (ar.IsStoring())
            return;
        m_pOwnPerson = std::make_unique<_CPerson>();
        m_pPerson = m_pOwnPerson.get();
    }
    m_pPerson->Serialize(ar);
}

void CPersonDoc::DeleteContents() {
    if (m_pOwnPerson != nullptr) {
        // Clearing the pointer first keeps it from dangling once the owned contact is freed; a
        // caller's contact is never freed here.
        m_pPerson = nullptr;
        m_pOwnPerson.reset();
    }
    CKovDocument::DeleteContents();
}

BOOL CPersonDoc::LoadPerson(_CPerson* pPerson, LPCTSTR lpszPath) {
    // Set before the null check, so a null clears any earlier contact and returns FALSE without
    // opening the file.
    SetPerson(pPerson);
    return pPerson != nullptr && OnOpenDocument(lpszPath);
}

BOOL CPersonDoc::SavePersonAs(_CPerson* pPerson, LPCTSTR lpszPath) {
    if (pPerson == nullptr || lpszPath == nullptr || *lpszPath == '\0')
        return FALSE;
    CPersonDoc doc;
    doc.SetPathName(lpszPath, FALSE);
    doc.SetPerson(pPerson);
    return doc.OnSaveDocument(lpszPath);
}

CString CPersonDoc::MakeFileName(const CString& name) {
    CString out;
    for (int i = 0; i < name.GetLength(); ++i) {
        unsigned char c = (unsigned char)name[i];
        // A lead byte in the last position has no trail byte, so it is treated as a single byte.
        if (c >= 0x81 && c <= 0xFE && i + 1 < name.GetLength()) {
            // A double-byte character: its trail byte may look like "\" or "|" but is no
            // separator.
            out += name.Mid(i, 2);
            ++i;
            continue;
        }
        if (CString("\\/:*?\"<>|").Find((char)c) < 0)
            out += (char)c;
    }
    return out;
}

int CPersonDoc::ImportPersonFiles(_CGroup* pGroup, const CStringList& paths) {
    if (pGroup == nullptr)
        return 0;
    int nImported = 0;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
        const CString& path = paths.GetNext(pos);
        // The contact is made without sub-boxes. The group takes it only after a successful load;
        // otherwise it is deleted here.
        auto* pPerson = new _CPerson(nullptr, FALSE);
        CPersonDoc doc;
        if (doc.LoadPerson(pPerson, path)) {
            pGroup->AddContent(pPerson, TRUE, nullptr, TRUE, TRUE);
            ++nImported;
        } else {
            delete pPerson;
        }
    }
    return nImported;
}
