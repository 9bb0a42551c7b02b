/*
 * Runs the bar's two combo boxes and their WM_NOTIFY traffic with the owner. On each command-UI
 * update, SyncFromOwner asks for the selection's CHARFORMAT2 with FN_GETFORMAT and shows it,
 * unless a box has the focus. ApplyFace and ApplySize send a typed face or size back with
 * FN_SETFORMAT when a box loses the focus, a list choice ends, or Return is pressed. ReadSizeBox
 * alone judges a size text. m_bRefusingSize keeps its message from showing twice, and
 * m_sizeBox.m_nTwipsLast holds the size to fall back on.
 */
#include "notes/ui/FormatBar.h"

#include "notes/FormatRules.h"
#include "platform/base/Gbk.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <map>

IMPLEMENT_DYNAMIC(CFormatBar, CToolBar)

void CFormatBar::ShowText(CComboBox& box, const CString& text) {
    // The entry of exactly that text, else the text alone: never an entry it only begins
    // (size 1 is not 10), and nothing at all rather than the first entry.
    int n = text.IsEmpty() ? -1 : box.FindStringExact(-1, text);
    // Selection -1 clears the list choice. The text is then written into the edit part, so an
    // empty text clears the box.
    box.SetCurSel(n);
    if (n < 0)
        box.SetWindowText(text);
}

CFormatBar::CFormatBar() = default;

CFormatBar::~CFormatBar() = default;

BOOL CFormatBar::Create(CWnd* pParent, UINT nID) {
    if (!CreateEx(pParent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS,
                  CRect(0, 0, 0, 0), nID))
        return FALSE;
    // Three separators: the middle one is a gap. The outer two are widened and take the boxes'
    // ids, so GetItemRect gives the place for each box.
    const UINT buttons[3] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    SetButtons(buttons, 3);
    SetButtonInfo(0, IDC_FONTNAME, TBBS_SEPARATOR, 48 * 7);
    SetButtonInfo(1, ID_SEPARATOR, TBBS_SEPARATOR, 8);
    SetButtonInfo(2, IDC_FONTSIZE, TBBS_SEPARATOR, 10 * 7);
    CRect rc;
    GetItemRect(0, &rc);
    // The 300-pixel height is the dropped list's; the closed box keeps its own height.
    rc.bottom = rc.top + 300;
    m_fontBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT |
                         CBS_AUTOHSCROLL | WS_TABSTOP,
                     rc, this, IDC_FONTNAME);
    // The font box's row height is copied to the size box so the two boxes line up.
    const int rowHeight = CFontComboBox::GetRowHeight(m_fontBox);
    m_fontBox.LimitText(32);
    GetItemRect(2, &rc);
    rc.bottom = rc.top + 300;
    m_sizeBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | WS_TABSTOP, rc, this,
                     IDC_FONTSIZE);
    m_sizeBox.LimitText(4);
    CFontComboBox::SetRowHeight(m_sizeBox, rowHeight);
    // Filled with no face first; FillSizeBox refills the sizes for the face shown when the list
    // opens.
    FillFontBox();
    m_sizeBox.FillSizes(CString());
    return TRUE;
}

int CFormatBar::ReadSizeBox() {
    CString text;
    m_sizeBox.GetWindowText(text);
    const int twips = ParseSizeText(text);
    // A negative result other than SizeTextInvalid is returned without the range check.
    if (twips != SizeTextInvalid && (twips < 0 || IsSizeInRange(twips)))
        return twips;
    // The box loses the focus to the message box and reads again; that nested read returns
    // quietly.
    if (m_bRefusingSize)
        return SizeTextInvalid;
    // The message box takes the focus from the size box, which would read the same text again
    // on losing it: one message for one text.
    m_bRefusingSize = TRUE;
    AfxMessageBox(twips == SizeTextInvalid ? "This is not a valid number."
                                           : "The number must be between 1 and 1638.",
                  MB_ICONINFORMATION);
    m_bRefusingSize = FALSE;
    // The refused text goes; the last size accepted comes back (nothing when there was none).
    m_sizeBox.SetTwips(m_sizeBox.m_nTwipsLast);
    return SizeTextInvalid;
}

void CFormatBar::FillSizeBox() {
    // The size read first: a refused text says so and the last size accepted comes back.
    int twips = ReadSizeBox();
    const bool refused = twips == SizeTextInvalid;
    if (refused)
        twips = m_sizeBox.m_nTwipsLast;
    CString shown;
    m_fontBox.GetWindowText(shown);
    // Text that matches no entry is taken as the face name itself.
    const CFontItem* item = m_fontBox.FindItem(shown);
    m_sizeBox.FillSizes(item != nullptr ? item->face : shown);
    // The refused text goes (for nothing when no size was accepted yet).
    if (refused || twips != SizeTextEmpty)
        m_sizeBox.SetTwips(twips);
}

void CFormatBar::SetSizeText(long lTwips) {
    m_sizeBox.SetTwips(lTwips);
}

LRESULT CFormatBar::NotifyOwner(UINT code, CHARFORMAT2* pcf) {
    // Without an owner set, the parent gets the notification.
    CWnd* pOwner = GetOwner() != nullptr ? GetOwner() : GetParent();
    if (pOwner == nullptr)
        return 0;
    CHARHDR fnm{};
    fnm.hdr.hwndFrom = m_hWnd;
    fnm.hdr.idFrom = GetDlgCtrlID();
    fnm.hdr.code = code;
    if (pcf != nullptr)
        fnm.cf = *pcf;
    fnm.cf.cbSize = sizeof(CHARFORMAT2);
    // SendMessage waits for the owner, so the stack copy stays valid while the owner fills it. It
    // is then copied back out, which is how FN_GETFORMAT returns its answer.
    LRESULT r = pOwner->SendMessage(WM_NOTIFY, fnm.hdr.idFrom, (LPARAM)&fnm);
    if (pcf != nullptr)
        *pcf = fnm.cf;
    return r;
}

BOOL CFormatBar::BoxHasFocus() const {
    CWnd* pFocus = CWnd::GetFocus();
    if (pFocus == nullptr)
        return FALSE;
    auto within = [pFocus](const CComboBox& box) {
        // IsChild covers the edit control inside a drop-down box, which is what holds the focus
        // while typing.
        return box.m_hWnd != nullptr &&
               (pFocus->m_hWnd == box.m_hWnd || box.IsChild(pFocus));
    };
    return within(m_fontBox) || within(m_sizeBox);
}

void CFormatBar::SyncFromOwner(BOOL bEvenWithFocus) {
    if (!bEvenWithFocus && BoxHasFocus())
        return; // what is being typed stays
    CHARFORMAT2 cf{};
    NotifyOwner(FN_GETFORMAT, &cf);
    if ((cf.dwMask & (CFM_FACE | CFM_CHARSET)) == (CFM_FACE | CFM_CHARSET)) {
        // The entry of that face in that script. A face of the default set shows the text's
        // own set, GB2312, or the face's only entry; never another script's entry.
        const BYTE wanted = cf.bCharSet == DEFAULT_CHARSET ? (BYTE)GB2312_CHARSET : cf.bCharSet;
        int found = -1, only = -1, entries = 0;
        // Stops at the first entry in the wanted script. only keeps the latest entry of the face
        // seen.
        for (int i = 0; i < m_fontBox.GetCount() && found < 0; ++i) {
            const auto* item = reinterpret_cast<const CFontItem*>(m_fontBox.GetItemData(i));
            if (item == nullptr || item->face != cf.szFaceName)
                continue;
            only = i;
            ++entries;
            if (item->charSet == wanted)
                found = i;
        }
        // For example, a face listed once, in a Western script, is shown for DEFAULT_CHARSET text.
        // A face with two entries, neither GB2312, falls back to showing the name alone.
        if (found < 0 && entries == 1 && cf.bCharSet == DEFAULT_CHARSET)
            found = only;
        if (found >= 0)
            m_fontBox.SetCurSel(found);
        else
            ShowText(m_fontBox, cf.szFaceName);
    } else {
        // Missing face or script bits mean no shared face: the box is emptied.
        ShowText(m_fontBox, "");
    }
    if (cf.dwMask & CFM_SIZE)
        SetSizeText(cf.yHeight);
    else {
        ShowText(m_sizeBox, "");
        // With no shared size, a later refused text restores an empty box instead of an old size.
        m_sizeBox.m_nTwipsLast = -1;
    }
}

BOOL CFormatBar::ApplySize() {
    // Focus loss caused by the refusal message must not read the same text again.
    if (m_bRefusingSize)
        return FALSE; // the focus left for the message about this very text
    NotifyOwner((UINT)NM_KILLFOCUS, nullptr);
    const int twips = ReadSizeBox();
    if (twips == SizeTextInvalid)
        return FALSE;
    // An empty box sends nothing, but it is not a refusal either.
    if (twips == SizeTextEmpty)
        return TRUE;
    CHARFORMAT2 cf{};
    cf.dwMask = CFM_SIZE;
    cf.yHeight = twips;
    NotifyOwner(FN_SETFORMAT, &cf);
    // Stored only after a size was sent, so it is the fallback for the next refused text.
    m_sizeBox.m_nTwipsLast = twips;
    return TRUE;
}

void CFormatBar::ApplyFace() {
    NotifyOwner((UINT)NM_KILLFOCUS, nullptr);
    CString text;
    m_fontBox.GetWindowText(text);
    text.Trim();
    if (text.IsEmpty())
        return;
    CHARFORMAT2 cf{};
    cf.dwMask = CFM_FACE | CFM_CHARSET;
    CString face = text;
    cf.bCharSet = DEFAULT_CHARSET;
    // A matching entry supplies its exact face, script and pitch; otherwise the typed text goes
    // with DEFAULT_CHARSET.
    if (const CFontItem* item = m_fontBox.FindItem(text)) {
        face = item->face;
        cf.bCharSet = item->charSet;
        cf.bPitchAndFamily = item->pitchAndFamily;
    }
    face = CutFaceName(face);
    // cf was zeroed and at most LF_FACESIZE-1 bytes are copied, so the name stays terminated.
    std::strncpy(cf.szFaceName, face.GetString(), LF_FACESIZE - 1);
    NotifyOwner(FN_SETFORMAT, &cf);
}

BOOL CFormatBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Only the two boxes' notifications are handled here; everything else goes to the toolbar.
    if (nID == IDC_FONTNAME || nID == IDC_FONTSIZE) {
        switch (code) {
        case CBN_SETFOCUS:
            NotifyOwner((UINT)NM_SETFOCUS, nullptr);
            return TRUE;
        case CBN_CLOSEUP:
            NotifyOwner((UINT)NM_RETURN, nullptr);
            return TRUE;
        case CBN_DROPDOWN:
            // Refilled on opening so the size list fits the face the font box shows right now.
            if (nID == IDC_FONTSIZE)
                FillSizeBox();
            return TRUE;
        case CBN_SELENDOK:
            if (nID == IDC_FONTNAME)
                ApplyFace();
            else
                ApplySize();
            return TRUE;
        case CBN_KILLFOCUS:
            if (nID == IDC_FONTNAME)
                ApplyFace();
            else
                ApplySize();
            return TRUE;
        default:
            break;
        }
    }
    return CToolBar::OnCommand(wParam, lParam);
}

BOOL CFormatBar::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && BoxHasFocus()) {
        CWnd* pFocus = CWnd::GetFocus();
        const bool inSize =
            pFocus != nullptr && (pFocus->m_hWnd == m_sizeBox.m_hWnd || m_sizeBox.IsChild(pFocus));
        switch (pMsg->wParam) {
        case VK_RETURN:
            // ApplyFace has no result, so the comma makes it count as success. A refused size
            // sends no NM_RETURN, so the focus is not handed back to the owner.
            if (inSize ? ApplySize() : (ApplyFace(), TRUE))
                NotifyOwner((UINT)NM_RETURN, nullptr);
            return TRUE;
        case VK_ESCAPE:
            // Escape drops the typed text by showing the owner's format again, even though a box
            // has the focus.
            SyncFromOwner(TRUE);
            NotifyOwner((UINT)NM_RETURN, nullptr);
            return TRUE;
        case VK_UP:
        case VK_DOWN: {
            // Up or Down opens a closed list; with Alt or Ctrl the box has the key.
            if (::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_CONTROL) < 0)
                break;
            CComboBox& box = inSize ? static_cast<CComboBox&>(m_sizeBox)
                                    : static_cast<CComboBox&>(m_fontBox);
            if (box.GetDroppedState())
                break;
            box.ShowDropDown(TRUE);
            return TRUE;
        }
        // Tab moves between the two boxes.
        case VK_TAB:
            (inSize ? static_cast<CComboBox&>(m_fontBox) : static_cast<CComboBox&>(m_sizeBox))
                .SetFocus();
            return TRUE;
        default:
            break;
        }
    }
    return CToolBar::PreTranslateMessage(pMsg);
}

void CFormatBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    // Runs on every command-UI update, so the boxes follow the selection while no box has the
    // focus.
    SyncFromOwner();
}
