// The font dialog opened on a rich edit's character format: what the format settles is shown and
// comes back; what differs across the selection comes back only when the user changed it. The
// real dialog is Qt's, with a colour choice of our own among its effects.
#include "GuiTestSupport.h"

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/RichEditCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QTimer>

#include <cstring>

namespace {

class FontDialogCharFormatTest : public GuiTest {
protected:
    void TearDown() override { AfxSetModalDialogHook(nullptr); }
};

CHARFORMAT2 Format(DWORD mask, DWORD effects, const char* face, LONG twips, COLORREF colour) {
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = mask;
    cf.dwEffects = effects;
    std::strcpy(cf.szFaceName, face);
    cf.yHeight = twips;
    cf.crTextColor = colour;
    cf.bCharSet = 134;
    return cf;
}

TEST_F(FontDialogCharFormatTest, WhatTheSelectionSharesComesBackAndWhatDiffersOnlyWhenChanged) {
    const DWORD all = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                      CFM_STRIKEOUT | CFM_COLOR;
    struct Case {
        const char* name;
        CHARFORMAT2 selection;
        // The answer: face, height in pixels (0: the one shown), bold, colour (-1: automatic,
        // -2: as shown).
        const char* face;
        LONG pixels;
        bool bold;
        long colour;
        DWORD flags;
        DWORD mask;    // given back
        DWORD effects; // of those
        LONG twips;
    } cases[] = {
        {"all shared, face and size changed",
         Format(all, CFE_AUTOCOLOR, "宋体", 200, 0), "黑体", 32, false, -2,
         CF_EFFECTS | CF_SCREENFONTS, all, CFE_AUTOCOLOR, 480},
        {"all shared, nothing changed", Format(all, CFE_BOLD, "宋体", 210, RGB(1, 2, 3)), "宋体",
         0, true, -2, CF_EFFECTS | CF_SCREENFONTS, all, CFE_BOLD, 210},
        {"sizes and colours differ, only the face chosen",
         Format(all & ~(CFM_SIZE | CFM_COLOR), 0, "宋体", 0, RGB(255, 0, 0)), "楷体", 0, false,
         -2, CF_EFFECTS | CF_SCREENFONTS, all & ~(CFM_SIZE | CFM_COLOR), 0, 0},
        {"faces and weights differ, the automatic colour chosen",
         Format(all & ~(CFM_FACE | CFM_CHARSET | CFM_BOLD), 0, "宋体", 240, RGB(255, 0, 0)),
         "宋体", 0, false, -1, CF_EFFECTS | CF_SCREENFONTS,
         all & ~(CFM_FACE | CFM_CHARSET | CFM_BOLD), CFE_AUTOCOLOR, 240},
        {"weights differ, bold chosen", Format(all & ~CFM_BOLD, 0, "宋体", 240, 0), "宋体", 0,
         true, -2, CF_EFFECTS | CF_SCREENFONTS, all, CFE_BOLD, 240},
        {"without effects no underline, strike-out or colour",
         Format(all, CFE_UNDERLINE, "宋体", 240, 0), "宋体", 0, false, -2, CF_SCREENFONTS,
         CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC, 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFontDialog dlg(c.selection, c.flags);
        AfxSetModalDialogHook([&c](CDialog& d) {
            auto& f = dynamic_cast<CFontDialog&>(d);
            LOGFONT lf = f.m_lf;
            std::strcpy(lf.lfFaceName, c.face);
            lf.lfWeight = c.bold ? 700 : 400;
            const INT shownSize = f.m_cf.iPointSize;
            if (c.pixels != 0)
                lf.lfHeight = -c.pixels;
            const BOOL bAuto = f.m_bAutoColor;
            const COLORREF shownColour = f.m_cf.rgbColors;
            f.Answer(lf, c.colour >= 0 ? (COLORREF)c.colour : shownColour);
            if (c.pixels == 0)
                f.m_cf.iPointSize = shownSize;
            f.m_bAutoColor = c.colour == -1 ? TRUE : c.colour == -2 ? bAuto : FALSE;
        });
        ASSERT_EQ(IDOK, dlg.DoModal());
        CHARFORMAT2 out{};
        dlg.GetCharFormat(out);
        EXPECT_EQ(out.cbSize, sizeof out);
        EXPECT_EQ(out.dwMask, c.mask);
        EXPECT_EQ(out.dwEffects, c.effects);
        if (out.dwMask & CFM_SIZE)
            EXPECT_EQ(out.yHeight, c.twips);
        if (out.dwMask & CFM_FACE)
            EXPECT_STREQ(out.szFaceName, c.face);
        if ((out.dwMask & CFM_COLOR) && !(out.dwEffects & CFE_AUTOCOLOR))
            EXPECT_EQ(out.crTextColor, c.selection.crTextColor);
    }
}

// The real dialog: it opens on the format, shows the automatic colour among its effects, and a
// colour chosen there comes back with the rest left as it was (a face the desktop lacks, shown
// as another, and bold text shown in a face without a bold style are no choice of the user's).
TEST_F(FontDialogCharFormatTest, TheDesktopsDialogOffersTheColour) {
    CFontDialog dlg(Format(CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_COLOR,
                           CFE_AUTOCOLOR | CFE_BOLD, "Fixedsys", 240, 0));
    QStringList offered;
    bool sawDialog = false;
    QTimer::singleShot(100, [&] {
        auto* fd = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (fd == nullptr)
            return;
        sawDialog = true;
        auto* colour = fd->findChild<QComboBox*>(QStringLiteral("quillmarColour"));
        if (colour != nullptr) {
            for (int i = 0; i < colour->count(); ++i)
                offered << colour->itemText(i);
            colour->setCurrentIndex(colour->findText(QString::fromUtf8(u8"红色")));
        }
        fd->accept();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    ASSERT_TRUE(sawDialog);
    ASSERT_FALSE(offered.isEmpty()) << "a colour choice among the effects";
    EXPECT_EQ(offered.first(), QString::fromUtf8(u8"自动"));
    EXPECT_EQ(offered.size(), 17);
    CHARFORMAT2 out{};
    dlg.GetCharFormat(out);
    EXPECT_STREQ(out.szFaceName, "Fixedsys");
    EXPECT_EQ(out.yHeight, 240);
    EXPECT_FALSE(out.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(out.crTextColor, RGB(255, 0, 0));
    EXPECT_TRUE(out.dwEffects & CFE_BOLD) << "bold, though the face shown has no bold style";
}

} // namespace
