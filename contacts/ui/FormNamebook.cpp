/*
 * Shows the document's current contact in the contact sheet and writes the sheet back into it.
 * CreateSheet makes the sheet once and steps through its pages; LoadPerson then takes the
 * document's current object, fills the sheet from it and clears every changed flag. OnConfirm
 * writes the sheet into the contact and tells the tree (the owner, else the parent) through its
 * messages, while OnQueryKeep answers the tree's question whether the form may be left. Commands
 * reach the sheet's active page before the view.
 */
#include "contacts/ui/FormNamebook.h"

#include "contacts/Person.h"
#include "contacts/SmsDoc.h"
#include "contacts/ui/LeftView.h"
#include "core/QuillmarBaseDoc.h"
#include "platform/gui/Frame.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WinApp.h"
#include "ui/GroupTreeView.h"
#include "ui/KovMenu.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFormNamebook, CView)

BEGIN_MESSAGE_MAP(CFormNamebook, CView)
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(CFormNamebook::ID_CONFIRM_EDIT, &CFormNamebook::OnConfirm)
ON_COMMAND(CFormNamebook::ID_DISCARD_EDIT, &CFormNamebook::OnDiscard)
ON_COMMAND(CFormNamebook::ID_RELOAD, &CFormNamebook::OnReload)
ON_UPDATE_COMMAND_UI(CFormNamebook::ID_CONFIRM_EDIT, &CFormNamebook::OnUpdateModified)
ON_UPDATE_COMMAND_UI(CFormNamebook::ID_DISCARD_EDIT, &CFormNamebook::OnUpdateModified)
ON_COMMAND(CFormNamebook::ID_GO_UP, &CFormNamebook::OnGoUp)
ON_UPDATE_COMMAND_UI(CFormNamebook::ID_GO_UP, &CFormNamebook::OnUpdateGoUp)
ON_MESSAGE(CFormNamebook::WM_SHOW_FIELD, &CFormNamebook::OnShowField)
ON_MESSAGE(WM_PAGEEXT_CHANGED, &CFormNamebook::OnSheetChanged)
ON_MESSAGE(CLeftView::WM_QUERY_KEEP_VIEW, &CFormNamebook::OnQueryKeep)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CFormNamebook::CFormNamebook() = default;

// A null window leaves the owner as it is, so Tree keeps answering the owner it had or the parent.
void CFormNamebook::SetNotifyWnd(CWnd* pWnd) {
    if (pWnd != nullptr)
        SetOwner(pWnd);
}

void CFormNamebook::OnInitialUpdate() {
    // The sheet comes first: LoadPerson loads nothing while the sheet has no window.
    CreateSheet();
    LoadPerson();
}

void CFormNamebook::CreateSheet() {
    // Runs again on every OnUpdate; once the sheet has a window the call does nothing.
    if (m_sheet.GetSafeHwnd() != nullptr)
        return;
    // On failure the sheet stays without a window, and IsEditModified, LoadPerson and OnShowField
    // then act as for an empty form.
    if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE, 0))
        return;
    m_sheet.SetDlgCtrlID((int)IDC_SHEET);
    CRect rc;
    GetClientRect(&rc);
    FitSheet(rc.Width(), rc.Height());
    // Every page window is made once, so that loading a contact reaches all six pages.
    const int nPages = m_sheet.GetPageCount();
    for (int i = 1; i < nPages; ++i)
        m_sheet.PressButton(PSBTN_NEXT);
    // Going back the same number of steps returns to the first page, e.g. five Next and five Back
    // for six pages.
    for (int i = 1; i < nPages; ++i)
        m_sheet.PressButton(PSBTN_BACK);
    // The page walk must not count as an edit, so the form starts with nothing to confirm.
    ClearModified();
}

void CFormNamebook::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    // The keyboard goes on into the sheet, as into a form's controls: to the first field Tab
    // reaches on the page shown, so that keys typed after Tab or a click into the pane land there.
    CPropertyPage* pPage = m_sheet.GetSafeHwnd() != nullptr ? m_sheet.GetActivePage() : nullptr;
    if (pPage == nullptr || pPage->GetSafeHwnd() == nullptr)
        return;
    if (CWnd* pFirst = pPage->GetNextDlgTabItem(nullptr); pFirst != nullptr)
        AfxGotoDlgCtrl(pFirst);
}

void CFormNamebook::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    FitSheet(cx, cy);
}

void CFormNamebook::FitSheet(int cx, int cy) {
    if (m_sheet.GetSafeHwnd() == nullptr || cx <= 0 || cy <= 0)
        return;
    // A pane of 150 x 80 lays the sheet out at 200 x 100; the part outside the pane is not shown.
    cx = std::max<int>(cx, kMinSheetWidth);
    cy = std::max<int>(cy, kMinSheetHeight);
    m_sheet.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The tabs keep their margin and take the rest; the current page is then fitted to them in
    // place. It is not left and shown again, which would run its leave handling and close an
    // open list editor with the text in it.
    CTabCtrl* pTab = m_sheet.GetTabControl();
    if (pTab == nullptr || pTab->GetSafeHwnd() == nullptr)
        return;
    CRect tab;
    pTab->GetWindowRect(&tab);
    m_sheet.ScreenToClient(&tab);
    // The tab control's left offset in the sheet is kept as the right margin too: with tab.left 6
    // and cx 400 the tabs end at 394.
    const int margin = std::max<int>(tab.left, 0);
    tab.right = std::max<int>(tab.left + 1, cx - margin);
    // The bottom keeps the top offset as its margin; the +1 keeps the rectangle at least one pixel
    // wide and high however small the sheet is.
    tab.bottom = std::max<int>(tab.top + 1, cy - std::max<int>(tab.top, 0));
    pTab->MoveWindow(&tab);
    // GetActiveIndex is negative when no page is active, and then no page is fitted.
    if (m_sheet.GetActiveIndex() >= 0)
        m_sheet.SetActivePage(m_sheet.GetActiveIndex());
}

void CFormNamebook::OnDraw(CDC*) {}

CWnd* CFormNamebook::Tree() {
    // The owner set through SetNotifyWnd wins; without one the parent window is told.
    CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner : GetParent();
}

BOOL CFormNamebook::IsEditModified() {
    // Either the sheet's own flag or any page's flag counts; a sheet without a window has no
    // edits.
    return m_sheet.GetSafeHwnd() != nullptr && (m_sheet.IsChanged() || m_sheet.IsAnyPageChanged());
}

void CFormNamebook::ClearModified() {
    m_sheet.SetAllPagesChanged(FALSE);
    m_sheet.SetChanged(FALSE);
}

void CFormNamebook::LoadPerson() {
    auto* pDoc = dynamic_cast<CQuillmarBaseDoc*>(GetDocument());
    // m_pPerson becomes null when the current object is no contact, which greys confirm, discard
    // and go-up.
    m_pPerson = pDoc != nullptr ? dynamic_cast<_CPerson*>(pDoc->GetCurrentObject()) : nullptr;
    if (m_pPerson == nullptr || m_sheet.GetSafeHwnd() == nullptr)
        return;
    // TRUE fills the sheet from the contact; OnConfirm passes FALSE to write the sheet into it.
    m_sheet.ExchangeContact(m_pPerson->GetInfo(), TRUE);
    ClearModified();
}

void CFormNamebook::OnUpdate(CView* pSender, LPARAM, CObject*) {
    // The form's own updates are not loaded again over the sheet.
    if (pSender == this)
        return;
    CreateSheet();
    LoadPerson();
}

void CFormNamebook::OnReload() {
    LoadPerson();
}

void CFormNamebook::OnConfirm() {
    if (m_pPerson == nullptr || !IsEditModified())
        return;
    // Kept to tell the tree of a rename only when the written sheet changed the name.
    const CString oldName = m_pPerson->GetName();
    m_sheet.ExchangeContact(m_pPerson->GetInfo(), FALSE);
    m_pPerson->SetModifiedTime(CTime::GetCurrentTime());
    // The calendar shows the birthday as the contact now has it, saved or not.
    if (auto* pBook = dynamic_cast<CSmsDoc*>(GetDocument()))
        pBook->RebuildBirthdayMaps();
    // Cleared before the tree hears of it: the tree re-sorts the contact's item and selects it
    // again, which asks this form whether it may be left.
    ClearModified();
    CWnd* pTree = Tree();
    if (pTree != nullptr) {
        pTree->SendMessage(WM_GROUPVIEW_MODIFIED);
        if (m_pPerson->GetName() != oldName)
            pTree->SendMessage(WM_GROUPVIEW_SETTEXT, 0, (LPARAM)m_pPerson->GetName().GetString());
        // Code 102 with the command id tells the tree which edit ended.
        pTree->SendMessage(WM_VIEW_BUSY, 102, ID_CONFIRM_EDIT);
    } else if (CDocument* pDoc = GetDocument()) {
        // Without a tree the document is marked changed here directly.
        pDoc->SetModifiedFlag(TRUE);
    }
}

void CFormNamebook::OnDiscard() {
    if (!IsEditModified())
        return;
    CString question;
    // String 916 asks whether the edits may be dropped; any answer but Yes keeps them.
    question.LoadString(916);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    LoadPerson();
    // Cleared again because LoadPerson returns before clearing when no contact is shown.
    ClearModified();
    if (CWnd* pTree = Tree())
        pTree->SendMessage(WM_VIEW_BUSY, 102, ID_DISCARD_EDIT);
}

void CFormNamebook::OnUpdateModified(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pPerson != nullptr && IsEditModified());
}

void CFormNamebook::OnGoUp() {
    CGroup* pGroup = m_pPerson != nullptr ? m_pPerson->GetParent() : nullptr;
    CWnd* pTree = Tree();
    // Refused while edits are pending, as OnUpdateGoUp greys it.
    if (pGroup == nullptr || pTree == nullptr || IsEditModified())
        return;
    pTree->SendMessage(WM_GROUPVIEW_SELECTITEM, 0, (LPARAM)pGroup->GetTreeItem());
    if (CFrameWnd* pFrame = GetParentFrame())
        if (CView* pView = pFrame->GetActiveView())
            pView->SetFocus();
}

void CFormNamebook::OnUpdateGoUp(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pPerson != nullptr && !IsEditModified());
}

LRESULT CFormNamebook::OnShowField(WPARAM wParam, LPARAM) {
    // Answers 1 only when the sheet has a window and showed the field.
    return m_sheet.GetSafeHwnd() != nullptr && m_sheet.ShowField((int)wParam);
}

LRESULT CFormNamebook::OnSheetChanged(WPARAM wParam, LPARAM lParam) {
    // Only code 100 goes on to the tree, with lParam as it came.
    if (wParam == 100)
        if (CWnd* pTree = Tree())
            pTree->SendMessage(WM_VIEW_BUSY, 100, lParam);
    return 0;
}

LRESULT CFormNamebook::OnQueryKeep(WPARAM, LPARAM) {
    if (m_sheet.GetSafeHwnd() == nullptr)
        return 0;
    // Only the person, home and unit pages keep the form; edits on the other pages let the tree
    // leave it.
    if (!m_sheet.m_pagePerson.IsChanged() && !m_sheet.m_pageHome.IsChanged() &&
        !m_sheet.m_pageUnit.IsChanged())
        return 0;
    CString warning;
    warning.LoadString(247);
    AfxMessageBox(warning, MB_OK | MB_ICONEXCLAMATION);
    // A nonzero answer keeps the form: CLeftView::CanLeaveRightPaneView then refuses the selection
    // change, after string 247 has been shown.
    return 1;
}

BOOL CFormNamebook::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A page that handles the command ends the routing; otherwise the view's own map is tried.
    if (m_sheet.GetSafeHwnd() != nullptr)
        if (CPropertyPage* pPage = m_sheet.GetActivePage())
            if (pPage->GetSafeHwnd() != nullptr &&
                pPage->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFormNamebook::OnContextMenu(CWnd*, CPoint point) {
    // The menu named "编辑个人" in the context menu resource, owned by the main window so its commands
    // route from there.
    ShowNamedPopupMenu(IDR_CONTEXT_MENUS, "编辑个人", point, TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                       AfxGetMainWnd());
}
