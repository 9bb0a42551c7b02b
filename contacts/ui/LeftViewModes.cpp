// The address-book tree's modes (contacts alone, or with their messages), the personal message
// boxes below contacts, picking contacts for another pane, the checks before the selection moves,
// and the messages the pane's views send the tree.
#include "contacts/ui/LeftView.h"

#include "contacts/Person.h"
#include "contacts/ui/DlgBirthdayRemind.h"
#include "contacts/ui/DlgGroupProperty.h"
#include "platform/gui/Frame.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {

// Extends the address-book tree so it can switch between a contacts mode, a messages mode and a
// mobile mode, and in the messages mode hang each contact's personal message boxes under its item.
// The mode commands go through SetMode, which refreshes via OnCurrentItemChanged.
// OnCurrentItemChanged uses ChooseShown to pick the right-pane view and shown kind, and
// SetDocumentCurrentRecord uses the same choice to set a message document's current object and
// box. A picking state, entered by OnPickBegin and left by OnPickEnd, turns off commands, label
// editing and navigation pages while another pane picks contacts. OnTreeNews relays busy and idle
// notices from the pane's views, closing off the tree during a contact-form edit and re-sorting
// the item once the edit is confirmed.
constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kRed = RGB(0xFF, 0, 0);
// The contact form's confirm command.
constexpr UINT kConfirmEdit = 32821;
// WM_VIEW_BUSY codes: a view starts and ends an edit, the tree runs the form's confirm, the
// selection is shown again.
constexpr WPARAM kBusy = 100, kIdle = 102, kConfirmByTree = 104, kShowAgain = 300;
// Text resource ids read by SetMode with the mode value itself as the index, so every mode SetMode
// accepts must be a value below five.
constexpr UINT kModeTexts[] = {0, 198, 0, 252, 253};

} // namespace

// ---- Item kinds -----------------------------------------------------------------------------

int CLeftView::GetItemType(HTREEITEM hItem) {
    // The root, the top item and a tree without a window are never taken for boxes. Box types
    // outside 0 to 5 fold into the last box kind: a type of 7 gives ItemBoxFirst + 5.
    if (hItem != nullptr && hItem != TVI_ROOT && hItem != m_hTopItem && m_hWnd != nullptr) {
        if (auto* pBox = dynamic_cast<_CSmsBox*>(m_groupHelper.GetItemObject(hItem))) {
            int type = pBox->GetBoxType();
            return ItemBoxFirst + (type >= 0 && type <= 5 ? type : 5);
        }
    }
    // Anything that is not a personal box keeps the base classification.
    return CGroupTreeView::GetItemType(hItem);
}

// Differs from GetItemType only in mapping KindTop to ItemTop, so callers can compare it against
// the Item constants, the box kinds included.
int CLeftView::GetItemKind(HTREEITEM hItem) {
    int kind = GetItemType(hItem);
    return kind == KindTop ? ItemTop : kind;
}

// ---- Modes ----------------------------------------------------------------------------------

void CLeftView::SetMode(int nMode) {
    // Unknown modes and the current mode are ignored, so choosing the active mode again neither
    // re-shows boxes nor refreshes the pane.
    if ((nMode != ModeContacts && nMode != ModeMessages && nMode != ModeMobile) ||
        nMode == m_nMode)
        return;
    // Only the first navigation folder's caption follows the mode, and only when the parent is a
    // navigation bar host with at least one folder.
    if (auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent());
        pBar != nullptr && pBar->GetFolderCount() > 0)
        pBar->SetFolderCaption(0, LoadText(kModeTexts[nMode]), TRUE);
    if (m_hWnd != nullptr)
        Tree().SetFocus();
    // The mode being left is remembered for OnModeToggle.
    m_nPreviousMode = m_nMode;
    m_nMode = nMode;
    // The boxes-shown mark stays on the contacts, so their boxes come back with the mode.
    for (int i = 0; i < GetFileCount(); ++i)
        if (CGroup* pRoot = GetRootGroup(GetFileAt(i)->pDoc))
            ShowMarkedBoxes(pRoot, nMode == ModeMessages);
    // Refreshing the current item lets ChooseShown pick the view that fits the new mode.
    OnCurrentItemChanged(m_hCurrent, TRUE);
}

// Only stores the view mode and hands back the old one; nothing is refreshed, so callers refresh
// themselves if they need to.
int CLeftView::SetViewMode(int nMode) {
    int old = m_nViewMode;
    m_nViewMode = nMode;
    return old;
}

// Any id other than the messages or mobile command falls to the contacts mode.
void CLeftView::OnModeCommand(UINT nID) {
    SetMode(nID == ID_MODE_MESSAGES ? ModeMessages
            : nID == ID_MODE_MOBILE ? ModeMobile
                                    : ModeContacts);
}

// Each button is re-sent as the matching menu command so both paths share OnModeCommand; an
// unknown id becomes the mobile command.
void CLeftView::OnModeButton(UINT nID) {
    UINT nCommand = nID == ID_MODE_BUTTON_CONTACTS   ? ID_MODE_CONTACTS
                    : nID == ID_MODE_BUTTON_MESSAGES ? ID_MODE_MESSAGES
                                                     : ID_MODE_MOBILE;
    SendMessage(WM_COMMAND, nCommand);
}

void CLeftView::OnModeToggle() {
    // From the contacts mode this goes back to the remembered mode, and from any other mode to
    // contacts. If the remembered mode is contacts too, SetMode ignores the call and nothing
    // changes.
    SetMode(m_nMode == ModeContacts ? m_nPreviousMode : ModeContacts);
}

void CLeftView::OnUpdateModeCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE); // as 全部子节点: the main frame greys them where no tree takes them
    switch (pCmdUI->m_nID) {
    case ID_MODE_CONTACTS:
        pCmdUI->SetRadio(m_nMode == ModeContacts);
        break;
    case ID_MODE_MESSAGES:
        pCmdUI->SetRadio(m_nMode == ModeMessages);
        break;
    case ID_MODE_MOBILE:
        pCmdUI->SetRadio(m_nMode == ModeMobile);
        break;
    case ID_MODE_BUTTON_CONTACTS:
        pCmdUI->SetCheck(m_nMode == ModeContacts);
        break;
    case ID_MODE_BUTTON_MESSAGES:
        pCmdUI->SetCheck(m_nMode == ModeMessages);
        break;
    case ID_MODE_BUTTON_MOBILE:
        pCmdUI->SetCheck(m_nMode == ModeMobile);
        break;
    // Any other id routed here is treated as the toggle, which shows as checked whenever the mode
    // is not contacts.
    default: // the toggle button
        pCmdUI->SetCheck(m_nMode != ModeContacts);
        break;
    }
}

void CLeftView::OnShowMessageCounts() {
    // Only a repaint is needed: DrawItemExtras reads the flag when each item is drawn.
    m_bShowMessageCounts = !m_bShowMessageCounts;
    Tree().Invalidate();
}

void CLeftView::OnUpdateShowMessageCounts(CCmdUI* pCmdUI) {
    // Counts are drawn only outside the contacts mode, so the command is greyed there, while the
    // check still shows the stored flag.
    pCmdUI->Enable(m_nMode != ModeContacts);
    pCmdUI->SetCheck(m_bShowMessageCounts ? 1 : 0);
}

void CLeftView::OnUpdateRemindBirthdays(CCmdUI* pCmdUI) {
    const int kind = GetItemType(m_hCurrent);
    pCmdUI->Enable(kind == KindTop || kind == KindGroup || kind == KindFileRoot);
}

void CLeftView::OnRemindBirthdays() {
    RemindBirthdays(m_hCurrent, FALSE);
}

// A group or file root gets a dialog for that group. Any other item, or a null one, gets a group
// spanning all open files, and no dialog opens when no file is open. A group item whose object is
// not a _CGroup opens nothing.
void CLeftView::RemindBirthdays(HTREEITEM hItem, BOOL bAutoOpened) {
    const int kind = hItem != nullptr ? GetItemType(hItem) : KindNone;
    if (kind == KindGroup || kind == KindFileRoot) {
        if (auto* pGroup = dynamic_cast<_CGroup*>(GetGroupOfItem(hItem))) {
            CDlgBirthdayRemind dlg(pGroup, this, bAutoOpened);
            dlg.DoModal();
        }
        return;
    }
    if (GetFileCount() == 0)
        return;
    // The all-files group is built on this view and lives only until the modal dialog returns.
    CAllFilesGroup all(*this);
    CDlgBirthdayRemind dlg(all.Get(), this, bAutoOpened);
    dlg.DoModal();
}

// While picking, the pane belongs to the picking view, so the refresh is skipped.
void CLeftView::OnShowSelectionCommand() {
    if (m_nViewMode != ViewModePicking)
        OnCurrentItemChanged(m_hCurrent, TRUE);
}

void CLeftView::OnUpdateWriteSms(CCmdUI* pCmdUI) {
    const int kind = GetItemType(m_hCurrent);
    // Enabled only in the messages mode outside picking, with a right pane, and with a contact or
    // a personal box selected.
    pCmdUI->Enable(m_nMode == ModeMessages && m_nViewMode != ViewModePicking &&
                   m_pRightPane != nullptr && (kind == KindContent || IsBoxKind(GetItemKind(m_hCurrent))));
}

void CLeftView::OnWriteSms() {
    // The form writes to the document's current contact and files into its current box; it
    // puts the tree into picking itself, whoever opens it.
    if (m_nMode != ModeMessages || m_nViewMode == ViewModePicking || m_pRightPane == nullptr ||
        m_pCurrentFile == nullptr)
        return;
    m_pRightPane->OpenSmsEditor(m_pCurrentFile->pDoc, 0, this, 0, 0);
}

// A function-local static, so one handler is shared by every CLeftView. It stays null until set
// through the returned reference, and both SendSmsToContact and OnUpdateSendSms check for null.
CLeftView::SmsToContactHandler& CLeftView::SmsToContact() {
    static SmsToContactHandler s_handler = nullptr;
    return s_handler;
}

int CLeftView::SendSmsToContact(_CPerson* pPerson) {
    // A virtual contact is replaced by its source. When the source is gone the pointer becomes
    // null and the call returns 0 without sending.
    if (pPerson != nullptr && pPerson->IsVirtual())
        pPerson = dynamic_cast<_CPerson*>(pPerson->GetVirtualSource());
    if (pPerson == nullptr || SmsToContact() == nullptr)
        return 0;
    // The handler gets a null document when no file is current.
    CQuillmarBaseDoc* pDoc = m_pCurrentFile != nullptr ? m_pCurrentFile->pDoc : nullptr;
    const int nResult = SmsToContact()(pPerson, pDoc);
    // Only a result of 1 re-shows the selection, and only when the current item is of box kind
    // ItemBoxFirst + 1 or ItemBoxFirst + 2. Any nonzero result refreshes the title.
    if (nResult == 1) {
        const int kind = GetItemKind(m_hCurrent);
        if (kind == ItemBoxFirst + 1 || kind == ItemBoxFirst + 2)
            SendMessage(WM_COMMAND, ID_SHOW_SELECTION);
    }
    if (nResult != 0)
        UpdateTitle();
    return nResult;
}

// The contact of the current item: a contact, or the owner of a personal box.
void CLeftView::OnSendSms() {
    // A selected box stands for its owner, the parent contact item.
    HTREEITEM hItem = m_hCurrent;
    if (IsBoxKind(GetItemKind(hItem)))
        hItem = Tree().GetParentItem(hItem);
    if (GetItemType(hItem) == KindContent)
        SendSmsToContact(dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem)));
}

void CLeftView::OnUpdateSendSms(CCmdUI* pCmdUI) {
    const BOOL bContact = GetItemType(m_hCurrent) == KindContent || IsBoxKind(GetItemKind(m_hCurrent));
    pCmdUI->Enable(bContact && SmsToContact() != nullptr);
}

// ---- Personal boxes -------------------------------------------------------------------------

void CLeftView::ShowPersonBoxes(HTREEITEM hItem, BOOL bShow, BOOL bMark) {
    // The box children are always removed first, then rebuilt when bShow is set. Hiding clears the
    // contact's mark only when bMark is set, and showing always sets it. A virtual contact loses
    // its box items but gets no new ones, and its mark stays as it was.
    if (GetItemType(hItem) != KindContent)
        return;
    auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
    if (pPerson == nullptr)
        return;
    // The selection leaves a box before its item goes.
    if (m_hCurrent != nullptr && m_hCurrent != hItem && Tree().GetParentItem(m_hCurrent) == hItem)
        Tree().SelectItem(hItem);
    // Each pass re-reads the first child because the one before it has just been removed.
    while (HTREEITEM hChild = Tree().GetChildItem(hItem))
        m_groupHelper.RemoveItemOnly(hChild);
    if (!bShow) {
        if (bMark)
            pPerson->SetBoxesShown(FALSE);
        return;
    }
    if (pPerson->IsVirtual())
        return;
    _CSmsBox& root = pPerson->GetSmsBox();
    int index = 0;
    // Each sub-box becomes one child. The image index is capped at 3, so the fourth box and every
    // later one share ImgBoxFirst + 3: index 5 gives ImgBoxFirst + 3.
    for (POSITION pos = root.GetFirstSubBoxPosition(); pos != nullptr; ++index) {
        _CSmsBox* pBox = root.GetNextSubBox(pos);
        const int image = ImgBoxFirst + std::min(index, 3);
        // The item parameter holds the box as a CObject pointer, which lets GetItemObject map the
        // item back and GetItemType recognise it as a box.
        HTREEITEM hBox = Tree().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                           pBox->GetName(), image, image, 0, 0,
                                           (LPARAM) static_cast<CObject*>(pBox), hItem, TVI_LAST);
        // The box keeps its item handle so GetCaptionText can find the owning contact from the
        // box.
        if (hBox != nullptr)
            pBox->SetTreeItem((DWORD_PTR)hBox);
    }
    pPerson->SetBoxesShown(TRUE);
}

// Recursive over contents and subgroups. Only marked contacts that have a tree item are touched,
// and bMark is FALSE, so hiding on a mode change keeps the marks for the next return to messages.
void CLeftView::ShowMarkedBoxes(CGroup* pGroup, BOOL bShow) {
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
        auto* pPerson = dynamic_cast<_CPerson*>(pGroup->GetNextContent(pos));
        if (pPerson != nullptr && pPerson->AreBoxesShown() && pPerson->GetTreeItem() != 0)
            ShowPersonBoxes((HTREEITEM)pPerson->GetTreeItem(), bShow, FALSE);
    }
    for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;)
        ShowMarkedBoxes(pGroup->GetNextSubgroup(pos), bShow);
}

// Unlike ShowMarkedBoxes, this clears every mark in the subtree, removing box items wherever they
// exist.
void CLeftView::ForgetShownBoxes(CGroup* pGroup) {
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
        auto* pPerson = dynamic_cast<_CPerson*>(pGroup->GetNextContent(pos));
        if (pPerson == nullptr || !pPerson->AreBoxesShown())
            continue;
        // Outside the messages mode the boxes have no items, only the mark.
        if (pPerson->GetTreeItem() != 0)
            ShowPersonBoxes((HTREEITEM)pPerson->GetTreeItem(), FALSE, TRUE);
        pPerson->SetBoxesShown(FALSE);
    }
    for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;)
        ForgetShownBoxes(pGroup->GetNextSubgroup(pos));
}

// A single cut contact loses its box items and mark. Any other record clears the marks in every
// open file.
void CLeftView::OnGroupCut(CObject* pRecord) {
    if (auto* pPerson = dynamic_cast<_CPerson*>(pRecord)) {
        if (pPerson->GetTreeItem() != 0)
            ShowPersonBoxes((HTREEITEM)pPerson->GetTreeItem(), FALSE, TRUE);
        pPerson->SetBoxesShown(FALSE);
        return;
    }
    for (int i = 0; i < GetFileCount(); ++i)
        if (CGroup* pRoot = GetRootGroup(GetFileDocument(GetFileAt(i))))
            ForgetShownBoxes(pRoot);
}

// The target item is not needed: boxes are simply taken down from the source before the move.
void CLeftView::OnBeforeMove(HTREEITEM hSource, HTREEITEM) {
    // The box items would go with the old item and leave their boxes bound to it.
    CObject* pRecord = m_groupHelper.GetItemObject(hSource);
    if (dynamic_cast<_CPerson*>(pRecord) != nullptr)
        ShowPersonBoxes(hSource, FALSE, FALSE);
    else if (auto* pGroup = dynamic_cast<CGroup*>(pRecord))
        ShowMarkedBoxes(pGroup, FALSE);
}

// Called for an item built again for its content. Boxes come back only in the messages mode and
// only for a contact that is marked.
void CLeftView::KeepBoxesShown(HTREEITEM hItem, CContent* pContent) {
    auto* pPerson = dynamic_cast<_CPerson*>(pContent);
    if (pPerson != nullptr && pPerson->AreBoxesShown() && m_nMode == ModeMessages)
        ShowPersonBoxes(hItem, TRUE, FALSE);
}

// Returns null when no file is current or the current document is not a CSmsDoc.
_CSmsBox* CLeftView::GetCurrentBox() {
    auto* pDoc = m_pCurrentFile != nullptr ? dynamic_cast<CSmsDoc*>(m_pCurrentFile->pDoc) : nullptr;
    return pDoc != nullptr ? pDoc->GetCurrentBox() : nullptr;
}

// Same guards as OnUpdateShowBoxes. Showing sets the mark, and the contact keeps its selected
// image in both slots while expanded, as OnItemExpandedImages does.
void CLeftView::OnShowBoxes() {
    HTREEITEM hItem = m_hCurrent;
    auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
    if (m_nMode != ModeMessages || GetItemType(hItem) != KindContent || pPerson == nullptr ||
        pPerson->IsVirtual() || Tree().GetChildItem(hItem) != nullptr)
        return;
    ShowPersonBoxes(hItem, TRUE, TRUE);
    Tree().Expand(hItem, TVE_EXPAND);
    int image = 0, selImage = 0;
    ContactImages(pPerson->GetInfo().m_personal.nSex, image, selImage);
    Tree().SetItemImage(hItem, selImage, selImage);
}

void CLeftView::OnUpdateShowBoxes(CCmdUI* pCmdUI) {
    auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(m_hCurrent));
    pCmdUI->Enable(m_nMode == ModeMessages && GetItemType(m_hCurrent) == KindContent &&
                   pPerson != nullptr && !pPerson->IsVirtual() &&
                   Tree().GetChildItem(m_hCurrent) == nullptr);
}

// Reacts only in the messages mode, to a double-click on the label or icon of the current contact
// when it has no children yet.
void CLeftView::OnDoubleClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    if (m_nMode != ModeMessages)
        return;
    // The cursor position at the time of the message is in screen coordinates, so it is mapped to
    // the tree's client area before the hit test.
    CPoint pt((LPARAM)GetMessagePos());
    Tree().ScreenToClient(&pt);
    UINT flags = 0;
    HTREEITEM hItem = Tree().HitTest(pt, &flags);
    if (hItem == nullptr || hItem != m_hCurrent || !(flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) ||
        GetItemType(hItem) != KindContent || Tree().GetChildItem(hItem) != nullptr)
        return;
    SendMessage(WM_COMMAND, ID_SHOW_BOXES);
    // The boxes are shown expanded: the click does not toggle the item again.
    *pResult = 1;
}

// ---- Expanding ------------------------------------------------------------------------------

void CLeftView::OnItemExpandingChecked(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    // Collapses, and everything while closing, pass unchecked; only an expansion is checked.
    if (m_bClosing || (nm->action & TVE_COLLAPSE) || !(nm->action & TVE_EXPAND))
        return;
    // A result of 1 vetoes the expansion. The checks run in order and stop at the first failure,
    // so a modified group dialog stops the pane and unlock checks from running.
    if (!CanLeaveGroupDialog() || !CanLeaveRightPaneView() || !UnlockItem(nm->itemNew.hItem))
        *pResult = 1;
}

void CLeftView::OnItemExpandedImages(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM hItem = nm->itemNew.hItem;
    auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
    // Items that are not contacts, or have no contact object, get the base handler, which sets the
    // result itself.
    if (GetItemType(hItem) != KindContent || pPerson == nullptr) {
        CGroupTreeView::OnItemExpanded(pNMHDR, pResult);
        return;
    }
    *pResult = 0;
    int image = 0, selImage = 0;
    ContactImages(pPerson->GetInfo().m_personal.nSex, image, selImage);
    // An expanded contact shows its selected image in both slots; a collapsed one returns to the
    // normal pair.
    if (Tree().GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) {
        Tree().SetItemImage(hItem, selImage, selImage);
        return;
    }
    Tree().SetItemImage(hItem, image, selImage);
    // Collapsing a contact puts its boxes away until they are asked for again.
    if (Tree().GetChildItem(hItem) != nullptr)
        ShowPersonBoxes(hItem, FALSE, TRUE);
}

// ---- Showing the selection ------------------------------------------------------------------

CLeftView::SShownChoice CLeftView::ChooseShown(HTREEITEM hItem) {
    // Kinds that match no branch return c as constructed; OnCurrentItemChanged leaves the view and
    // shown kind alone for a zero nView or nShownKind.
    SShownChoice c;
    const int kind = GetItemType(hItem);
    // The mobile mode counts as a messages mode here.
    const BOOL bMessages = m_nMode != ModeContacts;
    CObject* pObject = m_groupHelper.GetItemObject(hItem);
    if (kind == KindTop) {
        c.nView = ViewSplitter;
        // The top item keeps the last shown kind in the contacts mode.
        c.nShownKind = bMessages ? ShownDefault : m_nShownKind;
    } else if (kind == KindGroup || kind == KindFileRoot) {
        c.nView = bMessages ? ViewGroup : ViewPersonList;
        c.nShownKind = bMessages ? ShownMessageGroup : ShownGroupList;
        c.pCurrent = pObject;
    } else if (kind == KindContent) {
        auto* pPerson = dynamic_cast<_CPerson*>(pObject);
        _CPerson* pSource = pPerson;
        if (pPerson != nullptr && pPerson->IsVirtual())
            pSource = dynamic_cast<_CPerson*>(pPerson->GetVirtualSource());
        // Gone means a virtual contact whose source no longer resolves. A non-virtual contact is
        // its own source and is never gone.
        const BOOL bGone = pPerson != nullptr && pSource == nullptr;
        if (!bMessages) {
            c.nView = bGone ? ViewInvalidVirtual : ViewForm;
            c.nShownKind = ShownForm;
            // In the contacts mode a gone contact shows the virtual record itself in the invalid
            // view.
            c.pCurrent = bGone ? pPerson : pSource;
        } else {
            c.nView = bGone ? ViewInvalidVirtual : ViewPerson;
            c.nShownKind = ShownMessageContact;
            c.pCurrent = pSource;
            // The personal box comes from the source, or from the virtual record when the source
            // is gone.
            if (_CPerson* pOwner = bGone ? pPerson : pSource)
                c.pBox = &pOwner->GetSmsBox();
        }
    } else if (IsBoxKind(kind)) {
        c.nView = ViewSplitter;
        c.nShownKind = ShownMessageGroup;
        // A box item shows its owner as the current object and itself as the box.
        c.pCurrent = m_groupHelper.GetItemObject(Tree().GetParentItem(hItem));
        c.pBox = dynamic_cast<_CSmsBox*>(pObject);
    }
    return c;
}

void CLeftView::OnCurrentItemChanged(HTREEITEM hItem, BOOL bUpdateViews) {
    // The picking view keeps its pane: only the current file, overlay and caption follow the
    // selection.
    if (m_nViewMode == ViewModePicking) {
        // The pane belongs to the picking view: only the book and the caption follow.
        if (hItem == m_hCurrent) {
            m_pCurrentFile = GetFileInfo(hItem);
            MoveSelectionOverlay(hItem);
        }
        UpdateTitle();
        return;
    }
    SShownChoice c = ChooseShown(hItem);
    // The content and group views are set to the same view number.
    if (c.nView != 0) {
        m_nContentViewNumber = c.nView;
        m_nGroupViewNumber = c.nView;
    }
    // Only the current item updates the shown kind. OnTreeNews reads it to decide whether a busy
    // view is the contact form.
    if (hItem == m_hCurrent && c.nShownKind != 0)
        m_nShownKind = c.nShownKind;
    // The base class does the view update before the overlay moves onto the item.
    CGroupTreeView::OnCurrentItemChanged(hItem, bUpdateViews);
    if (hItem == m_hCurrent && m_hCurrent != nullptr)
        MoveSelectionOverlay(hItem);
}

// Uses the same choice as OnCurrentItemChanged, so a message document's current object and box
// match what the pane shows. Documents that are not CSmsDoc keep the base behaviour.
void CLeftView::SetDocumentCurrentRecord(CQuillmarBaseDoc* pDoc, HTREEITEM hItem) {
    auto* pSms = dynamic_cast<CSmsDoc*>(pDoc);
    if (pSms == nullptr) {
        CGroupTreeView::SetDocumentCurrentRecord(pDoc, hItem);
        return;
    }
    SShownChoice c = ChooseShown(hItem);
    pSms->SetCurrentObject(c.pCurrent);
    pSms->SetCurrentBox(c.pBox);
}

// Overlay index 3 marks the contact on show. The old mark is cleared only if that item is still
// valid, is still a contact, and still carries this overlay. A non-contact or virtual item leaves
// no mark.
void CLeftView::MoveSelectionOverlay(HTREEITEM hItem) {
    constexpr UINT kCurrentOverlay = INDEXTOOVERLAYMASK(3);
    if (m_hMarkedContact != nullptr && m_hMarkedContact != hItem &&
        Tree().IsValidItem(m_hMarkedContact) && GetItemType(m_hMarkedContact) == KindContent &&
        (Tree().GetItemState(m_hMarkedContact, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) ==
            kCurrentOverlay)
        Tree().SetItemState(m_hMarkedContact, 0, TVIS_OVERLAYMASK);
    m_hMarkedContact = nullptr;
    auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
    if (pPerson != nullptr && !pPerson->IsVirtual() && GetItemType(hItem) == KindContent) {
        Tree().SetItemState(hItem, kCurrentOverlay, TVIS_OVERLAYMASK);
        m_hMarkedContact = hItem;
    }
}

// ---- Caption and texts after the labels -----------------------------------------------------

BOOL CLeftView::GetCaptionText(CObject* pRecord, CString& text) {
    // A box's caption is its owner's caption plus the box name in braces: caption C and box N give
    // "C {N}". A root box or an unnamed box gives the owner's caption alone. A box without a tree
    // item has no owner, and the result then depends on the base call with null.
    auto* pBox = dynamic_cast<_CSmsBox*>(pRecord);
    if (pBox == nullptr)
        return CGroupTreeView::GetCaptionText(pRecord, text);
    text.Empty();
    HTREEITEM hBox = (HTREEITEM)pBox->GetTreeItem();
    CObject* pOwner = hBox != nullptr ? m_groupHelper.GetItemObject(Tree().GetParentItem(hBox))
                                      : nullptr;
    if (!CGroupTreeView::GetCaptionText(pOwner, text))
        return FALSE;
    if (pBox->GetParent() != nullptr && !pBox->GetName().IsEmpty())
        text += " {" + pBox->GetName() + "}";
    return TRUE;
}

void CLeftView::DrawItemExtras(CDC* pDC, HTREEITEM hItem) {
    // Nothing is drawn before the view is initialised.
    if (pDC == nullptr || hItem == nullptr || !m_bInitialized)
        return;
    const int kind = GetItemType(hItem);
    if (IsBoxKind(kind)) {
        auto* pBox = dynamic_cast<_CSmsBox*>(m_groupHelper.GetItemObject(hItem));
        CString text;
        // FormatItemCount decides whether there is any text to draw. The text turns red when at
        // least one message is unread.
        if (m_bShowMessageCounts && pBox != nullptr &&
            FormatItemCount(pBox->GetSmsCount(), pBox->CountSmsByState(-1, TRUE), text)) {
            BOOL bUnread = pBox->CountSmsByState(_CSms::STATE_UNREAD, TRUE) > 0;
            m_drawHelper.DrawTextAfterItem(pDC, hItem, text, bUnread ? kRed : kBlue, 2);
        }
        return;
    }
    if (kind == KindContent) {
        auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
        // A contact gets the marker text only outside the contacts mode, with counts on, when its
        // linked source holds any message.
        if (pPerson != nullptr && m_nMode != ModeContacts && m_bShowMessageCounts) {
            auto* pSource = dynamic_cast<_CPerson*>(pPerson->ResolveLink());
            if (pSource != nullptr && pSource->CountSmsByState(-1) > 0)
                m_drawHelper.DrawTextAfterItem(pDC, hItem, LoadText(263), kBlue, 2);
        }
        return;
    }
    // Other kinds keep the base extras.
    CGroupTreeView::DrawItemExtras(pDC, hItem);
}

// ---- The group property dialog -------------------------------------------------------------

void CLeftView::OnReturnKey(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    const int kind = GetItemType(m_hCurrent);
    // Enter opens the group properties only for a group or file root, and only when no group
    // dialog is already open.
    if ((kind == KindGroup || kind == KindFileRoot) && !IsGroupDialogOpen())
        OnGroupProperties();
}

BOOL CLeftView::CanLeaveGroupDialog() {
    // Leaving is always allowed while closing. Otherwise it is refused, with a message, only when
    // the dialog is open on a group and has been modified.
    if (m_bClosing || !IsGroupDialogOpen() || m_pGroupDialog->GetGroup() == nullptr ||
        !m_pGroupDialog->IsModified())
        return TRUE;
    AfxMessageBox(LoadText(264), MB_OK | MB_ICONQUESTION);
    return FALSE;
}

// ---- Messages -------------------------------------------------------------------------------

void CLeftView::SendToMainFrame(WPARAM wParam, LPARAM lParam) {
    // Both parameters go to the frame unchanged. Without a parent frame the notice is dropped.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SendMessage(WM_VIEW_BUSY, wParam, lParam);
}

void CLeftView::EnableNavigationPages(BOOL bEnable) {
    auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent());
    if (pBar == nullptr)
        return;
    // The loop starts at 1, so the first folder always stays enabled.
    for (int i = 1; i < pBar->GetFolderCount(); ++i)
        pBar->EnableFolder(i, bEnable);
}

LRESULT CLeftView::OnPickBegin(WPARAM, LPARAM) {
    // No label is edited while picking: the showing of the selection gives the style back.
    m_groupHelper.FinishLabelEdit();
    Tree().ModifyStyle(TVS_EDITLABELS, 0);
    SetViewMode(ViewModePicking);
    EnableCommands(FALSE);
    // The frame gets the same busy code a view sends when it starts an edit.
    SendToMainFrame(kBusy, 0);
    EnableNavigationPages(FALSE);
    // A shown kind other than ShownForm makes OnTreeNews leave the tree enabled when a view
    // reports busy during picking.
    m_nShownKind = ShownPicking;
    return 0;
}

// The view mode returns to normal before the final refresh; otherwise OnCurrentItemChanged would
// take its picking branch and leave the pane unrefreshed.
LRESULT CLeftView::OnPickEnd(WPARAM, LPARAM) {
    if (m_pRightPane != nullptr)
        m_pRightPane->RestoreView();
    EnableNavigationPages(TRUE);
    SetViewMode(ViewModeNormal);
    EnableCommands(TRUE);
    SendToMainFrame(kIdle, 0);
    OnCurrentItemChanged(m_hCurrent, TRUE);
    return 0;
}

// Answers 1 unconditionally, so a sender can tell that the tree is there.
LRESULT CLeftView::OnTreePresent(WPARAM, LPARAM) {
    return 1;
}

// An unreachable field is refused with 0. Otherwise the contacts mode is forced so the form is the
// pane's view, and 1 is returned even when no form window exists.
LRESULT CLeftView::OnGoToField(WPARAM wParam, LPARAM lParam) {
    if ((int)wParam == kUnreachableField)
        return 0;
    SetMode(ModeContacts);
    if (m_pRightPane != nullptr)
        if (CWnd* pForm = m_pRightPane->GetView(ViewForm, kModuleKind);
            pForm != nullptr && pForm->GetSafeHwnd() != nullptr)
            pForm->SendMessage(WM_GO_TO_FIELD, wParam, lParam);
    return 1;
}

LRESULT CLeftView::OnTreeNews(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case kBusy:
        // An edit in the contact form holds the tree, and the address book with it, until it
        // is confirmed or discarded: behind another folder the hidden form could be neither,
        // and a message written meanwhile would find the tree closed off.
        if (m_nShownKind == ShownForm) {
            EnableWindow(FALSE);
            EnableCommands(FALSE);
            EnableNavigationPages(FALSE);
        }
        SendToMainFrame(wParam, lParam);
        return 0;
    case kIdle: {
        HTREEITEM hItem = m_hCurrent;
        auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
        // Only a confirm from the contact form, while a contact is current, updates the tree
        // before the re-enabling below.
        if (lParam == (LPARAM)kConfirmEdit && pPerson != nullptr &&
            GetItemType(hItem) == KindContent) {
            if (pPerson->IsVirtual()) {
                if (CContent* pSource = pPerson->GetVirtualSource()) {
                    // A virtual contact is linked again to its source, whose own item is then
                    // refreshed too.
                    pPerson->LinkTo(pSource);
                    if (HTREEITEM hSource = (HTREEITEM)pSource->GetTreeItem()) {
                        m_groupHelper.UpdateItemText(hSource);
                        m_groupHelper.UpdateItemImage(hSource);
                    }
                }
            }
            // With Ctrl held, the item is only refreshed where it stands and is not moved to its
            // sorted place.
            if (GetKeyState(VK_CONTROL) < 0) {
                m_groupHelper.UpdateItemText(hItem);
                m_groupHelper.UpdateItemImage(hItem);
            } else {
                // The item is made again in its sorted place, so the form goes with the old
                // selection and comes back with the new one: the field the user was in gets the
                // keyboard back rather than the form's own window.
                CWnd* pFocus = CWnd::GetFocus();
                const HWND hFocus = pFocus != nullptr ? pFocus->m_hWnd : nullptr;
                // When ResortItem returns null, the selection is not moved.
                if (HTREEITEM hNew = m_groupHelper.ResortItem(hItem))
                    Tree().SelectItem(hNew);
                if (hFocus != nullptr && ::IsWindow(hFocus)) {
                    CWnd* pKeep = CWnd::FromHandle(hFocus);
                    if (CWnd::GetFocus() != pKeep && pKeep->IsWindowVisible())
                        pKeep->SetFocus();
                }
            }
            UpdateTitle();
        }
        // Re-enabling happens on every idle notice. Navigation pages stay off while picking,
        // because OnPickEnd turns them back on.
        EnableWindow(TRUE);
        EnableCommands(TRUE);
        if (m_nViewMode != ViewModePicking)
            EnableNavigationPages(TRUE);
        SendToMainFrame(wParam, lParam);
        return 0;
    }
    // Sends the form its own confirm command, but only when the form view and its window exist.
    case kConfirmByTree:
        if (m_pRightPane != nullptr)
            if (CWnd* pForm = m_pRightPane->GetView(ViewForm, kModuleKind);
                pForm != nullptr && pForm->GetSafeHwnd() != nullptr)
                pForm->SendMessage(WM_COMMAND, kConfirmEdit);
        return 0;
    case kShowAgain:
        // Not while picking, where the pane belongs to the picking view.
        if (m_nViewMode != ViewModePicking)
            ShowCurrentItemAgain();
        return 0;
    default:
        return 0;
    }
}

// Only timer 1 is handled here. Each tick sets the running flag, and the sixth tick kills the
// timer and resets both the count and the flag.
void CLeftView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != 1) {
        CGroupTreeView::OnTimer(nIDEvent);
        return;
    }
    m_bTimerRunning = TRUE;
    if (++m_nTimerTicks >= 6) {
        KillTimer(1);
        m_nTimerTicks = 0;
        m_bTimerRunning = FALSE;
    }
}

// ---- Calendar -------------------------------------------------------------------------------

int CLeftView::GetDayInfo(const CDate& date, CKovCalendarCellItemList* pItems, BOOL bStopAtFirst) {
    // With no list from the caller, items go into a scratch list and only the count is returned.
    CKovCalendarCellItemList scratch;
    CKovCalendarCellItemList& items = pItems != nullptr ? *pItems : scratch;
    int total = 0;
    for (int i = 0; i < GetFileCount(); ++i) {
        auto* pDoc = dynamic_cast<CSmsDoc*>(GetFileAt(i)->pDoc);
        if (pDoc == nullptr)
            continue;
        int n = pDoc->GetCalendarItems(date, items, bStopAtFirst);
        total += n;
        // Documents that are not CSmsDoc are skipped. With bStopAtFirst, the first file with a
        // nonzero count ends the loop, so the total is that file's count.
        if (bStopAtFirst && n != 0)
            break;
    }
    return total;
}

// ---- Personal boxes: statistics, card export, paste and dropped messages ---------------------

CLeftView::CIPersonalBoxActions*& CLeftView::PersonalBoxActions() {
    // A function-local static shared by every CLeftView. It stays null until set, and each
    // personal-box command checks for null.
    static CIPersonalBoxActions* s_pActions = nullptr;
    return s_pActions;
}

// Returns null for a null item or any item that is not a box kind.
_CSmsBox* CLeftView::GetBoxOfItem(HTREEITEM hItem) {
    if (hItem == nullptr || !IsBoxKind(GetItemKind(hItem)))
        return nullptr;
    return dynamic_cast<_CSmsBox*>(m_groupHelper.GetItemObject(hItem));
}

void CLeftView::OnBoxStatistics() {
    if (_CSmsBox* pBox = GetBoxOfItem(m_hCurrent); pBox != nullptr && PersonalBoxActions() != nullptr)
        PersonalBoxActions()->ShowStatistics(pBox, this);
}

void CLeftView::OnUpdateBoxStatistics(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetBoxOfItem(m_hCurrent) != nullptr && PersonalBoxActions() != nullptr);
}

void CLeftView::OnPasteMessages() {
    _CSmsBox* pBox = GetBoxOfItem(m_hCurrent);
    // Off a box this is the ordinary paste.
    if (pBox == nullptr) {
        OnPaste();
        return;
    }
    // The document is marked modified, and the selection re-shown, only after the paste succeeds.
    if (PersonalBoxActions() == nullptr || !PersonalBoxActions()->PasteMessages(pBox))
        return;
    if (CQuillmarBaseDoc* pDoc = GetItemDocument(m_hCurrent))
        pDoc->SetModifiedFlag(TRUE);
    UpdateTitle();
    OnShowSelectionCommand();
}

void CLeftView::OnUpdatePasteMessages(CCmdUI* pCmdUI) {
    // Off a box the ordinary update rule applies.
    if (GetBoxOfItem(m_hCurrent) == nullptr) {
        OnUpdateCommand(pCmdUI);
        return;
    }
    pCmdUI->Enable(PersonalBoxActions() != nullptr && PersonalBoxActions()->CanPasteMessages());
}

LRESULT CLeftView::OnDropQueryKinds(WPARAM wParam, LPARAM lParam) {
    auto* q = reinterpret_cast<GROUPDROPQUERY*>(lParam);
    // Only kind 1, rows of a message list, is handled here; every other kind goes to OnDropQuery.
    if (q == nullptr || q->nKind != 1)
        return OnDropQuery(wParam, lParam);
    // Rows of a message list: they may go only onto a personal box, and never while picking.
    if (wParam != 0 || q->bHitTest) {
        if (!q->bNoDrop)
            q->hHit = Tree().HitTest(CPoint(q->pt));
        if (wParam != 0)
            return 1;
    }
    if (q->bNoDrop || m_nViewMode == ViewModePicking || PersonalBoxActions() == nullptr)
        return FALSE;
    // Reuses the stored hit when there is one, rather than testing the point again.
    HTREEITEM hTarget = q->hHit != nullptr ? q->hHit : Tree().HitTest(CPoint(q->pt));
    _CSmsBox* pBox = GetBoxOfItem(hTarget);
    if (pBox == nullptr || !PersonalBoxActions()->DropMessages(*q, pBox))
        return FALSE;
    // A test query only checks the drop. A real drop marks the document modified and refreshes the
    // selection only on the last batch, when bHasNext is clear.
    if (!q->bTest) {
        if (CQuillmarBaseDoc* pDoc = GetItemDocument(hTarget))
            pDoc->SetModifiedFlag(TRUE);
        UpdateTitle();
        if (!q->bHasNext)
            OnShowSelectionCommand();
    }
    return TRUE;
}
