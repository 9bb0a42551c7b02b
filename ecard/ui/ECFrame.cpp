/*
 * Hosts one logged-in user's window. It owns that user's document, saves it on destruction unless
 * the account was deregistered, and then deletes it. OnCreate builds the status bar, the tool bar
 * in a rebar and a busy animation. OnCreateClient splits the client area into the folder bar and
 * the right pane, wires the views to the document and registers the frame as the user's listener.
 * Session begin and end set m_bBusy, which blocks command routing and closing, while
 * PreTranslateMessage polls the request and lets Esc cancel it. Results arrive in
 * OnECSessionResult, and CECSendProgressWindow relays send progress to a modeless dialog.
 */
#include "ecard/ui/ECFrame.h"
#include "ecard/ui/ECAboutDlg.h"
#include "ecard/ui/ECAccessViews.h"
#include "ecard/ui/ECAccountDialogs.h"

#include "ecard/ECRequest.h"
#include "ecard/ECUserDoc.h"
#include "ecard/ui/ECContactsTreeView.h"
#include "ecard/ui/ECMessageViews.h"
#include "links/ui/DlgSendSmsProgress.h"
#include "ecard/ui/ECRightPaneFrame.h"
#include "ecard/ui/ECUserManagerView.h"
#include "ecard/ui/ECUsersManager.h"
#include "links/ServiceAddress.h"
#include "platform/base/Sync.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Icon.h"
#include "platform/gui/WinApp.h"
#include "ui/FieldActionOpen.h"
#include "ui/KovMenu.h"

#include <algorithm>

namespace {

// Button commands in tool-bar order; the ID_SEPARATOR entries become gaps and take no picture.
const UINT kButtons[] = {1526,  ID_SEPARATOR, 57636, 1528,  32846, ID_SEPARATOR, 32777,
                         1513,  1514,         1521,  ID_SEPARATOR, 1525, 1518,  ID_SEPARATOR,
                         32807, 32812,        32813, ID_SEPARATOR, 311,  ID_SEPARATOR, 32821,
                         32822, ID_SEPARATOR, 59409, 59408, 59410, 59411};
// The window's tool-bar pictures: the window's own list first, then the pictures of the buttons
// that have none of their own there (compose, delete, add a stranger, the contacts button).
const UINT kIcons[] = {131, 511, 134, 548, 135, 131, 546, 132, 543, 544, 545,
                       549, 259, 256, 502, 136, 133, 143, 144, 145, 146,
                       137, 155, 551, 552};
// Each button's picture (an index into kIcons), in button order: every button its own.
const int kButtonImages[] = {24, 2, 6, 4, 5, 7, 23, 8, 3, 11, 21, 12, 13, 22, 15, 16, 17, 18, 19, 20};
// kButtonImages has 20 entries, one for each non-separator button in kButtons, so the modulo in
// CreateToolBar never wraps.
constexpr int kButtonCount = (int)(sizeof kButtonImages / sizeof *kButtonImages);

// Caption for the buttons that show text beside their picture; nullptr leaves a button with a
// picture only.
const char* ButtonText(UINT nID) {
    switch (nID) {
    case 1513: return "好友";
    case 1514: return "陌生人";
    case 1521: return "访问权限";
    case 1525: return "同步";
    case 1518: return "更新";
    case 32821: return "确认";
    case 32822: return "取消";
    default: return nullptr;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CECFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_EC_RELAYOUT, &CECFrame::OnRelayout)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_MESSAGE(WM_INITMENUPOPUP, &CECFrame::OnInitMenuPopupOwnerDraw)
ON_COMMAND(1507, &CECFrame::OnNewUser)
ON_COMMAND(32812, &CECFrame::OnReceiveMessages)
ON_COMMAND(1531, &CECFrame::OnOnlineHelp)
ON_COMMAND(57664, &CECFrame::OnAbout)
ON_COMMAND(57667, &CECFrame::OnHelpTopics)
ON_COMMAND(57665, &CECFrame::OnExitWindow)
ON_COMMAND(1511, &CECFrame::OnDefaultAccess)
ON_COMMAND(1524, &CECFrame::ChangePassword)
ON_COMMAND(1509, &CECFrame::ModifyAccount)
ON_COMMAND(1508, &CECFrame::Deregister)
ON_COMMAND(32807, &CECFrame::WriteMessage)
ON_UPDATE_COMMAND_UI(32807, &CECFrame::OnUpdateWriteMessage)
ON_UPDATE_COMMAND_UI(1524, &CECFrame::OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(1509, &CECFrame::OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(1508, &CECFrame::OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(1511, &CECFrame::OnUpdateNotBusy)
END_MESSAGE_MAP()

CECFrame::CECFrame(CECUsersManager* pManager, CECUserDoc* pDoc)
    : m_pManager(pManager), m_pDoc(pDoc) {}

// The listener and send-progress pointers refer to this frame and its m_sendProgress member, so
// they are cleared first; the final save then runs with neither of them set.
CECFrame::~CECFrame() {
    if (m_pDoc != nullptr) {
        m_pDoc->GetUser().SetListener(nullptr);
        m_pDoc->GetUser().SetSendProgress(nullptr);
        if (m_bSaveOnClose)
            m_pDoc->SaveUser();
        delete m_pDoc;
        m_pDoc = nullptr;
    }
    // Closing the handle gives up the user's lock made in OnCreateClient.
    if (m_hUserLock != nullptr)
        CloseHandle(m_hUserLock);
}

// Returns 0 when no document is attached; the title and the lock name both use this value.
UINT CECFrame::GetUserNumber() const {
    return m_pDoc != nullptr ? m_pDoc->GetUser().GetAccount().m_nUid : 0;
}

BOOL CECFrame::CreateToolBar() {
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_LIST,
                               WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY))
        return FALSE;
    // The list holds 24-pixel masked images and starts with room for 21, growing by 5. Each kIcons
    // entry lands at the index equal to its position.
    m_toolImages.Create(24, 24, ILC_COLOR32 | ILC_MASK, 21, 5);
    for (UINT id : kIcons)
        m_toolImages.Add(ECLoadPicture(id));
    m_wndToolBar.GetToolBarCtrl().SetImageList(&m_toolImages);
    if (!m_wndToolBar.SetButtons(kButtons, (int)(sizeof kButtons / sizeof *kButtons)))
        return FALSE;
    int nButton = 0;
    // nButton counts only real buttons, so the k-th non-separator button takes kButtonImages[k].
    // For example, the first button, 1526, takes picture 24, the last kIcons entry.
    for (int i = 0; i < m_wndToolBar.GetCount(); ++i) {
        const UINT id = m_wndToolBar.GetItemID(i);
        if (id == ID_SEPARATOR) {
            m_wndToolBar.SetButtonInfo(i, ID_SEPARATOR, TBBS_SEPARATOR, 6);
            continue;
        }
        m_wndToolBar.SetButtonInfo(i, id, m_wndToolBar.GetButtonStyle(i),
                                   kButtonImages[nButton++ % kButtonCount]);
        if (const char* text = ButtonText(id))
            m_wndToolBar.SetButtonText(i, text);
    }
    return TRUE;
}

int CECFrame::OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (m_pDoc != nullptr)
        m_pDoc->GetUser().SetSendProgress(&m_sendProgress);
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4))
        return -1;
    if (!CreateToolBar() || !m_wndReBar.Create(this) ||
        !m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;
    // The busy animation stands at the right end of the bar row.
    if (m_wndAnimate.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 28, 28), this,
                            0x7001)) {
        // Four frames come from pictures 560 to 563, so the frame range is 0 to 3; frame 0 is
        // shown still until a session begins.
        CImageList& images = m_wndAnimate.GetImageList();
        images.Create(24, 24, ILC_COLOR32 | ILC_MASK, 4, 1);
        for (UINT id = 560; id <= 563; ++id)
            images.Add(ECLoadPicture(id));
        m_wndAnimate.SetFrameRange(0, 3);
        m_wndAnimate.SetInterval(AnimationTimerMs);
        m_wndAnimate.SetFrame(0, FALSE);
    }
    // Laid out again now that the animation exists, so RecalcLayout can place it.
    RecalcLayout();
    return 0;
}

// Paints the busy window's background in the system button-face colour.
void CECBusyWnd::FillBackground(CDC* pDC, const RECT* pRect) {
    pDC->FillSolidRect(pRect, ::GetSysColor(COLOR_BTNFACE));
}

void CECFrame::RecalcLayout(BOOL bNotify) {
    CFrameWnd::RecalcLayout(bNotify);
    // The base class lays out before the rebar and the animation exist; until both have windows,
    // only the base layout runs.
    if (m_wndAnimate.GetSafeHwnd() == nullptr || m_wndReBar.GetSafeHwnd() == nullptr)
        return;
    CRect bar;
    m_wndReBar.GetWindowRect(&bar);
    ScreenToClient(&bar);
    const int size = 28;
    // Placed 4 pixels in from the bar's right end and centred vertically: a 36-pixel-high bar puts
    // it 4 pixels below the bar's top, and a bar shorter than 28 pixels gives max 0, which aligns
    // it to the top.
    m_wndAnimate.MoveWindow(bar.right - size - 4, bar.top + std::max(0, (bar.Height() - size) / 2),
                            size, size);
}

BOOL CECFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    // Every view created below gets the user's document and this frame through this context.
    CCreateContext context;
    context.m_pCurrentDoc = m_pDoc;
    context.m_pCurrentFrame = this;
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE))
        return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CECOutbarWnd), CSize(LeftPaneWidth, 100),
                                  &context) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CECRightPaneFrame), CSize(100, 100),
                                  &context))
        return FALSE;
    m_pOutbar = dynamic_cast<CECOutbarWnd*>(m_wndSplitter.GetPane(0, 0));
    m_pRightPane = dynamic_cast<CECRightPaneFrame*>(m_wndSplitter.GetPane(0, 1));
    // A missing pane or folder view returns FALSE, so the frame is not created.
    if (m_pOutbar == nullptr || m_pRightPane == nullptr)
        return FALSE;
    if (CWinApp* pApp = AfxGetApp())
        if (HCURSOR hand = pApp->LoadCursor(218))
            m_pOutbar->SetCursorHandle(hand, TRUE);
    m_pTree = dynamic_cast<CECContactsTreeView*>(
        m_pOutbar->AddFolderView(RUNTIME_CLASS(CECContactsTreeView), &context, "我的好友"));
    m_pAccountView = dynamic_cast<CECUserManagerView*>(m_pOutbar->AddFolderPage(
        RUNTIME_CLASS(CECUserManagerView), &context, "我的帐户", COutbarWnd::FolderViewId(1),
        m_pOutbar));
    if (m_pTree == nullptr || m_pAccountView == nullptr)
        return FALSE;

    CString appTitle;
    appTitle.LoadString(0xE000);
    CString title;
    // Joins the application title string with the user number; for example, user 12345 ends the
    // title with " - 12345".
    title.Format("%s电子名片用户 - %u", (LPCTSTR)appTitle, GetUserNumber());
    SetTitle(title);
    SetWindowText(title);

    m_pTree->m_pRightPane = m_pRightPane;
    m_pAccountView->m_pRightPane = m_pRightPane;
    m_pAccountView->m_pDoc = m_pDoc;
    m_pRightPane->Initialize(m_pDoc, m_pTree);
    // From here on, session begin, end and result reach this frame; the destructor detaches it
    // again.
    m_pDoc->GetUser().SetListener(this);
    m_pOutbar->SelectFolder(0, FALSE);
    m_pOutbar->ActivateFolderWnd(0);
    // The user's lock goes with the window: another running copy must not open it too.
    m_hUserLock = CreateMutex(nullptr, FALSE, CECUsersManager::GetUserLockName(GetUserNumber()));
    return TRUE;
}

void CECFrame::OnUpdateFrameTitle(BOOL) {
    // Shows the title set in OnCreateClient as it is, instead of a title built by the base class.
    SetWindowText(GetTitle());
}

BOOL CECFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                         CCreateContext* pContext) {
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    SetMenuOwnerDraw(GetMenu());
    return TRUE;
}

void CECFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
    // The menu helpers return FALSE for items they do not draw, which then go to the base class;
    // OnDrawItem works the same way.
    if (!MeasureOwnerDrawnMenuItem(this, lpMIS))
        CFrameWnd::OnMeasureItem(nIDCtl, lpMIS);
}

void CECFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) {
    if (!DrawOwnerDrawnMenuItem(this, lpDIS))
        CFrameWnd::OnDrawItem(nIDCtl, lpDIS);
}

LRESULT CECFrame::OnInitMenuPopupOwnerDraw(WPARAM wParam, LPARAM lParam) {
    LRESULT result = CFrameWnd::OnInitMenuPopup(wParam, lParam);
    // Pop-ups built or filled just now (the contact menu's values) are drawn alike.
    if (CMenu* popup = CMenu::FromHandle((HMENU)wParam))
        SetMenuOwnerDraw(popup);
    return result;
}

BOOL CECFrame::PollUser() {
    // FALSE without a document; otherwise whatever PollRequest reports.
    return m_pDoc != nullptr && m_pDoc->GetUser().PollRequest();
}

BOOL CECFrame::PreTranslateMessage(MSG* pMsg) {
    // Any message through the window (the busy animation's timer at the least) hands a
    // finished request back.
    if (m_bBusy)
        PollUser();
    // Esc is consumed only while busy. After the cancel the idle text is read again, and
    // GetMessageString then shows the cancelling text while IsCancelling holds.
    if (m_bBusy && m_pDoc != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        m_pDoc->GetUser().CancelRequest();
        SetMessageText(AFX_IDS_IDLEMESSAGE);
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CECFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // While busy no command reaches any handler, update requests included.
    if (m_bBusy)
        return FALSE;
    if (CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // After the frame, the right pane and then the tree get the command. The tree is skipped when
    // it is the active view, because the base routing has already reached it.
    if (m_pRightPane != nullptr && m_pRightPane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The tree answers whichever folder is shown: its commands stay at hand from the account page.
    if (m_pTree != nullptr && m_pTree != GetActiveView() &&
        m_pTree->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

void CECFrame::GetMessageString(UINT nID, CString& rMessage) const {
    // Only the idle text changes while busy; every other prompt goes to the base class.
    if (nID == AFX_IDS_IDLEMESSAGE && m_bBusy) {
        rMessage = m_pDoc != nullptr && m_pDoc->GetUser().IsCancelling()
                       ? "正在取消……"
                       : "正在与服务器通信，请稍候……（按Esc键取消）";
        return;
    }
    CFrameWnd::GetMessageString(nID, rMessage);
}

void CECFrame::OnECUserSessionBegin(CECUser*) {
    // The right pane stays disabled for the whole request, and the animation runs until the
    // session ends.
    m_bBusy = TRUE;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    if (m_pRightPane != nullptr)
        m_pRightPane->EnableWindow(FALSE);
    if (m_wndAnimate.GetSafeHwnd() != nullptr)
        m_wndAnimate.StartAnimation();
}

void CECFrame::OnECUserSessionEnd(CECUser*) {
    m_bBusy = FALSE;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    if (m_pRightPane != nullptr)
        m_pRightPane->EnableWindow(TRUE);
    if (m_wndAnimate.GetSafeHwnd() != nullptr) {
        m_wndAnimate.StopAnimation();
        // Back to frame 0, the still picture shown when idle.
        m_wndAnimate.SetFrame(0, TRUE);
    }
}

void CECFrame::OnECSessionResult(CECUser* pUser, int nResult) {
    // A failure only reports the error text; the pending access values are then not merged.
    if (nResult != 0) {
        AfxMessageBox(pUser->GetErrorText(nResult), MB_OK | MB_ICONSTOP);
        return;
    }
    if (pUser->GetOperation() == EC_OP_SET_DEFAULT_ACCESS) {
        // The new default access: the changed fields take the sent values.
        SECAccess::Merge(pUser->m_pendingAccess, pUser->m_access, &pUser->m_pendingMasks);
        // Marked modified so the merged access is written at the next save.
        m_pDoc->SetModifiedFlag(TRUE);
        m_pDoc->UpdateAllViews(nullptr, 0);
    }
    if (pUser->GetOperation() == EC_OP_RECEIVE_MESSAGES) {
        // Received messages are handed over once: they are kept at once.
        m_pDoc->SaveUser();
        if (m_pTree != nullptr)
            m_pTree->Rebuild();
        m_pDoc->UpdateAllViews(nullptr, 2);
    }
}

void CECFrame::DefaultAccess() {
    // Refused while a request runs; the same test disables the command through OnUpdateNotBusy.
    if (m_pDoc == nullptr || m_pDoc->GetUser().IsBusy())
        return;
    CECUser& user = m_pDoc->GetUser();
    CECDlgModifyAccess dlg(&user, {}, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The request is begun and the pending values are stored before the operation starts, because
    // OnECSessionResult merges exactly these values and masks on success.
    user.BeginRequest(this);
    user.m_pendingAccess = dlg.m_values;
    user.m_pendingMasks = dlg.m_changes;
    user.StartUserInfoOperation(EC_OP_SET_DEFAULT_ACCESS);
}

void CECFrame::ChangePassword() {
    if (m_pDoc == nullptr || m_pDoc->GetUser().IsBusy())
        return;
    CECUser& user = m_pDoc->GetUser();
    CECDlgChangePassword dlg(&user, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The next offline log-in compares with the new password.
    user.GetAccount().m_strPassword = dlg.m_strNew;
    // Written at once rather than left for the save on close.
    m_pDoc->SaveUser();
}

void CECFrame::ModifyAccount() {
    if (m_pDoc == nullptr || m_pDoc->GetUser().IsBusy())
        return;
    CECDlgModifyAccount dlg(&m_pDoc->GetUser(), this);
    // Only marked modified; the change is saved with the document when the frame is destroyed.
    if (dlg.DoModal() == IDOK)
        m_pDoc->SetModifiedFlag(TRUE);
}

void CECFrame::Deregister() {
    if (m_pDoc == nullptr || m_pDoc->GetUser().IsBusy())
        return;
    CECDlgDeregister dlg(&m_pDoc->GetUser(), this);
    if (dlg.DoModal() != IDOK)
        return;
    // The account is gone at the service: its folder goes and nothing is written back.
    m_bSaveOnClose = FALSE;
    CECUsersManager::DeleteLocalUser(GetUserNumber());
    // Posted, so the window closes only after this handler has returned.
    PostMessage(WM_CLOSE, 0, 0);
}

void CECFrame::OnUpdateNotBusy(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pDoc != nullptr && !m_pDoc->GetUser().IsBusy());
}

// The contact a message may go to: the document's current one, never the user's own card.
static CECContact* MessageRecipient(CECUserDoc* pDoc) {
    CECContact* pContact = pDoc != nullptr ? pDoc->GetCurrentContact() : nullptr;
    return pContact != nullptr && pContact != &pDoc->GetUser() ? pContact : nullptr;
}

void CECFrame::WriteMessage() {
    CECContact* pContact = MessageRecipient(m_pDoc);
    if (pContact == nullptr)
        return;
    // Cancel leaves the document untouched; any other result marks it modified and refreshes the
    // views and the tree.
    if (EditECMessage(&m_pDoc->GetUser(), pContact, nullptr, nullptr, this) == IDCANCEL)
        return;
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->UpdateAllViews(nullptr, 14 | 1);
    if (m_pTree != nullptr)
        m_pTree->Invalidate();
}

void CECFrame::OnUpdateWriteMessage(CCmdUI* pCmdUI) {
    // m_pDoc is non-null whenever a recipient is found, so the busy test only runs with a
    // document.
    pCmdUI->Enable(MessageRecipient(m_pDoc) != nullptr && !m_pDoc->GetUser().IsBusy());
}

// ---- the send-progress window ----

CECSendProgressWindow::~CECSendProgressWindow() {
    // Only a dialog that still exists is destroyed; OnProgressDestroyed clears the pointer when
    // the dialog goes first.
    if (m_pDialog != nullptr)
        m_pDialog->DestroyProgress();
}

void CECSendProgressWindow::Start(LPCTSTR lpszCaption, int nMessages) {
    // Any earlier dialog is destroyed first, so at most one is shown at a time.
    if (m_pDialog != nullptr)
        m_pDialog->DestroyProgress();
    m_pDialog = new CDlgSendSmsProgress(this, m_pParent);
    // If the modeless window cannot be created, the run still starts without a dialog, and every
    // later call finds m_pDialog null and does nothing.
    if (!m_pDialog->CreateModeless()) {
        delete m_pDialog;
        m_pDialog = nullptr;
    }
    m_bRunning = TRUE;
    m_bStop = FALSE;
    if (m_pDialog != nullptr) {
        m_pDialog->ShowForRun(lpszCaption);
        m_pDialog->SetTotal(nMessages);
    }
}

void CECSendProgressWindow::BeginMessage(LPCTSTR lpszRecipients) {
    if (m_pDialog != nullptr)
        m_pDialog->BeginRecipient(lpszRecipients, 1);
}

void CECSendProgressWindow::ReportResult(int nCode, LPCTSTR lpszText) {
    if (m_pDialog != nullptr)
        m_pDialog->ReportPartResult(nCode, TRUE, nCode != 0 ? lpszText : nullptr);
}

void CECSendProgressWindow::Step() {
    if (m_pDialog != nullptr) {
        m_pDialog->StepProgress();
        // Messages are pumped after each step so the dialog keeps responding while the send goes
        // on.
        m_pDialog->PumpMessages();
    }
}

void CECSendProgressWindow::ClearBusy() {
    // The dialog stays open, marked finished; it is not destroyed here.
    m_bRunning = FALSE;
    if (m_pDialog != nullptr)
        m_pDialog->SetFinished();
}

CString CECSendProgressWindow::GetSendResultText(int nCode) const {
    return GetECErrorText(nCode);
}

void CECSendProgressWindow::OnProgressDestroyed(CISendProgress* pProgress) {
    if (pProgress == m_pDialog)
        m_pDialog = nullptr;
}

void CECFrame::OnReceiveMessages() {
    if (m_pDoc != nullptr && !m_pDoc->GetUser().IsBusy())
        m_pDoc->GetUser().ReceiveMessages(this);
}

void CECFrame::OnNewUser() {
    // Posted to the main window so the command runs after this handler returns.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, 1529, 0);
}

void CECFrame::OnOnlineHelp() {
    OpenWebAddress(GetServiceUrl("ecard/help/"));
}

void CECFrame::OnAbout() {
    CECAboutDlg dlg(this);
    dlg.DoModal();
}

void CECFrame::OnHelpTopics() {
    // No help files ship with the program: the request fails as the main window's help does
    // (the program's string "无法启动帮助。").
    const UINT kHelpFailed = 0xF107;
    AfxMessageBox(kHelpFailed, MB_OK | MB_ICONEXCLAMATION);
}

void CECFrame::OnExitWindow() {
    PostMessage(WM_CLOSE, 0, 0);
}

LRESULT CECFrame::OnRelayout(WPARAM, LPARAM) {
    // Lays out the splitter panes again whenever WM_EC_RELAYOUT arrives.
    m_wndSplitter.RecalcLayout();
    return 0;
}

void CECFrame::OnClose() {
    // A window with a request running refuses to close.
    if (m_pDoc != nullptr && m_pDoc->GetUser().IsBusy())
        return;
    if (m_pManager != nullptr)
        m_pManager->RemoveWindow(this);
    DestroyWindow();
}

void CECFrame::OnDestroy() {
    // Also reached when the window is destroyed without going through OnClose.
    if (m_pManager != nullptr)
        m_pManager->RemoveWindow(this);
    CFrameWnd::OnDestroy();
}
