/*
 * Builds the user interface for contact access permissions around one table, kFields, which gives
 * each access field its dialog button id, label, group index and bit. CAccessItemButton is an
 * owner-drawn button holding one of four states, and CECTreeModifyAccess is a checkbox tree of the
 * contacts and groups being edited. CECDlgModifyAccess ties them together. On open it reads the
 * contacts' access through ReadPendingAccess into button states, and group commands set many
 * buttons at once. On OK it turns the buttons into a change mask and new values, marks the chosen
 * contacts pending and collects the chosen objects. CViewECContactAccessList is a report list of
 * the current group's contacts with one owner-drawn column per field, under a tall header whose
 * top band names each category across its columns, and it hands the access command for selected
 * friends to its owning tree view.
 */
#include "ecard/ui/ECAccessViews.h"

#include "contacts/ui/LeftView.h"
#include "ecard/ECContact.h"
#include "ecard/ECFields.h"
#include "ecard/ECGroup.h"
#include "ecard/ECUserDoc.h"
#include "ecard/ui/ECContactsTreeView.h"
#include "platform/gui/GdiPlus.h"
#include "platform/gui/HeaderCtrl.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ListCtrl.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndProc.h"

#include <algorithm>
#include <iterator>

namespace {

// One entry per access field: the dialog button id, the label, the group index and the bit tested
// and set in that group's mask. Table order, not button id order, sets both the index of each
// dialog button and the order of the list view's columns; for example, the third group lists
// button 1140 before 1137. Entries of group 4 get a dialog button but no list column.
const SECAccessField kFields[EC_ACCESS_FIELD_COUNT] = {
    {1106, "姓名", 0, 0x1},        {1107, "性别", 0, 0x2},          {1108, "昵称", 0, 0x4},
    {1109, "生日", 0, 0x8},        {1110, "爱好", 0, 0x100},        {1111, "特长", 0, 0x200},
    {1152, "头像", 0, 0x20000},    {1112, "自定义", 0, 0x400},      {1113, "手机", 0, 0x80},
    {1114, "小灵通/传呼", 0, 0x40}, {1115, "电话", 0, 0x8000},       {1116, "网络地址", 0, 0x10000},
    {1117, "QQ", 0, 0x800},        {1118, "ICQ", 0, 0x1000},        {1119, "Email", 0, 0x2000},
    {1120, "个人主页", 0, 0x4000},  {1121, "国家", 1, 0x1},          {1122, "省市", 1, 0x2},
    {1123, "城市", 1, 0x4},        {1124, "邮编", 1, 0x8},          {1125, "家庭地址", 1, 0x10},
    {1126, "家庭电话", 1, 0x20},    {1127, "家庭传真", 1, 0x40},      {1128, "配偶", 1, 0x80},
    {1129, "家庭成员", 1, 0x200},   {1130, "家庭自定义", 1, 0x100},   {1131, "单位名称", 2, 0x8000},
    {1132, "国家", 2, 0x1},        {1133, "省市", 2, 0x2},          {1134, "城市", 2, 0x4},
    {1135, "邮编", 2, 0x8},        {1136, "单位地址", 2, 0x10},      {1140, "部门", 2, 0x100},
    {1141, "职位", 2, 0x200},      {1142, "办公室", 2, 0x400},       {1137, "办公电话", 2, 0x20},
    {1138, "单位传真", 2, 0x80},    {1139, "宿舍电话", 2, 0x40},      {1143, "单位邮箱", 2, 0x1000},
    {1144, "单位主页", 2, 0x2000},  {1145, "单位自定义", 2, 0x800},   {1146, "邮编", 3, 0x1},
    {1147, "通信地址", 3, 0x2},     {1148, "通信附注", 3, 0x4},       {1153, "证件", 4, 0x1},
    {1154, "附注", 4, 0x2},        {1149, "当前位置", 5, 0x1},       {1150, "当前活动", 5, 0x2},
    {1151, "个人说明", 5, 0x4},
};

// The group commands of the dialog: id, group (-1 every group), state.
struct SGroupCommand {
    UINT nID;
    int nGroup;
    int nState;
};
// Each of the six groups has three commands, one per state, and the last three apply their state
// to every group. OnCommand scans this table in order and acts on the first id that matches.
const SGroupCommand kGroupCommands[] = {
    {1023, 0, 1}, {1025, 1, 1}, {1027, 2, 1}, {1029, 3, 1}, {1041, 4, 1}, {1031, 5, 1},
    {1024, 0, 2}, {1026, 1, 2}, {1028, 2, 2}, {1030, 3, 2}, {1042, 4, 2}, {1032, 5, 2},
    {1035, 0, 0}, {1036, 1, 0}, {1037, 2, 0}, {1038, 3, 0}, {1043, 4, 0}, {1039, 5, 0},
    {1033, -1, 1}, {1034, -1, 2}, {1040, -1, 0},
};
// The legend buttons are paired by index with kLegendStates, so kLegendIds[i] always shows state
// kLegendStates[i] and serves only as a colour key.
const UINT kLegendIds[4] = {1155, 1156, 1157, 1158};
const int kLegendStates[4] = {1, 2, 3, 0};

// The contacts of a group and its sub-groups, depth first.
template <class F>
void ForEachContact(CObject* pObject, F f) {
    // A contact is a leaf, so it is tested before the group case and ends the recursion.
    if (auto* pContact = dynamic_cast<CECContact*>(pObject)) {
        f(pContact);
        return;
    }
    // An object that is neither a contact nor a group contributes nothing.
    auto* pGroup = dynamic_cast<CGroup*>(pObject);
    if (pGroup == nullptr)
        return;
    // Direct contents come before sub-groups, so a group's own contacts are visited before any
    // nested ones.
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;)
        ForEachContact(pGroup->GetNextContent(pos), f);
    for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;)
        ForEachContact(pGroup->GetNextSubgroup(pos), f);
}

// Shown by SetAccessOfSelected when the current group is not under the friends role.
const char kNoStrangerAccess[] =
    "不能对陌生人或已注销者设置访问权限！\n当前显示的是陌生人对您的默认访问权限。（请到“我的帐户”面板中设置）";

} // namespace

const SECAccessField& GetECAccessField(int nIndex) {
    // An out-of-range index falls back to entry 0 instead of reading past the table; -1 and
    // EC_ACCESS_FIELD_COUNT both return the first field.
    return kFields[nIndex >= 0 && nIndex < EC_ACCESS_FIELD_COUNT ? nIndex : 0];
}

int GetECAccessFieldNumber(const SECAccessField& field) {
    // One blank contact is built on the first call and reused by every later lookup; it only turns
    // a group and bit into a field number through GetFieldAt.
    static CECContact probe("", FALSE);
    return probe.GetFieldAt(CategoryBit(field.nGroup), (int)field.dwBit);
}

// ---- button ----

const DWORD CAccessItemButton::kColours[4] = {0xFFC0D8F4, 0xFF39CE45, 0xFFFF1C1C, 0xFFF9EE26};

BEGIN_MESSAGE_MAP(CAccessItemButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, &CAccessItemButton::OnClicked)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CAccessItemButton::SetState(int nState) {
    // Keeps m_nState within StateKeep..StateSome, the range DrawItem uses to index kColours.
    // Setting the current state again returns early and causes no repaint.
    if (nState < StateKeep || nState > StateSome || nState == m_nState)
        return;
    m_nState = nState;
    // Before the button is subclassed there is no window, so the state is only stored and DrawItem
    // picks it up on the first paint.
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

BOOL CAccessItemButton::OnClicked() {
    // A left click toggles between all and none. From keep or some the next state is all, so some,
    // then all, then none.
    if (m_bChangeable)
        SetState(m_nState == StateAll ? StateNone : StateAll);
    return FALSE; // the dialog hears of the click too
}

void CAccessItemButton::OnRButtonDown(UINT nFlags, CPoint point) {
    // A right click resets the field to keep, which makes OnOK leave that field's change bit
    // clear.
    if (m_bChangeable)
        SetState(StateKeep);
    CButton::OnRButtonDown(nFlags, point);
}

// Paints the inner area as a vertical gradient from white to the state's colour, then draws a
// push-button frame around it and centres the caption on top.
void CAccessItemButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rect = lpDIS->rcItem;
    CRect inner = rect;
    inner.DeflateRect(2, 2);
    pDC->FillSolidRect(&inner, RGB(255, 255, 255));
    {
        // The block ends the GDI+ Graphics object before the same DC is used again by the GDI
        // calls below.
        Gdiplus::Graphics g(pDC);
        // The brush rectangle is kept at least 1 by 1; a 3-pixel-high button deflated by 2 on each
        // side has an inner height of -1, which becomes 1 here.
        Gdiplus::LinearGradientBrush brush(
            Gdiplus::Rect(inner.left, inner.top, std::max(1, inner.Width()),
                          std::max(1, inner.Height())),
            Gdiplus::Color(255, 255, 255, 255), Gdiplus::Color(kColours[m_nState]),
            Gdiplus::LinearGradientModeVertical);
        g.FillRectangle(&brush, inner.left, inner.top, inner.Width(), inner.Height());
    }
    const BOOL bPushed = (lpDIS->itemState & ODS_SELECTED) != 0;
    UINT frame = DFCS_BUTTONPUSH;
    if (bPushed)
        frame |= DFCS_PUSHED;
    if (lpDIS->itemState & ODS_DISABLED)
        frame |= DFCS_INACTIVE;
    CRect edge = rect;
    pDC->SaveDC();
    // With the inner rectangle clipped out, DrawFrameControl draws only the border and cannot
    // paint its face over the gradient. SaveDC and RestoreDC put the clip region back afterwards.
    pDC->ExcludeClipRect(&inner);
    pDC->DrawFrameControl(&edge, DFC_BUTTON, frame);
    pDC->RestoreDC(-1);
    CString text;
    GetWindowText(text);
    CRect textRect = inner;
    // A pressed button shifts its text one pixel right and down to look pushed in.
    if (bPushed)
        textRect.OffsetRect(1, 1);
    CFont* pOld = pDC->SelectObject(GetFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor((lpDIS->itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                                                         : GetSysColor(COLOR_BTNTEXT));
    pDC->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font is restored only when SelectObject returned one.
    if (pOld != nullptr)
        pDC->SelectObject(pOld);
}

// ---- tree ----

BEGIN_MESSAGE_MAP(CECTreeModifyAccess, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CECTreeModifyAccess::OnCustomDraw)
END_MESSAGE_MAP()

void CECTreeModifyAccess::Fill(const std::vector<CObject*>& objects, BOOL bDefault) {
    // Check boxes and lines are added each time Fill runs, and the image list is created only on
    // the first call.
    ModifyStyle(0, TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                       TVS_SHOWSELALWAYS);
    SetBkColor(RGB(255, 255, 255));
    if (m_images.GetSafeHandle() == nullptr)
        MakeContactImages(m_images, 16);
    SetImageList(&m_images, TVSIL_NORMAL);
    // The draw helper needs the tree to place the text that OnCustomDraw adds after each item.
    m_drawHelper.m_pTree = this;
    DeleteAllItems();
    // The map is cleared with the items so that FindItemOf never hands out a handle of a deleted
    // item.
    m_items.clear();
    // The root is the only item without item data, and its label depends on whether strangers'
    // default access or chosen friends are being edited.
    HTREEITEM hRoot = InsertItem(bDefault ? "所有陌生人" : "待设置访问权限的好友", 3, 3);
    for (CObject* pObject : objects)
        InsertObject(hRoot, pObject, 0);
    // Every item starts checked, so unless the user unchecks something, every contact counts as
    // chosen.
    SetCheckDeep(hRoot, TRUE);
    Expand(hRoot, TVE_EXPAND);
    // With a single group passed in, that group is expanded as well as the root, so its members
    // show at once.
    if (objects.size() == 1 && dynamic_cast<CGroup*>(objects.front()) != nullptr)
        if (HTREEITEM hGroup = FindItemOf(objects.front()))
            Expand(hGroup, TVE_EXPAND);
}

// Contacts become leaf items with an image chosen by sex, and groups become items whose sub-groups
// are inserted before their contacts. Each item's data is the object itself, and m_items maps the
// object back to its item for IsChosen and OnOK.
void CECTreeModifyAccess::InsertObject(HTREEITEM hParent, CObject* pObject, int nDepth) {
    if (auto* pContact = dynamic_cast<CECContact*>(pObject)) {
        int image = 0, selImage = 0;
        CLeftView::ContactImages(pContact->GetInfo().m_personal.nSex, image, selImage);
        HTREEITEM h = InsertItem(GetContactLabel(*pContact), image, selImage, hParent);
        SetItemData(h, (DWORD_PTR)pObject);
        m_items[pObject] = h;
        return;
    }
    auto* pGroup = dynamic_cast<CGroup*>(pObject);
    if (pGroup == nullptr)
        return;
    HTREEITEM h = InsertItem(pGroup->GetName(), CLeftView::ImgGroup, CLeftView::ImgGroup, hParent);
    SetItemData(h, (DWORD_PTR)pObject);
    m_items[pObject] = h;
    // Three levels deep; a deeper contact goes with its nearest shown group.
    if (nDepth >= 2)
        return;
    for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;)
        InsertObject(h, pGroup->GetNextSubgroup(pos), nDepth + 1);
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;)
        InsertObject(h, pGroup->GetNextContent(pos), nDepth + 1);
}

HTREEITEM CECTreeModifyAccess::FindItemOf(const CObject* pObject) const {
    auto it = m_items.find(pObject);
    return it != m_items.end() ? it->second : nullptr;
}

// Sets the check on an item and its whole subtree, depth first. A null item, such as a failed
// FindItemOf, does nothing.
void CECTreeModifyAccess::SetCheckDeep(HTREEITEM hItem, BOOL bCheck) {
    if (hItem == nullptr)
        return;
    SetCheck(hItem, bCheck);
    for (HTREEITEM h = GetChildItem(hItem); h != nullptr; h = GetNextSiblingItem(h))
        SetCheckDeep(h, bCheck);
}

// A contact shown in the tree answers with its own check box. Otherwise the nearest ancestor group
// that has an item answers, and a contact with no shown ancestor is never chosen.
BOOL CECTreeModifyAccess::IsChosen(const CECContact* pContact) const {
    if (HTREEITEM h = FindItemOf(pContact))
        return GetCheck(h);
    for (const CGroup* p = pContact->GetParent(); p != nullptr; p = p->GetParent())
        if (HTREEITEM h = FindItemOf(p))
            return GetCheck(h);
    return FALSE;
}

void CECTreeModifyAccess::OnLButtonDown(UINT nFlags, CPoint point) {
    UINT flags = 0;
    HTREEITEM hItem = HitTest(point, &flags);
    // A click on a check box toggles the whole subtree and selects the item. The click is consumed
    // so the control's own toggle cannot also flip that box; the parent's check is not recomputed
    // when a child changes.
    if (hItem != nullptr && (flags & TVHT_ONITEMSTATEICON)) {
        SetCheckDeep(hItem, !GetCheck(hItem));
        SelectItem(hItem);
        return;
    }
    CTreeCtrl::OnLButtonDown(nFlags, point);
}

// Asks for per-item notifications, then for a post-paint pass on each item, and in that pass draws
// extra text after the label: the uid in blue for a contact, and two content counts in a different
// colour for a group.
void CECTreeModifyAccess::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        *pResult = CDRF_NOTIFYPOSTPAINT;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        auto hItem = (HTREEITEM)cd->nmcd.dwItemSpec;
        auto* pObject = reinterpret_cast<CObject*>(GetItemData(hItem));
        CString text;
        COLORREF colour = RGB(0, 0, 255);
        if (auto* pContact = dynamic_cast<CECContact*>(pObject)) {
            text.Format("(%u)", pContact->m_nUid);
        } else if (auto* pGroup = dynamic_cast<CGroup*>(pObject)) {
            colour = 0x2D40D4;
            FormatItemCount(pGroup->GetContentCount(FALSE, TRUE),
                            pGroup->GetContentCount(TRUE, TRUE), text);
        }
        // The root and any other item whose data is neither a contact nor a group leaves the text
        // empty and gets nothing drawn.
        if (!text.IsEmpty())
            m_drawHelper.DrawTextAfterItem(CDC::FromHandle(cd->nmcd.hdc), hItem, text, colour, 2);
    }
}

// ---- dialog ----

CECDlgModifyAccess::CECDlgModifyAccess(CECUser* pUser, const std::vector<CObject*>& objects,
                                       CWnd* pParent)
    : CDialog(IDD, pParent), m_pUser(pUser), m_objects(objects) {
    // One button per kFields entry, index-aligned with the table, so m_buttons[i] is always the
    // button of kFields[i].
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i)
        m_buttons.push_back(std::make_unique<CAccessItemButton>(TRUE));
}

CECDlgModifyAccess::~CECDlgModifyAccess() = default;

// Searches the field buttons first and then the legends; an id in neither table gives null.
CAccessItemButton* CECDlgModifyAccess::FindButton(UINT nID) {
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i)
        if (kFields[i].nButtonId == nID)
            return m_buttons[(size_t)i].get();
    for (int i = 0; i < 4; ++i)
        if (kLegendIds[i] == nID)
            return &m_legends[i];
    return nullptr;
}

void CECDlgModifyAccess::MergeObject(CObject* pObject, BOOL& bFirst) {
    // bFirst is passed by reference through every contact of every object, so one merge spans the
    // whole selection and only the very first contact starts it.
    ForEachContact(pObject, [&](CECContact* pContact) {
        ReadPendingAccess(*pContact, m_values, m_common, bFirst);
    });
}

BOOL CECDlgModifyAccess::OnInitDialog() {
    CDialog::OnInitDialog();
    // The controls are subclassed before any state is set, so SetState finds real windows to
    // invalidate.
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i)
        m_buttons[(size_t)i]->SubclassDlgItem(kFields[i].nButtonId, this);
    for (int i = 0; i < 4; ++i)
        m_legends[i].SubclassDlgItem(kLegendIds[i], this);
    m_tree.SubclassDlgItem(IDC_TREE, this);

    m_values.Clear();
    m_common.Clear();
    // With objects, their contacts' access is read into m_values and m_common. With none, the
    // dialog edits the strangers' default, so the user's own access is loaded and m_common is set
    // to -1, which sets every bit and marks every field as common.
    if (!m_objects.empty()) {
        BOOL bFirst = TRUE;
        for (CObject* pObject : m_objects)
            MergeObject(pObject, bFirst);
    } else {
        if (m_pUser != nullptr)
            m_values = m_pUser->m_access;
        m_common.SetAll(-1);
        SetWindowText("设置陌生人对我的访问权限(即默认访问权限)");
    }
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i) {
        const SECAccessField& f = kFields[i];
        // A field whose bit is clear in m_common shows some; otherwise its bit in m_values picks
        // all or none. For example, with m_common at -1 and m_values[0] holding 0x2, the second
        // field shows all.
        const BOOL bCommon = ((DWORD)m_common[f.nGroup] & f.dwBit) != 0;
        const BOOL bSet = ((DWORD)m_values[f.nGroup] & f.dwBit) != 0;
        m_buttons[(size_t)i]->SetState(!bCommon ? CAccessItemButton::StateSome
                                       : bSet   ? CAccessItemButton::StateAll
                                                : CAccessItemButton::StateNone);
    }
    for (int i = 0; i < 4; ++i)
        m_legends[i].SetState(kLegendStates[i]);
    // The tree is filled only when the template holds an IDC_TREE control, and it uses the
    // strangers' root label when no objects were given.
    if (m_tree.GetSafeHwnd() != nullptr)
        m_tree.Fill(m_objects, m_objects.empty());
    return TRUE;
}

// A negative group means every field. SetState skips buttons already in that state.
void CECDlgModifyAccess::SetGroupState(int nGroup, int nState) {
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i)
        if (nGroup < 0 || kFields[i].nGroup == nGroup)
            m_buttons[(size_t)i]->SetState(nState);
}

BOOL CECDlgModifyAccess::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only clicks on the group commands in kGroupCommands are handled here and stop at TRUE.
    // Clicks on field buttons fall through to CDialog after the button's own reflected handler has
    // changed its state.
    if (HIWORD(wParam) == BN_CLICKED)
        for (const SGroupCommand& c : kGroupCommands)
            if (c.nID == LOWORD(wParam)) {
                SetGroupState(c.nGroup, c.nState);
                return TRUE;
            }
    return CDialog::OnCommand(wParam, lParam);
}

void CECDlgModifyAccess::MarkObject(CObject* pObject) {
    // Every contact ends up with the pending status on if the tree chooses it and off if not, so
    // an earlier mark cannot survive an unchecked box.
    ForEachContact(pObject, [this](CECContact* pContact) {
        const DWORD pending = CECContact::STATUS_ACCESS_PENDING;
        pContact->UpdateStatus(m_tree.IsChosen(pContact) ? pending : 0, pending);
    });
}

// Builds m_changes as the set of fields the user decided and applies the decision to m_values. For
// example, a field of group 0 with bit 0x2 in state none sets 0x2 in m_changes[0] and clears it in
// m_values[0], while keep or some leave the value bit alone and the change bit clear.
void CECDlgModifyAccess::OnOK() {
    m_changes.Clear();
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i) {
        const SECAccessField& f = kFields[i];
        DWORD& changes = reinterpret_cast<DWORD&>(m_changes[f.nGroup]);
        DWORD& values = reinterpret_cast<DWORD&>(m_values[f.nGroup]);
        switch (m_buttons[(size_t)i]->GetState()) {
        case CAccessItemButton::StateAll:
            changes |= f.dwBit;
            values |= f.dwBit;
            break;
        case CAccessItemButton::StateNone:
            changes |= f.dwBit;
            values &= ~f.dwBit;
            break;
        default:
            changes &= ~f.dwBit;
            break;
        }
    }
    // Every contact of the objects is marked, shown in the tree or not: a mark left from an
    // earlier change would otherwise be sent again.
    m_chosen.clear();
    // An object is kept in m_chosen when any of its contacts is now pending or when its own tree
    // item is checked, so a checked group with no contacts still counts.
    for (CObject* pObject : m_objects) {
        MarkObject(pObject);
        HTREEITEM h = m_tree.FindItemOf(pObject);
        BOOL bAny = FALSE;
        ForEachContact(pObject, [&](CECContact* pContact) {
            bAny = bAny || (pContact->m_dwStatus & CECContact::STATUS_ACCESS_PENDING) != 0;
        });
        if (bAny || (h != nullptr && m_tree.GetCheck(h)))
            m_chosen.push_back(pObject);
    }
    CDialog::OnOK();
}

// ---- access table ----

namespace {

// Header cell colours: the personal, work and state columns, the family and communication
// columns, and the name column.
const COLORREF kSchemeA[2] = {RGB(0xF4, 0xF8, 0xFF), RGB(0x9C, 0xBC, 0xE8)};
const COLORREF kSchemeB[2] = {RGB(0xFF, 0xFA, 0xEE), RGB(0xE8, 0xC8, 0x8C)};
const COLORREF kSchemeName[2] = {RGB(0xFF, 0xFF, 0xFF), RGB(0xC8, 0xC8, 0xC8)};

// Column 0 or below gets the name scheme. Otherwise the first category row whose column range
// holds the column decides: rows 1 and 3 use scheme B and the rest use A, and a column outside
// every range uses A.
const COLORREF* SchemeOfColumn(int nColumn) {
    if (nColumn <= 0)
        return kSchemeName;
    for (int r = 0; r < EC_CATEGORY_ROW_COUNT; ++r) {
        const SECCategoryRow& row = GetECCategoryRow(r);
        if (nColumn >= row.nFirstColumn && nColumn <= row.nLastColumn)
            return (r == 1 || r == 3) ? kSchemeB : kSchemeA;
    }
    return kSchemeA;
}

void FillGradient(CDC* pDC, const CRect& rect, COLORREF from, COLORREF to) {
    // Empty rectangles are skipped, so the brush is never given a zero width or height.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    Gdiplus::Graphics g(pDC);
    Gdiplus::LinearGradientBrush brush(
        Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height()),
        Gdiplus::Color(GetRValue(from), GetGValue(from), GetBValue(from)),
        Gdiplus::Color(GetRValue(to), GetGValue(to), GetBValue(to)),
        Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&brush, rect.left, rect.top, rect.Width(), rect.Height());
}

// Gives the header its tall band.
LRESULT AccessHeaderProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Replaces the header's own layout answer: the header is placed at the top of the given
    // rectangle with the full width and kHeaderHeight, and that height is taken off the rectangle
    // so the list's rows start below it. A layout call lacking either pointer returns FALSE, and
    // every other message goes to the previous window procedure.
    if (message == HDM_LAYOUT && lParam != 0) {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (layout->prc == nullptr || layout->pwpos == nullptr)
            return FALSE;
        RECT& rc = *layout->prc;
        *layout->pwpos = WINDOWPOS{hWnd, nullptr, (int)rc.left, (int)rc.top,
                                   (int)(rc.right - rc.left),
                                   CViewECContactAccessList::kHeaderHeight, 0};
        rc.top += CViewECContactAccessList::kHeaderHeight;
        return TRUE;
    }
    return AfxCallPreviousWndProc(&AccessHeaderProc, hWnd, message, wParam, lParam);
}

} // namespace

IMPLEMENT_DYNCREATE(CViewECContactAccessList, CListView)

BEGIN_MESSAGE_MAP(CViewECContactAccessList, CListView)
ON_WM_DRAWITEM()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(NM_DBLCLK, &CViewECContactAccessList::OnDblClk)
ON_COMMAND(1521, &CViewECContactAccessList::OnCmdSetAccess)
ON_UPDATE_COMMAND_UI(1521, &CViewECContactAccessList::OnUpdateSetAccess)
END_MESSAGE_MAP()

CViewECContactAccessList::CViewECContactAccessList() {
    // The colours are read once, when the view is constructed.
    m_textColour = GetSysColor(COLOR_WINDOWTEXT);
    m_backColour = GetSysColor(COLOR_WINDOW);
}

CViewECContactAccessList::~CViewECContactAccessList() = default;

CECUserDoc* CViewECContactAccessList::GetUserDoc() const {
    return dynamic_cast<CECUserDoc*>(GetDocument());
}

CECContactsTreeView* CViewECContactAccessList::GetTree() const {
    return dynamic_cast<CECContactsTreeView*>(GetOwner());
}

// Turns a field label into a vertical caption for a narrow column. Everything from '(' on is
// dropped, '-' is removed, and each character goes on its own line. For example, "A-B(x)" becomes
// "AB" and then "A\nB".
CString CViewECContactAccessList::GetColumnLabel(const char* pszName) {
    CString name = pszName;
    const int cut = name.Find('(');
    if (cut >= 0)
        name = name.Left(cut);
    name.Remove('-');
    // A character a line: a GBK lead byte keeps its trail byte.
    CString out;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (!out.IsEmpty())
            out += "\n";
        out += name[i];
        // A byte of 0x81 or more is treated as a lead byte and kept together with the next byte on
        // the same line; a lead byte at the very end stands alone.
        if ((unsigned char)name[i] >= 0x81 && i + 1 < name.GetLength())
            out += name[++i];
    }
    return out;
}

int CViewECContactAccessList::GetColumnField(int nColumn) const {
    // Column 0 maps to -1 through m_fields[0], and any column outside the table also gives -1.
    return nColumn >= 0 && nColumn < (int)m_fields.size() ? m_fields[(size_t)nColumn] : -1;
}

void CViewECContactAccessList::OnInitialUpdate() {
    // The view is set up only once; later calls return before adding columns a second time.
    if (m_bFirstUpdate)
        return;
    m_bFirstUpdate = TRUE;
    CListView::OnInitialUpdate();
    CListCtrl& list = GetListCtrl();
    // Label editing is switched off, and the list becomes an owner-drawn report whose rows are
    // painted by DrawItem.
    list.ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS,
                     LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS);
    MakeContactImages(m_contactImages, 16);
    list.SetImageList(&m_contactImages, LVSIL_SMALL);
    // The same image list serves as the state images, which DrawItem draws from it with the
    // 1-based state index less one.
    list.SetImageList(&m_contactImages, LVSIL_STATE);
    m_icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
    // Index 0 must be the readable icon and index 1 the hidden one, because DrawItem picks 0 or 1
    // from IsReadable. A load or add that fails is replaced by the application icon to keep that
    // pairing.
    for (UINT id : {(UINT)IDI_READABLE, (UINT)IDI_HIDDEN}) {
        HICON h = ::LoadIcon(nullptr, MAKEINTRESOURCE(id));
        if (h == nullptr || m_icons.Add(h) < 0)
            m_icons.Add(::LoadIcon(nullptr, IDI_APPLICATION));
    }
    // m_fields[c] holds the kFields index shown in column c, with -1 for the name column.
    m_fields.assign(1, -1);
    list.InsertColumn(0, "联系人", LVCFMT_LEFT, 100);
    int nColumn = 1;
    for (int i = 0; i < EC_ACCESS_FIELD_COUNT; ++i) {
        const SECAccessField& f = kFields[i];
        if (f.nGroup == 4)
            continue; // the other information has no column
        list.InsertColumn(nColumn++, f.pszLabel, LVCFMT_CENTER, 20);
        m_fields.push_back(i);
    }
    if (CHeaderCtrl* pHeader = list.GetHeaderCtrl()) {
        // The hook gives the header its tall band, and owner draw sends each header cell to
        // DrawHeaderItem.
        AfxHookWndProc(pHeader->m_hWnd, &AccessHeaderProc);
        for (int c = 0; c < pHeader->GetItemCount(); ++c) {
            HDITEM item{};
            item.mask = HDI_FORMAT | HDI_LPARAM;
            item.fmt = HDF_OWNERDRAW;
            // Each header item's lParam holds the field number of its column, or -1 for the name
            // column.
            item.lParam = c == 0 ? -1 : GetECAccessFieldNumber(kFields[m_fields[(size_t)c]]);
            pHeader->SetItem(c, &item);
        }
    }
    // The band height changed: the rows go below it.
    CRect rc;
    list.GetClientRect(&rc);
    list.SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    Fill();
}

void CViewECContactAccessList::OnUpdate(CView* pSender, LPARAM lHint, CObject*) {
    // Updates sent by this view are ignored, as are non-zero hints without the 0x2000 bit. For
    // example, a hint of 0x2001 refills the list and 0x0001 does not; a hint of 0 always refills.
    if (pSender == this || (lHint != 0 && (lHint & 0x2000) == 0))
        return;
    Fill();
}

// Lists only the direct contacts of the document's current object, and only when that object is a
// CECGroup; sub-groups are not descended. Each row's data is the contact as a CObject pointer,
// which DrawItem and SetAccessOfSelected read back.
void CViewECContactAccessList::Fill() {
    CListCtrl& list = GetListCtrl();
    CECUserDoc* pDoc = GetUserDoc();
    auto* pGroup = pDoc != nullptr ? dynamic_cast<CECGroup*>(pDoc->GetCurrentObject()) : nullptr;
    if (pGroup == nullptr || list.GetSafeHwnd() == nullptr)
        return;
    // Redraw is off while the rows are rebuilt, and the closing Invalidate repaints once.
    list.SetRedraw(FALSE);
    list.DeleteAllItems();
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
        auto* pContact = dynamic_cast<CECContact*>(pGroup->GetNextContent(pos));
        if (pContact == nullptr)
            continue;
        int image = 0, selImage = 0;
        CLeftView::ContactImages(pContact->GetInfo().m_personal.nSex, image, selImage);
        list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list.GetItemCount(),
                        GetContactLabel(*pContact), 0, 0, image,
                        (LPARAM) static_cast<CObject*>(pContact));
    }
    list.SetRedraw(TRUE);
    list.Invalidate();
}

// Column 0, columns past the table and a null contact are never readable. A contact whose parent
// group has the friends top role answers from its own access, while any other contact answers from
// the user's default access.
BOOL CViewECContactAccessList::IsReadable(const CECContact* pContact, int nColumn) const {
    if (pContact == nullptr || nColumn <= 0 || nColumn >= (int)m_fields.size())
        return FALSE;
    const SECAccessField& f = kFields[m_fields[(size_t)nColumn]];
    auto* pParent = dynamic_cast<const CECGroup*>(pContact->GetParent());
    const BOOL bFriend = pParent != nullptr && pParent->GetTopRole() == CECGroup::ROLE_FRIENDS;
    const SECAccess* pAccess = &pContact->m_access;
    if (!bFriend) {
        CECUserDoc* pDoc = GetUserDoc();
        if (pDoc == nullptr)
            return FALSE;
        pAccess = &pDoc->GetUser().m_access;
    }
    return ((DWORD)(*pAccess)[f.nGroup] & f.dwBit) != 0;
}

void CViewECContactAccessList::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) {
    // WM_DRAWITEM arrives both for header cells and for the owner-drawn list rows, and CtlType
    // tells them apart.
    if (lpDIS->CtlType == ODT_HEADER)
        DrawHeaderItem(lpDIS);
    else
        DrawItem(lpDIS);
}

void CViewECContactAccessList::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    if (lpDIS->CtlType == ODT_HEADER) {
        DrawHeaderItem(lpDIS);
        return;
    }
    CListCtrl& list = GetListCtrl();
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const int row = (int)lpDIS->itemID;
    auto* pContact = dynamic_cast<CECContact*>(reinterpret_cast<CObject*>(list.GetItemData(row)));
    // A selected row is highlighted only while the list has the focus or keeps LVS_SHOWSELALWAYS,
    // which OnInitialUpdate sets.
    const BOOL bSelected = (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0 &&
                           (CWnd::GetFocus() == &list || (list.GetStyle() & LVS_SHOWSELALWAYS));
    const COLORREF back = bSelected ? GetSysColor(COLOR_HIGHLIGHT) : m_backColour;
    const COLORREF text = bSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_textColour;
    CRect rowRect = lpDIS->rcItem;
    pDC->FillSolidRect(&rowRect, back);
    // Column 0: the contact's icon and name.
    CRect cell;
    list.GetSubItemRect(row, 0, LVIR_BOUNDS, cell);
    // For column 0, LVIR_BOUNDS gives the whole row, so the right edge is cut back to the first
    // column's width.
    cell.right = cell.left + list.GetColumnWidth(0);
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = row;
    item.stateMask = LVIS_STATEIMAGEMASK;
    list.GetItem(&item);
    int x = cell.left + 2;
    const int iconTop = cell.top + (cell.Height() - 16) / 2;
    // The state image index sits in bits 12 to 15 and is 1-based; a state of 0x2000 gives 2 and
    // draws image 1, and 0 draws none.
    const int stateImage = (int)((item.state & LVIS_STATEIMAGEMASK) >> 12);
    if (stateImage > 0) {
        m_contactImages.Draw(pDC, stateImage - 1, CPoint(x, iconTop), ILD_TRANSPARENT);
        x += 16;
    }
    m_contactImages.Draw(pDC, item.iImage, CPoint(x, iconTop), ILD_TRANSPARENT);
    x += 18;
    CRect nameRect(x, cell.top, cell.right - 2, cell.bottom);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(text);
    pDC->DrawText(list.GetItemText(row, 0), &nameRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Each field column gets icon 0 when readable or icon 1 when not, centred in its cell. Columns
    // without a rectangle are skipped.
    for (int c = 1; c < (int)m_fields.size(); ++c) {
        CRect sub;
        if (!list.GetSubItemRect(row, c, LVIR_BOUNDS, sub))
            continue;
        const int image = IsReadable(pContact, c) ? 0 : 1;
        m_icons.Draw(pDC, image,
                     CPoint(sub.left + (sub.Width() - 16) / 2, sub.top + (sub.Height() - 16) / 2),
                     ILD_TRANSPARENT);
    }
    if (lpDIS->itemState & ODS_FOCUS)
        pDC->DrawFocusRect(&rowRect);
}

void CViewECContactAccessList::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    // Every row is 20 pixels high, which leaves room for the 16-pixel icons centred in each cell.
    lpMIS->itemHeight = 20;
}

void CViewECContactAccessList::DrawHeaderItem(LPDRAWITEMSTRUCT lpDIS) {
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CHeaderCtrl* pHeader = GetListCtrl().GetHeaderCtrl();
    const int nColumn = (int)lpDIS->itemID;
    const CRect rect = lpDIS->rcItem;
    const COLORREF* scheme = SchemeOfColumn(nColumn);
    CFont font;
    font.CreateStockObject(DEFAULT_GUI_FONT);
    CFont* pOld = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // The name column has no category band; it is one gradient cell with a centred caption over
    // the full header height.
    if (nColumn == 0) {
        FillGradient(pDC, rect, scheme[0], scheme[1]);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        CRect textRect = rect;
        pDC->DrawText("联系人", &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        pDC->SelectObject(pOld);
        return;
    }
    // The band over the column's category: its caption centred over the whole range, each
    // column drawing its share.
    CRect band(rect.left, rect.top, rect.right, rect.top + kBandHeight);
    // The top kBandHeight pixels carry the category caption; this band's gradient runs the
    // opposite way to the cell below.
    FillGradient(pDC, band, scheme[1], scheme[0]);
    for (int r = 0; r < EC_CATEGORY_ROW_COUNT && pHeader != nullptr; ++r) {
        const SECCategoryRow& row = GetECCategoryRow(r);
        if (nColumn < row.nFirstColumn || nColumn > row.nLastColumn)
            continue;
        CRect first, last;
        pHeader->GetItemRect(row.nFirstColumn, &first);
        pHeader->GetItemRect(row.nLastColumn, &last);
        // The caption is laid out over the whole range from the first to the last column of its
        // category but clipped to this column's band. For example, with a category on columns 5 to
        // 8, each of those columns paints only its slice, and together they show one centred
        // caption.
        CRect range(first.left, band.top, last.right, band.bottom);
        pDC->SaveDC();
        pDC->IntersectClipRect(&band);
        pDC->DrawText(row.name, &range, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        pDC->RestoreDC(-1);
        // The band's edge at the range's ends.
        if (nColumn == row.nFirstColumn)
            pDC->FillSolidRect(band.left, band.top, 1, band.Height(), GetSysColor(COLOR_BTNSHADOW));
    }
    // A shadow line closes the band's bottom edge.
    pDC->FillSolidRect(band.left, band.bottom - 1, band.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
    CRect cell(rect.left, band.bottom, rect.right, rect.bottom);
    FillGradient(pDC, cell, scheme[0], scheme[1]);
    pDC->Draw3dRect(&cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    // The column is clamped to the last table entry so that a header item past m_fields cannot
    // index outside it.
    CString label =
        GetColumnLabel(kFields[m_fields[(size_t)std::min<int>(nColumn, (int)m_fields.size() - 1)]]
                           .pszLabel);
    CRect textRect = cell;
    // The stacked label is drawn from the top without DT_SINGLELINE, so its line breaks put one
    // character per line.
    textRect.DeflateRect(1, 3);
    pDC->DrawText(label, &textRect, DT_CENTER | DT_TOP | DT_NOPREFIX);
    pDC->SelectObject(pOld);
}

BOOL CViewECContactAccessList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    CHeaderCtrl* pHeader = GetListCtrl().GetHeaderCtrl();
    // A non-zero result to HDN_BEGINTRACK cancels the drag, so only column 0 can be resized and
    // every field column keeps its width.
    if (nm != nullptr && pHeader != nullptr && nm->hwndFrom == pHeader->m_hWnd &&
        nm->code == HDN_BEGINTRACK) {
        // Only the name column is sized by hand.
        *pResult = reinterpret_cast<NMHEADER*>(lParam)->iItem != 0;
        return TRUE;
    }
    return CListView::OnNotify(wParam, lParam, pResult);
}

void CViewECContactAccessList::OnDblClk(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // A double-click on a selection raises the access command, which then goes through OnCmdMsg
    // like any other.
    if (GetListCtrl().GetSelectedCount() > 0)
        SendMessage(WM_COMMAND, 1521, 0);
}

void CViewECContactAccessList::OnKeyDown(UINT nChar, UINT, UINT) {
    CListCtrl& list = GetListCtrl();
    if (nChar == VK_RETURN && list.GetSelectedCount() > 0) {
        SendMessage(WM_COMMAND, 1521, 0);
        return;
    }
    // Ctrl+A selects every row; any key not handled here goes to the default handling.
    if (nChar == 'A' && GetKeyState(VK_CONTROL) < 0) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    Default();
}

void CViewECContactAccessList::SetAccessOfSelected() {
    CECContactsTreeView* pTree = GetTree();
    CECUserDoc* pDoc = GetUserDoc();
    CListCtrl& list = GetListCtrl();
    // Nothing happens without an owning tree view, a document or a selection.
    if (pTree == nullptr || pDoc == nullptr || list.GetSelectedCount() == 0)
        return;
    auto* pGroup = dynamic_cast<CECGroup*>(pDoc->GetCurrentObject());
    // A sub-group of the friends is the friends' too: its role is its nearest set one.
    if (pGroup == nullptr || pGroup->GetTopRole() != CECGroup::ROLE_FRIENDS) {
        AfxMessageBox(kNoStrangerAccess, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<CObject*> contacts;
    // Every selected row's data is collected in list order and handed to the tree view's
    // SetAccess, and the list is then repainted so the icons reflect any change.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = list.GetNextItem(row, LVNI_SELECTED))
        contacts.push_back(reinterpret_cast<CObject*>(list.GetItemData(row)));
    pTree->SetAccess(contacts);
    list.Invalidate();
}

BOOL CViewECContactAccessList::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                                        AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Without the focus and a selected row the access command is the tree's.
    CListCtrl& list = GetListCtrl();
    // Returning FALSE leaves the command unhandled by this view, so it is routed elsewhere; every
    // other id goes through normal routing.
    if (nID == 1521 && !(CWnd::GetFocus() == &list && list.GetSelectedCount() > 0))
        return FALSE;
    return CListView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CViewECContactAccessList::OnUpdateSetAccess(CCmdUI* pCmdUI) {
    CListCtrl& list = GetListCtrl();
    // The command is enabled only when an owning tree view exists, the list has the focus and a
    // row is selected.
    pCmdUI->Enable(GetTree() != nullptr && CWnd::GetFocus() == &list &&
                   list.GetSelectedCount() > 0);
}
