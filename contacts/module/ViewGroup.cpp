/*
 * Shows the group selected in the document as icons in a folder bar, which sits left of a static
 * splitter whose right pane is a persons box. OnUpdate refills the icons from the current group
 * and passes the update on to the box, which has no document of its own. Commands act on the
 * selected or hot icon. Email uses the contact's link source; SMS, open and go-up are handed to
 * the owner (or parent) window, treated as the tree. OnCmdMsg lets the box take commands first
 * while it has the focus.
 */
#include "contacts/module/ViewGroup.h"

#include "contacts/ContactGroup.h"
#include "contacts/Person.h"
#include "contacts/PersonFields.h"
#include "contacts/SmsDoc.h"
#include "contacts/ui/FieldValueActions.h"
#include "contacts/ui/LeftView.h"
#include "contacts/ui/ViewPersonsBox.h"
#include "contacts/ui/ViewPsnInfo.h"
#include "ui/ContentView.h"
#include "ui/GroupTreeView.h"
#include "ui/KovMenu.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CViewGroup, CView)

BEGIN_MESSAGE_MAP(CViewGroup, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_CONTENTVIEW_NOTIFY, &CViewGroup::OnContentNotify)
ON_COMMAND(CViewGroup::ID_SEND_EMAIL, &CViewGroup::OnSendEmail)
ON_COMMAND(CViewGroup::ID_SEND_SMS, &CViewGroup::OnSendSms)
ON_COMMAND(CViewGroup::ID_OPEN, &CViewGroup::OnOpen)
ON_COMMAND(CViewGroup::ID_GO_UP, &CViewGroup::OnGoUp)
ON_COMMAND_RANGE(CViewGroup::ID_SMALL_ICONS, CViewGroup::ID_LARGE_ICONS, &CViewGroup::OnIconSize)
ON_UPDATE_COMMAND_UI(CViewGroup::ID_SEND_SMS, &CViewGroup::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CViewGroup::ID_SEND_EMAIL, &CViewGroup::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CViewGroup::ID_OPEN, &CViewGroup::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CViewGroup::ID_GO_UP, &CViewGroup::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(CViewGroup::ID_SMALL_ICONS, CViewGroup::ID_LARGE_ICONS,
                           &CViewGroup::OnUpdateCommand)
END_MESSAGE_MAP()

namespace {

constexpr UINT kContentViewId = 1001;

// A link stands for its source; one whose source is gone stands for itself.
_CPerson* SourceOf(_CPerson* pPerson) {
    if (pPerson == nullptr || !pPerson->IsVirtual())
        return pPerson;
    // dynamic_cast also turns a source that is not a person into null, which then falls back to
    // the link itself.
    auto* pSource = dynamic_cast<_CPerson*>(pPerson->GetVirtualSource());
    return pSource != nullptr ? pSource : pPerson;
}

} // namespace

CViewGroup::CViewGroup() = default;

// Counts only contents that are persons, plus the subgroups. One of four resource strings is
// chosen by which counts are nonzero: 3 contacts and 0 groups formats 266 with 3, and neither
// count gives 268 as is. The result is appended to the group's name. A null group gives an empty
// caption.
CString CViewGroup::GetCaption(_CGroup* pGroup) {
    if (pGroup == nullptr)
        return CString();
    int nContacts = 0;
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;)
        if (dynamic_cast<_CPerson*>(pGroup->GetNextContent(pos)) != nullptr)
            ++nContacts;
    const int nGroups = pGroup->GetSubgroupCount();
    CString format, counts;
    if (nContacts > 0 && nGroups > 0) {
        format.LoadString(265);
        counts.Format(format, nContacts, nGroups);
    } else if (nContacts > 0) {
        format.LoadString(266);
        counts.Format(format, nContacts);
    } else if (nGroups > 0) {
        format.LoadString(267);
        counts.Format(format, nGroups);
    } else {
        counts.LoadString(268);
    }
    return pGroup->GetName() + counts;
}

// A failed splitter or content view still returns 0, so the view exists without them; the members
// below test m_pContent or the splitter's window before using them.
int CViewGroup::OnCreate(LPCREATESTRUCT lpcs) {
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    if (!m_splitter.CreateStatic(this, 1, 2))
        return 0;
    // The bar takes pane (0,0)'s ID, so the splitter lays it out as that pane.
    m_outbar.Create(&m_splitter, WS_CHILD | WS_VISIBLE, (UINT)m_splitter.IdFromRowCol(0, 0));
    m_splitter.SetColumnInfo(0, kOutbarWidth, 0);
    // The inner views join no document: this view passes its updates on.
    CCreateContext context;
    m_splitter.CreateView(0, 1, RUNTIME_CLASS(CViewPersonsBox), CSize(0, 0), &context);
    // Only a placeholder width of 20; OnSize shares out the real widths.
    m_splitter.SetColumnInfo(1, 20, 20);

    m_pContent = new CContentView;
    // The content view is a child of the bar and becomes its page at the AddPageWnd call below.
    if (!m_pContent->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_outbar, kContentViewId)) {
        delete m_pContent;
        m_pContent = nullptr;
        return 0;
    }
    m_pContent->SetOwner(this);
    MakeContactImages(m_largeImages, 32);
    MakeContactImages(m_smallImages, 16);
    // Index 1 is the large list and 0 the small one; layout TRUE is the large-icon layout, as
    // OnIconSize sets it for ID_LARGE_ICONS.
    m_pContent->SetImageList(&m_largeImages, 1);
    m_pContent->SetImageList(&m_smallImages, 0);
    m_pContent->SetIconLayout(TRUE);
    m_outbar.AddPageWnd(m_pContent);
    m_outbar.SelectFolder(0, FALSE);
    return 0;
}

// Null before the splitter window exists, or when pane (0,1) is not a CViewPersonsBox.
CViewPersonsBox* CViewGroup::GetPersonsBox() const {
    return m_splitter.GetSafeHwnd() != nullptr
               ? dynamic_cast<CViewPersonsBox*>(m_splitter.GetPane(0, 1))
               : nullptr;
}

// A null window leaves this view's owner as it is, but points the box's notifications back at this
// view.
void CViewGroup::SetNotifyWnd(CWnd* pWnd) {
    if (pWnd != nullptr)
        SetOwner(pWnd);
    if (CViewPersonsBox* pBox = GetPersonsBox())
        pBox->SetNotifyWnd(pWnd != nullptr ? pWnd : this);
}

// Runs once; OnUpdate calls it when the framework has not done so yet.
void CViewGroup::OnInitialUpdate() {
    if (m_bInitialized)
        return;
    m_bInitialized = TRUE;
    if (CViewPersonsBox* pBox = GetPersonsBox())
        pBox->OnInitialUpdate();
}

_CGroup* CViewGroup::CurrentGroup() const {
    auto* pDoc = dynamic_cast<CSmsDoc*>(GetDocument());
    return pDoc != nullptr ? pDoc->GetSelectedGroup() : nullptr;
}

void CViewGroup::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    if (!m_bInitialized)
        OnInitialUpdate();
    // Anything but a group leaves the view as it was.
    if (_CGroup* pGroup = CurrentGroup())
        Fill(pGroup);
    // Skipped when the box is the sender, so the box never gets its own update back.
    if (CViewPersonsBox* pBox = GetPersonsBox(); pBox != nullptr && pSender != pBox)
        pBox->OnUpdate(pSender, lHint, pHint);
}

// pGroup must not be null: the caption tolerates null, but the loop dereferences it.
void CViewGroup::Fill(_CGroup* pGroup) {
    m_outbar.SetFolderCaption(0, GetCaption(pGroup), TRUE);
    if (m_pContent == nullptr)
        return;
    m_pContent->DeleteAllItems();
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
        auto* pPerson = dynamic_cast<_CPerson*>(pGroup->GetNextContent(pos));
        if (pPerson == nullptr)
            continue;
        int image = 0, selImage = 0;
        // The icon follows the sex of the link's source, so a link looks like the contact it
        // stands for, while the label keeps the link's own name.
        CLeftView::ContactImages(SourceOf(pPerson)->GetInfo().m_personal.nSex, image, selImage);
        // The person pointer is stored as item data and read back by GetTargetPerson.
        m_pContent->AddItem(image, image, pPerson->GetName(), static_cast<CObject*>(pPerson));
    }
    m_pContent->UpdateScrollButtons(FALSE);
    m_pContent->Invalidate();
    m_outbar.Invalidate();
}

// With no selection the hot icon is used, so commands can act on the icon under the mouse. If both
// are -1, the result is null.
_CPerson* CViewGroup::GetTargetPerson() const {
    if (m_pContent == nullptr)
        return nullptr;
    int nItem = m_pContent->GetCurSel();
    if (nItem < 0)
        nItem = m_pContent->GetHotItem();
    if (nItem < 0)
        return nullptr;
    return dynamic_cast<_CPerson*>(static_cast<CObject*>(m_pContent->GetItemData(nItem)));
}

void CViewGroup::OnDraw(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_3DFACE));
}

void CViewGroup::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (m_splitter.GetSafeHwnd() == nullptr || cx <= 0 || cy <= 0)
        return;
    // A new height shares the columns out again; a new width keeps the user's bar.
    if (cy != m_nLastHeight) {
        m_nLastHeight = cy;
        // cx=800 gives left=min(200,160)=160 and right=640; cx=400 gives 100 and 300. The right
        // column never gets less than 20.
        const int left = std::min(cx / 4, 160);
        m_splitter.SetColumnInfo(0, left, 0);
        m_splitter.SetColumnInfo(1, std::max(cx - left, 20), 20);
    }
    // Leaves a 2-pixel margin on each side; the size is kept at least 1 pixel.
    m_splitter.MoveWindow(2, 2, std::max(cx - 4, 1), std::max(cy - 4, 1));
    m_splitter.RecalcLayout();
    m_outbar.LayoutFolderWnds();
}

void CViewGroup::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    ReturnFocus(this, pOldWnd);
}

// The owner set through SetNotifyWnd wins; otherwise the parent.
CWnd* CViewGroup::Tree() {
    CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner : GetParent();
}

void CViewGroup::SelectInTree(DWORD_PTR hItem) {
    if (CWnd* pTree = Tree())
        pTree->SendMessage(WM_GROUPVIEW_SELECTITEM, 0, (LPARAM)hItem);
}

LRESULT CViewGroup::OnContentNotify(WPARAM wParam, LPARAM lParam) {
    // A newly selected icon selects its contact's row in the box list; sending an SMS to an
    // icon is left to the message composer, which this view does not offer.
    if (wParam == (WPARAM)CContentView::NotifySelChanged)
        if (CViewPersonsBox* pBox = GetPersonsBox())
            pBox->SelectRow((int)(short)HIWORD((DWORD)lParam));
    return 0;
}

void CViewGroup::OnSendEmail() {
    if (_CPerson* pPerson = GetTargetPerson())
        MailToCurrentAddress(*SourceOf(pPerson), TRUE);
}

void CViewGroup::OnSendSms() {
    // The tree writes the message, so that its caption and boxes follow.
    auto* pTree = dynamic_cast<CLeftView*>(Tree());
    if (_CPerson* pPerson = GetTargetPerson(); pTree != nullptr && pPerson != nullptr)
        pTree->SendSmsToContact(pPerson);
}

void CViewGroup::OnOpen() {
    if (_CPerson* pPerson = GetTargetPerson())
        SelectInTree(pPerson->GetTreeItem());
}

void CViewGroup::OnGoUp() {
    _CGroup* pGroup = CurrentGroup();
    if (pGroup == nullptr)
        return;
    CGroup* pParent = pGroup->GetParent();
    // A group without a parent sends 0 as the tree item.
    SelectInTree(pParent != nullptr ? pParent->GetTreeItem() : 0);
    if (CWnd* pTree = Tree())
        pTree->SetFocus();
}

void CViewGroup::OnIconSize(UINT nID) {
    if (m_pContent != nullptr)
        m_pContent->SetIconLayout(nID == ID_LARGE_ICONS);
}

void CViewGroup::OnUpdateCommand(CCmdUI* pCmdUI) {
    switch (pCmdUI->m_nID) {
    case ID_SEND_SMS:
        // SMS also needs CLeftView::SmsToContact() to be non-null.
        pCmdUI->Enable(GetTargetPerson() != nullptr && CLeftView::SmsToContact() != nullptr);
        break;
    case ID_SEND_EMAIL:
    case ID_OPEN:
        pCmdUI->Enable(GetTargetPerson() != nullptr);
        break;
    case ID_GO_UP:
        pCmdUI->Enable(CurrentGroup() != nullptr);
        break;
    case ID_SMALL_ICONS:
    case ID_LARGE_ICONS:
        pCmdUI->Enable(m_pContent != nullptr);
        // Large is checked while IsIconLayout() is TRUE, small while it is FALSE; both are
        // unchecked without a content view.
        pCmdUI->SetRadio(m_pContent != nullptr &&
                         m_pContent->IsIconLayout() == (pCmdUI->m_nID == ID_LARGE_ICONS));
        break;
    default:
        break;
    }
}

void CViewGroup::OnContextMenu(CWnd* pWnd, CPoint point) {
    // Only right clicks on the content view itself open a menu here.
    if (m_pContent == nullptr || pWnd != m_pContent)
        return;
    CPoint client = point;
    m_pContent->ScreenToClient(&client);
    int nItem = -1;
    const int hit = m_pContent->HitTest(client, &nItem);
    const BOOL bOnIcon = (hit == CContentView::HitImage || hit == CContentView::HitCaption) &&
                         nItem >= 0;
    // The commands act on the icon under the cursor: it becomes the selected one.
    if (bOnIcon)
        m_pContent->SetCurSel(nItem);
    // The first menu name is used over an icon, the second over empty space.
    ShowNamedPopupMenu(IDR_CONTEXT_MENUS, bOnIcon ? "个人菜单" : "个人菜单1", point,
                       TPM_LEFTALIGN | TPM_RIGHTBUTTON, this);
}

BOOL CViewGroup::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The box list takes the commands while it has the focus (its background and text colour).
    if (CViewPersonsBox* pBox = GetPersonsBox(); pBox != nullptr && FocusedAmong({pBox}))
        if (pBox->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // Commands the box leaves unhandled, or all commands while it lacks the focus, take the normal
    // view route.
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
