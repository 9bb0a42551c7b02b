/*
 * Provides the windows through which a user of the messaging service writes, lists, sends and
 * files the messages kept with one contact. CDlgEditECMessage composes a message and either files
 * it by state in the contact's sent box or outbox, or leaves it with the service at once.
 * CECMessageContainerView splits itself into a box tree and a list-over-text pane and routes
 * commands to them. The panes share state only through the document's current box and message and
 * through update hints, which each OnUpdate filters by bit: bit 1 for the tree, 2 for the list, 4
 * for the text, and 2, 4 or 8 for the list container.
 */
#include "ecard/ui/ECMessageViews.h"

#include "core/FileUtil.h"
#include "ecard/ECRequest.h"
#include "ecard/ECUserDoc.h"
#include "ecard/ui/ECAccountDialogs.h"
#include "ecard/ui/ECContactsTreeView.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Icon.h"
#include "platform/gui/MessageBox.h"
#include "sms/SmsBox.h"
#include "sms/ui/DlgMessageBank.h"
#include "sms/ui/DlgSmsBoxInfo.h"
#include "sms/ui/PersonalBoxActions.h"
#include "sms/ui/SendersView.h"

#include <algorithm>

namespace {

// Reads a control's text by ID from the given dialog; BuildMessage and InsertText take the
// recipient, sender, subject and number from the dialog's fields this way.
CString ItemText(CWnd* pDlg, int nID) {
    CString text;
    pDlg->GetDlgItemText(nID, text);
    return text;
}

// The box a message in the state is filed in: sent ones in the sent box, the rest in the outbox.
int BoxTypeForState(int nState) {
    return nState == _CSms::STATE_SENT ? CMsgBoxBase::BOX_SENT : CMsgBoxBase::BOX_OUTBOX;
}

// Boxes of a contact's tree in depth-first order (the root first), so that a box is found again
// by its place after the tree was built anew.
void ListBoxes(_CSmsBox& box, std::vector<_CSmsBox*>& out) {
    out.push_back(&box);
    for (POSITION pos = box.GetFirstSubBoxPosition(); pos != nullptr;)
        ListBoxes(*box.GetNextSubBox(pos), out);
}

} // namespace

// ---- what the views need of their window ----

CECUserDoc* CECManagerViewBase::GetUserDoc() const {
    // dynamic_cast yields null when the view has no document or the document is not a CECUserDoc.
    // GetUser and GetCurrentContact pass that null on, so callers must check each result.
    return m_pView != nullptr ? dynamic_cast<CECUserDoc*>(m_pView->GetDocument()) : nullptr;
}

CECUser* CECManagerViewBase::GetUser() const {
    CECUserDoc* pDoc = GetUserDoc();
    return pDoc != nullptr ? &pDoc->GetUser() : nullptr;
}

CECContact* CECManagerViewBase::GetCurrentContact() const {
    CECUserDoc* pDoc = GetUserDoc();
    return pDoc != nullptr ? pDoc->GetCurrentContact() : nullptr;
}

// ---- the compose dialog ----

BEGIN_MESSAGE_MAP(CDlgEditECMessage, CDlgEditSms)
ON_BN_CLICKED(CDlgEditSms::IDC_SEND_NOW, &CDlgEditECMessage::OnECSendNow)
ON_BN_CLICKED(CDlgEditSms::IDC_PHRASES, &CDlgEditECMessage::OnECPhrases)
ON_EN_CHANGE(CDlgEditSms::IDC_TEXT, &CDlgEditECMessage::OnECTextChange)
ON_MESSAGE(CDlgEditSms::WM_INSERT_TEXT, &CDlgEditECMessage::OnECInsertText)
END_MESSAGE_MAP()

CDlgEditECMessage::CDlgEditECMessage(CECUser* pUser, CWnd* pParent)
    : CDlgEditSms(IDD, pParent), m_pUser(pUser) {
    // Caption and sender name are set before DoModal so the base dialog shows them when it starts;
    // without a user the sender stays empty.
    m_strCaption = "发送留言";
    if (pUser != nullptr)
        m_strSender = pUser->GetSenderName();
}

BOOL CDlgEditECMessage::OnInitDialog() {
    CDlgEditSms::OnInitDialog();
    // The user writes at once: every field above the text is filled in or fixed.
    GotoDlgCtrl(&m_text);
    // Returning FALSE after moving the focus is the MFC rule for keeping focus a dialog set
    // itself, instead of on the first tab stop.
    return FALSE;
}

void CDlgEditECMessage::DoDataExchange(CDataExchange* pDX) {
    // The three check boxes map to BOOL members; BuildMessage and InsertText call UpdateData(TRUE)
    // to read them before they are used.
    CDlgEditSms::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_TEMPLATES, m_bTemplates);
    DDX_Check(pDX, IDC_TO_MAILBOX, m_bToMailbox);
    DDX_Check(pDX, IDC_COPY_TO_ME, m_bCopyToMe);
}

void CDlgEditECMessage::InitDialogControls() {
    // A message left through the service: the third type, fixed. The SMS dialogs start from
    // their own type again (their constructor takes back any other).
    auto* pType = static_cast<CComboBox*>(GetDlgItem(IDC_TYPE));
    // The combo may hold only the SMS types, so the note entry is added; the count check keeps a
    // later run from adding it a second time.
    if (pType->GetCount() < 3)
        pType->AddString("留言");
    pType->SetCurSel(_CSms::KIND_NOTE);
    // The base set-up reads m_pPerson, so it must point at the recipient contact before the base
    // call below.
    m_pPerson = m_pContact;
    CDlgEditSms::InitDialogControls();
    // Type and number are locked only after the base call has filled them, so the user can change
    // neither the kind nor the recipient.
    pType->EnableWindow(FALSE);
    if (auto* pNumber = static_cast<CComboBox*>(GetDlgItem(IDC_NUMBER)))
        pNumber->EnableWindow(FALSE);
    if (auto* pName = static_cast<CEdit*>(GetDlgItem(IDC_NAME))) {
        pName->SetReadOnly(TRUE);
        // A contact the service just brought may have no name of its own yet.
        if (m_pContact != nullptr)
            pName->SetWindowText(GetContactLabel(*m_pContact));
    }
    // Messages are filed with the recipient contact, never with a gateway account.
    GetDlgItem(IDC_PLACE_CONTACT)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_PLACE_SENDER)->ShowWindow(SW_HIDE);
    // When an existing message is edited, its flags, text and subject replace the dialog's
    // defaults; for a new message the check boxes keep the member values.
    if (m_pSms != nullptr) {
        m_bToMailbox = (m_pSms->GetFlags() & FLAG_TO_MAILBOX) != 0;
        m_bCopyToMe = (m_pSms->GetFlags() & FLAG_COPY_TO_ME) != 0;
        m_text.SetWindowText(m_pSms->m_strContent);
        SetDlgItemText(IDC_SUBJECT, m_pSms->m_strSubject);
    }
    CheckDlgButton(IDC_TEMPLATES, m_bTemplates ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TO_MAILBOX, m_bToMailbox ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COPY_TO_ME, m_bCopyToMe ? BST_CHECKED : BST_UNCHECKED);
    // Runs the text-change logic once, so the buttons' enabled state matches the starting text and
    // contact before any key is pressed.
    OnECTextChange();
}

void CDlgEditECMessage::OnECTextChange() {
    // The base handler sets the buttons by the text; the loop below can only turn them off again,
    // never on.
    OnTextChange();
    // Without a recipient contact a message would go nowhere and be filed in no box.
    if (m_pContact == nullptr)
        for (UINT id : {IDC_SEND_NOW, IDC_PENDING, IDC_DRAFT})
            GetDlgItem(id)->EnableWindow(FALSE);
}

BOOL CDlgEditECMessage::BuildMessage() {
    // Reads the check boxes into m_bToMailbox and m_bCopyToMe, which the flags below are built
    // from.
    UpdateData(TRUE);
    CString text;
    m_text.GetWindowText(text);
    // An empty text stops here with a warning and leaves m_pSms untouched, so nothing is created
    // or filed.
    if (text.IsEmpty()) {
        AfxMessageBox("留言内容不能为空，请重新输入！", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A new message is made only when the dialog was given none; a given one is overwritten field
    // by field, so editing keeps the same object and its box.
    if (m_pSms == nullptr)
        m_pSms = new _CSms("");
    m_pSms->m_bBatch = FALSE;
    m_pSms->m_nSize = text.GetLength();
    // Flags are rebuilt from the two check boxes alone, so any other flag bit the message carried
    // is cleared.
    m_pSms->SetFlags((m_bToMailbox ? (DWORD)FLAG_TO_MAILBOX : 0) |
                     (m_bCopyToMe ? (DWORD)FLAG_COPY_TO_ME : 0));
    // A note goes to a single recipient, so any batch list the message carried is dropped.
    m_pSms->m_batchList.RemoveAll();
    m_pSms->m_strContent = text;
    m_pSms->m_nKind = _CSms::KIND_NOTE;
    // Without a contact the recipient is left empty; Save and OnECSendNow both refuse in that
    // case.
    if (m_pContact != nullptr)
        m_pSms->m_recipient = CNameCodeString(ItemText(this, IDC_NAME), ItemText(this, IDC_NUMBER));
    else
        m_pSms->m_recipient = CNameCodeString();
    m_pSms->m_sender = CNameCodeString();
    m_pSms->m_sender.ParseDisplayText(ItemText(this, IDC_SENDER));
    m_pSms->m_strSubject = ItemText(this, IDC_SUBJECT);
    // The time is the moment of building, so saving the same message again later stamps it anew.
    m_pSms->SetTime(CTime::GetCurrentTime());
    return TRUE;
}

void CDlgEditECMessage::FileMessage(int nState) {
    // The state is set even when the message cannot be filed below.
    m_pSms->SetState(nState);
    if (m_pContact == nullptr)
        return;
    // The target is the contact's sub box of the type the state maps to: STATE_SENT gives the sent
    // box, any other state the outbox. If the contact has no such box the message stays where it
    // is.
    auto* pBox = dynamic_cast<_CSmsBox*>(
        m_pContact->GetSmsBox().FindSubBoxByType(BoxTypeForState(nState)));
    if (pBox == nullptr)
        return;
    // A message already in the target box is left alone; otherwise it leaves its old box before
    // joining the new one, so it is listed in one box only.
    auto* pOld = dynamic_cast<CMsgBoxBase*>(m_pSms->GetParent());
    if (pOld == pBox)
        return;
    if (pOld != nullptr)
        pOld->RemoveMessage(m_pSms, FALSE);
    pBox->AddSms(m_pSms);
}

BOOL CDlgEditECMessage::Save(int nState) {
    // Fails without a recipient contact or when the text is empty; only after both checks pass is
    // anything filed.
    if (m_pContact == nullptr || !BuildMessage())
        return FALSE;
    FileMessage(nState);
    return TRUE;
}

void CDlgEditECMessage::OnECSendNow() {
    // Needs a contact, a user whose account supplies the uid and password, and a valid message; if
    // any is missing the button does nothing.
    if (m_pContact == nullptr || m_pUser == nullptr || !BuildMessage())
        return;
    CDWordArray ids;
    // The service is addressed by the contact's uid, the only entry in the list.
    ids.Add(m_pContact->m_nUid);
    CString reply;
    const SECAccount& a = m_pUser->GetAccount();
    const int nCode = LeaveECMessage(a.m_nUid, a.m_strPassword, ids, m_pSms->m_strSubject,
                                     m_pSms->m_strContent, m_pSms->GetFlags() & 3, reply);
    // A nonzero code shows the error text together with the reply trimmed by LimitServerText; the
    // dialog stays open and the message is not filed, so the user can try again.
    if (nCode != 0) {
        AfxMessageBox(GetECErrorText(nCode, LimitServerText(reply)), MB_OK | MB_ICONSTOP);
        return;
    }
    // On success the reply is shown, the message is filed as sent, and the dialog ends with
    // IDSENT, which EditCurrent treats like any result other than IDCANCEL.
    AfxMessageBox(LimitServerText(reply), MB_OK | MB_ICONINFORMATION);
    FileMessage(_CSms::STATE_SENT);
    EndDialog(IDSENT);
}

void CDlgEditECMessage::OnCancel() {
    // A message without a parent box lies in no box and is freed here; m_pSms is set to null, so
    // the check in EditECMessage finds nothing left to free.
    if (m_pSms != nullptr && m_pSms->GetParent() == nullptr) {
        delete m_pSms;
        m_pSms = nullptr;
    }
    CDlgEditSms::OnCancel();
}

void CDlgEditECMessage::InsertText(const CString& text) {
    // Reads m_bTemplates from its check box, so the box's state at the moment of insertion decides
    // whether markers are replaced.
    UpdateData(TRUE);
    CString result = text;
    if (m_bTemplates && m_pUser != nullptr) {
        // Markers are filled only when templates are on and the number field parses to a nonzero
        // uid that the user's root group knows; in every other case the text goes in as it came.
        const UINT nUid = ParseECUserFolderName(ItemText(this, IDC_NUMBER));
        if (CECContact* pContact = nUid != 0 ? m_pUser->GetRootGroup().FindByNumber(nUid) : nullptr)
            result = ReplaceECMessageMarkers(text, *m_pUser, *pContact);
    }
    // The text replaces the selection, or goes in at the caret, and TRUE lets the user undo the
    // insertion.
    m_text.ReplaceSel(result, TRUE);
}

LRESULT CDlgEditECMessage::OnECInsertText(WPARAM, LPARAM lParam) {
    // lParam carries the text pointer; a zero lParam inserts nothing, and the handler returns 0
    // either way.
    if (lParam != 0)
        InsertText(reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

void CDlgEditECMessage::OnECPhrases() {
    // The phrase bank is read from the application's ECard folder; a cancelled dialog or an empty
    // choice inserts nothing.
    CDlgMessageBank bank(this, GetAppFilePath("ECard\\MessageBank"));
    if (bank.DoModal() == IDOK && !bank.m_strSelected.IsEmpty())
        InsertText(bank.m_strSelected);
}

int EditECMessage(CECUser* pUser, CECContact* pContact, _CSms* pMessage, LPCTSTR lpszCaption,
                  CWnd* pParent) {
    // The static SMS type is read before the dialog can change it, so it can be put back once the
    // dialog is closed.
    const int nType = CDlgEditSms::SmsType();
    CDlgEditECMessage dlg(pUser, pParent);
    dlg.m_pContact = pContact;
    dlg.m_pSms = pMessage;
    if (lpszCaption != nullptr)
        dlg.m_strCaption = lpszCaption;
    const int nResult = (int)dlg.DoModal();
    // The SMS dialogs keep their own type between runs.
    CDlgEditSms::SmsType() = nType;
    // A message the dialog made and did not file is ours to free.
    _CSms* pLeft = dlg.GetMessage();
    // The caller's own message is never freed here, nor is any message that now has a parent box.
    if (pLeft != nullptr && pLeft != pMessage && pLeft->GetParent() == nullptr)
        delete pLeft;
    return nResult;
}

int CollectECMessages(CECContact& contact, int nState, CObList& out) {
    // Returns the number of messages in the given state that the contact's box tree adds to out.
    return contact.GetSmsBox().CollectSmsByState(out, nState);
}

// ---- the message list ----

IMPLEMENT_DYNCREATE(CECMessageListView, CSmsView)

BEGIN_MESSAGE_MAP(CECMessageListView, CSmsView)
ON_COMMAND(CSmsView::ID_SEND_SMS, &CECMessageListView::OnCmdSend)
ON_UPDATE_COMMAND_UI(CSmsView::ID_SEND_SMS, &CECMessageListView::OnUpdateCmdSend)
ON_COMMAND_RANGE(CSmsView::ID_RESEND, CSmsView::ID_FORWARD, &CECMessageListView::OnCmdEdit)
ON_COMMAND_RANGE(CECMessageListView::ID_EDIT_MESSAGE, CECMessageListView::ID_EDIT_MESSAGE,
                 &CECMessageListView::OnCmdEdit)
ON_UPDATE_COMMAND_UI_RANGE(CSmsView::ID_RESEND, CSmsView::ID_FORWARD,
                           &CECMessageListView::OnUpdateCmdEdit)
ON_UPDATE_COMMAND_UI(CECMessageListView::ID_EDIT_MESSAGE, &CECMessageListView::OnUpdateCmdEdit)
ON_UPDATE_COMMAND_UI(CSmsView::ID_COPY, &CECMessageListView::OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(CSmsView::ID_CUT, &CECMessageListView::OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(CSmsView::ID_PASTE, &CECMessageListView::OnUpdateDisabled)
END_MESSAGE_MAP()

CECMessageListView::CECMessageListView() : CECManagerViewBase(this) {}

CMsgBoxBase* CECMessageListView::GetBox() const {
    // The base view's box is returned only if it is one of the current contact's boxes; with no
    // contact, or a box outside that tree, the result is null and the commands that need a box
    // stay off.
    CMsgBoxBase* pBox = CSmsView::GetBox();
    CECContact* pContact = GetCurrentContact();
    if (pBox == nullptr || pContact == nullptr)
        return nullptr;
    // Found from the contact down, so that a box of a contact that is gone is never touched.
    std::vector<_CSmsBox*> boxes;
    ListBoxes(pContact->GetSmsBox(), boxes);
    return std::find(boxes.begin(), boxes.end(), pBox) != boxes.end() ? pBox : nullptr;
}

void CECMessageListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // Hint 0 always passes; otherwise bit 2 must be set. Hint 14 (8|4|2) passes, while hint 1
    // alone is dropped.
    if (lHint != 0 && (lHint & 2) == 0)
        return;
    CSmsView::OnUpdate(pSender, lHint, pHint);
}

BOOL CECMessageListView::SendSelectedMessages() {
    CECUser* pUser = GetUser();
    // A busy user is already in a session, so no second send is started.
    if (pUser == nullptr || pUser->IsBusy())
        return FALSE;
    // Messages whose home is the outbox: those waiting, drafts and any not yet sent.
    CObList messages;
    for (POSITION pos = List().GetFirstSelectedItemPosition(); pos != nullptr;) {
        auto* pSms = dynamic_cast<_CSms*>(GetMessageAt(List().GetNextSelectedItem(pos)));
        // Only messages whose state image is the outbox type are sent; received or sent messages
        // in the same selection are skipped.
        if (pSms != nullptr && pSms->GetStateImage() == CMsgBoxBase::BOX_OUTBOX)
            messages.AddTail(pSms);
    }
    if (messages.IsEmpty())
        return FALSE;
    // TRUE only when LeaveMessages returns 0; the session's outcome arrives later through
    // OnECSessionResult.
    return pUser->LeaveMessages(this, messages) == 0;
}

void CECMessageListView::OnCmdSend() {
    SendSelectedMessages();
}

void CECMessageListView::OnUpdateCmdSend(CCmdUI* pCmdUI) {
    CMsgBoxBase* pBox = GetBox();
    // Sending needs the commands on, a selection, a box of the current contact outside the recycle
    // tree, and at least one selected message whose home is the outbox.
    pCmdUI->Enable(m_bCommandsEnabled && List().GetSelectedCount() > 0 && pBox != nullptr &&
                   pBox->GetTopLevelType() != CMsgBoxBase::BOX_RECYCLE &&
                   IsAnySelectedOfHomeType(CMsgBoxBase::BOX_OUTBOX));
}

void CECMessageListView::EditCurrent(UINT nID) {
    auto* pSms = dynamic_cast<_CSms*>(GetCurrentMessage());
    CECUser* pUser = GetUser();
    if (pSms == nullptr || pUser == nullptr)
        return;
    CECContact* pContact = GetCurrentContact();
    int nResult = IDCANCEL;
    // Editing works on the message itself, so the changes land in its box; resend, reply and
    // forward each work on a heap copy, leaving the original as it was.
    if (nID == ID_EDIT_MESSAGE) {
        nResult = EditECMessage(pUser, pContact, pSms, "编辑消息", this);
    } else {
        const char* caption = nID == ID_RESEND ? "重新发送" : nID == ID_REPLY ? "回复消息" : "转发消息";
        auto* pCopy = new _CSms(*pSms);
        nResult = EditECMessage(pUser, pContact, pCopy, caption, this);
    }
    // Any result but IDCANCEL marks the document changed and sends hint 14, which by the hint bits
    // reaches the list, the text and the list container, while the tree, which needs bit 1, keeps
    // its state.
    if (nResult != IDCANCEL)
        if (CDocument* pDoc = GetDocument()) {
            pDoc->SetModifiedFlag(TRUE);
            pDoc->UpdateAllViews(nullptr, 14);
        }
}

void CECMessageListView::OnCmdEdit(UINT nID) {
    EditCurrent(nID);
}

void CECMessageListView::OnUpdateCmdEdit(CCmdUI* pCmdUI) {
    // Resend, reply and forward need exactly one selected message; editing in place also needs
    // CanEditCurrent.
    BOOL bEnable = m_bCommandsEnabled && GetCurrentMessage() != nullptr &&
                   List().GetSelectedCount() == 1;
    if (pCmdUI->m_nID == ID_EDIT_MESSAGE)
        bEnable = bEnable && CanEditCurrent();
    pCmdUI->Enable(bEnable);
}

void CECMessageListView::OnUpdateDisabled(CCmdUI* pCmdUI) {
    // Copy, cut and paste of the base list are always off in this view.
    pCmdUI->Enable(FALSE);
}

void CECMessageListView::OnECSessionBegin(CECUser*) {}

void CECMessageListView::OnECSessionResult(CECUser* pUser, int nResult) {
    // Only the end of a leave-messages session matters here, since a send can change the state and
    // box of the messages sent.
    if (pUser->GetOperation() != EC_OP_LEAVE_MESSAGES)
        return;
    if (CDocument* pDoc = GetDocument()) {
        pDoc->SetModifiedFlag(TRUE);
        // Hint 3 (2|1) reaches this list and the tree but not the text view, which needs bit 4;
        // the parent window is repainted as well.
        pDoc->UpdateAllViews(nullptr, 2 | 1);
    }
    if (CWnd* pParent = GetParent())
        pParent->Invalidate();
    (void)nResult;
}

void CECMessageListView::OnECSessionEnd(CECUser*) {}

// ---- the message text ----

IMPLEMENT_DYNCREATE(CECMessageContentView, CViewSmsContent)

void CECMessageContentView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // Hint 0 or any hint with bit 4 set reaches the base; hint 3 from a finished send is dropped
    // here.
    if (lHint != 0 && (lHint & 4) == 0)
        return;
    CViewSmsContent::OnUpdate(pSender, lHint, pHint);
}

// ---- the list over the text ----

IMPLEMENT_DYNCREATE(CECMsgListContainerView, CSplitterView)

CECMsgListContainerView::CECMsgListContainerView() {
    // The splitter view creates its list pane and content pane from these runtime classes, so both
    // must be set in the constructor.
    m_pListClass = RUNTIME_CLASS(CECMessageListView);
    m_pContentClass = RUNTIME_CLASS(CECMessageContentView);
}

CECMessageListView* CECMsgListContainerView::GetMessageList() const {
    // Null while the list pane is not yet created or is of another class.
    return dynamic_cast<CECMessageListView*>(m_pListPane);
}

void CECMsgListContainerView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // The caption follows the focused message, which any list update may change.
    if (lHint != 0 && (lHint & (8 | 2 | 4)) == 0)
        return;
    CSplitterView::OnUpdate(pSender, lHint, pHint);
}

// ---- the box tree ----

IMPLEMENT_DYNCREATE(CECMessageTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CECMessageTreeView, CTreeView)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CECMessageTreeView::OnSelChanged)
ON_NOTIFY_REFLECT(NM_RCLICK, &CECMessageTreeView::OnRClick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CECMessageTreeView::OnCustomDraw)
ON_COMMAND(CECMessageTreeView::ID_SEND_WAITING, &CECMessageTreeView::OnCmdSendWaiting)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_SEND_WAITING, &CECMessageTreeView::OnUpdateSendWaiting)
ON_COMMAND(CECMessageTreeView::ID_BOX_NEW, &CECMessageTreeView::OnCmdNewBox)
ON_COMMAND(CECMessageTreeView::ID_BOX_RENAME, &CECMessageTreeView::OnCmdRenameBox)
ON_COMMAND(CECMessageTreeView::ID_BOX_DELETE, &CECMessageTreeView::OnCmdDeleteBox)
ON_COMMAND(CECMessageTreeView::ID_BOX_STATISTICS, &CECMessageTreeView::OnCmdStatistics)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_BOX_NEW, &CECMessageTreeView::OnUpdateNewBox)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_BOX_RENAME, &CECMessageTreeView::OnUpdateUserBox)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_BOX_DELETE, &CECMessageTreeView::OnUpdateUserBox)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_BOX_STATISTICS, &CECMessageTreeView::OnUpdateAnyBox)
ON_COMMAND(CECMessageTreeView::ID_PASTE, &CECMessageTreeView::OnCmdPaste)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_PASTE, &CECMessageTreeView::OnUpdatePaste)
ON_COMMAND(CECMessageTreeView::ID_EXPORT_CARDS, &CECMessageTreeView::OnCmdExport)
ON_UPDATE_COMMAND_UI(CECMessageTreeView::ID_EXPORT_CARDS, &CECMessageTreeView::OnUpdateExport)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CECMessageTreeView::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CECMessageTreeView::OnEndLabelEdit)
END_MESSAGE_MAP()

CECMessageTreeView::CECMessageTreeView() : CECManagerViewBase(this) {}

void CECMessageTreeView::OnInitialUpdate() {
    // The container calls this itself and the framework may call it too; the flag lets the set-up
    // run once, so images are not added twice and the tree is not filled twice.
    if (m_bSetUp)
        return;
    m_bSetUp = TRUE;
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    // The senders tree's pictures, and the contact's own after them.
    if (CMessageAccountTreeView::CreateItemImages(m_images)) {
        if (HICON hRoot = ::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_ROOT)))
            m_images.Add(hRoot);
        tree.SetImageList(&m_images, TVSIL_NORMAL);
    }
    m_drawHelper.m_pTree = &tree;
    Fill();
}

int CECMessageTreeView::GetItemKind(HTREEITEM hItem) const {
    // The parentless item is the contact's root. Box types 0 to 3 map in order from KindInbox, so
    // type 2 gives KindInbox + 2; any other type is a user box, and a child item without a box is
    // KindNone.
    if (hItem == nullptr)
        return KindNone;
    if (GetTreeCtrl().GetParentItem(hItem) == nullptr)
        return KindRoot;
    const _CSmsBox* pBox = GetItemBox(hItem);
    if (pBox == nullptr)
        return KindNone;
    const int nType = pBox->GetBoxType();
    return nType >= 0 && nType <= 3 ? KindInbox + nType : KindUserBox;
}

_CSmsBox* CECMessageTreeView::GetItemBox(HTREEITEM hItem) const {
    // The root item stores no box, so it and null give null; other items hold the pointer that
    // InsertBoxes or NewBox stored with SetItemData.
    if (hItem == nullptr || GetTreeCtrl().GetParentItem(hItem) == nullptr)
        return nullptr;
    return reinterpret_cast<_CSmsBox*>(GetTreeCtrl().GetItemData(hItem));
}

HTREEITEM CECMessageTreeView::FindBoxItem(const _CSmsBox* pBox) const {
    // An explicit stack replaces recursion; a null box is never matched, so looking up null
    // returns null rather than the root item, which also has no box.
    const CTreeCtrl& tree = GetTreeCtrl();
    // Depth first through every item.
    std::vector<HTREEITEM> stack;
    for (HTREEITEM h = tree.GetRootItem(); h != nullptr; h = tree.GetNextSiblingItem(h))
        stack.push_back(h);
    while (!stack.empty()) {
        HTREEITEM h = stack.back();
        stack.pop_back();
        if (GetItemBox(h) == pBox && pBox != nullptr)
            return h;
        for (HTREEITEM c = tree.GetChildItem(h); c != nullptr; c = tree.GetNextSiblingItem(c))
            stack.push_back(c);
    }
    return nullptr;
}

void CECMessageTreeView::InsertBoxes(HTREEITEM hParent, _CSmsBox& box) {
    // Each sub box becomes a child item carrying its pointer, is filled with its own children, and
    // is then expanded, so the whole tree shows open.
    for (POSITION pos = box.GetFirstSubBoxPosition(); pos != nullptr;) {
        _CSmsBox* pSub = box.GetNextSubBox(pos);
        const int image = CMessageAccountTreeView::GetBoxImage(pSub->GetBoxType());
        HTREEITEM h = GetTreeCtrl().InsertItem(pSub->GetName(), image, image, hParent);
        GetTreeCtrl().SetItemData(h, reinterpret_cast<DWORD_PTR>(pSub));
        InsertBoxes(h, *pSub);
        GetTreeCtrl().Expand(h, TVE_EXPAND);
    }
}

// Rebuilds the tree from the current contact and selects again the box at the remembered
// depth-first index; without a document and a contact nothing changes.
void CECMessageTreeView::Fill() {
    CTreeCtrl& tree = GetTreeCtrl();
    CECUserDoc* pDoc = GetUserDoc();
    CECContact* pContact = GetCurrentContact();
    if (pDoc == nullptr || pContact == nullptr)
        return;
    // m_bFilling makes OnSelChanged ignore the selection changes that clearing and rebuilding
    // cause.
    m_bFilling = TRUE;
    tree.DeleteAllItems();
    HTREEITEM hRoot = tree.InsertItem(GetContactLabel(*pContact), ImgRoot, ImgRoot, TVI_ROOT);
    InsertBoxes(hRoot, pContact->GetSmsBox());
    tree.Expand(hRoot, TVE_EXPAND);
    std::vector<_CSmsBox*> boxes;
    ListBoxes(pContact->GetSmsBox(), boxes);
    HTREEITEM hSelect = hRoot;
    // Index 0 is the contact's own box, which has no item, so only indices from 1 are looked up.
    // Example: with Inbox, Inbox/Work and Outbox listed as 1, 2 and 3, an index of 2 selects Work
    // again; an index past the end leaves the root selected.
    if (m_nSelectedBox > 0 && m_nSelectedBox < (int)boxes.size())
        if (HTREEITEM h = FindBoxItem(boxes[m_nSelectedBox]))
            hSelect = h;
    tree.SelectItem(hSelect);
    _CSmsBox* pBox = GetItemBox(hSelect);
    // The index is recomputed from what was really selected, so selecting the root gives -1.
    m_nSelectedBox = pBox != nullptr ? (int)(std::find(boxes.begin(), boxes.end(), pBox) - boxes.begin()) : -1;
    // The document's current box follows the tree; when the root is selected the current message
    // is cleared too, so nothing of an earlier box stays shown.
    SetDocCurrentBox(pDoc, pBox);
    if (pBox == nullptr)
        SetDocCurrentMessage(pDoc, nullptr);
    m_bFilling = FALSE;
}

void CECMessageTreeView::OnUpdate(CView* pSender, LPARAM lHint, CObject*) {
    // Its own broadcasts and hints without bit 1 do not rebuild the tree, so selecting a box here
    // never refills it.
    if (pSender == this || (lHint != 0 && (lHint & 1) == 0))
        return;
    if (GetCurrentContact() == nullptr) {
        // No contact: no box of anyone may stay current.
        if (CECUserDoc* pDoc = GetUserDoc()) {
            SetDocCurrentBox(pDoc, nullptr);
            SetDocCurrentMessage(pDoc, nullptr);
        }
        m_bFilling = TRUE;
        // Clearing under m_bFilling keeps OnSelChanged from acting on the emptied tree.
        GetTreeCtrl().DeleteAllItems();
        m_bFilling = FALSE;
        return;
    }
    Fill();
    Invalidate();
}

void CECMessageTreeView::OnSelChanged(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // Selection changes caused by Fill or by clearing the tree are handled there, not here.
    if (m_bFilling)
        return;
    CECUserDoc* pDoc = GetUserDoc();
    CECContact* pContact = GetCurrentContact();
    if (pDoc == nullptr || pContact == nullptr)
        return;
    _CSmsBox* pBox = GetItemBox(GetTreeCtrl().GetSelectedItem());
    std::vector<_CSmsBox*> boxes;
    ListBoxes(pContact->GetSmsBox(), boxes);
    // The index kept here is what Fill uses to find the box again after a rebuild.
    m_nSelectedBox = pBox != nullptr ? (int)(std::find(boxes.begin(), boxes.end(), pBox) - boxes.begin()) : -1;
    SetDocCurrentBox(pDoc, pBox);
    SetDocCurrentMessage(pDoc, nullptr);
    // Only boxes of the user's own may be renamed.
    const BOOL bUserBox = GetItemKind(GetTreeCtrl().GetSelectedItem()) == KindUserBox;
    // The TVS_EDITLABELS style is removed or added on each selection, so starting an edit from the
    // keyboard or a slow click works only on a user box.
    GetTreeCtrl().ModifyStyle(bUserBox ? 0 : TVS_EDITLABELS, bUserBox ? TVS_EDITLABELS : 0);
    // Hint 14 (2|4|8) goes to every other view; this tree is the sender and skips it.
    pDoc->UpdateAllViews(this, 2 | 4 | 8);
}

CString CECMessageTreeView::UnreadText(const _CSmsBox& box) {
    CString text;
    // An empty string comes back when nothing is unread, so the drawing code adds nothing for that
    // box.
    const int n = box.CountSmsByState(_CSms::STATE_UNREAD, FALSE);
    if (n != 0)
        text.Format("%d未读 ", n);
    return text;
}

CString CECMessageTreeView::WaitingText(const _CSmsBox& box) {
    CString text;
    // Works as UnreadText does, for pending messages: empty when none are waiting.
    const int n = box.CountSmsByState(_CSms::STATE_PENDING, FALSE);
    if (n != 0)
        text.Format("%d待发 ", n);
    return text;
}

void CECMessageTreeView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // The control is asked first for per-item notices and then for a notice after each item is
    // drawn, so the counts are painted over the default drawing.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        *pResult = CDRF_NOTIFYPOSTPAINT;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        auto hItem = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
        const _CSmsBox* pBox = GetItemBox(hItem);
        CDC* pDC = CDC::FromHandle(cd->nmcd.hdc);
        // The root item and items without a box get no counts.
        if (pBox == nullptr || pDC == nullptr)
            return;
        // Text starts 2 pixels past the label, and the value returned for the unread text is added
        // so the waiting text follows it: a return of 40 puts the waiting text at 42.
        int offset = 2;
        const CString unread = UnreadText(*pBox);
        if (!unread.IsEmpty())
            offset += m_drawHelper.DrawTextAfterItem(pDC, hItem, unread, RGB(0, 0, 255), offset);
        const CString waiting = WaitingText(*pBox);
        if (!waiting.IsEmpty())
            m_drawHelper.DrawTextAfterItem(pDC, hItem, waiting, RGB(255, 0, 0), offset);
    }
}

// The result of 1 tells the control the right click was handled, so it does no default processing
// of its own.
void CECMessageTreeView::OnRClick(NMHDR*, LRESULT* pResult) {
    *pResult = 1;
    CPoint point;
    ::GetCursorPos(&point);
    CPoint client = point;
    // The hit test needs client coordinates while the menu needs the screen point, so both are
    // kept.
    ScreenToClient(&client);
    UINT nFlags = 0;
    if (HTREEITEM hItem = GetTreeCtrl().HitTest(client, &nFlags))
        ShowItemMenu(hItem, point);
}

void CECMessageTreeView::ShowItemMenu(HTREEITEM hItem, CPoint point) {
    // The item is selected first, so the menu's commands act on the clicked box.
    GetTreeCtrl().SelectItem(hItem);
    const int nKind = GetItemKind(hItem);
    // Only the root and kinds 100 through 106 get a menu; the root uses the first pop-up and every
    // other accepted kind the second.
    if (nKind != KindRoot && (nKind < 100 || nKind > 106))
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(nKind == KindRoot ? 0 : 1);
    CWnd* pTop = GetTopLevelParent();
    // The top-level window is given as the menu's owner, so the chosen command is sent to that
    // window.
    if (pPopup != nullptr && pTop != nullptr)
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, pTop);
}

BOOL CECMessageTreeView::SendWaiting() {
    CECUser* pUser = GetUser();
    CECContact* pContact = GetCurrentContact();
    // Sends every pending message in the contact's boxes; nothing starts when the user is busy or
    // no message is waiting.
    if (pUser == nullptr || pContact == nullptr || pUser->IsBusy())
        return FALSE;
    CObList messages;
    if (CollectECMessages(*pContact, _CSms::STATE_PENDING, messages) == 0)
        return FALSE;
    return pUser->LeaveMessages(this, messages) == 0;
}

void CECMessageTreeView::OnCmdSendWaiting() {
    SendWaiting();
}

void CECMessageTreeView::OnUpdateSendWaiting(CCmdUI* pCmdUI) {
    CECContact* pContact = GetCurrentContact();
    // On only while the contact holds at least one pending message, counted by CountSmsByState
    // with its default arguments.
    pCmdUI->Enable(m_bCommandsEnabled && pContact != nullptr &&
                   pContact->GetSmsBox().CountSmsByState(_CSms::STATE_PENDING) > 0);
}

// ---- boxes of the user's own ----

void CECMessageTreeView::MarkModified() {
    if (CDocument* pDoc = GetDocument())
        pDoc->SetModifiedFlag(TRUE);
}

_CSmsBox* CECMessageTreeView::NewBox() {
    CECContact* pContact = GetCurrentContact();
    // No box is made without a contact or while commands are off.
    if (pContact == nullptr || !m_bCommandsEnabled)
        return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hParent = tree.GetSelectedItem();
    _CSmsBox* pParent = GetItemBox(hParent);
    // With the root or no item selected, the new box goes directly under the contact's own box.
    if (pParent == nullptr) {
        pParent = &pContact->GetSmsBox();
        hParent = tree.GetRootItem();
    }
    // Named after the standard box it lies in: "新收信箱", or "新信箱" at the top.
    int nType = CMsgBoxBase::BOX_UNTYPED;
    // Walking up from the parent, each later match overwrites the earlier one, so the topmost
    // standard box wins: a box made inside a user box that lies in the inbox is named after the
    // inbox.
    for (CMsgBoxBase* p = pParent; p != nullptr; p = dynamic_cast<CMsgBoxBase*>(p->GetParent()))
        if (CMsgBoxBase::IsStandardBoxType(p->GetBoxType()))
            nType = p->GetBoxType();
    CString name, rest;
    name.LoadString(235);
    if (nType != CMsgBoxBase::BOX_UNTYPED)
        rest = CMsgBoxBase::GetTypeName(nType);
    else
        rest.LoadString(236);
    // A failed AddSubBox leaves the document unmarked and the tree unchanged.
    _CSmsBox* pNew = pParent->AddSubBox(name + rest, CMsgBoxBase::BOX_USER);
    if (pNew == nullptr)
        return nullptr;
    MarkModified();
    const int image = CMessageAccountTreeView::GetBoxImage(pNew->GetBoxType());
    // The item is inserted directly instead of refilling, so the other items keep their state; the
    // label edit started below lets the user name the box at once.
    HTREEITEM hNew = tree.InsertItem(pNew->GetName(), image, image, hParent);
    tree.SetItemData(hNew, reinterpret_cast<DWORD_PTR>(pNew));
    tree.Expand(hParent, TVE_EXPAND);
    tree.SelectItem(hNew);
    tree.EditLabel(hNew);
    return pNew;
}

void CECMessageTreeView::OnCmdRenameBox() {
    HTREEITEM hItem = GetTreeCtrl().GetSelectedItem();
    // The root and standard boxes are never renamed from this command.
    if (GetItemKind(hItem) == KindUserBox)
        GetTreeCtrl().EditLabel(hItem);
}

BOOL CECMessageTreeView::DeleteSelectedBox() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetSelectedItem();
    const int nKind = GetItemKind(hItem);
    // Standard boxes are refused with a message and stay in place.
    if (nKind >= KindInbox && nKind <= KindRecycle) {
        CString text;
        text.LoadString(4965);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return FALSE;
    }
    _CSmsBox* pBox = GetItemBox(hItem);
    if (nKind != KindUserBox || pBox == nullptr)
        return FALSE;
    // A box that this count finds holding messages needs a yes from the user; an empty box goes
    // without asking.
    if (pBox->CountSmsByState(-1, TRUE) > 0) {
        CString text, caption;
        text.LoadString(4966);
        caption.LoadString(4967);
        if (AfxShowMessageBox(m_hWnd, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }
    // Nothing may go on showing the box or a message of it.
    CECUserDoc* pDoc = GetUserDoc();
    // The views are told before the box is removed, so none of them still shows the box or a
    // message of it when it goes.
    if (pDoc != nullptr) {
        SetDocCurrentBox(pDoc, nullptr);
        SetDocCurrentMessage(pDoc, nullptr);
        pDoc->UpdateAllViews(this, 2 | 4 | 8);
    }
    // -1 makes the following Fill select the root item.
    m_nSelectedBox = -1;
    if (auto* pParent = dynamic_cast<CGroup*>(pBox->GetParent()))
        pParent->RemoveSubgroup(pBox, TRUE);
    MarkModified();
    Fill();
    // The second broadcast lets the views pick up the state that Fill set after the rebuild.
    if (pDoc != nullptr)
        pDoc->UpdateAllViews(this, 2 | 4 | 8);
    return TRUE;
}

void CECMessageTreeView::OnCmdStatistics() {
    if (_CSmsBox* pBox = GetItemBox(GetTreeCtrl().GetSelectedItem())) {
        // Shows the selected box's statistics; with the root or nothing selected nothing opens.
        CDlgSmsBoxInfo dlg(pBox, this);
        dlg.DoModal();
    }
}

void CECMessageTreeView::OnCmdPaste() {
    _CSmsBox* pBox = GetItemBox(GetTreeCtrl().GetSelectedItem());
    // PasteMessages decides what lands in the box; only when it reports success is the document
    // marked and the views told.
    if (!m_bCommandsEnabled || !CPersonalBoxActions().PasteMessages(pBox))
        return;
    MarkModified();
    if (CDocument* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, 2 | 4 | 8);
    Invalidate();
}

void CECMessageTreeView::OnUpdatePaste(CCmdUI* pCmdUI) {
    // Paste needs a box, not the root, selected and something that CanPasteMessages accepts.
    pCmdUI->Enable(m_bCommandsEnabled && GetItemBox(GetTreeCtrl().GetSelectedItem()) != nullptr &&
                   CPersonalBoxActions().CanPasteMessages());
}

void CECMessageTreeView::OnCmdExport() {
    // Empty boxes are not exported, the same rule OnUpdateExport applies to the command.
    if (_CSmsBox* pBox = GetItemBox(GetTreeCtrl().GetSelectedItem()))
        if (pBox->GetSmsCount() > 0)
            CPersonalBoxActions().ExportCards(pBox, this);
}

void CECMessageTreeView::OnUpdateExport(CCmdUI* pCmdUI) {
    _CSmsBox* pBox = GetItemBox(GetTreeCtrl().GetSelectedItem());
    pCmdUI->Enable(pBox != nullptr && pBox->GetSmsCount() > 0);
}

void CECMessageTreeView::OnUpdateNewBox(CCmdUI* pCmdUI) {
    // Any selected item, the root included, allows a new box, since NewBox falls back to the
    // contact's own box.
    pCmdUI->Enable(m_bCommandsEnabled && GetCurrentContact() != nullptr &&
                   GetTreeCtrl().GetSelectedItem() != nullptr);
}

void CECMessageTreeView::OnUpdateUserBox(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_bCommandsEnabled &&
                   GetItemKind(GetTreeCtrl().GetSelectedItem()) == KindUserBox);
}

void CECMessageTreeView::OnUpdateAnyBox(CCmdUI* pCmdUI) {
    // Statistics work for every box, standard ones included, but not for the root.
    pCmdUI->Enable(GetItemBox(GetTreeCtrl().GetSelectedItem()) != nullptr);
}

// A nonzero result cancels the edit, so only user boxes, and only while commands are on, can be
// renamed.
void CECMessageTreeView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    // Only boxes of the user's own take a new name.
    *pResult = GetItemKind(di->item.hItem) == KindUserBox && m_bCommandsEnabled ? 0 : 1;
}

void CECMessageTreeView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = 0;
    _CSmsBox* pBox = GetItemBox(di->item.hItem);
    // pszText is null when the user cancelled the edit, and the old name stays.
    if (pBox == nullptr || di->item.pszText == nullptr)
        return;
    CString text(di->item.pszText);
    // Leading and trailing blanks are trimmed; a name that is then blank or equal to the old one
    // is dropped, and the label keeps its text.
    text.Trim();
    if (text.IsEmpty() || text == pBox->GetName())
        return;
    // GetName returns a reference, so the assignment renames the box itself; the item text is set
    // as well, and a result of 1 tells the control to keep the new label.
    pBox->GetName() = text;
    GetTreeCtrl().SetItemText(di->item.hItem, text);
    MarkModified();
    *pResult = 1;
}

void CECMessageTreeView::OnECSessionBegin(CECUser*) {}

void CECMessageTreeView::OnECSessionResult(CECUser* pUser, int) {
    // Only leave-messages sessions matter; hint 3 carries bit 1, so this tree is refilled, and its
    // counts are drawn again.
    if (pUser->GetOperation() != EC_OP_LEAVE_MESSAGES)
        return;
    if (CDocument* pDoc = GetDocument()) {
        pDoc->SetModifiedFlag(TRUE);
        pDoc->UpdateAllViews(nullptr, 2 | 1);
    }
    Invalidate();
}

void CECMessageTreeView::OnECSessionEnd(CECUser*) {}

// ---- the contact's message view ----

IMPLEMENT_DYNCREATE(CECMessageContainerView, CView)

BEGIN_MESSAGE_MAP(CECMessageContainerView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

int CECMessageContainerView::OnCreate(LPCREATESTRUCT lpcs) {
    // A failed creation of the view or of the splitter returns -1, which makes the creation of the
    // window fail.
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    if (!m_splitter.CreateStatic(this, 1, 2))
        return -1;
    // Both panes are views of the user's document: the lists read its current box and message.
    CCreateContext context;
    context.m_pCurrentDoc = GetDocument();
    context.m_pCurrentFrame = GetParentFrame();
    // The tree starts at TreeWidth and the list container takes the rest; SetColumnInfo sets that
    // width again with a minimum of 0.
    m_splitter.CreateView(0, 0, RUNTIME_CLASS(CECMessageTreeView), CSize(TreeWidth, 0), &context);
    m_splitter.CreateView(0, 1, RUNTIME_CLASS(CECMsgListContainerView), CSize(0, 0), &context);
    m_splitter.SetColumnInfo(0, TreeWidth, 0);
    return 0;
}

CECMessageTreeView* CECMessageContainerView::GetTree() const {
    // Null before OnCreate has made the splitter, so callers that run early skip the pane.
    return m_splitter.GetSafeHwnd() != nullptr
               ? dynamic_cast<CECMessageTreeView*>(m_splitter.GetPane(0, 0))
               : nullptr;
}

CECMsgListContainerView* CECMessageContainerView::GetListContainer() const {
    return m_splitter.GetSafeHwnd() != nullptr
               ? dynamic_cast<CECMsgListContainerView*>(m_splitter.GetPane(0, 1))
               : nullptr;
}

void CECMessageContainerView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (m_splitter.GetSafeHwnd() == nullptr || cx <= 0 || cy <= 0)
        return;
    // The splitter's border lies just outside the view.
    m_splitter.MoveWindow(-1, -1, cx + 2, cy + 2);
    m_splitter.RecalcLayout();
}

void CECMessageContainerView::OnInitialUpdate() {
    // The panes are set up here once, tree first and then the list container, which is then given
    // the tree by SetPaneOwner.
    if (m_bInitialized)
        return;
    m_bInitialized = TRUE;
    if (CECMessageTreeView* pTree = GetTree())
        pTree->OnInitialUpdate();
    if (CECMsgListContainerView* pList = GetListContainer()) {
        pList->OnInitialUpdate();
        if (CECMessageTreeView* pTree = GetTree())
            pList->SetPaneOwner(pTree);
    }
}

BOOL CECMessageContainerView::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                                       AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Commands go to the tree first, then to the list container, then to the base view, so where
    // both panes handle the same ID the tree's handler runs.
    if (CECMessageTreeView* pTree = GetTree())
        if (pTree->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CECMsgListContainerView* pList = GetListContainer())
        if (pList->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
