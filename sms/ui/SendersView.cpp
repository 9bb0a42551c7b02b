/*
 * Keeps the tree of sender accounts, where each account is a document whose root box holds the
 * standard boxes and the user's own boxes. One open account may be made active: it is drawn in
 * bold, opens a listening socket on the shared listen port, and is handed to the compose host.
 * CMessageAccountTreeView adds box handling, password locking, renaming and drag and drop to the
 * group tree. CSendersView adds account files, sending and receiving, counts drawn after items,
 * and answers to the main window's queries. While the right pane writes a message or edits an
 * account, EnterBusy disables the tree and its commands and saves the pane mode; LeaveBusy
 * restores both and shows the current item again.
 */
#include "sms/ui/SendersView.h"

#include "links/CommDevice.h"
#include "core/FileUtil.h"
#include "core/Checksum.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Icon.h"
#include "platform/gui/WinApp.h"
#include "sms/Sms.h"
#include "sms/ui/ComposeHost.h"
#include "sms/ui/DlgSmsAccount.h"
#include "sms/ui/DlgSmsBoxInfo.h"
#include "sms/ui/SenderForm.h"
#include "sms/ui/SmsBoxFiles.h"
#include "sms/ui/SmsView.h"
#include "ui/PaneHosts.h"
#include "sms/ui/WizardRegsmsuser.h"
#include "ui/DlgInputPassword.h"
#include "ui/DlgModifyPassword.h"

namespace {
// Images of the tree's strip.
enum { ImgTop = 0, ImgAccount = 4, ImgInbox = 5, ImgBoxOther = 9, ImgActive = 10 };
// A COLORREF is laid out as 0x00BBGGRR, so this is pure blue and the next constant is pure red;
// DrawItemExtras colours its counts and marks with them.
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;
// Icon resource loaded once in InitView and drawn after an item's unread count.
constexpr UINT kUnreadIcon = 550;
constexpr int kAccountItemKind = CGroupTreeView::KindFileRoot;

// A function-local static, so one port is shared by every senders tree and can be set before any
// tree exists. SetActiveFile reads it each time an account becomes active, so a new value from
// SetListenPort takes effect only at the next activation.
UINT& ListenPort() {
    static UINT s_port = CSendersView::kListenPort;
    return s_port;
}

// Null when no compose host is registered or the host has no device. Callers treat null as nothing
// to do: StartListening fails and the send and receive commands return at once.
CCommDevice* CommDevice() {
    CISmsComposeHost* pHost = GetSmsComposeHost();
    return pHost != nullptr ? pHost->GetCommDevice() : nullptr;
}

// The pair of counts after a box: "(a)", "(a/b)", "(0/b)" or nothing.
BOOL FormatPair(int a, int b, CString& text) {
    // DrawItemExtras draws the pair only when this returns TRUE; on FALSE the text is left unused.
    return FormatItemCount(a, b, text);
}
} // namespace

// ---- The sender document of the tree --------------------------------------------------------

IMPLEMENT_DYNCREATE(CSenderTreeDoc, CSenderDoc)

CSenderTreeDoc::CSenderTreeDoc() : CSenderDoc(TRUE) {
    // Nothing is current until the tree's SetDocumentCurrentRecord sets the box and clears the
    // message.
    m_pCurrentBox = nullptr;
    m_pCurrentMessage = nullptr;
    m_dwHasSelection = 0;
}

CSenderTreeDoc::~CSenderTreeDoc() {
    // The socket was given this document, so it is closed before the document goes.
    StopListening();
}

BOOL CSenderTreeDoc::StartListening(UINT nPort, int nBacklog) {
    // Any earlier socket is closed first, so a document holds at most one.
    StopListening();
    CCommDevice* pDevice = CommDevice();
    if (pDevice == nullptr)
        return FALSE;
    // The socket is kept only when both Create and Listen succeed; on either failure it is closed
    // and dropped, and the document is left with no socket rather than a half-open one.
    auto pSocket = std::make_unique<CListeningSocket>(this, pDevice);
    if (!pSocket->Create(nPort, 1, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE) ||
        !pSocket->Listen(nBacklog)) {
        pSocket->Close();
        return FALSE;
    }
    // Ownership moves into the document only now, so GetListeningPort reports a port only for a
    // socket that is actually listening.
    m_pListenSocket = std::move(pSocket);
    return TRUE;
}

// Does nothing when no socket is held; otherwise the socket is closed before it is released.
void CSenderTreeDoc::StopListening() {
    if (m_pListenSocket != nullptr) {
        m_pListenSocket->Close();
        m_pListenSocket.reset();
    }
}

// The port is read back from the socket itself, so a socket created with port 0 reports the port
// the system chose. The result is 0 when nothing is listening or the name lookup fails.
UINT CSenderTreeDoc::GetListeningPort() const {
    CString address;
    UINT nPort = 0;
    if (m_pListenSocket == nullptr || !m_pListenSocket->GetSockName(address, nPort))
        return 0;
    return nPort;
}

// The device hears of the save only after the base save succeeded; a failed save returns FALSE and
// the device is not told.
BOOL CSenderTreeDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    if (!CSenderDoc::OnSaveDocument(lpszPathName))
        return FALSE;
    // The received messages filed into this account are safe in its file now.
    if (CCommDevice* pDevice = CommDevice())
        pDevice->OnSenderFileSaved(&m_sender);
    return TRUE;
}

// ---- The message accounts tree --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMessageAccountTreeView, CGroupTreeView)

BEGIN_MESSAGE_MAP(CMessageAccountTreeView, CGroupTreeView)
ON_COMMAND(ID_BOX_NEW, &CMessageAccountTreeView::OnNewBox)
ON_COMMAND(ID_BOX_DELETE, &CMessageAccountTreeView::OnDeleteBox)
ON_COMMAND(ID_BOX_RENAME, &CMessageAccountTreeView::OnRenameBox)
ON_COMMAND(ID_ACCOUNT_RENAME, &CMessageAccountTreeView::OnRenameBox)
ON_UPDATE_COMMAND_UI(ID_BOX_NEW, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_UPDATE_COMMAND_UI(ID_BOX_DELETE, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_UPDATE_COMMAND_UI(ID_BOX_RENAME, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_UPDATE_COMMAND_UI(ID_ACCOUNT_RENAME, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_UPDATE_COMMAND_UI(ID_ACCOUNT_DELETE, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_UPDATE_COMMAND_UI(ID_ACCOUNT_PROPERTIES, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_COMMAND(ID_PASSWORD, &CMessageAccountTreeView::OnAccountPassword)
ON_UPDATE_COMMAND_UI(ID_PASSWORD, &CMessageAccountTreeView::OnUpdateAccountCommand)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CMessageAccountTreeView::OnItemExpandedAccount)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CMessageAccountTreeView::OnEndLabelEditAccount)
ON_MESSAGE(WM_MSGLIST_DROP, &CMessageAccountTreeView::OnDropRecord)
END_MESSAGE_MAP()

CMessageAccountTreeView::CMessageAccountTreeView() = default;

// MFC image list built from bitmap resource 237, cut into 16-pixel-wide images and growing by 10,
// with white as the mask colour.
BOOL CMessageAccountTreeView::CreateItemImages(CImageList& images) {
    return images.Create(237, 16, 10, RGB(255, 255, 255));
}

// Box types 0 to 3 take consecutive images from ImgInbox; for example, type 2 gives image 7. Any
// other type takes ImgBoxOther.
int CMessageAccountTreeView::GetBoxImage(int nBoxType) {
    return nBoxType >= 0 && nBoxType <= 3 ? ImgInbox + nBoxType : ImgBoxOther;
}

// Checks run in order: the top item, then a file root (the account), then the box type of the
// item's group. A standard type becomes KindInbox plus the type, which relies on the kinds from
// KindInbox following the box types in the same order. Any group that is not a CMsgBoxBase is
// KindNone.
int CMessageAccountTreeView::GetItemKind(HTREEITEM hItem) {
    if (hItem == nullptr)
        return KindNone;
    if (hItem == m_hTopItem)
        return KindTop;
    int type = GetItemType(hItem);
    if (type == KindFileRoot)
        return KindAccount;
    auto* pBox = dynamic_cast<CMsgBoxBase*>(m_groupHelper.GetGroup(hItem));
    if (pBox == nullptr)
        return KindNone;
    int nBoxType = pBox->GetBoxType();
    return nBoxType >= CMsgBoxBase::BOX_INBOX && nBoxType <= CMsgBoxBase::BOX_RECYCLE
               ? KindInbox + nBoxType
               : KindUserBox;
}

// Here no document yields an account, so every account lookup in this class gives null until a
// derived tree overrides this.
CMsgAccountBase* CMessageAccountTreeView::GetDocAccount(CQuillmarBaseDoc*) {
    return nullptr;
}

// Only an account's own item yields the account; a box inside it yields null.
CMsgAccountBase* CMessageAccountTreeView::GetAccountOfItem(HTREEITEM hItem) {
    if (GetItemKind(hItem) != KindAccount)
        return nullptr;
    CFileInfo* pInfo = GetFileInfo(hItem);
    return pInfo != nullptr ? GetDocAccount(pInfo->pDoc) : nullptr;
}

// A locked account counts as no account, so callers of this and GetSelectedAccount skip it.
CMsgAccountBase* CMessageAccountTreeView::GetActiveAccount() {
    CMsgAccountBase* pAccount = m_pActiveFile != nullptr ? GetDocAccount(m_pActiveFile->pDoc)
                                                         : nullptr;
    return pAccount != nullptr && !pAccount->IsLocked() ? pAccount : nullptr;
}

CMsgAccountBase* CMessageAccountTreeView::GetSelectedAccount() {
    CFileInfo* pInfo = GetSelectedFileInfo();
    CMsgAccountBase* pAccount = pInfo != nullptr ? GetDocAccount(pInfo->pDoc) : nullptr;
    return pAccount != nullptr && !pAccount->IsLocked() ? pAccount : nullptr;
}

CQuillmarBaseDoc* CMessageAccountTreeView::GetActiveDocument() {
    return m_pActiveFile != nullptr ? m_pActiveFile->pDoc : nullptr;
}

// For an account item this is the account's root box, since the group of a file root is that box.
// The top item and non-box items give null.
CMsgBoxBase* CMessageAccountTreeView::GetBoxOfItem(HTREEITEM hItem) {
    int kind = GetItemKind(hItem);
    if (kind == KindAccount || (kind >= KindInbox && kind <= KindUserBox))
        return dynamic_cast<CMsgBoxBase*>(m_groupHelper.GetGroup(hItem));
    return nullptr;
}

// Deliberately empty here; CSendersView overrides it to mark the item and start listening.
void CMessageAccountTreeView::SetActiveFile(HTREEITEM) {}

CGroup* CMessageAccountTreeView::GetRootGroup(CQuillmarBaseDoc* pDoc) {
    CMsgAccountBase* pAccount = GetDocAccount(pDoc);
    return pAccount != nullptr ? pAccount->GetRootBox() : nullptr;
}

void CMessageAccountTreeView::GetDocumentName(CString& strName, CQuillmarBaseDoc* pDoc) {
    CMsgAccountBase* pAccount = GetDocAccount(pDoc);
    strName = pAccount != nullptr ? pAccount->GetName() : CString();
}

BOOL CMessageAccountTreeView::IsFileLocked(CQuillmarBaseDoc* pDoc) {
    CMsgAccountBase* pAccount = GetDocAccount(pDoc);
    return pAccount != nullptr && pAccount->IsLocked();
}

void CMessageAccountTreeView::OnCurrentItemChanged(HTREEITEM hItem, BOOL bUpdateViews) {
    // While a message is written or an account edited the pane stays as it is.
    if (m_nBusy == 3)
        return;
    // An account shows the account pane, a box the box pane.
    int kind = GetItemKind(hItem);
    // Pane mode 2 is for an account, 3 for the top item and 1 for a box. EnterBusy overwrites this
    // value while busy, and LeaveBusy puts the saved value back.
    m_nPaneMode = kind == KindAccount ? 2 : kind == KindTop ? 3 : 1;
    m_nGroupViewNumber = kind == KindAccount ? ViewAccount : ViewBox;
    CGroupTreeView::OnCurrentItemChanged(hItem, bUpdateViews);
    // Set after the base call so it applies to the newly current item. Only user boxes and
    // accounts can be renamed, so standard boxes keep their names.
    m_groupHelper.EnableLabelEdit(kind == KindUserBox || kind == KindAccount);
}

// The sender document's current box follows the tree item, and its current message is cleared, so
// no message of another box stays current.
void CMessageAccountTreeView::SetDocumentCurrentRecord(CQuillmarBaseDoc* pDoc, HTREEITEM hItem) {
    CGroupTreeView::SetDocumentCurrentRecord(pDoc, hItem);
    if (auto* pSender = dynamic_cast<CSenderDoc*>(pDoc)) {
        pSender->SetCurrentBox(GetBoxOfItem(hItem));
        pSender->SetCurrentMessage(nullptr);
    }
}

// The steps run in this order. First the user is asked about unsaved changes, where Cancel or a
// failed save stops the close. Then the right pane leaves the file's items, the document forgets
// its current box and message, and the account stops being active. Last the file is closed.
BOOL CMessageAccountTreeView::CloseFile(CFileInfo* pInfo, BOOL bQuiet, BOOL bAskSave) {
    if (pInfo == nullptr)
        return FALSE;
    if (bAskSave && pInfo->pDoc != nullptr && pInfo->pDoc->IsModified()) {
        CString prompt;
        prompt.Format("是否保存对 %s 的更改?", pInfo->pDoc->GetTitle().GetString());
        int answer = AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES && !SaveFile(pInfo, FALSE))
            return FALSE;
    }
    // The right pane lets go of the file's box and message before they go.
    if (pInfo == m_pCurrentFile || (m_hCurrent != nullptr && IsBelow(m_hCurrent, pInfo->hItem)))
        if (!LeaveItem(pInfo->hItem))
            return FALSE;
    if (auto* pSender = dynamic_cast<CSenderDoc*>(pInfo->pDoc)) {
        pSender->SetCurrentBox(nullptr);
        pSender->SetCurrentMessage(nullptr);
    }
    if (pInfo == m_pActiveFile)
        SetActiveFile(nullptr);
    // The modified flag is cleared so that the base close, called with bAskSave FALSE, does not
    // ask again whatever the user answered above.
    if (pInfo->pDoc != nullptr)
        pInfo->pDoc->SetModifiedFlag(FALSE);
    return CGroupTreeView::CloseFile(pInfo, bQuiet, FALSE);
}

// Items other than accounts are left to the base. An unknown or already unlocked account passes
// with TRUE and no dialog.
BOOL CMessageAccountTreeView::UnlockItem(HTREEITEM hItem) {
    if (GetItemKind(hItem) != KindAccount)
        return CGroupTreeView::UnlockItem(hItem);
    CMsgAccountBase* pAccount = GetAccountOfItem(hItem);
    if (pAccount == nullptr || !pAccount->IsLocked())
        return TRUE;
    CDlgInputPassword dlg(this);
    dlg.m_strName = pAccount->GetName();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The stored value is a checksum of the password, so the typed password is compared by its
    // checksum. A mismatch shows resource text 234 and the account stays locked.
    if (CalcStringChecksum(dlg.m_strPassword) != pAccount->GetPasswordChecksum()) {
        AfxMessageBox(LoadText(234), MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Unlocking clears the lock flag and removes the lock overlay. If no account is active, this
    // one becomes the active account.
    pAccount->ModifyFlags(CMsgAccountBase::FLAG_LOCKED, 0);
    Tree().SetItemState(hItem, 0, TVIS_OVERLAYMASK);
    if (m_pActiveFile == nullptr)
        SetActiveFile(hItem);
    return TRUE;
}

// The account must be unlocked first: UnlockItem asks for the current password when the account is
// locked, and the change stops if that fails.
void CMessageAccountTreeView::OnAccountPassword() {
    HTREEITEM hItem = m_hCurrent;
    CMsgAccountBase* pAccount = GetAccountOfItem(hItem);
    if (pAccount == nullptr || !UnlockItem(hItem))
        return;
    CDlgModifyPassword dlg(this);
    dlg.m_strName = pAccount->GetName();
    if (dlg.DoModal() != IDOK)
        return;
    // Read before the flags change, because the test below needs to know whether a password was
    // set before.
    BOOL bHad = (pAccount->GetFlags() & CMsgAccountBase::FLAG_PASSWORD) != 0;
    // The checksum is stored even for an empty password. An empty password also clears both the
    // password flag and the lock flag, so the account no longer locks on collapse.
    pAccount->SetPasswordChecksum(CalcStringChecksum(dlg.m_strPassword));
    if (!dlg.m_strPassword.IsEmpty())
        pAccount->ModifyFlags(0, CMsgAccountBase::FLAG_PASSWORD);
    else
        pAccount->ModifyFlags(CMsgAccountBase::FLAG_PASSWORD | CMsgAccountBase::FLAG_LOCKED, 0);
    // Clearing a password that was never set changes nothing.
    if (!dlg.m_strPassword.IsEmpty() || bHad) {
        MarkDocumentModified(GetItemDocument(hItem));
        UpdateTitle();
    }
}

// The base expand handling runs first. The item's picture is then set again through the image
// callback that InitView installs.
void CMessageAccountTreeView::OnItemExpandedAccount(NMHDR* pNMHDR, LRESULT* pResult) {
    OnItemExpanded(pNMHDR, pResult);
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM hItem = nm->itemNew.hItem;
    // A box keeps the picture of its type, an account that of being active, open or closed.
    if (CGroup* pGroup = m_groupHelper.GetGroup(hItem);
        pGroup != nullptr && m_groupHelper.m_imageCallback) {
        int image = -1, selected = -1;
        m_groupHelper.m_imageCallback(pGroup, 0, &image, &selected);
        if (image >= 0)
            Tree().SetItemImage(hItem, image, selected);
    }
    // Only a user collapse of an account that has a password locks it; closing the file does not.
    if (m_bClosing || !(nm->action & TVE_COLLAPSE) || GetItemKind(hItem) != KindAccount)
        return;
    CMsgAccountBase* pAccount = GetAccountOfItem(hItem);
    if (pAccount == nullptr || !(pAccount->GetFlags() & CMsgAccountBase::FLAG_PASSWORD))
        return;
    // If the selection is inside the account, the top item is selected first so the right pane
    // leaves the account's boxes before they are locked.
    if (m_hCurrent != nullptr && IsBelow(m_hCurrent, hItem) && m_hTopItem != nullptr)
        Tree().SelectItem(m_hTopItem);
    pAccount->ModifyFlags(0, CMsgAccountBase::FLAG_LOCKED);
    // Overlay image 1 marks the item as locked until UnlockItem clears it.
    Tree().SetItemState(hItem, INDEXTOOVERLAYMASK(1), TVIS_OVERLAYMASK);
}

// While a new file's name is being edited, and for any item that is not an account, the generic
// label-edit handler takes the notification.
void CMessageAccountTreeView::OnEndLabelEditAccount(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    HTREEITEM hItem = di->item.hItem;
    CMsgAccountBase* pAccount = m_bNewFilePending ? nullptr : GetAccountOfItem(hItem);
    if (pAccount == nullptr) {
        OnEndLabelEdit(pNMHDR, pResult);
        return;
    }
    *pResult = 0;
    m_groupHelper.SetEditMode(CGroupHelper::EditNone);
    CString text = di->item.pszText != nullptr ? CString(di->item.pszText) : CString();
    // An empty or unchanged name leaves the account as it is.
    if (text.IsEmpty() || text == pAccount->GetName())
        return;
    // GetName returns a reference, so this assignment renames the account. The document title
    // follows the new name, and open views are refreshed.
    pAccount->GetName() = text;
    Tree().SetItemText(hItem, text);
    CQuillmarBaseDoc* pDoc = GetItemDocument(hItem);
    if (pDoc != nullptr) {
        pDoc->SetTitle(text);
        MarkDocumentModified(pDoc);
        if (pDoc->GetFirstViewPosition() != nullptr)
            pDoc->UpdateAllViews(nullptr);
    }
    UpdateTitle();
}

// The loop walks from the box up to the root and keeps overwriting nType, so the outermost
// standard box decides the suffix. For example, a user box inside the outbox gives text 235
// followed by the outbox's type name. With no standard box on the path, the suffix is text 236.
CString CMessageAccountTreeView::NewBoxName(HTREEITEM hItem) {
    CString name = LoadText(235);
    CMsgBoxBase* pBox = GetBoxOfItem(hItem);
    int nType = CMsgBoxBase::BOX_UNTYPED;
    for (CMsgBoxBase* p = pBox; p != nullptr; p = dynamic_cast<CMsgBoxBase*>(p->GetParent()))
        if (CMsgBoxBase::IsStandardBoxType(p->GetBoxType()))
            nType = p->GetBoxType();
    return name + (nType != CMsgBoxBase::BOX_UNTYPED ? CMsgBoxBase::GetTypeName(nType)
                                                     : LoadText(236));
}

// New boxes can be made under an account's root or under any box, but only when the parent is a
// _CSmsBox. The new box is always of the user type.
void CMessageAccountTreeView::OnNewBox() {
    HTREEITEM hItem = m_hCurrent;
    int kind = GetItemKind(hItem);
    CMsgBoxBase* pParentBox = GetBoxOfItem(hItem);
    if (pParentBox == nullptr || kind == KindTop)
        return;
    auto* pSms = dynamic_cast<_CSmsBox*>(pParentBox);
    if (pSms == nullptr)
        return;
    // The box is made at once with its proposed name; the label edit that follows renames it.
    _CSmsBox* pNew = pSms->AddSubBox(NewBoxName(hItem), CMsgBoxBase::BOX_USER);
    if (pNew == nullptr)
        return;
    // The item is inserted last under the parent with the tree's insert flags. The document is
    // marked modified before the user has chosen a name.
    HTREEITEM hNew = m_groupHelper.InsertGroupItem(hItem, pNew, TVI_LAST, m_groupHelper.m_nInsertFlags);
    MarkDocumentModified(GetItemDocument(hItem));
    UpdateTitle();
    if (hNew != nullptr) {
        Tree().SelectItem(hNew);
        // Label editing is switched on for the tree before editing starts, so the new box's name
        // can be typed at once.
        Tree().ModifyStyle(0, TVS_EDITLABELS);
        Tree().EditLabel(hNew);
    }
}

// Standard boxes are refused with a message. Any other kind besides a user box is refused without
// one.
BOOL CMessageAccountTreeView::DeleteBox(HTREEITEM hItem) {
    int kind = GetItemKind(hItem);
    if (kind >= KindInbox && kind <= KindRecycle) {
        AfxMessageBox(LoadText(4965), MB_ICONEXCLAMATION);
        return FALSE;
    }
    auto* pBox = dynamic_cast<_CSmsBox*>(GetBoxOfItem(hItem));
    if (kind != KindUserBox || pBox == nullptr)
        return FALSE;
    // Confirmation is asked only when the box reports a count above zero; an empty box is deleted
    // without asking.
    if (pBox->CountSmsByState(-1, TRUE) > 0 &&
        AfxShowMessageBox(m_hWnd, LoadText(4966), LoadText(4967), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return FALSE;
    CQuillmarBaseDoc* pDoc = GetItemDocument(hItem);
    // The list that shows the box, or a box below it, lets go of it first.
    if (!LeaveItem(hItem))
        return FALSE;
    // After LeaveItem the current item has moved, so the document's current box is taken from that
    // new current item.
    if (auto* pSender = dynamic_cast<CSenderDoc*>(pDoc)) {
        pSender->SetCurrentBox(GetBoxOfItem(m_hCurrent));
        pSender->SetCurrentMessage(nullptr);
    }
    // The tree item goes first, then the box is removed from its parent box with TRUE passed to
    // RemoveSubgroup.
    Tree().DeleteItem(hItem);
    if (auto* pParent = dynamic_cast<CGroup*>(pBox->GetParent()))
        pParent->RemoveSubgroup(pBox, TRUE);
    MarkDocumentModified(pDoc);
    UpdateTitle();
    if (pDoc != nullptr && pDoc->GetFirstViewPosition() != nullptr)
        pDoc->UpdateAllViews(nullptr);
    return TRUE;
}

void CMessageAccountTreeView::OnDeleteBox() {
    DeleteBox(m_hCurrent);
}

// Only user boxes and accounts can be renamed here. The result arrives in OnEndLabelEditAccount,
// which handles accounts and passes boxes on to the generic handler.
void CMessageAccountTreeView::OnRenameBox() {
    int kind = GetItemKind(m_hCurrent);
    if (kind != KindUserBox && kind != KindAccount)
        return;
    Tree().ModifyStyle(0, TVS_EDITLABELS);
    Tree().EditLabel(m_hCurrent);
}

// ---- Drag and drop --------------------------------------------------------------------------

LRESULT CMessageAccountTreeView::OnDropRecord(WPARAM wParam, LPARAM lParam) {
    // A query with no record, a non-zero wParam, a named source item or a negative row goes to the
    // group views' own handling.
    auto* q = reinterpret_cast<GROUPDROPQUERY*>(lParam);
    // A message list's record names a row and no tree item; the group views' queries name the
    // dragged item, or ask a hit test only (wParam non-zero).
    if (q == nullptr || wParam != 0 || q->hSource != nullptr || q->nRow < 0)
        return OnDropQuery(wParam, lParam);
    // The checks above leave only message-list records, so the query can be read as a
    // MSGDROPQUERY.
    auto& msg = *static_cast<MSGDROPQUERY*>(q);
    // The list gives the point in this window; the item under it is the target.
    if (!msg.bNoDrop && (msg.bHitTest || msg.hHit == nullptr))
        msg.hHit = Tree().HitTest(CPoint(msg.pt));
    if (msg.bNoDrop)
        return 0;
    return DropMessage(msg) ? 1 : 0;
}

BOOL CMessageAccountTreeView::DropMessage(MSGDROPQUERY& q) {
    // Only message rows are dropped here. Holding Ctrl refuses the drop, because messages are only
    // moved, never copied.
    CMsgListView* pList = q.nKind == MSGDROP_KIND_MESSAGES ? q.pSourceList : nullptr;
    CMessageBase* pMessage = pList != nullptr ? pList->GetMessageAt(q.nRow) : nullptr;
    CMsgBoxBase* pBox = IsBoxKind(GetItemKind(q.hHit)) ? GetBoxOfItem(q.hHit) : nullptr;
    const BOOL bOk = (q.keyFlags & DRAG_KEY_CTRL) == 0 && pBox != nullptr && pMessage != nullptr &&
                     pBox->CanAcceptMessage(pMessage);
    // A test returns the verdict without changing anything.
    if (q.bTest)
        return bOk;
    if (!bOk) {
        // Rows moved earlier in the batch leave the list now.
        if (!q.bHasNext && m_nDroppedInBatch > 0 && pList != nullptr) {
            m_nDroppedInBatch = 0;
            if (CDocument* pDoc = pList->GetDocument())
                pDoc->UpdateAllViews(nullptr);
        }
        return FALSE;
    }
    CQuillmarBaseDoc* pDoc = GetItemDocument(q.hHit);
    // bHasNext is passed to the list as well, so it can hold its refresh until the last row.
    pList->RemoveRow(q.nRow, pBox, q.bHasNext);
    // Counts the rows moved in the batch and resets on the last row. For example, three rows
    // dragged give counts 1 and 2, then the third row sets it back to 0.
    m_nDroppedInBatch = q.bHasNext ? m_nDroppedInBatch + 1 : 0;
    MarkDocumentModified(pDoc);
    UpdateTitle();
    Invalidate();
    return TRUE;
}

// Moves whole boxes. Ctrl is refused, and a box can never be dropped on itself or on a box below
// it, which would make a cycle.
BOOL CMessageAccountTreeView::DoDrop(HTREEITEM hSource, HTREEITEM hTarget, int keyFlags,
                                     BOOL bTest, BOOL, DRAGSTATE* pState) {
    if (pState != nullptr)
        m_dragHelper.SetDragState(*pState);
    CMsgBoxBase* pBox = IsBoxKind(GetItemKind(hSource)) ? GetBoxOfItem(hSource) : nullptr;
    CMsgBoxBase* pTarget = GetBoxOfItem(hTarget);
    const BOOL bOk = (keyFlags & DRAG_KEY_CTRL) == 0 && pBox != nullptr && pTarget != nullptr &&
                     hSource != hTarget && !IsBelow(hTarget, hSource) && pBox->CanMoveTo(pTarget);
    if (bTest || !bOk)
        return bOk;
    // A box leaving its top-level type, such as a box inside the inbox moved under the outbox,
    // needs confirmation unless it comes from the user or recycle top-level trees.
    const int nOwn = pBox->GetTopLevelType();
    if (nOwn != pTarget->GetTopLevelType() && nOwn != CMsgBoxBase::BOX_USER &&
        nOwn != CMsgBoxBase::BOX_RECYCLE &&
        AfxShowMessageBox(m_hWnd, "您正在进行的信箱移动是无法恢复的，继续吗?", "移动信箱",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    CQuillmarBaseDoc* pSourceDoc = GetItemDocument(hSource);
    CQuillmarBaseDoc* pTargetDoc = GetItemDocument(hTarget);
    HTREEITEM hMoved = hSource;
    if (!m_groupHelper.MoveItem(hMoved, hTarget, TRUE, nullptr, TRUE))
        return FALSE;
    // Source and target may belong to different accounts, so both documents are marked modified.
    MarkDocumentModified(pSourceDoc);
    MarkDocumentModified(pTargetDoc);
    UpdateTitle();
    if (pTargetDoc != nullptr && pTargetDoc->GetFirstViewPosition() != nullptr)
        pTargetDoc->UpdateAllViews(nullptr);
    Invalidate();
    return TRUE;
}

// New box, account delete and properties need an account or any box. Box delete and rename need a
// user box. Account rename and password need the account item.
void CMessageAccountTreeView::OnUpdateAccountCommand(CCmdUI* pCmdUI) {
    int kind = GetItemKind(m_hCurrent);
    BOOL bBox = kind >= KindInbox && kind <= KindUserBox;
    switch (pCmdUI->m_nID) {
    case ID_BOX_NEW:
    case ID_ACCOUNT_DELETE:
    case ID_ACCOUNT_PROPERTIES:
        pCmdUI->Enable(kind == KindAccount || bBox);
        break;
    case ID_BOX_DELETE:
    case ID_BOX_RENAME:
        pCmdUI->Enable(kind == KindUserBox);
        break;
    case ID_ACCOUNT_RENAME:
    case ID_PASSWORD:
        pCmdUI->Enable(kind == KindAccount);
        break;
    default:
        pCmdUI->Enable(TRUE);
    }
}

// ---- The senders tree -----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSendersView, CMessageAccountTreeView)

BEGIN_MESSAGE_MAP(CSendersView, CMessageAccountTreeView)
ON_COMMAND(ID_FILE_NEW, &CSendersView::OnNewAccount)
ON_COMMAND(ID_ACCOUNT_NEW, &CSendersView::OnNewAccount)
ON_COMMAND(ID_FILE_OPEN, &CSendersView::OnOpenAccounts)
ON_COMMAND(ID_ACCOUNT_DELETE, &CSendersView::OnDeleteAccount)
ON_COMMAND(ID_ACCOUNT_PROPERTIES, &CSendersView::OnAccountProperties)
ON_COMMAND(ID_SET_ACTIVE, &CSendersView::OnSetActive)
ON_COMMAND(ID_CANCEL_ACTIVE, &CSendersView::OnCancelActive)
ON_COMMAND(ID_SEND_PENDING, &CSendersView::OnSendPending)
ON_COMMAND(ID_RECEIVE_SMS, &CSendersView::OnReceive)
ON_COMMAND(ID_WRITE_SMS, &CSendersView::OnWriteSms)
ON_COMMAND(ID_SHOW_ALL_COUNTS, &CSendersView::OnShowAllCounts)
ON_COMMAND(ID_SHOW_PENDING_COUNTS, &CSendersView::OnShowPendingCounts)
ON_COMMAND(ID_SHOW_SELECTION, &CSendersView::OnShowSelection)
ON_COMMAND_RANGE(ID_GATEWAY_CHARGE, ID_GATEWAY_CODE, &CSendersView::OnGatewayDialog)
ON_COMMAND(ID_GATEWAY_SIGNATURE, &CSendersView::OnGatewayDialogSignature)
ON_COMMAND(ID_GATEWAY_REGISTER, &CSendersView::OnGatewayRegister)
ON_UPDATE_COMMAND_UI_RANGE(ID_GATEWAY_CHARGE, ID_GATEWAY_CODE, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_GATEWAY_SIGNATURE, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_ACCOUNT_NEW, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_SET_ACTIVE, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_CANCEL_ACTIVE, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_SEND_PENDING, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_RECEIVE_SMS, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_WRITE_SMS, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_ALL_COUNTS, &CSendersView::OnUpdateSendersCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_PENDING_COUNTS, &CSendersView::OnUpdateSendersCommand)
ON_COMMAND(ID_PASTE, &CSendersView::OnPasteSms)
ON_UPDATE_COMMAND_UI(ID_PASTE, &CSendersView::OnUpdatePasteSms)
ON_COMMAND_RANGE(ID_BOX_STATISTICS, ID_BOX_STATISTICS, &CSendersView::OnBoxStatistics)
ON_COMMAND_RANGE(ID_BOX_BASIC_STATISTICS, ID_BOX_BASIC_STATISTICS, &CSendersView::OnBoxStatistics)
ON_COMMAND(ID_IMPORT_CSV, &CSendersView::OnImportCsv)
ON_UPDATE_COMMAND_UI(ID_BOX_STATISTICS, &CSendersView::OnUpdateBoxCommand)
ON_UPDATE_COMMAND_UI(ID_BOX_BASIC_STATISTICS, &CSendersView::OnUpdateBoxCommand)
ON_UPDATE_COMMAND_UI(ID_IMPORT_CSV, &CSendersView::OnUpdateBoxCommand)
ON_MESSAGE(WM_BEGIN_WRITING, &CSendersView::OnBeginWriting)
ON_MESSAGE(WM_END_WRITING, &CSendersView::OnEndWriting)
ON_MESSAGE(WM_BEGIN_ACCOUNT_EDIT, &CSendersView::OnBeginAccountEdit)
ON_MESSAGE(WM_END_ACCOUNT_EDIT, &CSendersView::OnEndAccountEdit)
ON_MESSAGE(WM_VIEW_BUSY, &CSendersView::OnViewBusy)
ON_MESSAGE(WM_QUERY_ACCOUNT, &CSendersView::OnQueryAccount)
ON_MESSAGE(WM_QUERY_ROOT_DOCUMENT, &CSendersView::OnQueryRootDocument)
ON_MESSAGE(WM_QUERY_ROOT_BOX, &CSendersView::OnQueryRootBox)
ON_MESSAGE(WM_QUERY_ITEM_DOCUMENT, &CSendersView::OnQueryItemDocument)
END_MESSAGE_MAP()

CSendersView::CSendersView() {
    // Resource ids of the texts, context menu and file type that the group tree base reads, plus
    // the positions of its submenus.
    m_nViewNameId = 4960;
    m_nNewFileNameId = 4961;
    m_nNewGroupNameId = 236;
    m_nFileTypeId = 4961;
    m_nFileCountFormatId = 4962;
    m_nContextMenuId = 398;
    m_nMenuPosFile = 0;
    m_nMenuPosGroup = 1;
    m_nMenuPosTop = 2;
    // The extension matches the filter and default used in OpenSenderFiles. Boxes the base creates
    // are _CSmsBox objects.
    m_strExtension = "sdr";
    m_pGroupClass = RUNTIME_CLASS(_CSmsBox);
    m_nTopImage = m_nTopSelImage = ImgTop;
    m_nFileImage = m_nFileExpandedImage = ImgAccount;
    m_nGroupImage = m_nGroupExpandedImage = ImgBoxOther;
    m_nGroupViewNumber = ViewBox;
    m_nContentViewNumber = ViewBox;
    m_nModuleKind = kModuleKind;
}

// Returns the previous port so the caller can restore it. The account already listening keeps its
// socket until it is next activated.
UINT CSendersView::SetListenPort(UINT nPort) {
    UINT old = ListenPort();
    ListenPort() = nPort;
    return old;
}

void CSendersView::InitView() {
    // The tree shows boxes only; their messages are the right pane's list.
    m_groupHelper.m_nInsertFlags = CGroupHelper::InsertGroups;
    CreateItemImages(m_imageList);
    m_hUnreadIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(kUnreadIcon) : nullptr;
    // A box with no parent is an account's root: it gets the active picture when it is the active
    // file's root, otherwise the account picture. Other boxes get the picture of their type.
    m_groupHelper.m_imageCallback = [this](CObject* pRecord, int, int* pImage, int* pSelImage) {
        auto* pBox = dynamic_cast<CMsgBoxBase*>(pRecord);
        if (pBox != nullptr && pBox->GetParent() == nullptr) {
            BOOL bActive = m_pActiveFile != nullptr &&
                           GetRootGroup(m_pActiveFile->pDoc) == static_cast<CGroup*>(pBox);
            *pImage = *pSelImage = bActive ? ImgActive : ImgAccount;
        } else if (pBox != nullptr) {
            *pImage = *pSelImage = GetBoxImage(pBox->GetBoxType());
        } else {
            *pImage = *pSelImage = ImgBoxOther;
        }
    };
}

// Only sender documents have accounts here; any other document gives null.
CMsgAccountBase* CSendersView::GetDocAccount(CQuillmarBaseDoc* pDoc) {
    auto* pSender = dynamic_cast<CSenderDoc*>(pDoc);
    return pSender != nullptr ? &pSender->GetSender() : nullptr;
}

CQuillmarBaseDoc* CSendersView::CreateDocument() {
    return new CSenderTreeDoc;
}

_CSender* CSendersView::GetActiveSender() {
    return static_cast<_CSender*>(GetActiveAccount());
}

// Accounts are matched by address. A null pAccount returns the first sender document in the tree.
CSenderTreeDoc* CSendersView::FindAccountDocument(_CSender* pAccount) {
    for (int i = 0; i < GetFileCount(); ++i) {
        auto* pDoc = dynamic_cast<CSenderTreeDoc*>(GetFileAt(i)->pDoc);
        if (pDoc != nullptr && (pAccount == nullptr || &pDoc->GetSender() == pAccount))
            return pDoc;
    }
    return nullptr;
}

// ---- Files ----------------------------------------------------------------------------------

void CSendersView::OnNewAccount() {
    OpenSenderFiles(TRUE);
}

void CSendersView::OnOpenAccounts() {
    OpenSenderFiles(FALSE);
}

// With no path, the dialog is shown and the document returned is whatever is current afterwards,
// which need not be one just opened.
CQuillmarBaseDoc* CSendersView::OpenFile(LPCTSTR lpszPath, BOOL bCreateNew) {
    if (lpszPath == nullptr) {
        OpenSenderFiles(bCreateNew);
        return GetCurrentDocument();
    }
    return OpenSenderFile(lpszPath, bCreateNew);
}

void CSendersView::OpenSenderFiles(BOOL bNew) {
    CString type = LoadText(m_nFileTypeId);
    CString filter;
    filter.Format("%s (*.sdr)|*.sdr||", type.GetString());
    int nBuffer = m_nOpenBufferSize;
    for (;;) {
        // A new account uses a save dialog (the first argument is FALSE) with a proposed name;
        // opening allows several files at once.
        CString proposed = bNew ? LoadText(235) + type : CString();
        CFileDialog dlg(!bNew, "sdr", bNew ? proposed.GetString() : nullptr,
                        OFN_HIDEREADONLY | (bNew ? 0 : OFN_ALLOWMULTISELECT), filter, this);
        CString title = (bNew ? CString("新建") : CString("打开")) + type;
        // m_ofn keeps pointers into title, folder and buffer, so all three stay alive in this loop
        // pass until DoModal returns.
        dlg.m_ofn.lpstrTitle = title.GetString();
        const CString folder = GetFileDialogFolder();
        if (!folder.IsEmpty())
            dlg.m_ofn.lpstrInitialDir = folder.GetString();
        std::vector<char> buffer((size_t)nBuffer, 0);
        if (!bNew) {
            dlg.m_ofn.lpstrFile = buffer.data();
            dlg.m_ofn.nMaxFile = (DWORD)nBuffer;
        }
        if (dlg.DoModal() != IDOK) {
            // When the chosen names overflow the buffer, the user is told and the dialog opens
            // again with twice the size, starting from m_nOpenBufferSize. Any other cancel or
            // error ends the command.
            if (!bNew && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
                AfxMessageBox("由于选择的文件较多，缓存不够，请重新选择!");
                nBuffer *= 2;
                continue;
            }
            return;
        }
        if (bNew) {
            OpenSenderFile(dlg.GetPathName(), TRUE);
            return;
        }
        // Each selected path is opened in turn. One that fails or is already open is reported on
        // its own, and the rest are still opened.
        for (POSITION pos = dlg.GetStartPosition(); pos != nullptr;)
            OpenSenderFile(dlg.GetNextPathName(pos), FALSE);
        return;
    }
}

CSenderTreeDoc* CSendersView::OpenSenderFile(const CString& path, BOOL bNew) {
    CFileInfo* pOpen = nullptr;
    // A path already open in the tree is refused with a beep and a message.
    if (FindFileByPath(path, pOpen)) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("文件" + DisplayPathFromProgramPath(path) + "已经被打开！",
                      MB_ICONEXCLAMATION);
        return nullptr;
    }
    CSenderTreeDoc* pDoc = nullptr;
    if (bNew) {
        // A new account never replaces another file unasked.
        CFileStatus status;
        if (CFile::GetStatus(path, status)) {
            CString prompt;
            prompt.Format("文件 %s 已经存在。\n要替换它吗？",
                          DisplayPathFromProgramPath(path).GetString());
            if (AfxMessageBox(prompt, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                return nullptr;
        }
        pDoc = new CSenderTreeDoc;
        // The path is set without adding it to the recent files, so that a file that fails to be
        // created never appears there.
        pDoc->SetPathName(path, FALSE);
        // The account is named after its file.
        CString title = pDoc->GetTitle();
        int dot = title.ReverseFind('.');
        // The name is the file title without its last extension, so "Work.sdr" gives "Work".
        // Because the test is dot > 0, a title such as ".sdr" is kept whole.
        pDoc->GetSender().GetName() = dot > 0 ? title.Left(dot) : title;
        // The new account is saved at once so its file exists. If either step fails, the document
        // is deleted and null is returned.
        if (!pDoc->OnNewDocument() || !pDoc->OnSaveDocument(path)) {
            delete pDoc;
            return nullptr;
        }
        // Saved under its path: it joins the recent files as any document given a path does.
        pDoc->SetPathName(path);
        pDoc->SetTitle(pDoc->GetSender().GetName());
        RememberFileFolder(path);
        AddFileRoot(pDoc, nullptr, nullptr, nullptr);
    } else {
        pDoc = dynamic_cast<CSenderTreeDoc*>(OpenOneFile(path, FALSE));
        if (pDoc == nullptr)
            return nullptr;
    }
    CFileInfo* pInfo = nullptr;
    FindFileByPath(path, pInfo);
    if (pInfo == nullptr)
        return pDoc;
    // The account is numbered with the tree's id for its file, and the document title follows the
    // account name.
    pDoc->GetSender().SetFileNumber((DWORD)pInfo->nFileId);
    pDoc->SetTitle(pDoc->GetSender().GetName());
    if (m_hTopItem != nullptr)
        Tree().Expand(m_hTopItem, TVE_EXPAND);
    // A locked account is left collapsed and unselected. The first file in the tree becomes active
    // at once.
    if (!pDoc->GetSender().IsLocked()) {
        Tree().Expand(pInfo->hItem, TVE_EXPAND);
        Tree().SelectItem(pInfo->hItem);
        if (GetFileCount() == 1)
            SetActiveFile(pInfo->hItem);
    }
    return pDoc;
}

BOOL CSendersView::CloseFile(CFileInfo* pInfo, BOOL bQuiet, BOOL bAskSave) {
    BOOL bWasActive = pInfo != nullptr && pInfo == m_pActiveFile;
    if (!CMessageAccountTreeView::CloseFile(pInfo, bQuiet, bAskSave))
        return FALSE;
    // Closing the active account makes the next open one active.
    if (bWasActive && !m_bClosing && GetFileCount() > 0) {
        // The first unlocked file after the first one is preferred, then the first file itself if
        // it is unlocked. If both fail, no account stays active.
        CFileInfo* pNext = FindNextUnlockedFile(GetFileAt(0));
        if (pNext == nullptr && !IsFileLocked(GetFileAt(0)->pDoc))
            pNext = GetFileAt(0);
        if (pNext != nullptr)
            SetActiveFile(pNext->hItem);
    }
    return TRUE;
}

// Gives the account item for the account itself or for any of its boxes, and null for the top
// item.
HTREEITEM CSendersView::AccountRootOfCurrent() {
    const int kind = GetItemKind(m_hCurrent);
    return kind == KindAccount || IsBoxKind(kind) ? FileRootOf(m_hCurrent) : nullptr;
}

void CSendersView::OnDeleteAccount() {
    HTREEITEM hRoot = AccountRootOfCurrent();
    CFileInfo* pInfo = hRoot != nullptr ? GetFileInfo(hRoot) : nullptr;
    // A locked account must be unlocked by password before it can be deleted.
    if (pInfo == nullptr || !UnlockItem(hRoot))
        return;
    CQuillmarBaseDoc* pDoc = pInfo->pDoc;
    CMsgAccountBase* pAccount = GetDocAccount(pDoc);
    const CString name = pAccount != nullptr ? pAccount->GetName() : pDoc->GetTitle();
    const CString path = pInfo->strPath;
    // Only a plain file of the account's own is offered for deletion from the disk: never a
    // link (nor what it points to), a folder or a device.
    const BOOL bCanDeleteFile = !path.IsEmpty() && IsRegularFile(path);
    CString prompt;
    UINT nType = MB_YESNO | MB_ICONQUESTION;
    if (bCanDeleteFile) {
        prompt.Format("删除帐户“%s”：是否同时从磁盘上删除它的文件？\n%s\n", name.GetString(),
                      DisplayPathFromProgramPath(path).GetString());
        if (pDoc->IsModified())
            prompt += "帐户中尚未保存的更改也将随文件一起删除。\n";
        prompt += "\n选“是”关闭帐户并删除文件；选“否”只关闭帐户，文件保留在磁盘上；"
                  "选“取消”不删除帐户。";
        // Keeping the file is what Enter answers.
        nType = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
    } else {
        prompt.Format("确实要删除帐户“%s”吗？\n帐户的文件保留在磁盘上。", name.GetString());
    }
    const int answer = AfxShowMessageBox(m_hWnd, prompt, "删除帐户", nType);
    // Cancel always stops. Without the file option only Yes goes on. With it, Yes closes the
    // account and deletes the file, and No only closes the account.
    if (answer == IDCANCEL || (!bCanDeleteFile && answer != IDYES))
        return;
    const BOOL bDeleteFile = bCanDeleteFile && answer == IDYES;
    // A file that goes is not asked to be saved first; a file that stays is, as closing asks.
    const BOOL bWasModified = pDoc->IsModified();
    // The modified flag is cleared so that RemoveItem does not ask to save a file about to be
    // deleted. If removal fails, the flag is put back.
    if (bDeleteFile)
        pDoc->SetModifiedFlag(FALSE);
    SelectItemIfNot(hRoot);
    if (!RemoveItem(hRoot)) {
        pDoc->SetModifiedFlag(bWasModified);
        return;
    }
    UpdateTitle();
    if (!bDeleteFile)
        return;
    if (!IsRegularFile(path) || !DeleteFileByPath(path)) {
        AfxMessageBox("无法从磁盘上删除文件 " + DisplayPathFromProgramPath(path) + "。",
                      MB_ICONEXCLAMATION);
        return;
    }
    // A file that is gone is not loaded at start any more.
    if (CSenderForm::StartupListUpdater())
        CSenderForm::StartupListUpdater()(path, FALSE);
}

void CSendersView::OnAccountProperties() {
    HTREEITEM hRoot = AccountRootOfCurrent();
    if (hRoot == nullptr)
        return;
    // Selecting the account shows its pages; an account already selected shows them again.
    if (Tree().GetSelectedItem() != hRoot)
        Tree().SelectItem(hRoot);
    else
        OnCurrentItemChanged(hRoot, TRUE);
}

// ---- The active account ---------------------------------------------------------------------

void CSendersView::SetActiveFile(HTREEITEM hItem) {
    CFileInfo* pInfo = hItem != nullptr ? GetFileInfo(hItem) : nullptr;
    // An item that is not a file root is ignored, and choosing the already active file changes
    // nothing.
    if (hItem != nullptr && pInfo == nullptr)
        return;
    if (pInfo == m_pActiveFile)
        return;
    // The old account loses its bold text and active picture, and its socket is closed before the
    // new one opens, so only the active account listens.
    if (m_pActiveFile != nullptr) {
        Tree().SetItemState(m_pActiveFile->hItem, 0, TVIS_BOLD);
        Tree().SetItemImage(m_pActiveFile->hItem, ImgAccount, ImgAccount);
        if (auto* pOld = dynamic_cast<CSenderTreeDoc*>(m_pActiveFile->pDoc))
            pOld->StopListening();
    }
    m_pActiveFile = pInfo;
    if (pInfo != nullptr) {
        Tree().SetItemState(pInfo->hItem, TVIS_BOLD, TVIS_BOLD);
        Tree().SetItemImage(pInfo->hItem, ImgActive, ImgActive);
        auto* pDoc = dynamic_cast<CSenderTreeDoc*>(pInfo->pDoc);
        // Listens on the shared port with a backlog of 5. If that fails, resource text 4964 is
        // shown, but the account still stays active.
        if (pDoc != nullptr && !pDoc->StartListening(ListenPort(), 5))
            AfxMessageBox(LoadText(4964), MB_ICONEXCLAMATION);
    }
    // The compose host is told after every change, including when no account is active.
    TellActiveSender();
    Invalidate();
}

void CSendersView::TellActiveSender() {
    if (CISmsComposeHost* pHost = GetSmsComposeHost())
        pHost->SetActiveSender(GetActiveSender());
}

void CSendersView::OnSetActive() {
    if (CFileInfo* pInfo = GetFileInfo(m_hCurrent))
        SetActiveFile(pInfo->hItem);
}

void CSendersView::OnCancelActive() {
    SetActiveFile(nullptr);
}

// ---- Sending and receiving ------------------------------------------------------------------

void CSendersView::OnSendPending() {
    // Only the current item's account is used, even if it is not the active one.
    CFileInfo* pInfo = GetFileInfo(m_hCurrent);
    auto* pDoc = pInfo != nullptr ? dynamic_cast<CSenderDoc*>(pInfo->pDoc) : nullptr;
    CCommDevice* pDevice = CommDevice();
    if (pDoc == nullptr || pDevice == nullptr)
        return;
    auto* pOutbox = dynamic_cast<_CSmsBox*>(
        pDoc->GetRootBox().FindSubBoxByType(CMsgBoxBase::BOX_OUTBOX));
    if (pOutbox == nullptr)
        return;
    // The device's sender is switched to this account for the send and the old one is restored
    // afterwards, even when BeginSend fails. The document is marked modified only when a send
    // began.
    _CSender* pOld = pDevice->SetSender(&pDoc->GetSender());
    // The outbox's own boxes go too, unless the account keeps them back.
    const BOOL bSubBoxes = !pDoc->GetSender().GetRecord().m_send.HasOption(
        SSenderSendScheme::OPTION_OUTBOX_ONLY);
    if (pDevice->BeginSend()) {
        pDevice->SendPendingInBox(pOutbox, bSubBoxes);
        pDevice->EndSend();
        MarkDocumentModified(pDoc);
    }
    pDevice->SetSender(pOld);
    // The pane is filled again because sent messages may have left the outbox.
    OnCurrentItemChanged(m_hCurrent, TRUE);
    Invalidate();
}

void CSendersView::OnReceive() {
    CCommDevice* pDevice = CommDevice();
    if (pDevice == nullptr)
        return;
    CFileInfo* pInfo = GetFileInfo(m_hCurrent);
    auto* pDoc = pInfo != nullptr ? dynamic_cast<CSenderDoc*>(pInfo->pDoc) : nullptr;
    // The current item's account is preferred; a locked or missing one falls back to the active
    // account. When neither exists, nothing is received.
    _CSender* pAccount = pDoc != nullptr && !pDoc->GetSender().IsLocked() ? &pDoc->GetSender()
                                                                          : GetActiveSender();
    if (pAccount != nullptr)
        pDevice->ReceiveSms(pAccount);
}

void CSendersView::OnWriteSms() {
    CFileInfo* pInfo = GetFileInfo(m_hCurrent);
    // Not allowed on the top item (pane mode 3) or while already writing. Busy mode starts only
    // when the editor actually opened.
    if (pInfo == nullptr || m_pRightPane == nullptr || m_nPaneMode == 3 ||
        m_nPaneMode == PaneWriting)
        return;
    if (m_pRightPane->OpenSmsEditor(pInfo->pDoc, 0, this, 0, 0))
        SendMessage(WM_BEGIN_WRITING);
}

// ---- Busy while the right pane writes or edits ----------------------------------------------

void CSendersView::EnterBusy(BOOL bDisableParent, int nPaneMode) {
    // A second entry while busy is ignored, so the saved pane mode is not overwritten with a busy
    // mode.
    if (m_nBusy == 3)
        return;
    // Any open label edit is ended first, so no edit box is left on a disabled tree.
    m_groupHelper.FinishLabelEdit();
    auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent());
    // Editing an account disables the parent window; writing disables only the tree.
    if (bDisableParent && GetParent() != nullptr)
        GetParent()->EnableWindow(FALSE);
    else
        EnableWindow(FALSE);
    SetBusy(3);
    EnableCommands(FALSE);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SendMessage(WM_VIEW_BUSY, 100, 0);
    if (pBar != nullptr) {
        pBar->SetFolderBusyOf(this, TRUE);
        // Folders from index 2 on are disabled. They are re-enabled by OnEndWriting or
        // OnEndAccountEdit, not by LeaveBusy.
        for (int i = 2; i < pBar->GetFolderCount(); ++i)
            pBar->EnableFolder(i, FALSE);
    }
    // The mode is saved before the busy mode replaces it, so LeaveBusy can restore it.
    m_nSavedPaneMode = m_nPaneMode;
    m_nPaneMode = nPaneMode;
}

void CSendersView::LeaveBusy() {
    if (m_nBusy != 3)
        return;
    // Both the parent and the tree are enabled again, whichever of them EnterBusy disabled.
    if (CWnd* pParent = GetParent())
        pParent->EnableWindow(TRUE);
    EnableWindow(TRUE);
    // The frame is sent 100 on entering busy and 102 on leaving.
    SetBusy(0);
    EnableCommands(TRUE);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SendMessage(WM_VIEW_BUSY, 102, 0);
    m_nPaneMode = m_nSavedPaneMode;
    // The user may have gone to the address book to pick recipients: the pane shows this
    // tree's item again, so the bar shows this tree again.
    if (auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent())) {
        pBar->SetFolderBusyOf(this, FALSE);
        pBar->ShowFolderOf(this);
        pBar->LayoutFolderWnds();
    }
    if (m_hCurrent != nullptr)
        OnCurrentItemChanged(m_hCurrent, TRUE);
}

LRESULT CSendersView::OnBeginWriting(WPARAM, LPARAM) {
    EnterBusy(FALSE, PaneWriting);
    return 0;
}

LRESULT CSendersView::OnEndWriting(WPARAM, LPARAM) {
    // An end with no matching begin is ignored. The right pane's view is restored before the
    // folders and the tree come back.
    if (m_nBusy != 3)
        return 0;
    if (m_pRightPane != nullptr)
        m_pRightPane->RestoreView();
    if (auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent()))
        for (int i = 2; i < pBar->GetFolderCount(); ++i)
            pBar->EnableFolder(i, TRUE);
    LeaveBusy();
    return 0;
}

LRESULT CSendersView::OnBeginAccountEdit(WPARAM wParam, LPARAM) {
    // A non-zero wParam chooses the pane mode; 0 gives PaneEditing.
    EnterBusy(TRUE, wParam != 0 ? (int)wParam : PaneEditing);
    return 0;
}

LRESULT CSendersView::OnEndAccountEdit(WPARAM, LPARAM) {
    // Re-enables folders from index 2 on, then calls LeaveBusy, which does nothing unless the tree
    // is busy.
    if (auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent()))
        for (int i = 2; i < pBar->GetFolderCount(); ++i)
            pBar->EnableFolder(i, TRUE);
    LeaveBusy();
    return 0;
}

LRESULT CSendersView::OnViewBusy(WPARAM wParam, LPARAM lParam) {
    // A refresh asked while busy waits for the mode's end, which shows the item again.
    if (wParam == 300 && m_nBusy == 3)
        return 0;
    // Shown again, the item's views are filled afresh: its messages may have moved meanwhile
    // (a message sent at once leaves the outbox after the pane came back to it).
    if (wParam == 300 && m_hCurrent != nullptr) {
        OnCurrentItemChanged(m_hCurrent, TRUE);
        return 0;
    }
    // Every code other than 300 goes to the base handling.
    return OnBusy(wParam, lParam);
}

// ---- The main window's queries --------------------------------------------------------------

LRESULT CSendersView::OnQueryAccount(WPARAM, LPARAM) {
    // The pointer travels in the LRESULT. A locked or missing account gives 0.
    return reinterpret_cast<LRESULT>(GetSelectedAccount());
}

LRESULT CSendersView::OnQueryRootDocument(WPARAM, LPARAM) {
    // Returns the current file's document even when its account is locked.
    return reinterpret_cast<LRESULT>(m_pCurrentFile != nullptr ? m_pCurrentFile->pDoc : nullptr);
}

// The root box of the selected account, or 0 when none is selected or it is locked.
LRESULT CSendersView::OnQueryRootBox(WPARAM, LPARAM) {
    CMsgAccountBase* pAccount = GetSelectedAccount();
    return reinterpret_cast<LRESULT>(pAccount != nullptr ? pAccount->GetRootBox() : nullptr);
}

LRESULT CSendersView::OnQueryItemDocument(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(GetSelectedDocument());
}

// ---- Boxes: paste, statistics, import -------------------------------------------------------

namespace {
// The program's own clipboard box, held by the list host; null when no host is registered.
_CSmsBox* ProgramClipboard() {
    CISmsListHost* pHost = GetSmsListHost();
    return pHost != nullptr ? pHost->GetClipboardBox() : nullptr;
}
} // namespace

void CSendersView::OnPasteSms() {
    auto* pBox = IsBoxKind(GetItemKind(m_hCurrent))
                     ? dynamic_cast<_CSmsBox*>(GetBoxOfItem(m_hCurrent))
                     : nullptr;
    _CSmsBox* pClip = ProgramClipboard();
    // Pasting needs a box item and a non-empty clipboard.
    if (pBox == nullptr || pClip == nullptr || pClip->GetSmsCount() == 0)
        return;
    // Messages are moved, not copied: each is added only after it has left the clipboard box, and
    // any message that fails to leave stays in the clipboard. GetNextSms has already moved pos on,
    // so removing the current message does not break the walk.
    for (POSITION pos = pClip->GetFirstSmsPosition(); pos != nullptr;) {
        _CSms* pSms = pClip->GetNextSms(pos);
        if (pClip->RemoveMessage(pSms, FALSE))
            pBox->AddSms(pSms);
    }
    MarkDocumentModified(GetItemDocument(m_hCurrent));
    OnCurrentItemChanged(m_hCurrent, TRUE);
    Invalidate();
}

void CSendersView::OnUpdatePasteSms(CCmdUI* pCmdUI) {
    _CSmsBox* pClip = ProgramClipboard();
    pCmdUI->Enable(IsBoxKind(GetItemKind(m_hCurrent)) && pClip != nullptr &&
                   pClip->GetSmsCount() > 0);
}

void CSendersView::OnBoxStatistics(UINT nID) {
    auto* pBox = IsBoxKind(GetItemKind(m_hCurrent))
                     ? dynamic_cast<_CSmsBox*>(GetBoxOfItem(m_hCurrent))
                     : nullptr;
    if (pBox == nullptr)
        return;
    // The basic statistics command opens the Ex dialog, and the other command opens the plain one.
    if (nID == ID_BOX_BASIC_STATISTICS) {
        CDlgSmsBoxInfoEx dlg(pBox, this);
        dlg.DoModal();
    } else {
        CDlgSmsBoxInfo dlg(pBox, this);
        dlg.DoModal();
    }
}

void CSendersView::OnImportCsv() {
    int kind = GetItemKind(m_hCurrent);
    // Import is offered only for the outbox and user boxes, as OnUpdateBoxCommand also enables.
    CMsgBoxBase* pBox = kind == KindOutbox || kind == KindUserBox ? GetBoxOfItem(m_hCurrent)
                                                                  : nullptr;
    CQuillmarBaseDoc* pDoc = GetItemDocument(m_hCurrent);
    CMsgAccountBase* pAccount = GetDocAccount(pDoc);
    if (pBox == nullptr || pAccount == nullptr)
        return;
    // The count of messages imported decides the outcome: 0 or less leaves the document unmarked.
    if (ImportSmsFromCsv(pBox, pAccount->GetName(), this) <= 0)
        return;
    MarkDocumentModified(pDoc);
    UpdateTitle();
    if (pDoc->GetFirstViewPosition() != nullptr)
        pDoc->UpdateAllViews(nullptr);
    Invalidate();
}

void CSendersView::OnUpdateBoxCommand(CCmdUI* pCmdUI) {
    int kind = GetItemKind(m_hCurrent);
    if (pCmdUI->m_nID == ID_IMPORT_CSV)
        pCmdUI->Enable(kind == KindOutbox || kind == KindUserBox);
    else
        pCmdUI->Enable(IsBoxKind(kind));
}

// Files received messages from a holding box into an account's inbox, and returns the number
// moved.
int CSendersView::FileNewMessages(_CSender* pAccount, _CSmsBox* pHolding) {
    if (pHolding == nullptr)
        return 0;
    CSenderTreeDoc* pDoc = FindAccountDocument(pAccount != nullptr ? pAccount : GetActiveSender());
    // A locked account, or no account at all, takes nothing, and the messages stay in the holding
    // box.
    if (pDoc == nullptr || pDoc->GetSender().IsLocked())
        return 0;
    auto* pInbox = dynamic_cast<_CSmsBox*>(
        pDoc->GetRootBox().FindSubBoxByType(CMsgBoxBase::BOX_INBOX));
    if (pInbox == nullptr)
        return 0;
    int nFiled = 0;
    for (POSITION pos = pHolding->GetFirstSmsPosition(); pos != nullptr;) {
        _CSms* pSms = pHolding->GetNextSms(pos);
        if (pHolding->RemoveMessage(pSms, FALSE)) {
            pInbox->AddSms(pSms);
            ++nFiled;
        }
    }
    // The tree is refreshed only when at least one message was filed.
    if (nFiled > 0)
        OnSmsArrived(&pDoc->GetSender());
    return nFiled;
}

void CSendersView::OnSmsArrived(_CSender* pAccount) {
    // A message that arrives affects only the inbox, so both kinds passed are KindInbox.
    RefreshAccount(pAccount, KindInbox, KindInbox);
}

void CSendersView::OnSmsWritten(_CSender* pAccount) {
    // Sent at once, the message is in the sent box by now.
    RefreshAccount(pAccount, KindOutbox, KindSentBox);
}

// The document is marked modified and the tree repainted whenever the account is found. Its title
// and views change only when it is the current file. For example, OnSmsWritten with the sent box
// current refreshes the views, but with a user box current it does not.
void CSendersView::RefreshAccount(_CSender* pAccount, int nKind, int nOtherKind) {
    CSenderTreeDoc* pDoc = pAccount != nullptr ? FindAccountDocument(pAccount) : nullptr;
    if (pDoc == nullptr)
        return;
    pDoc->SetModifiedFlag(TRUE);
    Invalidate();
    if (m_pCurrentFile != nullptr && m_pCurrentFile->pDoc == pDoc) {
        // The caption is another folder's while that one is in front.
        if (IsWindowVisible())
            UpdateTitle();
        const int kind = GetItemKind(m_hCurrent);
        if ((kind == nKind || kind == nOtherKind) && pDoc->GetFirstViewPosition() != nullptr)
            pDoc->UpdateAllViews(nullptr);
    }
}

// For every open account, m_dwValue is set to 1 when bListOn is set and the account's path matches
// an entry of the list as the same program path; otherwise it is set to 0.
void CSendersView::RefreshAccountFlags(BOOL bListOn, const CStringList& list) {
    for (int i = 0; i < GetFileCount(); ++i) {
        auto* pDoc = dynamic_cast<CSenderDoc*>(GetFileAt(i)->pDoc);
        if (pDoc == nullptr)
            continue;
        BOOL bListed = FALSE;
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr && !bListed;)
            bListed = IsSameProgramPath(list.GetNext(pos), GetFileAt(i)->strPath);
        pDoc->GetSender().GetPersonInfo().m_dwValue = bListOn && bListed ? 1 : 0;
    }
    if (m_hCurrent != nullptr)
        OnCurrentItemChanged(m_hCurrent, TRUE);
}

// ---- Title, counts, menu --------------------------------------------------------------------

void CSendersView::UpdateTitle() {
    // Example: with a box current the caption reads title, " - ", view name, " - ", account name,
    // then " {box}", followed by text 233 when the document is modified. The root box adds no
    // braces.
    CString title = AppTitle();
    CFileInfo* pInfo = m_pCurrentFile;
    CMsgAccountBase* pAccount = pInfo != nullptr ? GetDocAccount(pInfo->pDoc) : nullptr;
    if (pAccount != nullptr) {
        title += " - " + LoadText(m_nViewNameId) + " - " + pAccount->GetName();
        auto* pBox = dynamic_cast<CMsgBoxBase*>(GetBoxOfItem(m_hCurrent));
        if (pBox != nullptr && pBox->GetParent() != nullptr)
            title += " {" + pBox->GetName() + "}";
        if (pInfo->pDoc->IsModified())
            title += LoadText(233);
    } else {
        title += " - " + LoadText(m_nViewNameId);
    }
    SetFrameTitle(title);
    // The current account's item is redrawn, so its marks drawn after the item follow the change.
    if (pInfo != nullptr)
        RedrawItem(pInfo->hItem);
}

void CSendersView::DrawItemExtras(CDC* pDC, HTREEITEM hItem) {
    // Nothing is drawn before the tree is initialised.
    if (pDC == nullptr || hItem == nullptr || !m_bInitialized)
        return;
    int kind = GetItemKind(hItem);
    if (kind == KindTop) {
        // The top item shows only the count of open files.
        CString text = FileCountText();
        if (!text.IsEmpty())
            m_drawHelper.DrawTextAfterItem(pDC, hItem, text, kBlue, 2);
        return;
    }
    auto* pBox = dynamic_cast<_CSmsBox*>(GetBoxOfItem(hItem));
    if (pBox == nullptr)
        return;
    // Each drawn text returns its width, which is added to offset so the next mark starts after
    // it. The icon takes 16 pixels plus a 2-pixel gap.
    int offset = 2;
    auto drawUnread = [&] {
        int nUnread = pBox->CountSmsByState(_CSms::STATE_UNREAD, TRUE);
        if (nUnread <= 0)
            return;
        CString text;
        text.Format("%d", nUnread);
        offset += m_drawHelper.DrawTextAfterItem(pDC, hItem, text, kBlue, offset);
        if (m_hUnreadIcon != nullptr) {
            CRect rc;
            if (Tree().GetItemRect(hItem, &rc, TRUE))
                ::DrawIconEx(pDC->GetSafeHdc(), rc.right + offset,
                             rc.top + (rc.Height() - 16) / 2, m_hUnreadIcon, 16, 16, 0, nullptr,
                             DI_NORMAL);
        }
        offset += 16 + 2;
    };
    if (kind == KindAccount) {
        CFileInfo* pInfo = GetFileInfo(hItem);
        // The modified star is red for a document with no path and blue for one with a path.
        if (pInfo != nullptr && pInfo->pDoc->IsModified())
            offset += m_drawHelper.DrawTextAfterItem(
                pDC, hItem, "*", pInfo->pDoc->GetPathName().IsEmpty() ? kRed : kBlue, offset);
        drawUnread();
        // The active account ends with text 4963 in parentheses, drawn in red.
        if (pInfo != nullptr && pInfo == m_pActiveFile) {
            CString text;
            text.Format("(%s)", LoadText(4963).GetString());
            m_drawHelper.DrawTextAfterItem(pDC, hItem, text, kRed, offset);
        }
        return;
    }
    drawUnread();
    CString pair;
    if (m_bShowAllCounts) {
        // In all-counts mode, boxes inside the outbox draw their pair in red and all others in
        // blue.
        COLORREF colour = pBox->IsInBoxOfType(CMsgBoxBase::BOX_OUTBOX) ? kRed : kBlue;
        if (FormatPair(pBox->GetSmsCount(), pBox->CountSmsByState(-1, TRUE), pair))
            m_drawHelper.DrawTextAfterItem(pDC, hItem, pair, colour, offset);
    } else if (m_bShowPendingCounts) {
        // In pending mode, inbox and recycle trees show unread counts and outbox trees show
        // pending counts in red. Other trees draw no pair.
        int nTop = pBox->GetTopLevelType();
        if (nTop == CMsgBoxBase::BOX_INBOX || nTop == CMsgBoxBase::BOX_RECYCLE) {
            if (FormatPair(pBox->CountSmsByState(_CSms::STATE_UNREAD, FALSE),
                           pBox->CountSmsByState(_CSms::STATE_UNREAD, TRUE), pair))
                m_drawHelper.DrawTextAfterItem(pDC, hItem, pair, kBlue, offset);
        } else if (nTop == CMsgBoxBase::BOX_OUTBOX) {
            if (FormatPair(pBox->CountSmsByState(_CSms::STATE_PENDING, FALSE),
                           pBox->CountSmsByState(_CSms::STATE_PENDING, TRUE), pair))
                m_drawHelper.DrawTextAfterItem(pDC, hItem, pair, kRed, offset);
        }
    }
}

void CSendersView::ShowItemMenu(HTREEITEM hItem, CPoint point) {
    // A locked account gets no context menu.
    if (CMsgAccountBase* pAccount = GetAccountOfItem(hItem); pAccount != nullptr &&
                                                              pAccount->IsLocked())
        return;
    CGroupTreeView::ShowItemMenu(hItem, point);
}

void CSendersView::OnShowSelection() {
    // Ignored while busy, because LeaveBusy shows the item again anyway.
    if (m_nBusy != 3 && m_hCurrent != nullptr)
        OnCurrentItemChanged(m_hCurrent, TRUE);
}

BOOL CSendersView::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                            AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Only the reload and confirm page commands are handled specially here, and not while writing;
    // everything else follows normal routing.
    if ((nID != ID_RELOAD_PAGES && nID != ID_CONFIRM_PAGES) || m_nPaneMode == PaneWriting)
        return CMessageAccountTreeView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // The view in the pane has the reload first: the account's form takes it without effect, so
    // that it never commits the pages a user has not confirmed.
    if (nID == ID_RELOAD_PAGES && m_pRightPane != nullptr)
        if (CView* pView = m_pRightPane->GetCurrentView();
            pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // Whether the command is on is the views' to say (the form: while a page holds a change).
    CQuillmarBaseDoc* pDoc = GetSelectedDocument();
    // Update and handler queries return FALSE so routing goes on to the views, which decide
    // whether the command is enabled. Only the command itself is sent to the selected document's
    // views, with hint 1.
    if (nCode != (int)CN_COMMAND || pHandlerInfo != nullptr || pDoc == nullptr)
        return FALSE;
    pDoc->UpdateAllViews(nullptr, 1);
    return TRUE;
}

void CSendersView::OnShowAllCounts() {
    // The two count modes exclude each other: turning one on turns the other off, and turning
    // either off leaves both off.
    m_bShowAllCounts = !m_bShowAllCounts;
    if (m_bShowAllCounts)
        m_bShowPendingCounts = FALSE;
    Invalidate();
}

void CSendersView::OnShowPendingCounts() {
    m_bShowPendingCounts = !m_bShowPendingCounts;
    if (m_bShowPendingCounts)
        m_bShowAllCounts = FALSE;
    Invalidate();
}

void CSendersView::OnUpdateSendersCommand(CCmdUI* pCmdUI) {
    CFileInfo* pInfo = GetFileInfo(m_hCurrent);
    switch (pCmdUI->m_nID) {
    case ID_SET_ACTIVE:
        // Activation is offered only for an account that is not active, and cancelling only for
        // the active one.
        pCmdUI->Enable(pInfo != nullptr && pInfo != m_pActiveFile);
        break;
    case ID_CANCEL_ACTIVE:
        pCmdUI->Enable(pInfo != nullptr && pInfo == m_pActiveFile);
        break;
    case ID_SEND_PENDING:
        pCmdUI->Enable(pInfo != nullptr);
        break;
    case ID_WRITE_SMS:
        pCmdUI->Enable(pInfo != nullptr && m_nPaneMode != 3 && m_nPaneMode != PaneWriting);
        break;
    case ID_RECEIVE_SMS:
        // Receiving needs at least one open file, since OnReceive falls back to the active
        // account.
        pCmdUI->Enable(GetFileCount() > 0 && m_nPaneMode != PaneWriting);
        break;
    case ID_GATEWAY_CHARGE:
    case ID_GATEWAY_SUFFIX:
    case ID_GATEWAY_BALANCE:
    case ID_GATEWAY_CODE:
    case ID_GATEWAY_SIGNATURE:
        // The gateway dialogs need an item in an unlocked account.
        pCmdUI->Enable(pInfo != nullptr && !IsFileLocked(pInfo->pDoc));
        break;
    case ID_SHOW_ALL_COUNTS:
        pCmdUI->SetCheck(m_bShowAllCounts ? 1 : 0);
        break;
    case ID_SHOW_PENDING_COUNTS:
        pCmdUI->SetCheck(m_bShowPendingCounts ? 1 : 0);
        break;
    default:
        pCmdUI->Enable(TRUE);
    }
}

void CSendersView::OnGatewayDialog(UINT nID) {
    CFileInfo* pInfo = GetFileInfo(m_hCurrent);
    auto* pDoc = pInfo != nullptr ? dynamic_cast<CSenderDoc*>(pInfo->pDoc) : nullptr;
    // A locked account opens no dialog.
    if (pDoc == nullptr || pDoc->GetSender().IsLocked())
        return;
    std::unique_ptr<CDlgSmsAccountBase> pDlg;
    switch (nID) {
    case ID_GATEWAY_CHARGE: pDlg = std::make_unique<CDlgSmsAccountChargeSms>(this); break;
    case ID_GATEWAY_SUFFIX: pDlg = std::make_unique<CDlgSmsAccountEditSuffixCode>(this); break;
    case ID_GATEWAY_BALANCE: pDlg = std::make_unique<CDlgSmsAccountGetSmsBalance>(this); break;
    case ID_GATEWAY_CODE: pDlg = std::make_unique<CDlgSmsAccountGetSmsCode>(this); break;
    case ID_GATEWAY_SIGNATURE: pDlg = std::make_unique<CDlgSmsAccountSignature>(this); break;
    default: return;
    }
    const SSenderAccountRecord& record = pDoc->GetSender().GetRecord();
    // Each dialog starts with the account's stored gateway user id and password. The unique_ptr
    // frees the dialog when the handler returns.
    pDlg->m_strUser = record.m_remote.m_strUserId;
    pDlg->m_strPassword = record.m_remote.m_strPassword;
    pDlg->DoModal();
}

void CSendersView::OnGatewayDialogSignature() {
    // The signature command lies outside the CHARGE to CODE range, so it is mapped on its own and
    // sent to the same handler.
    OnGatewayDialog(ID_GATEWAY_SIGNATURE);
}

void CSendersView::OnGatewayRegister() {
    CWizardRegsmsuser wizard(this);
    wizard.DoModal();
}
