/*
 * Converts between the control's paragraph format and the dialog's centimetre boxes. The
 * constructor turns the PARAFORMAT into texts and keeps both the format and the texts it showed.
 * OnInitDialog fills the alignment list. OnOK reads each box through ReadIndent and ParseTwips,
 * then builds m_pf, whose mask names only what the user gave. A box left as shown gives back its
 * exact starting twips rather than the value its two rounded decimals would parse to.
 */
#include "notes/ui/DlgParaFormat.h"

#include "platform/gui/MessageBox.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

namespace {

// The widest indent the control keeps: 22 inches.
constexpr long kMaxIndentTwips = 31680;
// 1440 twips make an inch, so one centimetre is about 566.93 twips; 1 cm parses to 567.
constexpr double kTwipsPerCm = 1440 / 2.54;

// The alignments in the order of the list.
const WORD kAlignments[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_JUSTIFY};
// Same order as kAlignments, so one index serves both the list and the format.
const char* const kAlignNames[] = {"左对齐", "居中", "右对齐", "两端对齐"};

} // namespace

CDlgParaFormat::CDlgParaFormat(const PARAFORMAT& pf, CWnd* pParent) : CDialog(IDD, pParent) {
    // The left indent is where the paragraph's other lines start; the first line stands off
    // from it by the first-line indent (negative: it hangs out to the left).
    if ((pf.dwMask & (PFM_STARTINDENT | PFM_OFFSET)) == (PFM_STARTINDENT | PFM_OFFSET)) {
        // The control stores the first line's place and the other lines relative to it. For
        // example, dxStartIndent 0 with dxOffset 360 (a hanging indent) shows left 360 and first
        // -360. If either mask bit is missing, both boxes stay empty.
        m_strLeft = FormatTwips(pf.dxStartIndent + pf.dxOffset);
        m_strFirst = FormatTwips(-pf.dxOffset);
    }
    if (pf.dwMask & PFM_RIGHTINDENT)
        m_strRight = FormatTwips(pf.dxRightIndent);
    // An alignment outside the four leaves m_nAlign at -1, so the list shows nothing chosen.
    if (pf.dwMask & PFM_ALIGNMENT)
        for (int i = 0; i < (int)(sizeof kAlignments / sizeof kAlignments[0]); ++i)
            if (kAlignments[i] == pf.wAlignment)
                m_nAlign = i;
    m_pf.cbSize = sizeof m_pf;
    // OnOK compares the boxes against these texts to tell an untouched box from an edited one.
    m_pfInitial = pf;
    m_strLeftShown = m_strLeft;
    m_strRightShown = m_strRight;
    m_strFirstShown = m_strFirst;
}

CString CDlgParaFormat::FormatTwips(long lTwips) {
    CString text;
    // Removing characters stops once no dot is left, so "100" keeps its zeros.
    text.Format("%.2f", lTwips / kTwipsPerCm);
    // 1.50 shows as 1.5, 2.00 as 2, -0.00 as 0.
    while (text.Find('.') >= 0 && (text.Right(1) == "0" || text.Right(1) == "."))
        text.Delete(text.GetLength() - 1);
    // A tiny negative such as -1 twip formats as "-0.00" and trims to "-0".
    if (text == "-0")
        text = "0";
    return text + " 厘米";
}

BOOL CDlgParaFormat::ParseTwips(const CString& text, long& lTwips, bool& bHas) {
    CString number = text;
    number.Trim();
    bHas = false;
    // An empty box is not an error; it just carries no value.
    if (number.IsEmpty())
        return TRUE;
    // At most one unit is removed, and only when something stands before it, so a bare "cm" stays
    // and is then refused by strtod.
    for (const char* unit : {"厘米", "cm", "CM", "Cm"})
        if (number.GetLength() > (int)std::strlen(unit) &&
            number.Right((int)std::strlen(unit)) == unit) {
            number = number.Left(number.GetLength() - (int)std::strlen(unit));
            number.TrimRight();
            break;
        }
    if (number.IsEmpty())
        return FALSE;
    char* end = nullptr;
    const double cm = std::strtod(number.GetString(), &end);
    // strtod must use up the whole text, so "1.5x" is refused, and so are non-finite values.
    if (end == nullptr || *end != '\0' || !std::isfinite(cm))
        return FALSE;
    const double twips = cm * kTwipsPerCm;
    // Checked before rounding, in both directions, since negative indents are allowed: the limit
    // is about ±55.88 cm.
    if (std::fabs(twips) > kMaxIndentTwips)
        return FALSE;
    // For example, 0.5 cm is 283.46 twips and rounds to 283.
    lTwips = std::lround(twips);
    bHas = true;
    return TRUE;
}

BOOL CDlgParaFormat::OnInitDialog() {
    CDialog::OnInitDialog();
    // Filled in kAlignNames order so the list index equals m_nAlign; -1 leaves no selection.
    if (auto* align = static_cast<CComboBox*>(GetDlgItem(IDC_ALIGN))) {
        for (const char* name : kAlignNames)
            align->AddString(name);
        align->SetCurSel(m_nAlign);
    }
    return TRUE;
}

void CDlgParaFormat::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LEFT, m_strLeft);
    DDX_Text(pDX, IDC_RIGHT, m_strRight);
    DDX_Text(pDX, IDC_FIRST, m_strFirst);
    // Read back only. The selection is set in OnInitDialog, after the list has its entries.
    if (pDX->m_bSaveAndValidate)
        DDX_CBIndex(pDX, IDC_ALIGN, m_nAlign);
}

BOOL CDlgParaFormat::ReadIndent(int nIDC, const CString& text, long& lTwips, bool& bHas) {
    if (ParseTwips(text, lTwips, bHas))
        return TRUE;
    CString message;
    message.Format("“%s”不是有效的缩进。请输入 %.2f 到 %.2f 之间的厘米数，例如 0.5。",
                   text.GetString(), -kMaxIndentTwips / kTwipsPerCm, kMaxIndentTwips / kTwipsPerCm);
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    if (CWnd* box = GetDlgItem(nIDC)) {
        box->SetFocus();
        // The whole text is selected, so typing replaces the refused value.
        if (auto* edit = dynamic_cast<CEdit*>(box))
            edit->SetSel(0, -1);
    }
    return FALSE;
}

void CDlgParaFormat::OnOK() {
    if (!UpdateData(TRUE))
        return;
    long left = 0, right = 0, first = 0;
    bool hasLeft = false, hasRight = false, hasFirst = false;
    // The || stops at the first bad box, so only one message shows.
    if (!ReadIndent(IDC_LEFT, m_strLeft, left, hasLeft) ||
        !ReadIndent(IDC_RIGHT, m_strRight, right, hasRight) ||
        !ReadIndent(IDC_FIRST, m_strFirst, first, hasFirst))
        return;
    // For example, 1000 twips shows as "1.76 厘米", which parses to 998; an untouched box keeps
    // 1000.
    if (hasLeft && m_strLeft == m_strLeftShown)
        left = m_pfInitial.dxStartIndent + m_pfInitial.dxOffset;
    if (hasFirst && m_strFirst == m_strFirstShown)
        first = -m_pfInitial.dxOffset;
    if (hasRight && m_strRight == m_strRightShown)
        right = m_pfInitial.dxRightIndent;
    // Both are needed because the start indent is their sum.
    if (hasLeft != hasFirst) {
        // The two together place the first line and the others; one alone would move lines the
        // user did not ask to move.
        AfxMessageBox("左缩进和首行缩进要一起填写。", MB_ICONEXCLAMATION);
        if (CWnd* box = GetDlgItem(hasLeft ? IDC_FIRST : IDC_LEFT))
            box->SetFocus();
        return;
    }
    // Starts from a zeroed format, so only the parts set below are applied.
    m_pf = PARAFORMAT{};
    m_pf.cbSize = sizeof m_pf;
    if (hasLeft) {
        m_pf.dwMask |= PFM_STARTINDENT | PFM_OFFSET;
        // For example, left 360 with first -360 gives start 0 and offset 360.
        m_pf.dxStartIndent = left + first;
        m_pf.dxOffset = -first;
    }
    if (hasRight) {
        m_pf.dwMask |= PFM_RIGHTINDENT;
        m_pf.dxRightIndent = right;
    }
    // No choice (-1) leaves the alignment out of the mask.
    if (m_nAlign >= 0 && m_nAlign < (int)(sizeof kAlignments / sizeof kAlignments[0])) {
        m_pf.dwMask |= PFM_ALIGNMENT;
        m_pf.wAlignment = kAlignments[m_nAlign];
    }
    // UpdateData has already run above, so the dialog ends here without a second exchange.
    EndDialog(IDOK);
}
