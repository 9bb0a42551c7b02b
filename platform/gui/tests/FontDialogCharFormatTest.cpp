// The font dialog opened on a rich edit's character format: what the format settles is shown, a
// face or size that differs across the selection is shown blank, and only what the user changed
// comes back. The real dialog is Qt's, with a colour choice of our own among its effects.
#include "GuiTestSupport.h"

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/RichEditCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

class FontDialogCharFormatTest : public GuiTest {
protected:
    // The real dialog runs: no stand-in left by another test answers it.
    void SetUp() override { AfxSetModalDialogHook(nullptr); }
    void TearDown() override { AfxSetModalDialogHook(nullptr); }
    // Runs the dialog with Qt's font dialog acted on once it shows; whatever is still open after
    // 30 s is closed. The dialog's answer.
    static INT_PTR RunActingOn(CFontDialog& dlg, const std::function<void(QFontDialog&)>& act,
                               bool& saw) {
        saw = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* fd = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                saw = true;
                act(*fd);
            }
        });
        poll.start();
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        giveUp.start(30000);
        return dlg.DoModal();
    }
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

TEST_F(FontDialogCharFormatTest, OnlyWhatTheUserChangedComesBack) {
    const DWORD all = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                      CFM_STRIKEOUT | CFM_COLOR;
    const DWORD face = CFM_FACE | CFM_CHARSET;
    struct Case {
        const char* name;
        CHARFORMAT2 selection;
        // The answer: face ("": the one shown), height in pixels (0: the one shown), bold,
        // colour (-1: automatic, -2: as shown).
        const char* face;
        LONG pixels;
        bool bold;
        long colour;
        DWORD flags;
        DWORD mask;    // given back
        DWORD effects; // of those
        LONG twips;
        const char* shownFace; // what the dialog opens on
        INT shownSize;         // tenths of a point, 0 for none
    } cases[] = {
        {"all shared, face and size changed", Format(all, CFE_AUTOCOLOR, "宋体", 200, 0), "黑体",
         32, false, -2, CF_EFFECTS | CF_SCREENFONTS, face | CFM_SIZE, 0, 480, "宋体", 100},
        {"all shared, nothing changed", Format(all, CFE_BOLD, "宋体", 210, RGB(1, 2, 3)), "", 0,
         true, -2, CF_EFFECTS | CF_SCREENFONTS, 0, 0, 0, "宋体", 105},
        {"sizes and colours differ, only the face chosen",
         Format(all & ~(CFM_SIZE | CFM_COLOR), 0, "宋体", 0, RGB(255, 0, 0)), "楷体", 0, false, -2,
         CF_EFFECTS | CF_SCREENFONTS, face, 0, 0, "宋体", 0},
        {"faces and sizes differ, nothing changed",
         Format(all & ~(face | CFM_SIZE), 0, "宋体", 240, 0), "", 0, false, -2,
         CF_EFFECTS | CF_SCREENFONTS, 0, 0, 0, "", 0},
        {"faces and weights differ, the automatic colour chosen",
         Format(all & ~(face | CFM_BOLD), 0, "宋体", 240, RGB(255, 0, 0)), "", 0, false, -1,
         CF_EFFECTS | CF_SCREENFONTS, CFM_COLOR, CFE_AUTOCOLOR, 240, "", 120},
        {"faces differ, the first one's chosen for all", Format(all & ~face, 0, "宋体", 240, 0),
         "宋体", 0, false, -2, CF_EFFECTS | CF_SCREENFONTS, face, 0, 0, "", 120},
        {"weights differ, bold chosen", Format(all & ~CFM_BOLD, 0, "宋体", 240, 0), "", 0, true, -2,
         CF_EFFECTS | CF_SCREENFONTS, CFM_BOLD, CFE_BOLD, 240, "宋体", 120},
        {"without effects no underline, strike-out or colour",
         Format(all, CFE_UNDERLINE, "宋体", 240, 0), "黑体", 0, false, -2, CF_SCREENFONTS, face, 0,
         240, "宋体", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFontDialog dlg(c.selection, c.flags);
        CString openedFace;
        INT openedSize = -1;
        AfxSetModalDialogHook([&](CDialog& d) {
            auto& f = dynamic_cast<CFontDialog&>(d);
            openedFace = f.GetFaceName();
            openedSize = f.GetSize();
            LOGFONT lf = f.m_lf;
            if (*c.face)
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
        EXPECT_EQ(openedFace, c.shownFace);
        EXPECT_EQ(openedSize, c.shownSize);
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
    ASSERT_EQ(IDOK,
              RunActingOn(
                  dlg,
                  [&](QFontDialog& fd) {
                      auto* colour = fd.findChild<QComboBox*>(QStringLiteral("quillmarColour"));
                      if (colour != nullptr) {
                          for (int i = 0; i < colour->count(); ++i)
                              offered << colour->itemText(i);
                          colour->setCurrentIndex(colour->findText(QString::fromUtf8(u8"红色")));
                      }
                      fd.accept();
                  },
                  sawDialog));
    ASSERT_TRUE(sawDialog);
    ASSERT_FALSE(offered.isEmpty()) << "a colour choice among the effects";
    EXPECT_EQ(offered.first(), QString::fromUtf8(u8"自动"));
    EXPECT_EQ(offered.size(), 17);
    CHARFORMAT2 out{};
    dlg.GetCharFormat(out);
    EXPECT_EQ(out.dwMask, (DWORD)CFM_COLOR)
        << "the face, its size and bold (though the face shown has no bold style) left as they are";
    EXPECT_FALSE(out.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(out.crTextColor, RGB(255, 0, 0));
}

// On bold italic text of several faces and sizes the real dialog shows no face and no size. Left
// so, OK changes nothing; a size typed comes back alone (the dialog's font, of no face, is no
// choice of bold or italic); a face picked comes back alone, and the size box stays blank though
// picking a face fills in a size of the dialog's own.
TEST_F(FontDialogCharFormatTest, TheDesktopsDialogShowsWhatTheTextDoesNotShareBlank) {
    const DWORD mixed = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    struct Seen {
        QString face, size;
    };
    auto boxes = [](QFontDialog& fd) {
        const auto edits = fd.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        return edits.size() == 3 ? Seen{edits[0]->text(), edits[2]->text()} : Seen{"?", "?"};
    };
    // The face as the font database lists it here (in the language fonts are matched for).
    const QString face = QFontInfo(QFont(QStringLiteral("WenQuanYi Micro Hei"))).family();
    enum Act { Nothing, TypeSize, PickFace };
    for (Act act : {Nothing, TypeSize, PickFace}) {
        SCOPED_TRACE(act);
        CFontDialog dlg(Format(mixed, CFE_AUTOCOLOR | CFE_BOLD | CFE_ITALIC, "宋体", 240, 0));
        Seen opened, closed;
        bool saw = false;
        const INT_PTR answer = RunActingOn(
            dlg,
            [&](QFontDialog& fd) {
                opened = boxes(fd);
                const auto edits = fd.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
                const auto lists = fd.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
                if (act == TypeSize && edits.size() == 3) {
                    QTest::keyClicks(edits[2], "14");
                } else if (act == PickFace && lists.size() == 3) {
                    QListView* faces = lists[0];
                    const QModelIndexList found =
                        faces->model()->match(faces->model()->index(0, 0), Qt::DisplayRole,
                                              face, 1, Qt::MatchExactly);
                    if (!found.isEmpty()) {
                        faces->scrollTo(found[0]);
                        QTest::mouseClick(faces->viewport(), Qt::LeftButton, {},
                                          faces->visualRect(found[0]).center());
                    }
                    for (int i = 0; i < 5; ++i) // what the pick posted
                        QCoreApplication::processEvents();
                }
                closed = boxes(fd);
                fd.accept();
            },
            saw);
        ASSERT_EQ(IDOK, answer);
        ASSERT_TRUE(saw);
        EXPECT_EQ(opened.face, QString()) << "no face shown for several";
        EXPECT_EQ(opened.size, QString()) << "no size shown for several";
        CHARFORMAT2 out{};
        dlg.GetCharFormat(out);
        switch (act) {
        case Nothing:
            EXPECT_EQ(out.dwMask, 0u) << "nothing to change";
            break;
        case TypeSize:
            EXPECT_EQ(closed.face, QString());
            EXPECT_EQ(out.dwMask, (DWORD)CFM_SIZE);
            EXPECT_EQ(out.yHeight, 280);
            break;
        case PickFace:
            EXPECT_EQ(closed.face, face);
            EXPECT_EQ(closed.size, QString()) << "the dialog's own size is no choice";
            EXPECT_EQ(out.dwMask, (DWORD)(CFM_FACE | CFM_CHARSET));
            EXPECT_EQ(CString(out.szFaceName), AfxFromQt(face));
            break;
        }
    }
}

} // namespace
