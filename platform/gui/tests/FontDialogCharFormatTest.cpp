// The font dialog opened on a rich edit's character format: what the format settles is shown, a
// face or size that differs across the selection is shown blank, and only what the user changed
// comes back. The real dialog is Qt's, with a colour choice of our own among its effects.
#include "GuiTestSupport.h"

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/RichEditCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Shown;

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
    // Runs the dialog, picks an entry of its face (0), style (1) or size (2) list with a click and
    // answers OK; opened receives what the dialog showed first. Whether all of it went so.
    static bool RunPicking(CFontDialog& dlg, int list, const QString& entry,
                           Shown* opened = nullptr);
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
        if (out.dwMask & CFM_SIZE) {
            EXPECT_EQ(out.yHeight, c.twips);
        }
        if (out.dwMask & CFM_FACE) {
            EXPECT_STREQ(out.szFaceName, c.face);
        }
        if ((out.dwMask & CFM_COLOR) && !(out.dwEffects & CFE_AUTOCOLOR)) {
            EXPECT_EQ(out.crTextColor, c.selection.crTextColor);
        }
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

// A family of this desktop, as the font database names it, with a regular, a bold, an italic and
// a bold italic style, whose regular style is named neither "Normal" nor "Regular" (as "Roman" or
// "Book"), so that no name the dialog guesses for a regular style finds it. Empty when none is.
QString FamilyOfFourStylesWithAnOddRegular() {
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        bool have[2][2] = {};
        bool oddRegular = false;
        for (const QString& style : QFontDatabase::styles(family)) {
            const bool bold = QFontDatabase::weight(family, style) >= QFont::DemiBold;
            const bool italic = QFontDatabase::italic(family, style);
            have[bold][italic] = true;
            if (!bold && !italic && QFontDatabase::weight(family, style) == QFont::Normal &&
                style != QLatin1String("Normal") && style != QLatin1String("Regular"))
                oddRegular = true;
        }
        // Listed by its own name, as the dialog lists it.
        if (oddRegular && have[0][0] && have[0][1] && have[1][0] && have[1][1])
            return family.endsWith(QLatin1Char(']'))
                       ? family.left(family.lastIndexOf(QLatin1String(" [")))
                       : family;
    }
    return QString();
}

// The styles the dialog offers for every face, the editor's: regular, bold, italic, bold italic.
const QStringList kStyles = {QString::fromUtf8(u8"常规"), QString::fromUtf8(u8"粗体"),
                             QString::fromUtf8(u8"倾斜"), QString::fromUtf8(u8"粗偏斜体")};

// Picks the entry of a list of the dialog with a click, as the user does; whether it was there.
bool Pick(QListView* list, const QString& text) {
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       text, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->scrollTo(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found[0]).center());
    for (int i = 0; i < 5; ++i) // what the pick posted
        QCoreApplication::processEvents();
    return true;
}

// What the real dialog shows: the face, style and size boxes, the face list's entry, the style
// box's style as bold and italic, and the sample's font.
struct Shown {
    QString face, style, size, listed;
    bool styleBold = false, styleItalic = false;
    bool sampleBold = false, sampleItalic = false;
};

Shown ShownBy(QFontDialog& fd) {
    Shown s;
    const auto edits = fd.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const auto lists = fd.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    auto* sample = fd.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    if (edits.size() != 3 || lists.size() != 3 || sample == nullptr)
        return Shown{"?", "?", "?", "?"};
    s.face = edits[0]->text();
    s.style = edits[1]->text();
    s.size = edits[2]->text();
    s.listed = lists[0]->currentIndex().data().toString();
    const qsizetype style = kStyles.indexOf(s.style);
    s.styleBold = style == 1 || style == 3;
    s.styleItalic = style >= 2;
    const QFontInfo drawn(sample->font());
    s.sampleBold = drawn.weight() >= QFont::DemiBold;
    s.sampleItalic = drawn.italic();
    return s;
}

// The dialog shows the face the text is drawn in and the style the text has: for a face that is
// not installed (the notes' "Fixedsys") the family that draws it, for one that is its own name;
// the text's weight and slant, drawn so in the sample, also in a face of one regular form only
// (as Ctrl+B draws it). What the selection does not share is blank: its face and size, and its
// style where its weight or slant differs. Left so, OK changes nothing.
TEST_F(FontDialogCharFormatTest, TheDesktopsDialogShowsTheFaceAndStyleOfTheText) {
    const DWORD all = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                      CFM_STRIKEOUT | CFM_COLOR;
    const DWORD face = CFM_FACE | CFM_CHARSET;
    // The family fontconfig draws "Fixedsys" in, as the font database names it.
    QFont fixedsys;
    fixedsys.setFamilies({QStringLiteral("Fixedsys")});
    const QString drawn = QFontInfo(fixedsys).family();
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Fixedsys")));
    const QString four = FamilyOfFourStylesWithAnOddRegular();
    ASSERT_FALSE(four.isEmpty()) << "scripts/install-deps.sh installs fonts with such styles";
    const CString fourGbk = AfxFromQt(four);
    struct Case {
        const char* name;
        CHARFORMAT2 text;
        QString face;      // shown
        bool blankStyle;   // no style shown
        bool bold, italic; // the style shown and the sample
    } cases[] = {
        {"a plain line in the default face", Format(all, CFE_AUTOCOLOR, "Fixedsys", 200, 0), drawn,
         false, false, false},
        {"a bold line in the default face",
         Format(all, CFE_AUTOCOLOR | CFE_BOLD, "Fixedsys", 200, 0), drawn, false, true, false},
        {"plain", Format(all, CFE_AUTOCOLOR, fourGbk, 240, 0), four, false, false, false},
        {"bold", Format(all, CFE_AUTOCOLOR | CFE_BOLD, fourGbk, 240, 0), four, false, true, false},
        {"italic", Format(all, CFE_AUTOCOLOR | CFE_ITALIC, fourGbk, 240, 0), four, false, false,
         true},
        {"bold italic", Format(all, CFE_AUTOCOLOR | CFE_BOLD | CFE_ITALIC, fourGbk, 240, 0), four,
         false, true, true},
        {"faces differ, weights too",
         Format(all & ~(face | CFM_BOLD), CFE_AUTOCOLOR, "宋体", 240, 0), QString(), true, false,
         false},
        {"faces differ, slants too",
         Format(all & ~(face | CFM_ITALIC), CFE_AUTOCOLOR, "宋体", 240, 0), QString(), true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFontDialog dlg(c.text);
        Shown shown;
        bool saw = false;
        ASSERT_EQ(IDOK, RunActingOn(
                            dlg,
                            [&](QFontDialog& fd) {
                                shown = ShownBy(fd);
                                fd.accept();
                            },
                            saw));
        ASSERT_TRUE(saw);
        EXPECT_EQ(shown.face.toStdString(), c.face.toStdString());
        if (!c.face.isEmpty()) {
            EXPECT_EQ(shown.listed.toStdString(), c.face.toStdString()) << "the list shows it too";
        }
        if (c.blankStyle) {
            EXPECT_EQ(shown.style.toStdString(), "");
        } else {
            EXPECT_NE(shown.style.toStdString(), "");
            EXPECT_EQ(shown.styleBold, c.bold) << shown.style.toStdString();
            EXPECT_EQ(shown.styleItalic, c.italic) << shown.style.toStdString();
            EXPECT_EQ(shown.sampleBold, c.bold);
            EXPECT_EQ(shown.sampleItalic, c.italic);
        }
        CHARFORMAT2 out{};
        dlg.GetCharFormat(out);
        EXPECT_EQ(out.dwMask, 0u) << "nothing to change";
    }
}

// A face picked for plain text keeps the text plain: the style shown is the new face's regular
// one, though its name is none the dialog guesses, and only the face comes back. A style picked
// comes back as picked, also for text whose weights differed (its style shown blank): the style
// settles them all.
TEST_F(FontDialogCharFormatTest, PickingAFaceKeepsTheStyleOfTheText) {
    const DWORD all = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                      CFM_STRIKEOUT | CFM_COLOR;
    const QString four = FamilyOfFourStylesWithAnOddRegular();
    ASSERT_FALSE(four.isEmpty()) << "scripts/install-deps.sh installs fonts with such styles";
    const QString boldItalic = kStyles[3];
    for (bool pickStyle : {false, true}) {
        SCOPED_TRACE(pickStyle ? "face and style picked" : "face picked");
        CFontDialog dlg(Format(all, CFE_AUTOCOLOR, "Fixedsys", 200, 0));
        Shown shown;
        bool saw = false, picked = false;
        ASSERT_EQ(IDOK, RunActingOn(
                            dlg,
                            [&](QFontDialog& fd) {
                                const auto lists =
                                    fd.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
                                if (lists.size() == 3) {
                                    picked = Pick(lists[0], four);
                                    if (pickStyle)
                                        picked = picked && Pick(lists[1], boldItalic);
                                }
                                shown = ShownBy(fd);
                                fd.accept();
                            },
                            saw));
        ASSERT_TRUE(saw);
        ASSERT_TRUE(picked);
        EXPECT_EQ(shown.face.toStdString(), four.toStdString());
        EXPECT_EQ(shown.styleBold, pickStyle) << shown.style.toStdString();
        EXPECT_EQ(shown.styleItalic, pickStyle);
        EXPECT_EQ(shown.sampleBold, pickStyle);
        EXPECT_EQ(shown.sampleItalic, pickStyle);
        CHARFORMAT2 out{};
        dlg.GetCharFormat(out);
        EXPECT_EQ(CString(out.szFaceName), AfxFromQt(four));
        if (pickStyle) {
            EXPECT_EQ(out.dwMask, (DWORD)(CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC));
            EXPECT_EQ(out.dwEffects, (DWORD)(CFE_BOLD | CFE_ITALIC));
        } else {
            EXPECT_EQ(out.dwMask, (DWORD)(CFM_FACE | CFM_CHARSET)) << "plain stays plain";
        }
    }

    const QString regular = kStyles[0];
    // Its first character regular, as the style picked.
    CFontDialog dlg(Format(all & ~CFM_BOLD, CFE_AUTOCOLOR, AfxFromQt(four), 240, 0));
    Shown opened;
    ASSERT_TRUE(RunPicking(dlg, 1, regular, &opened));
    EXPECT_EQ(opened.style.toStdString(), "") << "weights differ";
    CHARFORMAT2 out{};
    dlg.GetCharFormat(out);
    EXPECT_EQ(out.dwMask, (DWORD)CFM_BOLD) << "all of it regular";
    EXPECT_EQ(out.dwEffects, 0u);
}

bool FontDialogCharFormatTest::RunPicking(CFontDialog& dlg, int list, const QString& entry,
                                          Shown* opened) {
    bool saw = false, picked = false;
    const INT_PTR answer = RunActingOn(
        dlg,
        [&](QFontDialog& fd) {
            if (opened != nullptr)
                *opened = ShownBy(fd);
            const auto lists = fd.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
            picked = lists.size() == 3 && Pick(lists[list], entry);
            fd.accept();
        },
        saw);
    return answer == IDOK && saw && picked;
}

// Each family is listed once under its own name, though the font database lists some under each
// foundry that makes them ("C059 [UKWN]", "C059 [urw]"), and every face offers the styles the
// editor draws: bold is picked in the default face, which has one regular form only, as in a face
// made by two foundries, and comes back with the face and size left as they were. A face picked
// comes back under its own name.
TEST_F(FontDialogCharFormatTest, EachFamilyIsListedOnceAndEveryFaceOffersTheEditorsStyles) {
    const DWORD all = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                      CFM_STRIKEOUT | CFM_COLOR;
    QString twoFoundries; // a family the database lists under two foundries, by its own name
    for (const QString& listed : QFontDatabase::families())
        if (listed.endsWith(QLatin1Char(']')) && twoFoundries.isEmpty())
            twoFoundries = listed.left(listed.lastIndexOf(QLatin1String(" [")));
    ASSERT_FALSE(twoFoundries.isEmpty())
        << "the URW fonts LibreOffice and poppler bring are listed under two foundries";
    QFont fixedsys;
    fixedsys.setFamilies({QStringLiteral("Fixedsys")});
    const QString drawn = QFontInfo(fixedsys).family();
    for (const QString& face : {drawn, twoFoundries}) {
        SCOPED_TRACE(face.toStdString());
        CFontDialog dlg(Format(all, CFE_AUTOCOLOR, AfxFromQt(face), 240, 0));
        QStringList families, styles;
        Shown opened, chosen;
        bool saw = false, picked = false;
        ASSERT_EQ(IDOK,
                  RunActingOn(
                      dlg,
                      [&](QFontDialog& fd) {
                          opened = ShownBy(fd);
                          const auto lists =
                              fd.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
                          if (lists.size() != 3)
                              return fd.reject();
                          families =
                              qobject_cast<QStringListModel*>(lists[0]->model())->stringList();
                          styles = qobject_cast<QStringListModel*>(lists[1]->model())->stringList();
                          picked = Pick(lists[1], kStyles[1]);
                          chosen = ShownBy(fd);
                          fd.accept();
                      },
                      saw));
        ASSERT_TRUE(saw);
        ASSERT_TRUE(picked);
        EXPECT_EQ(families.filter(QRegularExpression(QStringLiteral("\\]$"))), QStringList());
        EXPECT_EQ(families.removeDuplicates(), 0);
        EXPECT_TRUE(families.contains(twoFoundries));
        EXPECT_EQ(opened.face.toStdString(), face.toStdString());
        EXPECT_EQ(opened.listed.toStdString(), face.toStdString());
        EXPECT_EQ(styles, kStyles);
        EXPECT_EQ(opened.style, kStyles[0]);
        EXPECT_EQ(chosen.style, kStyles[1]);
        EXPECT_TRUE(chosen.sampleBold);
        EXPECT_FALSE(chosen.sampleItalic);
        EXPECT_EQ(chosen.size, QStringLiteral("12")) << "the text's size stays shown";
        CHARFORMAT2 out{};
        dlg.GetCharFormat(out);
        EXPECT_EQ(out.dwMask, (DWORD)CFM_BOLD) << "bold, nothing else";
        EXPECT_EQ(out.dwEffects, (DWORD)CFE_BOLD);
    }

    CFontDialog dlg(Format(all, CFE_AUTOCOLOR, "Fixedsys", 240, 0));
    ASSERT_TRUE(RunPicking(dlg, 0, twoFoundries));
    CHARFORMAT2 out{};
    dlg.GetCharFormat(out);
    EXPECT_EQ(out.dwMask, (DWORD)(CFM_FACE | CFM_CHARSET));
    EXPECT_EQ(CString(out.szFaceName), AfxFromQt(twoFoundries));
}

// Every style keeps the family's sizes listed, the text's size chosen among them, in a Chinese face
// as in a Latin one and in a face of light and demi forms with no regular one (whose forms all
// scale): picking a style names no form the database holds, whose sizes are none. The
// sample is drawn in the style picked and stays so when a size is then picked from the list or
// typed; OK gives back the style and the size typed.
TEST_F(FontDialogCharFormatTest, EveryStyleListsTheFamilysSizesAndDrawsTheSampleInIt) {
    const DWORD all = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                      CFM_STRIKEOUT | CFM_COLOR;
    const QString chinese = QFontInfo(QFont(QStringLiteral("WenQuanYi Micro Hei"))).family();
    const QString latin = QStringLiteral("DejaVu Sans");
    const QString noRegular = QStringLiteral("URW Bookman");
    ASSERT_TRUE(QFontDatabase::hasFamily(chinese) && QFontDatabase::hasFamily(latin) &&
                QFontDatabase::hasFamily(noRegular))
        << "scripts/install-deps.sh installs the three faces";
    ASSERT_TRUE(QFontDatabase::pointSizes(noRegular).isEmpty()) << "no regular form";
    struct Case {
        QString face;
        DWORD effects; // of the text
        int style;     // picked, a row of kStyles
    };
    std::vector<Case> cases;
    for (const QString& face : {chinese, latin, noRegular}) {
        for (int style : {1, 2, 3})
            cases.push_back({face, 0, style});
        cases.push_back({face, CFE_BOLD | CFE_ITALIC, 0});
    }
    struct Sample {
        bool bold = false, italic = false;
        double points = 0;
    };
    auto sampleOf = [](QFontDialog& fd) {
        auto* sample = fd.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
        if (sample == nullptr)
            return Sample{};
        const QFontInfo drawn(sample->font());
        return Sample{drawn.weight() >= QFont::DemiBold, drawn.italic(),
                      sample->font().pointSizeF()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.toStdString() + " " + kStyles[c.style].toStdString());
        const bool bold = c.style == 1 || c.style == 3, italic = c.style >= 2;
        CFontDialog dlg(Format(all, CFE_AUTOCOLOR | c.effects, AfxFromQt(c.face), 240, 0));
        QStringList sizes;
        QString listed, boxed;
        Sample styled, sized, typed;
        bool saw = false, picked = false;
        ASSERT_EQ(IDOK,
                  RunActingOn(
                      dlg,
                      [&](QFontDialog& fd) {
                          const auto lists =
                              fd.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
                          const auto edits =
                              fd.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
                          if (lists.size() != 3 || edits.size() != 3)
                              return fd.reject();
                          picked = Pick(lists[1], kStyles[c.style]);
                          sizes = qobject_cast<QStringListModel*>(lists[2]->model())->stringList();
                          listed = lists[2]->currentIndex().data().toString();
                          boxed = edits[2]->text();
                          styled = sampleOf(fd);
                          picked = picked && Pick(lists[2], QStringLiteral("20"));
                          sized = sampleOf(fd);
                          QTest::keyClick(edits[2], Qt::Key_A, Qt::ControlModifier);
                          QTest::keyClicks(edits[2], "9");
                          typed = sampleOf(fd);
                          fd.accept();
                      },
                      saw));
        ASSERT_TRUE(saw);
        QStringList familySizes;
        for (int points : c.face == noRegular ? QFontDatabase::standardSizes()
                                              : QFontDatabase::pointSizes(c.face))
            familySizes << QString::number(points);
        EXPECT_EQ(sizes.join(' ').toStdString(), familySizes.join(' ').toStdString());
        EXPECT_EQ(listed.toStdString(), "12") << "the text's size chosen in the list";
        EXPECT_EQ(boxed.toStdString(), "12");
        EXPECT_TRUE(picked) << "20 is listed";
        for (const Sample& s : {styled, sized, typed}) {
            EXPECT_EQ(s.bold, bold);
            EXPECT_EQ(s.italic, italic);
        }
        EXPECT_EQ(styled.points, 12);
        EXPECT_EQ(sized.points, 20);
        EXPECT_EQ(typed.points, 9);
        CHARFORMAT2 out{};
        dlg.GetCharFormat(out);
        // Only what the style changed comes back with the size.
        const bool wasBold = (c.effects & CFE_BOLD) != 0, wasItalic = (c.effects & CFE_ITALIC) != 0;
        EXPECT_EQ(out.dwMask, (DWORD)(CFM_SIZE | (bold != wasBold ? CFM_BOLD : 0) |
                                      (italic != wasItalic ? CFM_ITALIC : 0)));
        EXPECT_EQ(out.dwEffects, (DWORD)((bold && !wasBold ? CFE_BOLD : 0) |
                                         (italic && !wasItalic ? CFE_ITALIC : 0)));
        EXPECT_EQ(out.yHeight, 180);
    }
}

} // namespace
