// The paragraph dialog of the page editor: the left, right and first-line indents of the
// selected paragraphs in centimetres, and their alignment. A value the paragraphs do not share
// is shown empty and, left empty, stays as each paragraph has it.
#pragma once

#include "platform/gui/Dialog.h"
#include "platform/gui/RichEditCtrl.h"

class CDlgParaFormat : public CDialog {
public:
    enum { IDD = 4960, IDC_LEFT = 4961, IDC_RIGHT = 4962, IDC_FIRST = 4963, IDC_ALIGN = 4964 };

    // On the paragraphs' format as the control gives it (its mask says what they share).
    explicit CDlgParaFormat(const PARAFORMAT& pf, CWnd* pParent = nullptr);

    // After OK: what to apply; the mask says what.
    PARAFORMAT m_pf{};

    // The texts of the boxes; the alignment as its place in the list (-1: none chosen).
    CString m_strLeft, m_strRight, m_strFirst;
    int m_nAlign = -1;

    // Twips as the boxes show them ("1.27 厘米"), and the other way: FALSE for a text that is
    // no length. An empty text is no value (TRUE, bHas FALSE).
    static CString FormatTwips(long lTwips);
    static BOOL ParseTwips(const CString& text, long& lTwips, bool& bHas);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // Reads a box: FALSE, with the reason said and the box in focus, for a text that will not do.
    BOOL ReadIndent(int nIDC, const CString& text, long& lTwips, bool& bHas);

    // The format the dialog was opened on and the texts it showed: a box left as it was keeps
    // its exact value, which the two decimals shown may round.
    PARAFORMAT m_pfInitial{};
    CString m_strLeftShown, m_strRightShown, m_strFirstShown;
};
