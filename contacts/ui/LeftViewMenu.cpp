// The address-book tree's context menus with the values of the clicked contact or group, the
// mail and web commands on those values, and the book commands of the main menu that the shared
// group tree names otherwise.
#include "contacts/ui/LeftView.h"

#include "contacts/FieldActions.h"
#include "contacts/Person.h"
#include "contacts/ui/DlgGroupProperty.h"
#include "contacts/ui/FieldValueActions.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShellServices.h"
#include "platform/gui/WinApp.h"
#include "ui/DlgViewInfo.h"
#include "ui/KovMenu.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The value entries' id bases: a contact's fields, then a group's properties.
struct ValueBase {
    // The command id of value 0 of this field. The value's index goes in the low 16 bits, so every
    // base is a multiple of 0x10000 and fits the 0xFF0000 mask that DecodeValueCommand applies.
    UINT nBase;
    // A contact field (PF_*) in kContactBases, or a group property number in kGroupBases. It is
    // passed on to FillFieldMenu and OpenFieldValue or OpenPropertyValue.
    int nField;
};
// The order matters because kContactMenus takes slices by offset: entries 0–1 are the mail menu,
// 2–3 the home-page menu and 4–8 the phone menu. For example, kContactBases + 4 with a count of 5
// covers PF_PHONE through PF_MOBILE.
constexpr ValueBase kContactBases[] = {
    {0x10000, PF_EMAIL},          {0x210000, PF_WORK_EMAIL}, {0x20000, PF_HOMEPAGE},
    {0x220000, PF_WORK_HOMEPAGE}, {0x30000, PF_PHONE},       {0x130000, PF_HOME_PHONE},
    {0x230000, PF_OFFICE_PHONE},  {0x240000, PF_DORM_PHONE}, {0x40000, PF_MOBILE},
};
// One property for each group sub-menu, in kGroupMenus order. Property 9 is also the one
// MailAllAddresses reads, and 10 the one OpenAllPages reads.
constexpr ValueBase kGroupBases[] = {{0x2A0000, 9}, {0x2B0000, 10}, {0x2C0000, 7}};

// The sub-menus of the contact and group menus and the fields each one lists.
struct ValueMenu {
    // The sub-menu's visible text, which FillValueMenus uses to find the sub-menu in the loaded
    // popup.
    const char* name;
    const ValueBase* bases;
    // The number of consecutive table entries, starting at bases, that this sub-menu lists.
    int nBases;
    UINT nAllId; // the entry acting on every value (0: none)
};

// Each sub-menu points into kContactBases with an offset and a count. These must stay in step if
// the table is reordered or extended.
constexpr ValueMenu kContactMenus[] = {
    {"发送邮件(&M)", kContactBases, 2, CLeftView::ID_MAIL_ALL},
    {"打开主页(&W)", kContactBases + 2, 2, CLeftView::ID_OPEN_ALL_PAGES},
    {"拔打电话(&P)", kContactBases + 4, 5, 0},
};
// Each group sub-menu lists a single property. A property holding two or more values still gets
// the "all" entry.
constexpr ValueMenu kGroupMenus[] = {
    {"发送邮件(&M)", kGroupBases, 1, CLeftView::ID_MAIL_ALL},
    {"打开主页(&W)", kGroupBases + 1, 1, CLeftView::ID_OPEN_ALL_PAGES},
    {"拔打电话(&O)", kGroupBases + 2, 1, 0},
};

// The default mail address of every contact in the group and the unlocked groups below it,
// each once.
void CollectMemberAddresses(CGroup* pGroup, std::vector<CString>& out,
                            std::set<std::string>& seen) {
    // Direct contents are visited first, then subgroups recursively. So addresses of the group's
    // own contacts come before those of nested groups.
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
        // Contents that are not contacts give null and are skipped. A virtual contact stands for
        // its source, and is skipped too when its source is gone.
        auto* pPerson = dynamic_cast<_CPerson*>(pGroup->GetNextContent(pos));
        if (pPerson != nullptr && pPerson->IsVirtual())
            pPerson = dynamic_cast<_CPerson*>(pPerson->GetVirtualSource());
        if (pPerson == nullptr)
            continue;
        // Only the personal address field is read, and only its current value. Work addresses are
        // never collected here.
        CXStringList* pList = GetFieldValueList(*pPerson, PF_EMAIL);
        if (pList == nullptr || pList->GetCount() == 0)
            continue;
        CString address = pList->GetCurrentValue();
        address.Trim();
        CString key = address;
        key.MakeLower();
        // An address that is empty after trimming never enters seen. insert().second is true only
        // for a key not met before.
        if (!address.IsEmpty() && seen.insert(std::string((LPCTSTR)key)).second)
            out.push_back(address);
    }
    // A locked subgroup is skipped together with everything below it.
    for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;) {
        CGroup* pSub = pGroup->GetNextSubgroup(pos);
        if (!pSub->IsLocked())
            CollectMemberAddresses(pSub, out, seen);
    }
}

} // namespace

// ---- Context menus --------------------------------------------------------------------------

BOOL CLeftView::DecodeValueCommand(UINT nID, BOOL bGroup, int& nField, int& nIndex) {
    // Ids outside 0x10000..0x2FFFFF are no value entries at all.
    if (nID < ID_VALUE_FIRST || nID > ID_VALUE_LAST)
        return FALSE;
    // Bits 16–23 select the field and bits 0–15 the index. For example, 0x210003 gives base
    // 0x210000, which is PF_WORK_EMAIL with index 3. A contact base decoded with bGroup set finds
    // nothing and answers FALSE.
    const UINT base = nID & 0xFF0000;
    auto find = [&](const ValueBase* bases, int n) {
        for (int i = 0; i < n; ++i)
            if (bases[i].nBase == base) {
                nField = bases[i].nField;
                nIndex = (int)(nID & 0xFFFF);
                return TRUE;
            }
        return FALSE;
    };
    return bGroup ? find(kGroupBases, (int)std::size(kGroupBases))
                  : find(kContactBases, (int)std::size(kContactBases));
}

_CPerson* CLeftView::ValueContact(HTREEITEM hItem) {
    // Only content items qualify. The result is null when the item's object is not a _CPerson, or
    // when a virtual contact's source is gone.
    if (GetItemType(hItem) != KindContent)
        return nullptr;
    auto* pPerson = dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem));
    if (pPerson != nullptr && pPerson->IsVirtual())
        pPerson = dynamic_cast<_CPerson*>(pPerson->GetVirtualSource());
    return pPerson;
}

void CLeftView::FillValueMenus(CMenu& popup, HTREEITEM hItem) {
    // Every non-content item is handled as a group. ShowItemMenu only calls this for contacts,
    // groups and book roots.
    const BOOL bGroup = GetItemType(hItem) != KindContent;
    _CPerson* pPerson = bGroup ? nullptr : ValueContact(hItem);
    auto* pGroup = bGroup ? dynamic_cast<_CGroup*>(GetGroupOfItem(hItem)) : nullptr;
    for (const ValueMenu& vm : bGroup ? kGroupMenus : kContactMenus) {
        // A sub-menu name that is absent from the loaded menu is skipped silently.
        const int pos = FindNamedSubMenuPosition(popup, vm.name);
        if (pos < 0)
            continue;
        CMenu* pSub = popup.GetSubMenu(pos);
        // The sub-menu is emptied first, so it ends up holding only the values filled in below.
        while (pSub->GetMenuItemCount() > 0)
            pSub->DeleteMenu(0, MF_BYPOSITION);
        int count = 0;
        for (int i = 0; i < vm.nBases; ++i) {
            const ValueBase& b = vm.bases[i];
            // FillFieldMenu answers how many entries it added. Each value's id is the field's base
            // plus its index, which is the layout DecodeValueCommand reverses.
            if (pPerson != nullptr)
                count += FillFieldMenu(*pSub, *pPerson, b.nField, b.nBase, TRUE);
            else if (pGroup != nullptr)
                count += FillFieldMenu(*pSub, *pGroup, b.nField, b.nBase, FALSE);
        }
        // The "all" entry appears only from two values up. For example, one personal and one work
        // address give a count of 2, which adds a separator plus the entry.
        if (count >= 2 && vm.nAllId != 0) {
            pSub->AppendMenu(MF_SEPARATOR);
            pSub->AppendMenu(MF_STRING, vm.nAllId,
                             vm.nAllId == ID_MAIL_ALL ? "发送所有Email" : "打开所有网址");
        }
        // A sub-menu with no values stays in the popup but is grayed.
        if (count == 0)
            popup.EnableMenuItem((UINT)pos, MF_BYPOSITION | MF_GRAYED);
    }
}

void CLeftView::ShowItemMenu(HTREEITEM hItem, CPoint point) {
    // Only the top item, contacts, groups and book roots have a context menu; any other item kind
    // gets none.
    const int kind = GetItemType(hItem);
    const char* name = kind == KindTop                             ? "根结点"
                       : kind == KindContent                       ? "个人结点"
                       : kind == KindGroup || kind == KindFileRoot ? "组结点"
                                                                   : nullptr;
    if (name == nullptr)
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_TREE_MENU))
        return;
    CMenu* pPopup = FindNamedSubMenu(menu, name);
    if (pPopup == nullptr)
        return;
    CPoint screen = point;
    Tree().ClientToScreen(&screen);
    // The top item's menu is tracked without TPM_RETURNCMD. Its choice is posted to the owner, the
    // main window when there is one, so it runs like the main menu's book commands.
    if (kind == KindTop) {
        // The book commands of the top item go the way of the main menu's.
        SetMenuOwnerDraw(pPopup);
        CWnd* pOwner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : this;
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, pOwner);
        return;
    }
    FillValueMenus(*pPopup, hItem);
    SetMenuOwnerDraw(pPopup);
    // With TPM_RETURNCMD the chosen id comes back here instead of being posted; 0 means the menu
    // was dismissed.
    const UINT nID = (UINT)pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                  screen.x, screen.y, this);
    // The view itself may have been destroyed while the modal menu loop ran.
    if (nID == 0 || m_hWnd == nullptr)
        return;
    // The item may have gone while the menu was open.
    if (nID >= ID_VALUE_FIRST && nID <= ID_VALUE_LAST) {
        // A value entry acts on the clicked item, not on m_hCurrent. Holding Ctrl when the choice
        // is made asks for a quoted name.
        if (Tree().IsValidItem(hItem))
            RunValueCommand(hItem, nID, GetKeyState(VK_CONTROL) < 0);
    } else {
        // Every other entry is sent to this view synchronously, so it goes through the normal
        // command routing and its handlers.
        SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
    }
}

LRESULT CLeftView::OnInitTreeMenuPopup(WPARAM wParam, LPARAM lParam) {
    // A non-zero high word of lParam ends here without touching the menu. Otherwise the entries
    // get their states from this view's update handlers before being made owner-drawn.
    if (HIWORD(lParam))
        return 0;
    if (CMenu* pMenu = CMenu::FromHandle((HMENU)wParam)) {
        AfxUpdateMenuCmdUI(pMenu, this, TRUE);
        SetMenuOwnerDraw(pMenu);
    }
    return 0;
}

void CLeftView::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
    // The owner-drawn menu helper answers FALSE for items that are not its own; those go to the
    // tree view's handling.
    if (!MeasureOwnerDrawnMenuItem(this, lpMIS))
        CTreeView::OnMeasureItem(nIDCtl, lpMIS);
}

void CLeftView::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) {
    if (!DrawOwnerDrawnMenuItem(this, lpDIS))
        CTreeView::OnDrawItem(nIDCtl, lpDIS);
}

// ---- Field actions ----------------------------------------------------------------------------

BOOL CLeftView::RunValueCommand(HTREEITEM hItem, UINT nID, BOOL bQuoted) {
    // A contact item decodes the id against the contact table; every other item decodes it against
    // the group table.
    const int kind = GetItemType(hItem);
    int nField = 0, nIndex = 0;
    if (kind == KindContent) {
        _CPerson* pPerson = ValueContact(hItem);
        // The checks short-circuit in order: the contact must resolve, then the id must decode,
        // and only then is the value opened.
        return pPerson != nullptr && DecodeValueCommand(nID, FALSE, nField, nIndex) &&
               OpenFieldValue(*pPerson, nField, nIndex, bQuoted);
    }
    auto* pGroup = dynamic_cast<_CGroup*>(GetGroupOfItem(hItem));
    return pGroup != nullptr && DecodeValueCommand(nID, TRUE, nField, nIndex) &&
           OpenPropertyValue(*pGroup, nField, nIndex, bQuoted);
}

void CLeftView::ValuesOfItem(HTREEITEM hItem, int nField, int nWorkField, int nProperty,
                             CStringArray& values, CString& strName) {
    // Adds column 0 of each value in the list; a null list adds nothing.
    auto add = [&values](CXStringList* pList) {
        for (int j = 0; pList != nullptr && j < (int)pList->GetCount(); ++j)
            values.Add(pList->GetValue(j, 0));
    };
    // A contact gives its personal values, then its work values, in that order. strName is left
    // untouched when neither a contact nor a group resolves.
    if (GetItemType(hItem) == KindContent) {
        if (_CPerson* pPerson = ValueContact(hItem)) {
            strName = pPerson->GetName();
            add(GetFieldValueList(*pPerson, nField));
            add(GetFieldValueList(*pPerson, nWorkField));
        }
    } else if (auto* pGroup = dynamic_cast<_CGroup*>(GetGroupOfItem(hItem))) {
        strName = pGroup->GetName();
        add(GetPropertyValueList(*pGroup, nProperty));
    }
}

BOOL CLeftView::MailAllAddresses(HTREEITEM hItem, BOOL bQuoted) {
    CString name;
    CStringArray values;
    ValuesOfItem(hItem, PF_EMAIL, PF_WORK_EMAIL, 9, values, name);
    const CString recipients = JoinMailRecipients(values, name, bQuoted);
    // With no address at all, nothing is handed to the mail program.
    if (recipients.IsEmpty())
        return FALSE;
    return OpenMailtoAddress("mailto:" + recipients);
}

int CLeftView::OpenAllPages(HTREEITEM hItem) {
    CString name;
    CStringArray values;
    // The count covers only the pages whose opening succeeded, not every value found.
    ValuesOfItem(hItem, PF_HOMEPAGE, PF_WORK_HOMEPAGE, 10, values, name);
    int opened = 0;
    for (int i = 0; i < values.GetSize(); ++i)
        if (OpenFieldActionValue(FIELD_ACTION_WEB, values[i], name, FALSE))
            ++opened;
    return opened;
}

BOOL CLeftView::MailGroupRecommendation(HTREEITEM hItem) {
    // Only plain groups qualify; book roots are refused here, matching OnUpdateGroupOnly.
    if (GetItemType(hItem) != KindGroup)
        return FALSE;
    CGroup* pGroup = GetGroupOfItem(hItem);
    if (pGroup == nullptr)
        return FALSE;
    std::vector<CString> addresses;
    std::set<std::string> seen;
    // A single seen set serves the whole recursion, so an address shared by nested groups is
    // mailed once.
    CollectMemberAddresses(pGroup, addresses, seen);
    CStringArray values;
    for (const CString& a : addresses)
        values.Add(a);
    // Recipients are joined without names and unquoted, since no name is passed.
    const CString recipients = JoinMailRecipients(values, nullptr, FALSE);
    if (recipients.IsEmpty()) {
        // Not the mail program's fault: there is nobody to write to.
        CString message;
        message.Format("组“%s”中的联系人都没有个人邮箱，无法群发邮件。",
                       pGroup->GetName().GetString());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    static const char kSubject[] = "向您推荐一个好用的通讯录软件：墨川";
    static const char kBody[] =
        "您好！\r\n\r\n我一直在用墨川管理通讯录、短信和日常记事，觉得很方便，"
        "特地推荐给您，希望您也喜欢。";
    // Subject and body are percent-encoded as UTF-8 so that the non-ASCII text survives inside the
    // mailto address.
    CString address = "mailto:" + recipients + "?subject=" + PercentEncodeUtf8(kSubject) +
                      "&body=" + PercentEncodeUtf8(kBody);
    if (!OpenMailtoAddress(address))
        return FALSE;
    // The thanks message (text 110) is shown only after the mailto address was handed over
    // successfully.
    AfxMessageBox(LoadText(110), MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

BOOL CLeftView::OnSendMail(UINT) {
    // Holding Ctrl while the command is given asks for quoted names.
    const BOOL bQuoted = GetKeyState(VK_CONTROL) < 0;
    const int kind = GetItemType(m_hCurrent);
    if (kind == KindContent) {
        if (_CPerson* pPerson = ValueContact(m_hCurrent))
            MailToCurrentAddress(*pPerson, bQuoted);
    } else if (kind == KindGroup || kind == KindFileRoot) {
        // Away from the tree, the mail is to the rows chosen in the list, not to the group.
        if (!TreeHasFocus())
            return FALSE;
        if (auto* pGroup = dynamic_cast<_CGroup*>(GetGroupOfItem(m_hCurrent)))
            MailToCurrentAddress(*pGroup, bQuoted);
    }
    // TRUE marks the command as handled even when a contact's source is gone and no mail opened.
    return TRUE;
}

void CLeftView::OnUpdateSendMail(CCmdUI* pCmdUI) {
    const int kind = GetItemType(m_hCurrent);
    if (kind == KindContent) {
        // A contact keeps the command enabled even when it has no address.
        pCmdUI->Enable(TRUE);
    } else if ((kind == KindGroup || kind == KindFileRoot) && !TreeHasFocus()) {
        // The list beside the tree decides for its own selection.
        pCmdUI->ContinueRouting();
    } else {
        // Reached by groups and book roots while the tree has focus, which are enabled, and by
        // every other kind, which is disabled.
        pCmdUI->Enable(kind == KindGroup || kind == KindFileRoot);
    }
}

void CLeftView::OnGroupMail() {
    MailGroupRecommendation(m_hCurrent);
}

void CLeftView::OnMailAll() {
    MailAllAddresses(m_hCurrent, GetKeyState(VK_CONTROL) < 0);
}

void CLeftView::OnOpenAllPages() {
    OpenAllPages(m_hCurrent);
}

void CLeftView::OnUpdateGroupOnly(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetItemType(m_hCurrent) == KindGroup);
}

void CLeftView::OnUpdateContactOnly(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetItemType(m_hCurrent) == KindContent);
}

void CLeftView::OnUpdateGroupOrRoot(CCmdUI* pCmdUI) {
    const int kind = GetItemType(m_hCurrent);
    pCmdUI->Enable(kind == KindGroup || kind == KindFileRoot);
}

// ---- Tree commands ----------------------------------------------------------------------------

void CLeftView::OnCollapseBooks() {
    // Below the top item, the shared collapse of the current item is used instead.
    if (GetItemType(m_hCurrent) != KindTop) {
        OnCollapseAll();
        return;
    }
    // Redrawing is suspended so the tree repaints once, not once per book.
    Tree().SetRedraw(FALSE);
    for (int i = 0; i < GetFileCount(); ++i) {
        HTREEITEM hRoot = GetFileAt(i)->hItem;
        m_groupHelper.CollapseAll(hRoot);
        // Each book root's normal and selected images are set back to the closed-book image after
        // collapsing.
        Tree().SetItemImage(hRoot, m_nFileImage, m_nFileImage);
    }
    Tree().SetRedraw(TRUE);
}

void CLeftView::OnUpdateCollapseBooks(CCmdUI* pCmdUI) {
    const int kind = GetItemType(m_hCurrent);
    pCmdUI->Enable(kind == KindGroup || kind == KindFileRoot || kind == KindTop);
}

void CLeftView::OnUpdateShowGroupCounts(CCmdUI* pCmdUI) {
    // Only mirrors m_bShowCounts; this handler does not change it.
    pCmdUI->SetCheck(m_bShowCounts ? 1 : 0);
}

BOOL& CLeftView::SharedAllowRename() {
    // One flag per process, FALSE until first set. Each view copies it when constructed and writes
    // it back when destroyed, so the last view destroyed decides the next view's start.
    static BOOL bAllow = FALSE;
    return bAllow;
}

CLeftView::~CLeftView() {
    SharedAllowRename() = m_bAllowRename;
    // The dialog's window may already be gone after a close. The object itself is always deleted,
    // and deleting null does nothing.
    if (m_pGroupDialog != nullptr && m_pGroupDialog->m_hWnd != nullptr)
        m_pGroupDialog->DestroyWindow();
    delete m_pGroupDialog;
}

void CLeftView::OnAllowRename() {
    // Changes only this view's copy; the shared value follows when the view is destroyed.
    m_bAllowRename = !m_bAllowRename;
}

void CLeftView::OnUpdateAllowRename(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bAllowRename ? 1 : 0);
}

void CLeftView::OnBeginLabelEditGate(NMHDR* pNMHDR, LRESULT* pResult) {
    // A click on a label renames only while renaming is allowed; the new, insert and rename
    // commands start their edits themselves.
    if (!m_bAllowRename && !m_groupHelper.IsEditing() && !m_bNewFilePending) {
        *pResult = 1;
        return;
    }
    OnBeginLabelEdit(pNMHDR, pResult);
}

CString CLeftView::QuickViewText(HTREEITEM hItem) {
    // Anything but a contact item gives empty text.
    auto* pPerson = GetItemType(hItem) == KindContent
                        ? dynamic_cast<_CPerson*>(m_groupHelper.GetItemObject(hItem))
                        : nullptr;
    if (pPerson == nullptr)
        return CString();
    // A virtual contact shows its source's fields. When the source is gone, only the separator,
    // text 915 and the path line remain.
    _CPerson* pSource = ValueContact(hItem);
    CString text;
    if (pSource != nullptr)
        pSource->GetAllFieldsText(text);
    if (pPerson->IsVirtual()) {
        CString path, line;
        pPerson->GetVirtualPath(path);
        line.Format("%s:%s", (LPCTSTR)LoadText(914), (LPCTSTR)path);
        text += "\r\n\r\n";
        if (pSource == nullptr)
            text += LoadText(915);
        text += line;
    }
    return text;
}

void CLeftView::OnQuickView() {
    // Only contacts have a quick view, titled with the item's current label.
    if (GetItemType(m_hCurrent) != KindContent)
        return;
    CDlgViewInfo dlg(this);
    dlg.m_strTitle = Tree().GetItemText(m_hCurrent);
    dlg.m_strText = QuickViewText(m_hCurrent);
    dlg.DoModal();
}

// ---- Group property dialog --------------------------------------------------------------------

BOOL CLeftView::IsGroupDialogOpen() const {
    // The object outlives its window: closing destroys the window, while the object stays until
    // the next opening or the view's destructor.
    return m_pGroupDialog != nullptr && m_pGroupDialog->m_hWnd != nullptr;
}

void CLeftView::OnUpdateGroupProperties(CCmdUI* pCmdUI) {
    const int kind = GetItemType(m_hCurrent);
    // Disabled while the dialog is up, because selection changes already retarget the open dialog.
    pCmdUI->Enable((kind == KindGroup || kind == KindFileRoot) && !IsGroupDialogOpen());
}

void CLeftView::OnGroupProperties() {
    auto* pGroup = dynamic_cast<_CGroup*>(GetGroupOfItem(m_hCurrent));
    if (pGroup == nullptr || IsGroupDialogOpen())
        return;
    // A dialog closed before is gone as a window: a new one takes its place.
    delete m_pGroupDialog;
    m_pGroupDialog = new CDlgGroupProperty;
    // On a failed creation the pointer is cleared, so later checks see no dialog.
    if (!m_pGroupDialog->Create(this)) {
        delete m_pGroupDialog;
        m_pGroupDialog = nullptr;
        return;
    }
    // TRUE loads the group into the dialog; the FALSE direction in ApplyGroupDialog stores the
    // dialog back into the group.
    m_pGroupDialog->Exchange(pGroup, TRUE);
    m_pGroupDialog->ShowWindow(SW_SHOW);
}

void CLeftView::ApplyGroupDialog() {
    _CGroup* pGroup = m_pGroupDialog != nullptr ? m_pGroupDialog->GetGroup() : nullptr;
    // Nothing happens without a group or without unsaved changes.
    if (pGroup == nullptr || !m_pGroupDialog->IsModified())
        return;
    BOOL bNameChanged = FALSE;
    // A failed store ends here, before the book is marked modified.
    if (!m_pGroupDialog->Exchange(pGroup, FALSE, &bNameChanged))
        return;
    // The group keeps its own tree item handle, which may be stale, so it is validated before use.
    HTREEITEM hItem = (HTREEITEM)pGroup->GetTreeItem();
    if (hItem == nullptr || !Tree().IsValidItem(hItem))
        return;
    MarkDocumentModified(GetItemDocument(hItem));
    if (bNameChanged) {
        // With Ctrl the label changes in place; otherwise the group moves to its sorted place.
        if (GetKeyState(VK_CONTROL) < 0 || GetItemType(hItem) == KindFileRoot) {
            m_groupHelper.UpdateItemText(hItem);
        } else if (HTREEITEM hNew = m_groupHelper.ResortItem(hItem)) {
            if (hNew != m_hCurrent)
                Tree().SelectItem(hNew);
        }
    }
    // The right pane is refreshed for the current item, whichever item that is.
    OnCurrentItemChanged(m_hCurrent, TRUE);
}

LRESULT CLeftView::OnGroupPropertyNews(WPARAM wParam, LPARAM) {
    if (m_pGroupDialog == nullptr)
        return 0;
    // OK and closing end with the dialog's window gone; the object waits for the next opening.
    if (wParam == CDlgGroupProperty::NOTIFY_OK || wParam == CDlgGroupProperty::NOTIFY_APPLY)
        ApplyGroupDialog();
    return 0;
}

void CLeftView::OnSelChangedFollow(NMHDR* pNMHDR, LRESULT* pResult) {
    // The shared handling runs first, so m_hCurrent already names the newly selected item.
    OnSelChanged(pNMHDR, pResult);
    if (!IsGroupDialogOpen())
        return;
    auto* pGroup = dynamic_cast<_CGroup*>(GetGroupOfItem(m_hCurrent));
    const int kind = GetItemType(m_hCurrent);
    // Contacts and the top item give no group, so the dialog is hidden below.
    if (kind != KindGroup && kind != KindFileRoot)
        pGroup = nullptr;
    _CGroup* pShown = m_pGroupDialog->GetGroup();
    // Reselecting the shown group keeps the dialog as it is, including its unsaved edits.
    if (pGroup == pShown && pGroup != nullptr)
        return;
    // Leaving a modified group asks question 255. Answering No drops the edits, because the dialog
    // is reloaded or forgets the group below.
    if (pShown != nullptr && m_pGroupDialog->IsModified() &&
        AfxMessageBox(LoadText(255), MB_YESNO | MB_ICONQUESTION) == IDYES)
        ApplyGroupDialog();
    if (pGroup != nullptr) {
        m_pGroupDialog->Exchange(pGroup, TRUE);
        m_pGroupDialog->ShowWindow(SW_SHOW);
    } else {
        // The dialog lets go of its group and is only hidden, not destroyed.
        if (pShown != nullptr)
            m_pGroupDialog->ForgetGroup(pShown);
        m_pGroupDialog->ShowWindow(SW_HIDE);
    }
}

BOOL CLeftView::CloseFile(CFileInfo* pInfo, BOOL bQuiet, BOOL bAskSave) {
    if (pInfo != nullptr && m_pGroupDialog != nullptr && m_pGroupDialog->GetGroup() != nullptr) {
        CGroup* pRoot = m_pGroupDialog->GetGroup();
        // The dialog's group is climbed up to its root so it can be compared with the closing
        // book's root group. Groups of other books leave the dialog alone.
        while (pRoot->GetParent() != nullptr)
            pRoot = pRoot->GetParent();
        if (pRoot == GetRootGroup(pInfo->pDoc)) {
            // Changes typed into the dialog go into the book before its save prompt, when the
            // user wants them; forgetting the group would drop them unasked. The label changes
            // in place: the selection stays put while the book closes.
            if (bAskSave && !bQuiet && IsGroupDialogOpen() && m_pGroupDialog->IsModified() &&
                AfxMessageBox(LoadText(255), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                _CGroup* pGroup = m_pGroupDialog->GetGroup();
                BOOL bNameChanged = FALSE;
                if (m_pGroupDialog->Exchange(pGroup, FALSE, &bNameChanged)) {
                    MarkDocumentModified(pInfo->pDoc);
                    auto hItem = (HTREEITEM)pGroup->GetTreeItem();
                    if (bNameChanged && hItem != nullptr && Tree().IsValidItem(hItem))
                        m_groupHelper.UpdateItemText(hItem);
                }
            }
            // The dialog forgets the group whether or not its changes were stored, even when its
            // window is already gone.
            m_pGroupDialog->ForgetGroup(m_pGroupDialog->GetGroup());
            if (m_pGroupDialog->m_hWnd != nullptr)
                m_pGroupDialog->ShowWindow(SW_HIDE);
        }
    }
    // The shared close runs in every case, after the dialog has let go of any group of this book.
    return CGroupTreeView::CloseFile(pInfo, bQuiet, bAskSave);
}
