/*
 * Keeps one e-mail account as an MFC document. The account object is made through its runtime
 * class and owned by a unique_ptr. It is replaced only after a create or open has fully succeeded,
 * and the current box and message pointers are cleared first because they point into the account
 * being replaced. The document's path is the settings file inside the account's folder: saving to
 * that path writes the settings through the account, and any other path receives a serialized
 * copy.
 */
#include "mail/ui/EmailAccountDoc.h"

#include "core/FileUtil.h"
#include "platform/base/OsPath.h"
#include "platform/gui/MessageBox.h"

IMPLEMENT_DYNCREATE(CEmailAccountDoc, CQuillmarBaseDoc)

namespace {
// Answers null, deleting the made object, when the runtime class yields something other than a
// CEmailAccount; callers treat null as failure.
std::unique_ptr<CEmailAccount> MakeAccount() {
    CObject* pObject = RUNTIME_CLASS(CEmailAccount)->CreateObject();
    auto* pAccount = dynamic_cast<CEmailAccount*>(pObject);
    if (pAccount == nullptr)
        delete pObject;
    return std::unique_ptr<CEmailAccount>(pAccount);
}
} // namespace

CEmailAccountDoc::CEmailAccountDoc() {
    // The tree owns the document: the right pane's views come and go without closing it.
    m_bAutoDelete = FALSE;
}

CEmailAccountDoc::~CEmailAccountDoc() = default;

BOOL CEmailAccountDoc::CreateAccount(LPCTSTR lpszFolder, LPCTSTR lpszName) {
    std::unique_ptr<CEmailAccount> pAccount = MakeAccount();
    if (pAccount == nullptr)
        return FALSE;
    pAccount->m_strName = lpszName != nullptr ? lpszName : "";
    if (!pAccount->Create(lpszFolder) || !pAccount->SaveSettings())
        return FALSE;
    // The old account stays in place until creation and the first settings save have both
    // succeeded.
    m_pCurrentBox = nullptr;
    m_pCurrentMessage = nullptr;
    m_pAccount = std::move(pAccount);
    CString path;
    CombinePath(lpszFolder, CEmailAccount::kSettingsFile, path);
    SetPathName(path, FALSE);
    SetTitle(m_pAccount->GetName());
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CEmailAccountDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    std::unique_ptr<CEmailAccount> pAccount = MakeAccount();
    if (pAccount == nullptr || lpszPathName == nullptr)
        return FALSE;
    // The account is opened from the folder that holds the settings file, not from the file
    // itself.
    if (!pAccount->Open(GetParentDirectory(lpszPathName))) {
        // Refused as a damaged document is: the user hears which account did not open and why.
        // (Settings that do not load have no name to tell; the tree speaks of those files.)
        if (!pAccount->GetOpenProblem().IsEmpty())
            CDocument::ShowMessage(pAccount->GetOpenProblem(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_pCurrentBox = nullptr;
    m_pCurrentMessage = nullptr;
    m_pAccount = std::move(pAccount);
    SetTitle(m_pAccount->GetName());
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CEmailAccountDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    if (m_pAccount == nullptr || lpszPathName == nullptr)
        return FALSE;
    CString own;
    CombinePath(m_pAccount->GetFolder(), CEmailAccount::kSettingsFile, own);
    // A different path only receives a copy through Serialize; the modified flag and the account's
    // own file are left as they are.
    if (!IsSameProgramPath(lpszPathName, own))
        return WriteArchiveTo(lpszPathName, nullptr);
    if (!m_pAccount->SaveSettings()) {
        ShowMessage(m_pAccount->GetSaveProblem(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CEmailAccountDoc::Serialize(CArchive& ar) {
    if (m_pAccount != nullptr)
        m_pAccount->Serialize(ar);
}

BOOL CEmailAccountDoc::IsModified() {
    return m_pAccount != nullptr && m_pAccount->HasUnsavedSettings();
}

void CEmailAccountDoc::SetTitle(LPCTSTR lpszTitle) {
    if (m_pAccount != nullptr && !m_pAccount->GetName().IsEmpty())
        lpszTitle = m_pAccount->GetName();
    CQuillmarBaseDoc::SetTitle(lpszTitle);
}

void CEmailAccountDoc::DeleteContents() {
    m_pCurrentBox = nullptr;
    m_pCurrentMessage = nullptr;
    // The box and message pointers are cleared before the account they point into is destroyed.
    m_pAccount.reset();
}
