/*
 * Tests the background manager of list controls, then a few drawing helpers and clipboard text.
 * Each ListWindow hands its report list to a CListCtrlBkManager, names the profile section and
 * default background, and loads the stored setting before anything is checked. Settings change
 * through ApplyBkInfo, OnCommand or modal dialogs that a hook from AfxSetModalDialogHook answers.
 * They are written with SaveToProfile, and Restart rereads the profile file, so a second
 * ListWindow on the same section sees what a later run would load. The fixture draws two checked
 * PNG tiles into a temporary directory, and TearDown clears the dialog hook so one test's answers
 * do not reach the next.
 */
#include "platform/gui/tests/CmdUIProbe.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/NotifyRecorder.h"
#include "ui/BkManager.h"
#include "ui/ClipboardText.h"
#include "ui/DrawHelpers.h"

#include "platform/base/Profile.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/ListCtrl.h"

#include <QImage>
#include <memory>

namespace {

// A report list with a few rows, as the contact and message lists show them.
struct ListWindow {
    std::unique_ptr<CListCtrl> list = std::make_unique<CListCtrl>();
    CListCtrlBkManager manager;

    ListWindow(CWnd* parent, const CRect& rect, LPCTSTR section, const CBkInfo& defaults) {
        list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, rect, parent, 100);
        list->InsertColumn(0, "姓名", LVCFMT_LEFT, 70);
        list->InsertColumn(1, "手机", LVCFMT_LEFT, 100);
        const char* rows[][2] = {
            {"张三", "13800000001"}, {"李四", "13900000002"}, {"王五", "13700000003"}};
        for (int i = 0; i < 3; ++i) {
            list->InsertItem(i, rows[i][0]);
            list->SetItemText(i, 1, rows[i][1]);
        }
        // Window, section and default must all be set before LoadFromProfile, which reads that
        // section and lays the stored setting, or the default when none is stored, on the list.
        manager.SetWindow(list.get(), 2);
        manager.SetSection(section);
        manager.SetDefaultBkInfo(defaults);
        manager.LoadFromProfile();
    }
    // Reads the image back from the control itself rather than from the manager; a null bitmap
    // handle means no image is laid.
    bool HasImage() const {
        LVBKIMAGE bi{};
        list->GetBkImage(&bi);
        return bi.hbm != nullptr;
    }
    // Masks the style bits so that other image flags do not upset the comparison with the tile
    // style.
    bool IsTiled() const {
        LVBKIMAGE bi{};
        list->GetBkImage(&bi);
        return (bi.ulFlags & LVBKIF_STYLE_MASK) == LVBKIF_STYLE_TILE;
    }
    bool HasGrid() const { return (list->GetExtendedStyle() & LVS_EX_GRIDLINES) != 0; }
};

class BkManagerTest : public GuiTest {
protected:
    CNotifyRecorder parent;
    QTemporaryDir dir;
    CString tile, other;
    CBkInfo defaults;

    // The default is an image background of the tile, so a section with nothing stored shows the
    // tile.
    void SetUp() override {
        ASSERT_TRUE(parent.CreateTop(420, 160));
        tile = MakeImage("tile.png", QColor(220, 235, 250), QColor(190, 215, 240));
        other = MakeImage("other.png", QColor(250, 240, 210), QColor(235, 215, 170));
        defaults.nMethod = CBkInfo::MethodImage;
        defaults.strImagePath = tile;
    }
    // Clears the hook so a later test's dialogs are not answered by this one's lambda.
    void TearDown() override { AfxSetModalDialogHook(nullptr); }

    // A small checked tile, so a picture shows whether the image is laid.
    CString MakeImage(const char* name, QColor a, QColor b) {
        // (x / 12 + y / 12) % 2 splits the 24-pixel tile into four 12-pixel squares: (0, 0) gives
        // 0 and takes b, (12, 0) gives 1 and takes a, so b lies on one diagonal and a on the
        // other.
        QImage img(24, 24, QImage::Format_RGB32);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                img.setPixelColor(x, y, ((x / 12) + (y / 12)) % 2 ? a : b);
        QString path = dir.filePath(name);
        img.save(path, "PNG");
        return AfxFromQt(path);
    }
    // What a later run of the program finds: the profile read again from its file.
    static void Restart() { CProfileStore::ReloadForTesting(); }
};

// A section with no stored keys must report the default background and the default text colour,
// and the default image must be laid tiled.
TEST_F(BkManagerTest, FreshProfileGivesTheDefaultBackgroundAndTheControlsTextColour) {
    ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Fresh", defaults);
    EXPECT_TRUE(w.manager.IsDefaultBk());
    EXPECT_EQ(CBkInfo::MethodImage, w.manager.GetCurrent().nMethod);
    EXPECT_TRUE(w.HasImage());
    EXPECT_TRUE(w.IsTiled());
    EXPECT_TRUE(w.manager.IsDefTextColor());
    EXPECT_EQ(BK_DEFAULT_COLOR, w.manager.GetTextColor());
}

// Each case saves from a window in an inner scope, which is destroyed before the restart; the
// second window then loads only what reached the profile.
TEST_F(BkManagerTest, EachKindOfBackgroundSurvivesARestart) {
    struct Case {
        const char* section;
        int command; // 0: apply the setting below instead
        CBkInfo setting;
        int method;
        bool image;
        // The background colour the list control reports after the reload; white for the
        // no-background and image cases.
        COLORREF colour;
    };
    CBkInfo colour;
    colour.nMethod = CBkInfo::MethodColor;
    colour.crColor = RGB(255, 250, 205);
    // Applied untiled and moved: read back it is laid tiled from the corner.
    CBkInfo image;
    image.nMethod = CBkInfo::MethodImage;
    image.strImagePath = other;
    image.bTile = FALSE;
    image.nXOffset = 50;
    image.nYOffset = 30;
    // The no-background case goes through the IdNoBk command, so its setting stays empty.
    const Case cases[] = {
        {"Bkground\\None", CBkManager::IdNoBk, {}, CBkInfo::MethodNone, false, 0xFFFFFF},
        {"Bkground\\Colour", 0, colour, CBkInfo::MethodColor, false, RGB(255, 250, 205)},
        {"Bkground\\Image", 0, image, CBkInfo::MethodImage, true, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        {
            ListWindow w(&parent, CRect(0, 0, 200, 120), c.section, defaults);
            if (c.command)
                ASSERT_TRUE(w.manager.OnCommand(c.command)) << c.section;
            else
                ASSERT_TRUE(w.manager.ApplyBkInfo(&c.setting)) << c.section;
            // Any applied change, including no background at all, counts as not default, and that
            // must also hold after the reload.
            EXPECT_FALSE(w.manager.IsDefaultBk()) << c.section;
            w.manager.SaveToProfile();
        }
        Restart();
        ListWindow w(&parent, CRect(0, 0, 200, 120), c.section, defaults);
        EXPECT_FALSE(w.manager.IsDefaultBk()) << c.section;
        EXPECT_EQ(c.method, w.manager.GetCurrent().nMethod) << c.section;
        EXPECT_EQ(c.image, w.HasImage()) << c.section;
        EXPECT_EQ(c.colour, w.list->GetBkColor()) << c.section;
        // Only the image case checks the laid picture, and its path must be the second tile, not
        // the default one.
        if (c.image) {
            EXPECT_TRUE(w.IsTiled());
            EXPECT_EQ(0, w.manager.GetCurrent().nXOffset);
            EXPECT_EQ(other, w.manager.GetCurrent().strImagePath);
        }
    }
}

TEST_F(BkManagerTest, DefaultTextColourAfterAChosenOneIsStoredAsDefault) {
    {
        ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Text", defaults);
        // The dynamic_cast to a reference throws if any other dialog opens, so an unexpected
        // dialog fails the test instead of being answered.
        AfxSetModalDialogHook(
            [](CDialog& d) { dynamic_cast<CColorDialog&>(d).Answer(RGB(200, 0, 0)); });
        w.manager.OnCommand(CBkManager::IdChooseTextColor);
        EXPECT_EQ(RGB(200, 0, 0), w.list->GetTextColor());
        EXPECT_FALSE(w.manager.IsDefTextColor());
        w.manager.SaveToProfile();
    }
    // After this restart the chosen red must come back before IdDefaultTextColor is tried.
    Restart();
    {
        ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Text", defaults);
        EXPECT_EQ(RGB(200, 0, 0), w.list->GetTextColor());
        w.manager.OnCommand(CBkManager::IdDefaultTextColor);
        w.manager.SaveToProfile();
    }
    Restart();
    // A fresh store after Restart reads the file directly, so these checks see the raw keys rather
    // than what a manager makes of them.
    CProfileStore profile;
    EXPECT_EQ(1u, profile.GetProfileInt("Bkground\\Text", "IsDefTextClr", 0));
    EXPECT_EQ(0xFF000000u, profile.GetProfileInt("Bkground\\Text", "TextColor", 0));
}

TEST_F(BkManagerTest, GridLinesSurviveARestartAndAbsentKeyKeepsTheListsOwnState) {
    {
        ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Grid", defaults);
        EXPECT_FALSE(w.HasGrid());
        // Grid lines are switched on in the list itself, not through the manager, so this shows
        // that SaveToProfile records the list's own extended style.
        w.list->SetExtendedStyle(w.list->GetExtendedStyle() | LVS_EX_GRIDLINES);
        w.manager.SaveToProfile();
    }
    Restart();
    ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Grid", defaults);
    EXPECT_TRUE(w.HasGrid());
    EXPECT_TRUE(w.manager.IsShowGrid());

    // A section without the key leaves grid lines the view set up itself.
    auto list = std::make_unique<CListCtrl>();
    // Built without ListWindow and given no default, so only the absent key decides what
    // LoadFromProfile does to the grid lines.
    list->Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &parent, 101);
    list->SetExtendedStyle(LVS_EX_GRIDLINES);
    CListCtrlBkManager manager;
    manager.SetWindow(list.get(), 2);
    manager.SetSection("Bkground\\NoGridKey");
    manager.LoadFromProfile();
    EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_GRIDLINES);
}

TEST_F(BkManagerTest, AnImageTheListCannotTakeKeepsThePreviousSettingOverAWhiteList) {
    ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Broken", defaults);
    CBkInfo colour;
    colour.nMethod = CBkInfo::MethodColor;
    colour.crColor = RGB(0, 128, 0);
    ASSERT_TRUE(w.manager.ApplyBkInfo(&colour));

    CBkInfo missing;
    missing.nMethod = CBkInfo::MethodImage;
    missing.strImagePath = AfxFromQt(dir.filePath("missing.png"));
    // A file that does not exist is refused, and the manager keeps the green setting even though
    // the control then reports white.
    EXPECT_FALSE(w.manager.ApplyBkInfo(&missing));
    EXPECT_EQ(CBkInfo::MethodColor, w.manager.GetCurrent().nMethod);
    EXPECT_EQ(RGB(0, 128, 0), w.manager.GetCurrent().crColor);
    EXPECT_EQ(0xFFFFFFu, w.list->GetBkColor());

    // A method the manager does not know changes nothing.
    CBkInfo odd;
    // 7 is not one of the CBkInfo methods used here, so ApplyBkInfo refuses it.
    odd.nMethod = 7;
    EXPECT_FALSE(w.manager.ApplyBkInfo(&odd));
    EXPECT_EQ(CBkInfo::MethodColor, w.manager.GetCurrent().nMethod);
}

TEST_F(BkManagerTest, DialogsApplyTheirChoiceAndACancelChangesNothing) {
    ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Dialogs", defaults);
    // Makes the parent the foreground window so that the focus check after the colour dialog can
    // succeed.
    parent.SetForegroundWindow();

    // Cancelled dialogs (the hook answers nothing).
    AfxSetModalDialogHook([](CDialog&) {});
    // With the hook answering nothing, both dialogs end cancelled, and the default tile setting
    // must stay exactly as it was.
    w.manager.OnCommand(CBkManager::IdChooseBkColor);
    w.manager.OnCommand(CBkManager::IdChooseBkImage);
    EXPECT_TRUE(w.manager.IsDefaultBk());
    EXPECT_EQ(tile, w.manager.GetCurrent().strImagePath);

    // Records the colour the dialog was opened with, taken from its rgbResult before the answer is
    // given.
    COLORREF started = 0;
    AfxSetModalDialogHook([&](CDialog& d) {
        auto& c = dynamic_cast<CColorDialog&>(d);
        started = c.m_cc.rgbResult;
        c.Answer(RGB(10, 20, 30));
    });
    w.manager.OnCommand(CBkManager::IdChooseBkColor);
    EXPECT_EQ(0xFFFFFFu, started); // an image setting has no colour: the dialog opens on white
    EXPECT_EQ(CBkInfo::MethodColor, w.manager.GetCurrent().nMethod);
    EXPECT_EQ(RGB(10, 20, 30), w.list->GetBkColor());
    EXPECT_FALSE(w.HasImage());
    w.manager.OnCommand(CBkManager::IdChooseBkColor);
    EXPECT_EQ(RGB(10, 20, 30), started); // then on the colour in force
    // WaitFor polls because focus returns to the list only after the dialog closes.
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == w.list.get(); }));

    // The image dialog lists the formats under an all-images entry and offers the filter
    // chosen last time again, in any view.
    DWORD offered = 0;
    CString filter;
    AfxSetModalDialogHook([&](CDialog& d) {
        auto& f = dynamic_cast<CFileDialog&>(d);
        offered = f.m_ofn.nFilterIndex;
        filter = CString(f.m_ofn.lpstrFilter);
        f.Answer(other);
        // The index is changed after Answer, as if the user had picked the third filter; the
        // manager is expected to keep it.
        f.m_ofn.nFilterIndex = 3;
    });
    w.manager.OnCommand(CBkManager::IdChooseBkImage);
    EXPECT_EQ(CString("所有图像文件"), filter);
    EXPECT_TRUE(w.HasImage());
    EXPECT_TRUE(w.IsTiled());
    EXPECT_EQ(other, w.manager.GetCurrent().strImagePath);
    // A manager with no window or section still opens the dialog on index 3, so the last filter is
    // kept across manager instances.
    CBkManager elsewhere;
    AfxSetModalDialogHook(
        [&](CDialog& d) { offered = dynamic_cast<CFileDialog&>(d).m_ofn.nFilterIndex; });
    elsewhere.ChooseBkImage();
    EXPECT_EQ(3u, offered);

    // The filter starts with the all-images entry and lists png and bmp but not ico.
    const CString all = CBkManager::ImageFileFilter();
    EXPECT_EQ(0, all.Find("所有图像文件|"));
    EXPECT_GE(all.Find("*.png"), 0);
    EXPECT_GE(all.Find("*.bmp"), 0);
    EXPECT_LT(all.Find("*.ico"), 0);

    // The default command brings the owner's background back.
    w.manager.OnCommand(CBkManager::IdDefaultBk);
    // IdDefaultBk restores the owner's default tile, not the second image chosen just before.
    EXPECT_TRUE(w.manager.IsDefaultBk());
    EXPECT_EQ(tile, w.manager.GetCurrent().strImagePath);
}

TEST_F(BkManagerTest, CommandsAreEnabledOnlyWhileTheViewHasTheFocus) {
    ListWindow w(&parent, CRect(0, 0, 200, 120), "Bkground\\Focus", defaults);
    auto other = std::make_unique<CListCtrl>();
    other->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(200, 0, 400, 120), &parent, 102);
    // The probe starts enabled, so the FALSE that follows shows OnUpdateCommand actively disables
    // the command.
    TestCmdUI ui(CBkManager::IdNoBk, TRUE);
    parent.SetForegroundWindow();
    other->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == other.get(); }));
    // Another list holds the focus, so the background commands must be disabled for this view.
    w.manager.OnUpdateCommand(&ui);
    EXPECT_FALSE(ui.enabled);
    w.list->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == w.list.get(); }));
    w.manager.OnUpdateCommand(&ui);
    EXPECT_TRUE(ui.enabled);
    // An id outside the background commands is not claimed, and OnCommand returns FALSE so the id
    // can be handled elsewhere.
    EXPECT_FALSE(CBkManager::IsBkCommand(442));
    EXPECT_FALSE(w.manager.OnCommand(442));
}

// A person looks at the four lists: a colour, an image, no background, and grid lines.
TEST_F(BkManagerTest, ScreenshotOfTheBackgrounds) {
    CNotifyRecorder top;
    ASSERT_TRUE(top.CreateTop(760, 140));
    CBkInfo colour;
    colour.nMethod = CBkInfo::MethodColor;
    colour.crColor = RGB(255, 248, 220);
    ListWindow a(&top, CRect(0, 0, 190, 140), "Bkground\\ShotColour", defaults);
    a.manager.ApplyBkInfo(&colour);
    ListWindow b(&top, CRect(190, 0, 380, 140), "Bkground\\ShotImage", defaults);
    ListWindow c(&top, CRect(380, 0, 570, 140), "Bkground\\ShotNone", defaults);
    // A null setting clears the background, so the third list shows no colour and no image.
    c.manager.ApplyBkInfo(nullptr);
    ListWindow d(&top, CRect(570, 0, 760, 140), "Bkground\\ShotGrid", defaults);
    d.manager.ApplyBkInfo(nullptr);
    // Replaces the whole extended style with grid lines alone.
    d.list->SetExtendedStyle(LVS_EX_GRIDLINES);
    top.ShowWindow(SW_SHOW);
    // Pumps messages so that the lists have painted before the screenshot is taken.
    Pump();
    EXPECT_TRUE(top.SaveScreenshot(ScreenPath("list-backgrounds").c_str()));
}

TEST(DrawHelpers, GradientsReachTheirEndColours) {
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::black);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&img));
    // TRUE runs the gradient from top to bottom: red at y 0 and blue at y 39.
    DrawGradientRect(&dc, CRect(0, 0, 20, 40), TRUE, RGB(255, 0, 0), RGB(0, 0, 255));
    // FALSE runs it from left to right: green at x 20 and white at x 59.
    DrawGradientRect(&dc, CRect(20, 0, 60, 20), FALSE, RGB(0, 255, 0), RGB(255, 255, 255));
    DrawGradientLine(&dc, 30, 25, 30, 39, TRUE, RGB(255, 255, 0), RGB(0, 255, 255));
    dc.DeleteDC();
    // Allows 12 per channel, so an end pixel one gradient step short of its exact colour still
    // passes.
    auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) <= 12 && std::abs(c.green() - g) <= 12 &&
               std::abs(c.blue() - b) <= 12;
    };
    EXPECT_TRUE(near(img.pixelColor(5, 0), 255, 0, 0));
    EXPECT_TRUE(near(img.pixelColor(5, 39), 0, 0, 255));
    EXPECT_TRUE(near(img.pixelColor(20, 5), 0, 255, 0));
    EXPECT_TRUE(near(img.pixelColor(59, 5), 255, 255, 255));
    EXPECT_TRUE(near(img.pixelColor(30, 25), 255, 255, 0));
    EXPECT_TRUE(near(img.pixelColor(30, 39), 0, 255, 255));
    // One column right of the vertical line stays the black fill.
    EXPECT_EQ(QColor(Qt::black), img.pixelColor(31, 30)); // the line is one pixel wide
}

TEST(DrawHelpers, RoundGradientBoxSetsItsCornerPixels) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::black);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&img));
    const COLORREF corner = RGB(1, 2, 3), edge = RGB(4, 5, 6);
    // Each colour argument is distinct, so every checked pixel shows which argument painted it.
    DrawRoundGradientBox(&dc, CRect(0, 0, 40, 30), FALSE, RGB(255, 255, 255), RGB(0, 0, 128),
                         RGB(200, 220, 255), RGB(100, 150, 230), RGB(255, 200, 100), corner, edge,
                         RGB(10, 10, 10), RGB(20, 20, 20), RGB(30, 30, 30), RGB(30, 30, 30));
    dc.DeleteDC();
    auto at = [&](int x, int y) {
        // Packs the pixel into a COLORREF so it compares directly with the arguments passed to the
        // box.
        return (COLORREF)RGB(img.pixelColor(x, y).red(), img.pixelColor(x, y).green(),
                             img.pixelColor(x, y).blue());
    };
    // Top-left corner (1, 1) and its neighbours; the bottom-right corner slopes the same way,
    // the top-right one the other way.
    EXPECT_EQ(corner, at(1, 1));
    EXPECT_EQ(edge, at(2, 1));
    EXPECT_EQ(corner, at(0, 2));
    EXPECT_EQ(corner, at(38, 28));
    EXPECT_EQ(corner, at(37, 29));
    EXPECT_EQ(corner, at(38, 1));
    EXPECT_EQ(corner, at(37, 0));
    EXPECT_EQ(RGB(10, 10, 10), at(10, 27));
    EXPECT_EQ(RGB(20, 20, 20), at(10, 28));
    EXPECT_EQ(RGB(30, 30, 30), at(38, 10));
}

TEST(DrawHelpers, BitmapWithItsOwnDcDrawsItselfAndClipboardTakesText) {
    CBitmapEx empty;
    EXPECT_EQ(CSize(0, 0), empty.GetSize());
    // A bitmap with no image has zero size and no DC.
    EXPECT_EQ(nullptr, empty.GetDC());

    CBitmapEx bmp;
    QImage src(8, 6, QImage::Format_RGB32);
    src.fill(QColor(0, 200, 0));
    ASSERT_TRUE(bmp.AttachImageData(src));
    EXPECT_EQ(CSize(8, 6), bmp.GetSize());
    CDC* pDC = bmp.GetDC();
    ASSERT_NE(nullptr, pDC);
    // A second GetDC returns the same DC, so the bitmap holds one DC until ReleaseDC.
    EXPECT_EQ(pDC, bmp.GetDC());
    pDC->SetPixel(0, 0, RGB(255, 0, 0));
    QImage dst(10, 10, QImage::Format_RGB32);
    dst.fill(Qt::white);
    CDC out;
    ASSERT_TRUE(out.AttachImage(&dst));
    // At offset (2, 2) the 8×6 bitmap covers x 2 to 9 and y 2 to 7: (2, 2) is the red pixel set at
    // (0, 0), (9, 7) is its last green pixel, and (9, 8) lies just below it.
    EXPECT_TRUE(bmp.Draw(&out, 2, 2));
    out.DeleteDC();
    bmp.ReleaseDC();
    EXPECT_EQ(QColor(255, 0, 0), dst.pixelColor(2, 2));
    EXPECT_EQ(QColor(0, 200, 0), dst.pixelColor(9, 7));
    EXPECT_EQ(QColor(Qt::white), dst.pixelColor(9, 8));

    // The clipboard calls need the GUI application to exist.
    AfxEnsureGuiApp();
    ASSERT_TRUE(CopyTextToClipboard("墨川 通讯录"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Reads the clipboard back as CF_TEXT, which must hold the same bytes that were copied.
    HGLOBAL h = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, h);
    EXPECT_STREQ("墨川 通讯录", (const char*)GlobalLock(h));
    GlobalUnlock(h);
    CloseClipboard();
    // While another window holds the clipboard, nothing is put there.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(CopyTextToClipboard("x"));
    CloseClipboard();
}

} // namespace
