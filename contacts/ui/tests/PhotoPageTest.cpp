/*
 * Exercises the photo page of a contact sheet and its photo-list editor dialog by sending them
 * window messages, with the fixture standing in for the shell, message boxes and modal dialogs.
 * SetUp installs those hooks, writes two small pictures into a temporary folder, points the page
 * at a book file in that folder and shows it in a host sheet; TearDown puts the previous hooks
 * back. Tests load a list with ExchangePhotos(list, TRUE), drive the page through menus, tool bar,
 * mouse or direct calls, and read the list back with ExchangePhotos(list, FALSE). Modal dialogs
 * are scripted beforehand with OnDialogs, one step per dialog in order.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "contacts/ui/DlgEditPhotoes.h"
#include "contacts/ui/PagePhotoes.h"
#include "contacts/ui/tests/SheetHost.h"
#include "platform/base/tests/TempFolder.h"
#include "core/FileUtil.h"
#include "platform/base/Document.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShellServices.h"
#include "platform/gui/View.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Tests read the recorded state in `opened` and `messages`, and steer the hooks through `answer`
// and `desktopOpens`, which a test may change at any point before the action it affects.
class PhotoPageTest : public GuiTest {
protected:
    void SetUp() override {
        // Every target the page hands to the shell is recorded, even when `desktopOpens` is false
        // and the open is reported as failed, so a test can count attempts on a desktop with no
        // file manager.
        m_oldOpen = AfxSetShellOpenHook([this](const std::string& target) {
            opened.push_back(target);
            return desktopOpens;
        });
        // Every message box text is recorded and answered with `answer`, IDYES unless a test sets
        // IDNO, so confirmations go through by default.
        m_oldBox = AfxSetMessageBoxHook([this](const MessageBoxCall& c) {
            messages.push_back((LPCTSTR)c.text);
            return answer;
        });
        // Each modal dialog goes to the next scripted step; once the steps run out, or when none
        // were set, the dialog is cancelled, so an unscripted dialog never blocks a test.
        m_oldDialog = AfxSetModalDialogHook([this](CDialog& dlg) {
            if (m_step < m_steps.size())
                m_steps[m_step++](dlg);
            else
                dlg.EndDialog(IDCANCEL);
        });
        // a.png and b.png are 40x30 and share one colour; relative photo names in the tests
        // resolve to them because the book path lies in the same folder. A fatal assertion here
        // makes gtest skip the test body.
        for (const char* name : {"a.png", "b.png"}) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(QColor(200, 100, 50));
            ASSERT_TRUE(img.save(QString::fromStdString(m_dir.str() + "/" + name), "PNG"));
        }
        // The book file is never written; only its folder serves as the base for relative photo
        // paths.
        page.SetDocumentPath(CString((m_dir.str() + "/book.sms").c_str()));
        // The page is added before Create so that it is created together with the sheet.
        m_sheet.AddPage(&page);
        ASSERT_TRUE(m_sheet.Create());
        m_sheet.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
        m_sheet.ShowWindow(SW_SHOW);
        // Pending messages are processed so the page is laid out and painted before any test looks
        // at it.
        Pump();
    }
    // The hooks are restored before the sheet is destroyed, so anything shown while it closes goes
    // to the previous handlers.
    void TearDown() override {
        AfxSetShellOpenHook(m_oldOpen);
        AfxSetMessageBoxHook(m_oldBox);
        AfxSetModalDialogHook(m_oldDialog);
        m_sheet.DestroyWindow();
    }
    // The position text is "current/count" with the current photo counted from 1, and "0/0" with
    // no photos.
    CString Position() {
        CString s;
        page.GetDlgItemText(CPagePhotoes::IDC_POSITION, s);
        return s;
    }
    // The image control's screen rectangle is converted to page client coordinates because the
    // double click is sent to the page, whose lParam takes its own client coordinates.
    void DoubleClickImage() {
        CRect rc;
        page.GetDlgItem(CPagePhotoes::IDC_IMAGE)->GetWindowRect(&rc);
        page.ScreenToClient(&rc);
        page.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    }

    CString PathOf(const char* name) const { return CString((m_dir.str() + "/" + name).c_str()); }
    // A right-button release on the page: the menu's items and whether each is enabled go to
    // `menuItems`, and the command `choose` is picked (0: the menu is closed).
    void RightClick(UINT choose) {
        menuItems.clear();
        // The hook takes the place of showing the menu: it records each command with whether it is
        // enabled, skipping separators (id 0) and sub-menus (id -1), and returns `choose` as the
        // picked command. It captures locals by reference, so it is restored as soon as the
        // message returns.
        PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd* pOwner, POINT, UINT) {
            EXPECT_EQ(pOwner, &page);
            CMenu* menu = CMenu::FromHandle(hMenu);
            for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
                if (UINT id = menu->GetMenuItemID((int)i); id != 0 && id != (UINT)-1)
                    menuItems[id] = !(menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED);
            return choose;
        });
        // The right-button release lands at a fixed point in the page's client area.
        page.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 60));
        AfxSetPopupMenuHook(old);
        Pump(); // the chosen command arrives as a posted message
    }
    // A click on a tool-bar button, as the mouse gives it.
    void ClickButton(UINT id) {
        // A press and release at the button's centre, as the mouse would send them; the command
        // reaches the page only once Pump processes the posted message.
        CToolBar& bar = page.GetToolBar();
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        bar.SendMessage(WM_LBUTTONUP, 0, at);
        Pump();
    }
    UINT ButtonStyle(UINT id) {
        CToolBar& bar = page.GetToolBar();
        return bar.GetButtonStyle(bar.CommandToIndex(id));
    }
    bool ButtonEnabled(UINT id) { return !(ButtonStyle(id) & TBBS_DISABLED); }
    // The next modal dialogs are answered by these steps, in turn.
    void OnDialogs(std::vector<std::function<void(CDialog&)>> steps) {
        // Replaces any earlier script and starts at its first step; steps left over from before
        // are dropped.
        m_steps = std::move(steps);
        m_step = 0;
    }
    // The step fails unless the dialog is a file dialog, records the filter index the dialog was
    // opened with, and answers with the one path and the filter index `nFilter` the user ends on.
    // Its ASSERT_NE returns from the step only, not from the test.
    static std::function<void(CDialog&)> ChooseFile(const CString& path, DWORD nFilter = 0) {
        return [path, nFilter](CDialog& dlg) {
            auto* file = dynamic_cast<CFileDialog*>(&dlg);
            ASSERT_NE(file, nullptr);
            lastFilterIndex = file->m_ofn.nFilterIndex;
            CStringArray paths;
            paths.Add(path);
            file->Answer(paths, nFilter);
        };
    }
    // With no format given, Qt picks the file format from the name's suffix.
    static void WritePicture(const std::string& path, QColor colour, int w = 40, int h = 30) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(QString::fromStdString(path)));
    }
    // Pixels of the image window darker than mid grey: text or picture drawn in it.
    int DarkPixels() {
        // The widget is rendered into an image, and a three-pixel margin skips the border. The
        // SetUp pictures' colour (200, 100, 50) has qGray (200*11 + 100*16 + 50*5) / 32 = 126, so
        // such a picture adds no dark pixels.
        QImage shot = page.GetImageWnd().GetWidget()->grab().toImage();
        int n = 0;
        // Inside the border.
        for (int y = 3; y < shot.height() - 3; ++y)
            for (int x = 3; x < shot.width() - 3; ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    ++n;
        return n;
    }

    // Static because ChooseFile is static and its step cannot reach the fixture; it is never reset
    // between tests, so each test reads it only after a dialog in that same test has set it.
    static inline DWORD lastFilterIndex = 0;
    // Command id to enabled state, as RightClick last found them.
    std::map<UINT, bool> menuItems;
    std::vector<std::function<void(CDialog&)>> m_steps;
    size_t m_step = 0;
    ModalDialogHook m_oldDialog;
    // Members are destroyed in reverse order, so the sheet and then the page go before the
    // temporary folder is removed.
    test_folders::TempDir m_dir;
    CPagePhotoes page;
    CHostSheet m_sheet;
    std::vector<std::string> opened;
    bool desktopOpens = true;
    std::vector<std::string> messages;
    int answer = IDYES;
    ShellOpenHook m_oldOpen;
    MessageBoxHook m_oldBox;
};

// Each case gives the photo names, the stored current index and the index the page should show: an
// index of -1 or past the end shows the first photo, and an empty list shows none (-1). Read back
// unchanged, the stored index comes out as it went in, even 7 or -1.
TEST_F(PhotoPageTest, PhotosComeBackUnchangedAndStepInOrder) {
    const struct {
        std::vector<const char*> paths;
        int stored, shown;
    } cases[] = {
        {{"a.png", "b.png"}, 1, 1}, {{"a.png", "b.png"}, -1, 0}, {{"a.png"}, 7, 0}, {{}, -1, -1}};
    for (const auto& c : cases) {
        CStringListEx in;
        for (const char* p : c.paths)
            in.AddTail(p);
        in.SetCurrentIndex(c.stored);
        page.ExchangePhotos(in, TRUE);
        EXPECT_EQ(page.GetCurrent(), c.shown);
        CStringListEx out;
        page.ExchangePhotos(out, FALSE);
        EXPECT_EQ(out.GetCount(), in.GetCount());
        EXPECT_EQ(out.GetCurrentIndex(), c.stored);
    }
    CStringListEx in;
    in.AddTail("a.png"); // relative to the address book's file
    in.AddTail(CString((m_dir.str() + "/b.png").c_str()));
    // A missing file still counts as a photo in the position text.
    in.AddTail("missing.png");
    page.ExchangePhotos(in, TRUE);
    EXPECT_STREQ(Position(), "1/3");
    // Stepping back from the first photo stays on it rather than wrapping to the last.
    page.StepPhoto(FALSE);
    EXPECT_EQ(page.GetCurrent(), 0);
    page.StepPhoto(TRUE);
    EXPECT_TRUE(page.ShowPhoto(1));
    EXPECT_FALSE(page.ShowPhoto(2)); // the file is gone
    // Stepping forward does not skip the missing file: it becomes the current photo.
    page.StepPhoto(TRUE);
    EXPECT_EQ(page.GetCurrent(), 2);
    EXPECT_STREQ(Position(), "3/3");
    // The user moved on: the new current photo is stored.
    CStringListEx out;
    page.ExchangePhotos(out, FALSE);
    EXPECT_EQ(out.GetCurrentIndex(), 2);
    // Deleting asks first.
    answer = IDNO;
    // With IDNO the confirmation refuses and the list stays at three; with IDYES the current, last
    // photo goes and the one before it becomes current, giving "2/2".
    page.DeletePhoto();
    EXPECT_STREQ(Position(), "3/3");
    answer = IDYES;
    page.DeletePhoto();
    EXPECT_STREQ(Position(), "2/2");
    EXPECT_TRUE(page.IsChanged());
}

// Only a picture file is handed to the shell on a double click; the script name is ignored.
TEST_F(PhotoPageTest, OnlyPictureFilesOpenOnDoubleClick) {
    CStringListEx in;
    in.AddTail("a.png");
    in.AddTail("run.sh");
    page.ExchangePhotos(in, TRUE);
    DoubleClickImage();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("a.png"), std::string::npos);
    page.ShowPhoto(1);
    DoubleClickImage();
    EXPECT_EQ(opened.size(), 1u);
    // Extensions match regardless of case, only the last extension counts, and it must belong to
    // the last path component, so a name without a dot, an empty name or "dir.png\\run" is
    // rejected.
    for (const char* name : {"x.JPG", "y.jpeg", "z.bmp", "w.gif", "v.tiff"})
        EXPECT_TRUE(IsPictureFile(name)) << name;
    for (const char* name : {"x.exe", "jpg", "y.png.lnk", "", "z.desktop", "dir.png\\run"})
        EXPECT_FALSE(IsPictureFile(name)) << name;
}

TEST_F(PhotoPageTest, MenuAndToolBarAddChangeStepAndDelete) {
    // Without photos only adding and the editor make sense.
    CStringListEx none;
    page.ExchangePhotos(none, TRUE);
    EXPECT_STREQ(Position(), "0/0");
    RightClick(0);
    // The whole map is compared, so any command added to or missing from the menu, or a change in
    // which are enabled, fails the test.
    const std::map<UINT, bool> empty = {{436, true},  {437, true},  {438, false}, {483, true},
                                        {439, false}, {440, false}, {482, false}};
    EXPECT_EQ(menuItems, empty);
    for (UINT id : {438u, 439u, 440u, 482u})
        EXPECT_FALSE(ButtonEnabled(id)) << id;
    // With nothing shown, this button is drawn indeterminate as well as disabled.
    EXPECT_TRUE(ButtonStyle(482) & TBBS_INDETERMINATE);
    EXPECT_TRUE(ButtonEnabled(436));

    // Adding from the menu and from the tool bar; the second file dialog starts on the type the
    // first one ended on.
    OnDialogs({ChooseFile(PathOf("a.png"), 3)});
    // The first dialog ends on filter index 3, and the added photo becomes current and marks the
    // page changed.
    RightClick(CPagePhotoes::ID_PHOTO_ADD);
    EXPECT_EQ(page.GetCurrent(), 0);
    EXPECT_TRUE(page.IsChanged());
    OnDialogs({ChooseFile(PathOf("b.png"))});
    ClickButton(CPagePhotoes::ID_PHOTO_ADD);
    // The second file dialog opened with the filter index the first one ended on.
    EXPECT_EQ(lastFilterIndex, 3u);
    // The newly added photo becomes current, so the position reads "2/2".
    EXPECT_STREQ(Position(), "2/2");
    EXPECT_TRUE(ButtonEnabled(439));
    EXPECT_FALSE(ButtonEnabled(440));

    // Stepping through both ways.
    RightClick(CPagePhotoes::ID_PHOTO_PREVIOUS);
    EXPECT_STREQ(Position(), "1/2");
    EXPECT_FALSE(ButtonEnabled(439));
    ClickButton(CPagePhotoes::ID_PHOTO_NEXT);
    EXPECT_STREQ(Position(), "2/2");
    RightClick(0);
    EXPECT_TRUE(menuItems[439]);
    EXPECT_FALSE(menuItems[440]);

    // Changing the current photo; a cancelled dialog changes nothing.
    WritePicture(m_dir.str() + "/c.png", QColor(0, 0, 200));
    RightClick(CPagePhotoes::ID_PHOTO_CHANGE); // cancelled
    // Right(5) compares only the file name at the end of the absolute path, whatever folder the
    // test runs in.
    EXPECT_TRUE(page.GetAbsolutePath(1).Right(5) == "b.png");
    OnDialogs({ChooseFile(PathOf("c.png"))});
    RightClick(CPagePhotoes::ID_PHOTO_CHANGE);
    EXPECT_TRUE(page.GetAbsolutePath(1).Right(5) == "c.png");
    // Changing replaces the current photo in place; the count stays two.
    EXPECT_EQ(page.GetCount(), 2);

    // Actual size is a check button that follows the picture window.
    EXPECT_FALSE(ButtonStyle(482) & (TBBS_CHECKED | TBBS_INDETERMINATE));
    ClickButton(CPagePhotoes::ID_PHOTO_ACTUAL_SIZE);
    // Actual size clears the fit style, checks the button and shows a zoom of "100%"; the same
    // command from the menu turns fitting back on.
    EXPECT_FALSE(page.GetImageWnd().GetImageStyle() & IWS_FIT);
    EXPECT_TRUE(ButtonStyle(482) & TBBS_CHECKED);
    CString zoom;
    page.GetDlgItemText(CPagePhotoes::IDC_ZOOM, zoom);
    EXPECT_STREQ(zoom, "100%");
    RightClick(CPagePhotoes::ID_PHOTO_ACTUAL_SIZE);
    EXPECT_TRUE(page.GetImageWnd().GetImageStyle() & IWS_FIT);

    // Deleting asks; the last photo's deletion shows the one before.
    answer = IDNO;
    RightClick(CPagePhotoes::ID_PHOTO_DELETE);
    EXPECT_EQ(page.GetCount(), 2);
    answer = IDYES;
    // The photo deleted is the second and last, so a.png is left as the only and current photo.
    ClickButton(CPagePhotoes::ID_PHOTO_DELETE);
    EXPECT_STREQ(Position(), "1/1");
    CStringListEx out;
    page.ExchangePhotos(out, FALSE);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_TRUE(out.GetHead().Right(5) == "a.png");
}

TEST_F(PhotoPageTest, ALargePhotoIsFittedAndShownAtItsOwnSize) {
    // The picture window reads a large photo at its own size only when it is shown so; the zoom
    // text always speaks of the photo's own size.
    WritePicture(m_dir.str() + "/big.jpg", QColor(30, 60, 90), 3200, 2400);
    CStringListEx in;
    in.AddTail("big.jpg");
    page.ExchangePhotos(in, TRUE);
    CImageWnd& wnd = page.GetImageWnd();
    CRect client;
    wnd.GetClientRect(&client);
    auto zoomText = [&] {
        // The grab makes the window paint before the zoom text is read.
        page.GetImageWnd().GetWidget()->grab();
        CString zoom;
        page.GetDlgItemText(CPagePhotoes::IDC_ZOOM, zoom);
        return std::string((LPCTSTR)zoom);
    };
    // The expected zoom is the fitting scale in percent, rounded half up: a scale of 0.126 gives
    // int(12.6 + 0.5) = 13. The assertion below checks that the window is less than half the
    // photo's size, so fitting really shrinks it.
    const int fitted = (int)(FitImageInRect(CSize(3200, 2400), client, nullptr) * 100 + 0.5);
    ASSERT_LT(fitted, 50);
    EXPECT_EQ(zoomText(), std::to_string(fitted) + "%");
    EXPECT_NEAR(wnd.GetZoom() * 100, fitted, 0.5);
    ClickButton(CPagePhotoes::ID_PHOTO_ACTUAL_SIZE);
    EXPECT_EQ(zoomText(), "100%");
    EXPECT_TRUE(wnd.GetStyle() & WS_HSCROLL) << "the whole photo is wider than the window";
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    wnd.GetScrollInfo(SB_HORZ, &si, SIF_RANGE);
    // At 100% the horizontal range spans the photo's 3200 pixel columns, 0 to 3199.
    EXPECT_EQ(si.nMax, 3199);
    ClickButton(CPagePhotoes::ID_PHOTO_ACTUAL_SIZE);
    EXPECT_EQ(zoomText(), std::to_string(fitted) + "%");
    // Back in fit mode, the horizontal scroll bar is removed again.
    EXPECT_FALSE(wnd.GetStyle() & WS_HSCROLL);
}

// A view of an address book, as the contacts form is.
class CBookView : public CView {
    // Dynamic creation gives the class the runtime class information that CreateFromContext uses
    // to construct the view.
    DECLARE_DYNCREATE(CBookView)
};
IMPLEMENT_DYNCREATE(CBookView, CView)

TEST_F(PhotoPageTest, RelativePhotosFollowTheBookOfTheViewThatHoldsTheSheet) {
    // The view's book lies in the books sub-folder, so "..\\a.png" must resolve to the temporary
    // folder's a.png; the page's own document path, elsewhere.sms, is set to show that it is not
    // the one used.
    std::filesystem::create_directories(m_dir.path() / "books");
    CDocument doc;
    // The document lives on the stack; with auto-delete on, MFC would delete it when its last view
    // goes.
    doc.m_bAutoDelete = FALSE;
    doc.SetPathName(PathOf("books/list.sms"), FALSE);
    CCreateContext ctx;
    ctx.m_pCurrentDoc = &doc;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CBookView);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "联系人", WS_POPUP, CRect(0, 0, 500, 400), nullptr, 0));
    CWnd* view = CView::CreateFromContext(&ctx, &host, AFX_IDW_PANE_FIRST, WS_CHILD | WS_VISIBLE,
                                          CRect(0, 0, 500, 400));
    ASSERT_NE(view, nullptr);
    CPagePhotoes inView;
    inView.SetDocumentPath(PathOf("elsewhere.sms")); // the view's book counts
    CHostSheet sheet;
    sheet.AddPage(&inView);
    // The sheet is created as a child of the view, so the page sits inside the view that holds the
    // book.
    ASSERT_TRUE(sheet.Create(view, WS_CHILD | WS_VISIBLE, 0));
    CStringListEx in;
    in.AddTail("..\\a.png");
    inView.ExchangePhotos(in, TRUE);
    // Case is ignored and the expected path is canonicalized so that separator or case differences
    // alone do not fail the comparison.
    EXPECT_EQ(inView.GetAbsolutePath(0).CompareNoCase(CanonicalizePath(PathOf("a.png"))), 0)
        << (LPCTSTR)inView.GetAbsolutePath(0);
    sheet.DestroyWindow();
    host.DestroyWindow();
}

// String resource 119 is the text drawn for a missing picture. Loading the missing photo fails,
// yet the position still counts it, and the drawn text gives more than 20 dark pixels; with no
// photos, nothing dark is drawn.
TEST_F(PhotoPageTest, AMissingPictureSaysSo) {
    CString text;
    ASSERT_TRUE(text.LoadString(119));
    EXPECT_STREQ(text, "找不到图片文件！");
    CStringListEx in;
    in.AddTail("gone.png");
    page.ExchangePhotos(in, TRUE);
    EXPECT_FALSE(page.ShowPhoto(0));
    EXPECT_STREQ(Position(), "1/1");
    EXPECT_GT(DarkPixels(), 20) << "the text is drawn";
    CStringListEx none;
    page.ExchangePhotos(none, TRUE);
    EXPECT_EQ(DarkPixels(), 0) << "no photo, no text";
    // A double click on the picture itself reaches the page, which opens the picture.
    CStringListEx one;
    one.AddTail("a.png");
    page.ExchangePhotos(one, TRUE);
    CRect rc;
    page.GetImageWnd().GetClientRect(&rc);
    // Sent to the image window itself rather than the page, unlike DoubleClickImage.
    page.GetImageWnd().SendMessage(WM_LBUTTONDBLCLK, 0,
                                   MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("a.png"), std::string::npos);
}

TEST_F(PhotoPageTest, EditorListsThumbnailsAndWritesTheListBack) {
    std::filesystem::create_directories(m_dir.path() / "sub");
    WritePicture(m_dir.str() + "/sub/c.png", QColor(0, 0, 200), 300, 200);
    CStringListEx in;
    in.AddTail("a.png");
    in.AddTail(PathOf("b.png"));
    in.AddTail("D:\\elsewhere\\x.jpg"); // another drive: stays absolute
    // Stored current index 1 becomes the row selected when the editor opens.
    in.SetCurrentIndex(1);
    page.ExchangePhotos(in, TRUE);

    std::vector<std::string> thumbnails;
    // Each flag starts at the opposite of its expected value, so the checks after the dialog fail
    // if the step never reached the code that sets it.
    bool relativeBlue = false, absoluteBlue = true;
    OnDialogs({[&](CDialog& d) {
        auto& dlg = dynamic_cast<CDlgEditPhotoes&>(d);
        CImageListBox& box = dlg.GetListBox();
        ASSERT_EQ(box.GetCount(), 3);
        EXPECT_EQ(box.GetItemHeight(0), 96) << "rows as high as the thumbnails";
        EXPECT_EQ(dlg.GetSelected(), 1);
        for (int i = 0; i < 3; ++i)
            thumbnails.push_back(box.GetThumbnail(i) ? "picture" : "none");
        // A button click is sent as WM_COMMAND with BN_CLICKED and no control handle.
        auto click = [&](UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
        auto text = [&](UINT id) {
            CString t;
            d.GetDlgItemText(id, t);
            return std::string((LPCTSTR)t);
        };
        // SetCurSel does not notify the dialog, so the selection-change notification is sent by
        // hand.
        auto select = [&](int row) {
            box.SetCurSel(row);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditPhotoes::IDC_LIST, LBN_SELCHANGE),
                          (LPARAM)box.m_hWnd);
        };
        QDir().mkpath(QUILLMAR_SCREENS_DIR);
        EXPECT_TRUE(d.GetWidget()->grab().toImage().save(
            QString::fromStdString(ScreenPath("contact_photo_editor"))));
        // OK stays disabled until the list is changed.
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled()) << "nothing changed yet";
        EXPECT_FALSE(dlg.IsStoredRelative());
        // The relative form of the absolute photo, and back.
        click(CDlgEditPhotoes::IDC_RELATIVE);
        d.CheckRadioButton(CDlgEditPhotoes::IDC_ABSOLUTE, CDlgEditPhotoes::IDC_RELATIVE,
                           CDlgEditPhotoes::IDC_RELATIVE);
        EXPECT_EQ(text(CDlgEditPhotoes::IDC_PATH), "./b.png");
        select(0);
        // a.png is stored relative, so its stored form is shown as it stands and its text colour
        // is checked against blue.
        EXPECT_EQ(text(CDlgEditPhotoes::IDC_STORED), "a.png");
        EXPECT_TRUE(dlg.IsStoredRelative());
        d.GetDlgItem(CDlgEditPhotoes::IDC_STORED)->GetWidget()->grab();
        relativeBlue = d.GetDlgItem(CDlgEditPhotoes::IDC_STORED)
                           ->GetWidget()
                           ->palette()
                           .color(QPalette::Text) == QColor(0, 0, 255);
        // 打开文件夹 hands the folder to the desktop, never the file.
        click(CDlgEditPhotoes::IDC_OPEN_FOLDER);
        // A sub-folder photo inserted after the selection, in relative form.
        d.SetDlgItemText(CDlgEditPhotoes::IDC_PATH, PathOf("sub/c.png"));
        // Switching to absolute and back to relative converts the typed absolute path into
        // "./sub/c.png".
        click(CDlgEditPhotoes::IDC_ABSOLUTE);
        click(CDlgEditPhotoes::IDC_RELATIVE);
        EXPECT_EQ(text(CDlgEditPhotoes::IDC_PATH), "./sub/c.png");
        // The new photo goes in after row 0, becomes row 1 and the selection, and gets a
        // thumbnail.
        click(CDlgEditPhotoes::IDC_INSERT_AFTER);
        ASSERT_EQ(box.GetCount(), 4);
        EXPECT_EQ(dlg.GetSelected(), 1);
        EXPECT_NE(box.GetThumbnail(1), nullptr);
        // Moved to the top, a.png deleted, the rest made relative.
        click(CDlgEditPhotoes::IDC_UP);
        EXPECT_EQ(dlg.GetSelected(), 0);
        EXPECT_FALSE(d.GetDlgItem(CDlgEditPhotoes::IDC_UP)->IsWindowEnabled());
        // Row 1 is now a.png, which is deleted, leaving c.png, b.png and x.jpg.
        select(1);
        click(CDlgEditPhotoes::IDC_DELETE);
        // Shown in absolute form, then every path made relative: the form shown follows.
        d.CheckRadioButton(CDlgEditPhotoes::IDC_ABSOLUTE, CDlgEditPhotoes::IDC_RELATIVE,
                           CDlgEditPhotoes::IDC_ABSOLUTE);
        click(CDlgEditPhotoes::IDC_ABSOLUTE);
        // Making every path relative also switches the radio buttons to relative, and the shown
        // path follows, giving "./b.png".
        click(CDlgEditPhotoes::IDC_ALL_RELATIVE);
        EXPECT_TRUE(d.IsDlgButtonChecked(CDlgEditPhotoes::IDC_RELATIVE));
        EXPECT_FALSE(d.IsDlgButtonChecked(CDlgEditPhotoes::IDC_ABSOLUTE));
        EXPECT_EQ(text(CDlgEditPhotoes::IDC_PATH), "./b.png");
        select(2);
        // The photo on another drive has no relative form, so it stays absolute, shown with "/",
        // and its colour is checked to be other than blue.
        EXPECT_EQ(text(CDlgEditPhotoes::IDC_STORED), "D:/elsewhere/x.jpg");
        d.GetDlgItem(CDlgEditPhotoes::IDC_STORED)->GetWidget()->grab();
        absoluteBlue = d.GetDlgItem(CDlgEditPhotoes::IDC_STORED)
                           ->GetWidget()
                           ->palette()
                           .color(QPalette::Text) == QColor(0, 0, 255);
        // The row selected when OK is pressed becomes the page's current photo.
        select(1);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.EndDialog(IDOK);
    }});
    RightClick(CPagePhotoes::ID_PHOTO_EDIT);
    // A photo that cannot be read gets a thumbnail that says so.
    EXPECT_EQ(thumbnails, (std::vector<std::string>{"picture", "picture", "picture"}));
    EXPECT_TRUE(relativeBlue);
    EXPECT_FALSE(absoluteBlue);
    // Opening the folder made exactly one shell request, for the temporary folder: the target does
    // not name a.png and ends with the same four characters as the folder's path.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].find("a.png"), std::string::npos) << opened[0];
    EXPECT_EQ(opened[0].substr(opened[0].size() - 4), m_dir.str().substr(m_dir.str().size() - 4));

    EXPECT_TRUE(page.IsChanged());
    EXPECT_EQ(page.GetCurrent(), 1);
    CStringListEx out;
    page.ExchangePhotos(out, FALSE);
    std::vector<std::string> stored;
    for (POSITION pos = out.GetHeadPosition(); pos;)
        stored.push_back((LPCTSTR)out.GetNext(pos));
    // The stored list uses "\\" between names, although the editor showed "/".
    EXPECT_EQ(stored,
              (std::vector<std::string>{".\\sub\\c.png", ".\\b.png", "D:\\elsewhere\\x.jpg"}));
    EXPECT_EQ(out.GetCurrentIndex(), 1);

    // Deleting everything asks first; a cancelled editor leaves the page as it was.
    OnDialogs({[&](CDialog& d) {
        // Deleting everything asks for confirmation, answered IDYES, and empties the list; the
        // cancelled dialog leaves the page's three photos untouched.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditPhotoes::IDC_DELETE_ALL, BN_CLICKED), 0);
        EXPECT_EQ(dynamic_cast<CDlgEditPhotoes&>(d).GetListBox().GetCount(), 0);
        d.EndDialog(IDCANCEL);
    }});
    messages.clear();
    RightClick(CPagePhotoes::ID_PHOTO_EDIT);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "您真的要删除全部吗？");
    EXPECT_EQ(page.GetCount(), 3);
}

// 打开文件夹 says why nothing opened: a photo that is gone, or a desktop with no file manager.
TEST_F(PhotoPageTest, OpeningTheFolderSaysWhyItCannot) {
    const struct {
        const char* photo;
        bool fileManager;
        std::string said;
    } rows[] = {
        {"gone.png", true, "找不到图片文件！"},
        {"a.png", false,
         std::string("无法打开文件夹 ") +
             DisplayPathFromProgramPath(m_dir.str().c_str()).GetString() + "。"},
    };
    // Each row runs the editor on one photo: a missing photo gives the missing-picture text
    // without asking the shell, while an existing photo asks the shell once and, when that fails,
    // names the folder in display form. Exactly one message is expected either way.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.photo);
        CStringList photos;
        photos.AddTail(row.photo);
        CDlgEditPhotoes dlg(photos, 0, PathOf("book.sms"), &page);
        OnDialogs({[&](CDialog& d) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditPhotoes::IDC_OPEN_FOLDER, BN_CLICKED), 0);
            d.EndDialog(IDCANCEL);
        }});
        // Set before DoModal, since the shell hook reads it when the folder is opened.
        desktopOpens = row.fileManager;
        opened.clear();
        messages.clear();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(opened.size(), row.fileManager ? 0u : 1u);
        EXPECT_EQ(messages, std::vector<std::string>{row.said});
    }
}

// The editor shows each path as the system writes it ("/" between the names), as the recent
// files do, and keeps storing the form the book holds.
TEST_F(PhotoPageTest, TheEditorShowsPathsAsTheSystemWritesThem) {
    std::filesystem::create_directories(m_dir.path() / "sub");
    WritePicture(m_dir.str() + "/sub/c.png", QColor(0, 0, 200), 30, 20);
    CStringList photos;
    // The absolute photo is stored in program form, and the second photo in relative form with
    // backslashes.
    photos.AddTail(ProgramPathFromOsPath(m_dir.str() + "/b.png"));
    photos.AddTail(".\\sub\\c.png");
    CDlgEditPhotoes dlg(photos, 0, PathOf("book.sms"), &page);
    std::vector<std::string> stored, edited;
    OnDialogs({[&](CDialog& d) {
        auto text = [&](UINT id) {
            CString t;
            d.GetDlgItemText(id, t);
            return std::string((LPCTSTR)t);
        };
        auto select = [&](int row) {
            auto& box = dynamic_cast<CDlgEditPhotoes&>(d).GetListBox();
            box.SetCurSel(row);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditPhotoes::IDC_LIST, LBN_SELCHANGE),
                          (LPARAM)box.m_hWnd);
        };
        // For each row, the stored form and the text in the path field are collected; the path
        // field shows the relative photo in absolute form too.
        for (int row : {0, 1}) {
            select(row);
            stored.push_back(text(CDlgEditPhotoes::IDC_STORED));
            edited.push_back(text(CDlgEditPhotoes::IDC_PATH));
        }
        // The path shown, modified as it stands, is stored as before.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditPhotoes::IDC_RELATIVE, BN_CLICKED), 0);
        d.CheckRadioButton(CDlgEditPhotoes::IDC_ABSOLUTE, CDlgEditPhotoes::IDC_RELATIVE,
                           CDlgEditPhotoes::IDC_RELATIVE);
        edited.push_back(text(CDlgEditPhotoes::IDC_PATH));
        // The relative text shown for the second photo is applied unchanged, and its stored form
        // stays ".\\sub\\c.png".
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditPhotoes::IDC_MODIFY, BN_CLICKED), 0);
        d.EndDialog(IDOK);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(stored, (std::vector<std::string>{m_dir.str() + "/b.png", "./sub/c.png"}));
    EXPECT_EQ(edited, (std::vector<std::string>{m_dir.str() + "/b.png", m_dir.str() + "/sub/c.png",
                                                "./sub/c.png"}));
    std::vector<std::string> kept;
    for (POSITION pos = dlg.GetPhotos().GetHeadPosition(); pos;)
        kept.push_back((LPCTSTR)dlg.GetPhotos().GetNext(pos));
    // GetPhotos keeps the forms the dialog was given: the first in program form, the second as
    // ".\\sub\\c.png".
    EXPECT_EQ(kept,
              (std::vector<std::string>{ProgramPathFromOsPath(m_dir.str() + "/b.png").GetString(),
                                        ".\\sub\\c.png"}));
}

TEST_F(PhotoPageTest, PageWithItsToolBar) {
    CStringListEx in;
    in.AddTail("a.png");
    in.AddTail("b.png");
    page.ExchangePhotos(in, TRUE);
    CRect bar, image, client;
    page.GetToolBar().GetWindowRect(&bar);
    page.GetImageWnd().GetWindowRect(&image);
    page.ScreenToClient(&bar);
    page.ScreenToClient(&image);
    page.GetClientRect(&client);
    // The tool bar lies below the image, and its centre is within two pixels of the page's
    // horizontal centre.
    EXPECT_GT(bar.top, image.bottom) << "the tool bar sits below the picture";
    EXPECT_LE(std::abs(bar.CenterPoint().x - client.CenterPoint().x), 2) << "centred";
    // CToolBar counts separators as well as buttons.
    EXPECT_EQ(page.GetToolBar().GetCount(), 8);
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    EXPECT_TRUE(m_sheet.GetWidget()->grab().toImage().save(
        QString::fromStdString(ScreenPath("contact_photo_page"))));
}

} // namespace
