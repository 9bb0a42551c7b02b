/*
 * Drives the options sheet through its interface the way a user would, and checks the results.
 * Each test opens a CSheetOption over a CSmsApp whose options were loaded from profile files in a
 * temporary folder. It then edits controls on the pages, presses OK or a key, and checks the
 * caption line, which buttons are enabled, the applied-flags bitmask, the in-memory options and
 * what reached the profile. The fixture points the home, config and XDG config variables into that
 * folder. It records every message box through a hook that replies with `answer`, and registers a
 * fake shell module that reports open files and records the notices the pages send. SetUp must run
 * before Open, and TearDown closes any sheet before the module, hooks and app go away.
 */
#include "links/HttpProxy.h"
#include "links/ServiceAddress.h"
#include "links/ui/PageOptionProxy.h"
#include "platform/base/File.h"
#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"
#include "platform/base/Profile.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Frame.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Resource.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/OptionPages.h"
#include "ui/KovListBox.h"
#include "shell/SheetOption.h"
#include "shell/ShellModule.h"
#include "shell/SmsApp.h"
#include "testsupport/NetTestEnv.h"

#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using test_net::Reply;
namespace fs = std::filesystem;

namespace {

// A module of the address-book kind that has two files open and hears the options' news.
class CFilesModule : public CShellModule {
public:
    // Both kinds are claimed, so the sender page's notice reaches this module as well as the
    // address-book page's query for open files.
    std::vector<CString> GetExtensions() const override { return {".sms", ".sdr"}; }
    // Open files exist only for .sms; any other extension gets an empty list, so only the
    // address-book page shows open files in these tests.
    std::vector<CString> GetOpenFiles(const CString& ext) const override {
        return ext == ".sms" ? open : std::vector<CString>();
    }
    // Records each extension whose preset list was announced, so a test can see which pages sent a
    // notice and in what order.
    void OnPresetFilesChanged(const CString& ext) override { presetNews.push_back(ext); }
    // Records every new first weekday the calendar page announces; a choice equal to the shown day
    // must leave it empty.
    void OnStartWeekDayChanged(int nDay) override { weekDays.push_back(nDay); }
    // Paths reported as open for .sms, set by each test before Open.
    std::vector<CString> open;
    std::vector<CString> presetNews;
    std::vector<int> weekDays;
};

class OptionSheetTest : public GuiTest {
protected:
    // Temporary folder holding the profile, autostart and desktop files; the environment variables
    // below are redirected into it.
    test_folders::TempDir dir;
    // Declared after dir because members are built in declaration order and these read dir.path()
    // while being constructed.
    test_folders::ScopedEnv home{"QUILLMAR_HOME", (dir.path() / "home").string()};
    test_folders::ScopedEnv config{"QUILLMAR_CONFIG", (dir.path() / "config").string()};
    test_folders::ScopedEnv xdg{"XDG_CONFIG_HOME", (dir.path() / "xdg").string()};
    // Created in SetUp after the profile store is reloaded, so its options are read from the
    // redirected folders; the pages apply into app->m_options.
    std::unique_ptr<CSmsApp> app;
    CFilesModule module;
    // Every message box raised by the code under test, in order; the hook replies with `answer`
    // instead of showing it.
    std::vector<MessageBoxCall> boxes;
    // The reply given to every box; IDYES unless a row must decline a question, as with the IDNO
    // row for a missing file.
    int answer = IDYES;
    MessageBoxHook oldHook;
    // Raw pointer owned by the fixture, null when no sheet is open; CloseSheet destroys and
    // deletes it.
    CSheetOption* sheet = nullptr;

    // Order matters: the store is reloaded before the app loads its options, and the hook and
    // module are in place before any test opens a sheet.
    void SetUp() override {
        CProfileStore::ReloadForTesting();
        app = std::make_unique<CSmsApp>();
        app->m_options.Load();
        oldHook = AfxSetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return answer;
        });
        AfxRegisterShellModule(&module);
    }
    // The sheet goes first so that no page is alive when the module, the hooks and the app's
    // options are removed; the store is reloaded again at the end, as at the start of SetUp.
    void TearDown() override {
        CloseSheet();
        AfxUnregisterShellModule(nullptr);
        AfxSetMessageBoxHook(oldHook);
        // Clears any dialog hook a test installed, such as the one answering the file dialog.
        AfxSetModalDialogHook(nullptr);
        app.reset();
        CProfileStore::ReloadForTesting();
    }

    // Creates a modeless sheet without a parent and pumps events so the pages exist and the first
    // one is shown before the test touches them. The previous sheet must already be closed, since
    // the pointer is overwritten.
    CSheetOption& Open() {
        sheet = new CSheetOption;
        EXPECT_TRUE(sheet->Create(CSheetOption::IDD, nullptr));
        sheet->ShowWindow(SW_SHOW);
        Pump();
        return *sheet;
    }
    // Does nothing when no sheet is open; otherwise destroys the window only if one is still
    // attached (Enter or Escape may already have ended the dialog), then frees the object.
    void CloseSheet() {
        if (!sheet)
            return;
        if (sheet->GetSafeHwnd())
            sheet->DestroyWindow();
        delete sheet;
        sheet = nullptr;
    }
    // Sends IDOK to the sheet directly, so the command arrives even while the OK button is greyed;
    // tests check the button's state on its own with Enabled.
    void PressOK() { sheet->SendMessage(WM_COMMAND, IDOK, 0); }
    // The caption line names the shown page and gains the 该项已修改 suffix while that page is marked
    // changed.
    CString CaptionLine() {
        CString s;
        sheet->GetDlgItemText(COutbarSheet::IDC_PAGE_CAPTION, s);
        return s;
    }
    // Pages are indexed 0 to 7 in list order, the same as their page ids.
    CKovPropertyPage& Page(int i) { return *sheet->GetPage(i); }
    // A click as the user makes it: the control changes and tells its page.
    static void Click(CWnd& page, int id) {
        CWnd* w = page.GetDlgItem(id);
        ASSERT_TRUE(w) << id;
        // The low four bits of the button style hold its type; push and default push buttons have
        // no check state, so they only get the notice.
        if (auto* b = dynamic_cast<CButton*>(w); b &&
                                                 (b->GetButtonStyle() & 0x0F) != BS_PUSHBUTTON &&
                                                 (b->GetButtonStyle() & 0x0F) != BS_DEFPUSHBUTTON) {
            UINT style = b->GetButtonStyle() & 0x0F;
            if (style == BS_AUTOCHECKBOX)
                b->SetCheck(b->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            else if (style == BS_AUTORADIOBUTTON)
                b->SetCheck(BST_CHECKED);
        }
        // The control's own window is passed as sender, as a real click would pass it.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)w->GetSafeHwnd());
    }
    // Setting the text is enough, because the edit's change notice reaches the page; no message is
    // sent here.
    static void Type(CWnd& page, int id, const char* text) {
        page.SetDlgItemText(id, text); // the edit tells its page (EN_CHANGE)
    }
    // A missing control counts as disabled, so a wrong id reads as FALSE instead of dereferencing
    // null.
    static BOOL Enabled(CWnd& page, int id) {
        CWnd* w = page.GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }
    // Reloads the store first so that values read through the new object reflect what the code
    // under test wrote.
    static CProfileStore Fresh() {
        CProfileStore::ReloadForTesting();
        return CProfileStore();
    }
    // Writes a one-byte file under the temporary folder and returns its OS path, for checks that
    // need the file to exist on disk.
    std::string Existing(const char* name) {
        std::string path = (dir.path() / name).string();
        std::ofstream(path) << "x";
        return path;
    }
    // Converts an OS path to the form the option lists store, so expected entries can be compared
    // with stored ones as they stand.
    static CString Program(const std::string& os) { return ProgramPathFromOsPath(os); }
    // Takes the string by value, so the caller's spelling stays as it was.
    static CString Lower(CString s) {
        s.MakeLower();
        return s;
    }
};

TEST_F(OptionSheetTest, ListsItsEightPagesAndNamesTheChosenOne) {
    CSheetOption& s = Open();
    ASSERT_EQ(8, s.GetPageCount());
    // Listed in page order; item i, its caption, its page id and its image index must all agree.
    const char* captions[] = {"常规",   "通讯录",   "发信人", "短信",
                              "记事本", "任务日程", "日历",   "代理"};
    CListBox* list = static_cast<CListBox*>(s.GetDlgItem(COutbarSheet::IDC_PAGE_LIST));
    ASSERT_EQ(8, list->GetCount());
    for (int i = 0; i < 8; ++i) {
        CString text;
        list->GetText(i, text);
        EXPECT_STREQ(captions[i], text);
        EXPECT_EQ(i, Page(i).GetPageId());
        EXPECT_EQ(i, static_cast<CKovListBox*>(list)->GetItemImage(i)) << "the page's picture";
    }
    // The last page is the proxy page, which later tests reach by index 7.
    EXPECT_TRUE(Page(7).IsKindOf(RUNTIME_CLASS(CPageOptionProxy)));
    // Every picture of the image table is one of ours.
    for (const OutbarSheetImage* row = CSheetOption::kImages; row->nID; ++row)
        EXPECT_TRUE(AfxFindImage(row->bBitmap ? RT_BITMAP : RT_ICON, row->nID)) << row->nID;
    // A fresh sheet shows page 0 unmarked, so OK starts greyed.
    EXPECT_EQ(0, s.GetActivePage());
    EXPECT_STREQ("请在此设置“常规”的有关信息", CaptionLine());
    EXPECT_FALSE(Enabled(s, IDOK)) << "nothing changed yet";

    for (int i = 0; i < 8; ++i) {
        s.SelectPage(i);
        Pump();
        EXPECT_EQ(i, s.GetActivePage());
        EXPECT_TRUE(Page(i).IsWindowVisible());
        // FormatCaptionLine with FALSE gives the caption without the modified suffix, since no
        // page was edited in this loop.
        EXPECT_STREQ(COutbarSheet::FormatCaptionLine(captions[i], FALSE), CaptionLine());
        s.SaveScreenshot(ScreenPath(("options-page-" + std::to_string(i)).c_str()).c_str());
    }
    // A choice beyond the pages shows the first.
    list->SetCurSel(-1);
    // With the selection cleared, the list reports -1; the sheet then falls back to page 0 instead
    // of indexing outside its pages.
    s.SendMessage(WM_COMMAND, MAKEWPARAM(COutbarSheet::IDC_PAGE_LIST, LBN_SELCHANGE),
                  (LPARAM)list->GetSafeHwnd());
    EXPECT_EQ(0, s.GetActivePage());
}

TEST_F(OptionSheetTest, OkWithoutChangesAppliesNothing) {
    // The record differs from the profile, so anything a page wrote would show.
    app->m_options.m_general.m_bTrayIcon = 0;
    // The in-memory values are set apart from what the profile holds, so any page that wrote its
    // record on OK would be caught by the checks below.
    app->m_options.m_sms.m_nWideMaxSize = 33;
    CSheetOption& s = Open();
    EXPECT_FALSE(Enabled(s, IDOK));
    PressOK();
    // The flags hold bit i for page i; zero means no page applied.
    EXPECT_EQ(0, s.GetAppliedFlags());
    CProfileStore profile = Fresh();
    // Each read uses a default the code never writes, so getting it back shows the key was not
    // written at all.
    EXPECT_EQ(-1, (int)profile.GetProfileInt("General", "TrayIcon", -1));
    EXPECT_EQ(-1, (int)profile.GetProfileInt("Proxy", "ProxyScheme", -1));
    EXPECT_STREQ("", profile.GetProfileString("Namebook", "AutoLoadFileList", ""));
    EXPECT_EQ(33, app->m_options.m_sms.m_nWideMaxSize);
    EXPECT_FALSE(CQuillmarOptions::IsAutoStartSet());
    EXPECT_TRUE(boxes.empty());
}

// Sizes brought back to the stored ones, by 还原为默认值 or by typing, leave the page unmarked;
// OK stays on only while another page holds a change.
TEST_F(OptionSheetTest, SmsSizesBackToTheStoredOnesLeaveThePageUnmodified) {
    // The stored sizes are the defaults, so 还原为默认值 puts the edits back to exactly what is stored.
    app->m_options.m_sms.m_nWideMaxSize = OPTIONS_WIDE_MAX_SIZE;
    app->m_options.m_sms.m_nAnsiMaxSize = OPTIONS_ANSI_MAX_SIZE;
    CSheetOption& s = Open();
    s.SelectPage(3);
    const CString plain = "请在此设置“短信”的有关信息";
    Type(Page(3), CPageOptionSMS::IDC_WIDE_MAX, "50");
    EXPECT_STREQ(plain + "（该项已修改）", CaptionLine());
    // The defaults bring the wide size back to the stored value, so the page is no longer marked.
    Click(Page(3), CPageOptionSMS::IDC_DEFAULTS);
    EXPECT_STREQ(plain, CaptionLine());
    EXPECT_FALSE(Page(3).IsPageModified());
    // OK follows the whole sheet: with no page marked, it stays disabled.
    EXPECT_FALSE(Enabled(s, IDOK));

    s.SelectPage(0);
    // Marks page 0, so that OK stays enabled while the SMS page goes back and forth.
    Click(Page(0), CPageOptionGeneral::IDC_AUTO_CHECK_VERSION);
    s.SelectPage(3);
    Type(Page(3), CPageOptionSMS::IDC_ANSI_MAX, "100");
    EXPECT_STREQ(plain + "（该项已修改）", CaptionLine());
    // 160 is the stored ANSI size (the defaults test near the end of SmsPageTakesOnlySizesInRange
    // shows 还原为默认值 giving 160), so the SMS page is unmarked again.
    Type(Page(3), CPageOptionSMS::IDC_ANSI_MAX, "160");
    EXPECT_STREQ(plain, CaptionLine());
    EXPECT_TRUE(Enabled(s, IDOK)) << "the general page still holds a change";
    PressOK();
    // Only bit 0 is set: the SMS page was unmarked at OK and applied nothing.
    EXPECT_EQ(1 << 0, s.GetAppliedFlags());
}

TEST_F(OptionSheetTest, ChangesOnSeveralPagesSurviveSwitchingAndOkAppliesThem) {
    CSheetOption& s = Open();
    s.SelectPage(3);
    Type(Page(3), CPageOptionSMS::IDC_WIDE_MAX, "50");
    EXPECT_STREQ("请在此设置“短信”的有关信息（该项已修改）", CaptionLine());
    EXPECT_TRUE(Enabled(s, IDOK));

    s.SelectPage(0);
    EXPECT_STREQ("请在此设置“常规”的有关信息", CaptionLine());
    s.SaveScreenshot(ScreenPath("options-caption-unchanged").c_str());
    Click(Page(0), CPageOptionGeneral::IDC_AUTO_CHECK_VERSION);
    EXPECT_STREQ("请在此设置“常规”的有关信息（该项已修改）", CaptionLine());
    s.SaveScreenshot(ScreenPath("options-caption-changed").c_str());

    s.SelectPage(6);
    auto* combo =
        static_cast<CComboBox*>(Page(6).GetDlgItem(CPageOptionCalendar::IDC_START_WEEKDAY));
    // Changing the selection from code sends no notice, so CBN_SELCHANGE is sent the way the combo
    // would send it.
    combo->SetCurSel(1);
    Page(6).SendMessage(WM_COMMAND,
                        MAKEWPARAM(CPageOptionCalendar::IDC_START_WEEKDAY, CBN_SELCHANGE),
                        (LPARAM)combo->GetSafeHwnd());

    s.SelectPage(3);
    CString kept;
    Page(3).GetDlgItemText(CPageOptionSMS::IDC_WIDE_MAX, kept);
    EXPECT_STREQ("50", kept) << "the page kept its change while another was shown";
    EXPECT_STREQ("请在此设置“短信”的有关信息（该项已修改）", CaptionLine());

    PressOK();
    // The general, SMS and calendar pages are pages 0, 3 and 6, so bits 0, 3 and 6 are set.
    EXPECT_EQ((1 << 0) | (1 << 3) | (1 << 6), s.GetAppliedFlags());
    EXPECT_EQ(50, app->m_options.m_sms.m_nWideMaxSize);
    // The box starts ticked, so a single click stores 0.
    EXPECT_EQ(0, app->m_options.m_general.m_bAutoCheckVersion);
    EXPECT_EQ(1, app->m_options.m_calendar.m_nStartWeekDay);
    // The module hears the new first day once, with index 1 as chosen.
    EXPECT_EQ(std::vector<int>{1}, module.weekDays);
    // The general page writes its section at once.
    EXPECT_EQ(0, (int)Fresh().GetProfileInt("General", "AutoCheckVersion", -1));
}

TEST_F(OptionSheetTest, GeneralPageGreysTheTrayBoxesAndSaysWhenAutostartCannotBeWritten) {
    CSheetOption& s = Open();
    CKovPropertyPage& general = Page(0);
    ASSERT_TRUE(Enabled(general, CPageOptionGeneral::IDC_MINI_TO_TRAY));
    // Unticking the tray icon greys both tray behaviour boxes that depend on it.
    Click(general, CPageOptionGeneral::IDC_TRAY_ICON);
    EXPECT_FALSE(Enabled(general, CPageOptionGeneral::IDC_MINI_TO_TRAY));
    EXPECT_FALSE(Enabled(general, CPageOptionGeneral::IDC_CLOSE_TO_TRAY));
    s.SaveScreenshot(ScreenPath("options-general-tray-greyed").c_str());
    Click(general, CPageOptionGeneral::IDC_TRAY_ICON);
    EXPECT_TRUE(Enabled(general, CPageOptionGeneral::IDC_CLOSE_TO_TRAY));
    // A third click leaves the tray icon off, which the last check reads back from the profile as
    // 0.
    Click(general, CPageOptionGeneral::IDC_TRAY_ICON);

    // The autostart folder cannot be made: a file is in the way.
    std::ofstream((dir.path() / "xdg").string()) << "not a folder";
    // With a plain file where the XDG config folder should be, the autostart entry cannot be
    // written on OK.
    Click(general, CPageOptionGeneral::IDC_AUTOSTART);
    PressOK();
    // Exactly one box, naming 自动运行, with the error icon; 0xF0 keeps only the icon bits of the box
    // type.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(-1, boxes[0].text.Find("自动运行"));
    EXPECT_EQ((UINT)MB_ICONERROR, boxes[0].type & 0xF0);
    EXPECT_FALSE(CQuillmarOptions::IsAutoStartSet());
    // The rest was applied all the same.
    EXPECT_EQ(0, (int)Fresh().GetProfileInt("General", "TrayIcon", -1));
}

TEST_F(OptionSheetTest, GeneralPageWritesTheAutostartEntry) {
    Open();
    // With the folders writable, ticking autostart and pressing OK writes the entry without any
    // box.
    Click(Page(0), CPageOptionGeneral::IDC_AUTOSTART);
    PressOK();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(CQuillmarOptions::IsAutoStartSet());
}

// Ticking "程序运行时自动关联相关文件" makes the program the desktop's application for its files at
// once, listed in the applications folder's cache; unticking it takes the program out again.
TEST_F(OptionSheetTest, TheAssociationBoxRegistersTheFilesAtOnceAndTakesThemBack) {
    // Scoped to this test only, so the desktop entry and the cache land under the temporary
    // folder.
    test_folders::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    const fs::path apps = dir.path() / "data" / "applications";
    // Reads the whole cache file; a missing file gives an empty string, so every find in the loop
    // fails.
    auto cache = [&] {
        std::ifstream in(apps / "mimeinfo.cache");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each pass opens a new sheet and clicks once: the first pass ticks the box, and the second,
    // starting from the stored tick, unticks it.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        Open();
        CWnd* box = Page(0).GetDlgItem(CPageOptionGeneral::IDC_ASSOC_FILES);
        ASSERT_NE(box, nullptr);
        QWidget* w = box->GetWidget();
        // A real mouse press near the box's left edge, where the check mark sits, so the widget
        // toggles itself instead of Click doing it.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
        Pump();
        EXPECT_EQ(static_cast<CButton*>(box)->GetCheck() == BST_CHECKED, on);
        PressOK();
        CloseSheet();
        EXPECT_EQ((int)Fresh().GetProfileInt("General", "AssocFiles", -1), on ? 1 : 0);
        EXPECT_EQ(fs::exists(apps / "quillmar.desktop"), on);
        // Both file types must name the desktop entry in the cache only while the box is ticked.
        for (const char* type :
             {"application/x-quillmar-addressbook", "application/x-quillmar-senders"})
            EXPECT_EQ(cache().find(std::string(type) + "=quillmar.desktop;") != std::string::npos,
                      on)
                << type << "\n"
                << cache();
    }
}

TEST_F(OptionSheetTest, FileListPageShowsOpenAndPresetFilesAndChecksPaths) {
    const std::string open1 = Existing("Family.sms"), open2 = Existing("Work.sms");
    // Two open address books the page should list; the preset list starts with one more file,
    // Old.sms.
    module.open = {Program(open1), Program(open2)};
    const CString preset = Program(Existing("Old.sms"));
    app->m_options.m_namebook.m_fileList.AddTail(preset);
    CSheetOption& s = Open();
    s.SelectPage(1);
    auto& page = static_cast<CPageOptionNamebook&>(Page(1));
    EXPECT_EQ(module.open, page.GetOpenPaths());
    ASSERT_EQ(1u, page.GetPresetPaths().size());

    // A bare name is relative: nothing to add.
    Type(page, CPageOptionNamebook::IDC_PATH, "Friends.sms");
    EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD));
    s.SaveScreenshot(ScreenPath("options-file-list-relative").c_str());

    struct Row {
        CString path;
        BOOL acceptable;
    } rows[] = {
        {Program(Existing("New.sms")), TRUE},
        {Program(Existing("New.txt")), FALSE},
        {preset, FALSE},
        {"  " + preset + " ", FALSE},
        {"", FALSE},
        {"C:Friends.sms", FALSE}, // a drive without a separator still hangs on the working folder
        {Program((dir.path() / "Missing.SMS").string()), TRUE},
    };
    // Each row toggles Add. New.sms is accepted; .txt is the wrong kind; the preset is listed
    // already, even with spaces around it; empty and drive-relative text is refused; a missing
    // file with an upper-case extension is accepted, since the button does not require the file to
    // exist.
    for (const Row& r : rows) {
        Type(page, CPageOptionNamebook::IDC_PATH, r.path);
        EXPECT_EQ(r.acceptable, Enabled(page, CPageOptionNamebook::IDC_ADD)) << r.path;
    }

    // Capitals are kept as typed.
    const CString capital = Program(Existing("Capital.SMS"));
    Type(page, CPageOptionNamebook::IDC_PATH, capital);
    // The two-byte check passes, so the path is added without any box and becomes the second
    // preset entry.
    Click(page, CPageOptionNamebook::IDC_ADD);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(2u, page.GetPresetPaths().size());
    EXPECT_STREQ(capital, page.GetPresetPaths()[1]);
    EXPECT_STREQ("请在此设置“通讯录”的有关信息（该项已修改）", CaptionLine());

    // The messages of a refused path.
    struct Refusal {
        CString path;
        const char* message;
        UINT icon;
        int answer;
        size_t presets;
    } refusals[] = {
        {Program(Existing("a.txt")), "文件类型错误！", MB_ICONERROR, IDOK, 2},
        {capital, "文件已存在于列表中！", MB_ICONINFORMATION, IDOK, 2},
        // Another spelling of a listed file names the same file.
        {Lower(capital), "文件已存在于列表中！", MB_ICONINFORMATION, IDOK, 2},
        {Program((dir.path() / "Gone.sms").string()), "该文件在磁盘上不存在！真的需要加入吗？",
         MB_ICONQUESTION, IDNO, 2},
        {Program((dir.path() / "Gone.sms").string()), "该文件在磁盘上不存在！真的需要加入吗？",
         MB_ICONQUESTION, IDYES, 3},
    };
    // BN_CLICKED is sent directly, past the greyed Add button, so each refusal reaches the page's
    // own checks. The Gone rows show that IDNO leaves the list at two and IDYES adds the file,
    // making three.
    for (const Refusal& r : refusals) {
        boxes.clear();
        answer = r.answer;
        Type(page, CPageOptionNamebook::IDC_PATH, r.path);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(CPageOptionNamebook::IDC_ADD, BN_CLICKED), 0);
        ASSERT_EQ(1u, boxes.size()) << r.path;
        EXPECT_STREQ(r.message, boxes[0].text);
        EXPECT_EQ(r.icon, boxes[0].type & 0xF0);
        EXPECT_EQ(r.presets, page.GetPresetPaths().size()) << r.path;
    }
    answer = IDYES;

    // "往上添加" takes the selected open files that are not listed yet.
    EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD_OPEN));
    CListCtrl* openList =
        static_cast<CListCtrl*>(page.GetDlgItem(CPageOptionNamebook::IDC_OPEN_LIST));
    openList->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    openList->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Enabled(page, CPageOptionNamebook::IDC_ADD_OPEN));
    s.SaveScreenshot(ScreenPath("options-file-list").c_str());
    Click(page, CPageOptionNamebook::IDC_ADD_OPEN);
    // Neither open file was listed, so the list grows from three to five.
    EXPECT_EQ(5u, page.GetPresetPaths().size());
    EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD_OPEN)) << "both are listed now";

    // Removing the selection; then OK writes the list at once, as shown.
    EXPECT_TRUE(Enabled(page, CPageOptionNamebook::IDC_REMOVE));
    // One entry is removed, leaving four.
    Click(page, CPageOptionNamebook::IDC_REMOVE);
    EXPECT_EQ(4u, page.GetPresetPaths().size());
    // Also ticks the auto-load box, so the check after OK reads both the list and the flag from
    // the profile.
    Click(page, CPageOptionNamebook::IDC_AUTO_LOAD);
    // Taken before OK, to compare with what is read back from the profile.
    const std::vector<CString> shown = page.GetPresetPaths();
    PressOK();
    CQuillmarOptions readBack;
    // Reloads before Load, so readBack sees what OK wrote to the profile.
    CProfileStore::ReloadForTesting();
    readBack.Load();
    EXPECT_TRUE(readBack.m_namebook.m_bAutoLoadFile);
    std::vector<CString> stored;
    for (POSITION pos = readBack.m_namebook.m_fileList.GetHeadPosition(); pos;)
        stored.push_back(readBack.m_namebook.m_fileList.GetNext(pos));
    EXPECT_EQ(shown, stored);
    // The address-book page applies without telling the module; only .sdr news is expected, in the
    // next test.
    EXPECT_TRUE(module.presetNews.empty()) << "only the sender page tells its module";
}

TEST_F(OptionSheetTest, FileListPagesOpenPresetFilesAndBrowseWithTheirOwnKind) {
    CSheetOption& s = Open();
    s.SelectPage(4);
    auto& note = static_cast<CPageOptionNamebook&>(Page(4));
    std::vector<std::string> filters;
    // Answers the file dialog with a path that has no extension, and records whether the dialog
    // was given a filter.
    AfxSetModalDialogHook([&](CDialog& dlg) {
        auto* files = dynamic_cast<CFileDialog*>(&dlg);
        ASSERT_TRUE(files);
        filters.push_back(files->m_ofn.lpstrFilter ? "set" : "none");
        files->Answer(Program((dir.path() / "diary").string()));
    });
    Click(note, CPageOptionNamebook::IDC_BROWSE);
    CString path;
    note.GetDlgItemText(CPageOptionNamebook::IDC_PATH, path);
    // The page appends its own kind, .ntp, and shows the result in the system's form.
    EXPECT_STREQ(Utf8ToGbk((dir.path() / "diary.ntp").string()), path);
    EXPECT_EQ(1u, filters.size());
    EXPECT_TRUE(Enabled(note, CPageOptionNamebook::IDC_ADD));

    // The sender page tells its module after applying.
    s.SelectPage(2);
    auto& sender = static_cast<CPageOptionNamebook&>(Page(2));
    // Page 2 keeps .sdr files; adding one marks the page, so OK applies it and sends the notice.
    Type(sender, CPageOptionNamebook::IDC_PATH, Program(Existing("me.sdr")));
    Click(sender, CPageOptionNamebook::IDC_ADD);
    PressOK();
    EXPECT_EQ(std::vector<CString>{".sdr"}, module.presetNews);
    EXPECT_EQ(1, app->m_options.m_sender.m_fileList.GetCount());
}

TEST_F(OptionSheetTest, SmsPageTakesOnlySizesInRange) {
    struct Row {
        const char* wide;
        const char* ansi;
        int wideAfter, ansiAfter;
    } rows[] = {
        {"50", "120", 50, 120}, {"70", "160", 70, 160},  {"1", "1", 1, 1},
        {"80", "161", 66, 150}, {"0", "0", 66, 150},     {"-5", "-1", 66, 150},
        {"abc", "", 66, 150},   {" 12 ", "3x", 12, 150},
    };
    // Each row starts from 66 and 150. Wide sizes 1 to 70 and ANSI sizes 1 to 160 are taken;
    // anything else keeps the stored value. " 12 " shows spaces around a number are accepted,
    // while "3x" is refused.
    for (const Row& r : rows) {
        app->m_options.m_sms.m_nWideMaxSize = 66;
        app->m_options.m_sms.m_nAnsiMaxSize = 150;
        CSheetOption& s = Open();
        Type(Page(3), CPageOptionSMS::IDC_WIDE_MAX, r.wide);
        Type(Page(3), CPageOptionSMS::IDC_ANSI_MAX, r.ansi);
        PressOK();
        EXPECT_EQ(r.wideAfter, app->m_options.m_sms.m_nWideMaxSize) << r.wide;
        EXPECT_EQ(r.ansiAfter, app->m_options.m_sms.m_nAnsiMaxSize) << r.ansi;
        EXPECT_TRUE(boxes.empty()) << "a refused size is ignored without a message";
        (void)s;
        // Each row gets a fresh sheet, so marks from one row never carry into the next.
        CloseSheet();
    }

    // "还原为默认值" fills the defaults and marks the page.
    CSheetOption& s = Open();
    s.SelectPage(3);
    // Even from the stored 66 and 150 left by the last row, the defaults differ, so the page is
    // marked.
    Click(Page(3), CPageOptionSMS::IDC_DEFAULTS);
    EXPECT_TRUE(Page(3).IsPageModified());
    PressOK();
    EXPECT_EQ(70, app->m_options.m_sms.m_nWideMaxSize);
    EXPECT_EQ(160, app->m_options.m_sms.m_nAnsiMaxSize);
}

TEST_F(OptionSheetTest, SmsPageAsksTheServerForTheSizes) {
    test_net::NetTestEnv env;
    // Short receive time-out, so the Silent row ends within the 5-second wait below.
    test_net::ScopedInternetDefault quick(INTERNET_OPTION_RECEIVE_TIMEOUT, 300);
    test_net::ServiceStandIn server;
    // Requests go to the local server, directly and without a proxy.
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    HttpProxySettings direct;
    direct.nScheme = HTTP_PROXY_DIRECT;
    SetHttpProxySettings(direct);
    struct Row {
        const char* name;
        Reply reply;
        const char *wide, *ansi;
        bool message, modified;
    } rows[] = {
        {"two numbers", Reply::Text("0#60,150"), "60", "150", false, true},
        {"one number", Reply::Text("0#最大65字"), "65", "160", false, true},
        // The sizes stay the stored ones: nothing to apply.
        {"no number", Reply::Text("0#"), "70", "160", false, false},
        {"error with text", Reply::Text("990#帐户已停用"), "70", "160", true, false},
        {"error without text", Reply::Text("101"), "70", "160", true, false},
        {"silence", Reply::Of(Reply::Kind::Silent), "70", "160", true, false},
    };
    // A reply is a code, then '#', then a body. Code 0 with two numbers sets both sizes; with one
    // number it sets only the wide size, so ANSI stays at 160. A nonzero code or silence raises
    // one stop box, whose text is the body when there is one.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        server.SetReply("ecard/sms/getsmsmaxsize.asp", r.reply);
        boxes.clear();
        CSheetOption& s = Open();
        s.SelectPage(3);
        CKovPropertyPage& page = Page(3);
        auto& sms = dynamic_cast<CPageOptionSMS&>(page);
        // The click starts a request and returns; IsAsking stays true until the answer or the
        // time-out is handled.
        Click(page, CPageOptionSMS::IDC_ASK_SERVER);
        // The click returns at once; the answer comes later through the event loop.
        EXPECT_TRUE(sms.IsAsking());
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(WaitFor([&] { return !sms.IsAsking(); }, 5000));
        CString wide, ansi;
        page.GetDlgItemText(CPageOptionSMS::IDC_WIDE_MAX, wide);
        page.GetDlgItemText(CPageOptionSMS::IDC_ANSI_MAX, ansi);
        EXPECT_STREQ(r.wide, wide);
        EXPECT_STREQ(r.ansi, ansi);
        // The page is marked only when the answer changed a size from the stored one.
        EXPECT_EQ(r.modified, (bool)page.IsPageModified());
        ASSERT_EQ(r.message ? 1u : 0u, boxes.size());
        if (r.message) {
            EXPECT_FALSE(boxes[0].text.IsEmpty());
            EXPECT_EQ((UINT)MB_ICONSTOP, boxes[0].type & 0xF0);
        }
        if (std::string(r.name) == "error with text") {
            EXPECT_STREQ("帐户已停用", boxes[0].text);
        }
        CloseSheet();
    }

    // While the server keeps silent the program goes on: a window timer keeps firing, a second
    // click asks nothing more, and the sheet closed before the answer hears nothing of it.
    server.SetReply("ecard/sms/getsmsmaxsize.asp", Reply::Of(Reply::Kind::Silent));
    // Long enough for the checks below to run while the request still waits.
    test_net::ScopedInternetDefault patient(INTERNET_OPTION_RECEIVE_TIMEOUT, 3000);
    // Counts the requests for the sizes page only, so any other traffic to the server does not
    // matter.
    auto asked = [&] {
        size_t n = 0;
        for (const auto& request : server.Requests())
            n += request.page == "ecard/sms/getsmsmaxsize.asp";
        return n;
    };
    const size_t before = asked();
    boxes.clear();
    CSheetOption& s = Open();
    s.SelectPage(3);
    auto& sms = dynamic_cast<CPageOptionSMS&>(Page(3));
    // Clicked twice while the first request is still pending; the count below shows only one
    // request was sent.
    Click(sms, CPageOptionSMS::IDC_ASK_SERVER);
    Click(sms, CPageOptionSMS::IDC_ASK_SERVER);
    int ticks = 0;
    // A 10 ms timer counting to 5 shows the event loop keeps running while the request waits.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 5; }, 15000));
    ticker.stop();
    EXPECT_TRUE(sms.IsAsking());
    // The sheet is closed before the answer comes in.
    CloseSheet();
    // The condition is never true, so this waits the full 3.5 seconds, past the 3-second time-out,
    // and the late failure is handled with no sheet left to show a box.
    WaitFor([] { return false; }, 3500); // past the receive time-out: the late answer arrives
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(before + 1, asked());
    // Puts back the global address and proxy settings so later tests are not affected.
    SetServiceBaseAddress(nullptr);
    SetHttpProxySettings(HttpProxySettings());
}

TEST_F(OptionSheetTest, CalendarPageShowsTheWeekAndTellsTheModuleOfANewFirstDay) {
    // 9 lies outside the 0 to 6 the week can show.
    app->m_options.m_calendar.m_nStartWeekDay = 9;
    CSheetOption& s = Open();
    s.SelectPage(6);
    auto* combo =
        static_cast<CComboBox*>(Page(6).GetDlgItem(CPageOptionCalendar::IDC_START_WEEKDAY));
    ASSERT_EQ(7, combo->GetCount());
    // An out-of-range stored day is shown as index 0, Sunday, whose text contains 日.
    EXPECT_EQ(0, combo->GetCurSel()) << "a stored day outside the week shows Sunday";
    CString sunday;
    combo->GetLBText(0, sunday);
    EXPECT_NE(-1, sunday.Find("日"));
    // Choosing the shown day again changes nothing the module must hear of.
    Page(6).SendMessage(WM_COMMAND,
                        MAKEWPARAM(CPageOptionCalendar::IDC_START_WEEKDAY, CBN_SELCHANGE),
                        (LPARAM)combo->GetSafeHwnd());
    // OK stores the shown 0 over the stored 9, yet the module hears nothing, because the chosen
    // day matched the one shown.
    PressOK();
    EXPECT_EQ(0, app->m_options.m_calendar.m_nStartWeekDay);
    EXPECT_TRUE(module.weekDays.empty());
}

TEST_F(OptionSheetTest, ProxyPageSavesTheSectionAndTheRequestsFollowIt) {
    app->m_options.m_proxy.m_strProxyAddr = "old.example";
    CSheetOption& s = Open();
    s.SelectPage(7);
    CKovPropertyPage& page = Page(7);
    CString server;
    page.GetDlgItemText(CPageOptionProxy::IDC_SERVER, server);
    EXPECT_STREQ("old.example", server);
    // The second choice takes the desktop's own proxy settings and says so.
    CString system;
    page.GetDlgItemText(CPageOptionProxy::IDC_SCHEME_SYSTEM, system);
    EXPECT_STREQ("使用系统的代理设置", system);
    for (int id : {CPageOptionProxy::IDC_SCHEME_DIRECT, CPageOptionProxy::IDC_SCHEME_SYSTEM})
        static_cast<CButton*>(page.GetDlgItem(id))->SetCheck(BST_UNCHECKED);
    // The other scheme radios were cleared by hand just above, since Click only ticks the clicked
    // one.
    Click(page, CPageOptionProxy::IDC_SCHEME_CUSTOM);
    auto* type = static_cast<CComboBox*>(page.GetDlgItem(CPageOptionProxy::IDC_PROXY_TYPE));
    // Three proxy types; index 2 is the one FormatHttpProxyName renders with the socks5h scheme
    // below.
    ASSERT_EQ(3, type->GetCount());
    type->SetCurSel(2);
    Type(page, CPageOptionProxy::IDC_SERVER, "127.0.0.1");
    Type(page, CPageOptionProxy::IDC_PORT, "1080");
    Type(page, CPageOptionProxy::IDC_USER, "bob");
    Type(page, CPageOptionProxy::IDC_PASSWORD, "secret");
    s.SaveScreenshot(ScreenPath("options-proxy").c_str());
    PressOK();

    CProxyOptions& proxy = app->m_options.m_proxy;
    EXPECT_EQ(2, proxy.m_nProxyScheme);
    EXPECT_EQ(2, proxy.m_nProxyType);
    // The password is kept in memory for the session even though it is not written to the profile.
    EXPECT_STREQ("secret", proxy.m_strProxyPsw) << "kept for this run";
    // OK also pushes the new settings into the process-wide proxy that later requests use.
    HttpProxySettings now = GetHttpProxySettings();
    EXPECT_EQ(HTTP_PROXY_CUSTOM, now.nScheme);
    EXPECT_STREQ("socks5h://127.0.0.1:1080", FormatHttpProxyName(now));
    EXPECT_STREQ("bob", now.strUser);
    EXPECT_STREQ("secret", now.strPassword);

    // Written at once; the password only when it is to be remembered.
    CProxyOptions readBack;
    CProfileStore::ReloadForTesting();
    // Set to TRUE before Load so that the FALSE read back must come from the profile.
    readBack.m_bRememberPsw = TRUE;
    readBack.Load();
    EXPECT_EQ(2, readBack.m_nProxyScheme);
    EXPECT_STREQ("127.0.0.1", readBack.m_strProxyAddr);
    EXPECT_STREQ("1080", readBack.m_strProxyPort);
    EXPECT_FALSE(readBack.m_bRememberPsw);
    EXPECT_STREQ("", readBack.m_strProxyPsw);
    SetHttpProxySettings(HttpProxySettings());
}

// Files opened from the sheet may close the window that had the focus: it is not touched then.
TEST_F(OptionSheetTest, ClosingGivesTheFocusBackOnlyToAWindowStillThere) {
    // In the second pass the owner and its edit are destroyed while the sheet is open, so closing
    // must not touch the window that had the focus.
    for (bool closeFirst : {false, true}) {
        auto* owner = new CWnd;
        ASSERT_TRUE(owner->CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(0, 0, 300, 200), nullptr, 0));
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 30), owner, 10));
        edit.SetFocus();
        Pump();
        ASSERT_EQ(&edit, CWnd::GetFocus());
        Open();
        // Focus moves into the sheet, so only the sheet's own closing can give it back.
        sheet->GetDlgItem(COutbarSheet::IDC_PAGE_LIST)->SetFocus();
        if (closeFirst) {
            edit.DestroyWindow();
            owner->DestroyWindow();
            delete owner;
            owner = nullptr;
        }
        CloseSheet();
        Pump();
        // When the owner survives, activating it again must land the focus on the edit the sheet
        // restored.
        if (owner) {
            owner->SetActiveWindow();
            Pump();
            EXPECT_EQ(&edit, CWnd::GetFocus());
            edit.DestroyWindow();
            owner->DestroyWindow();
            delete owner;
        }
    }
}

// The same for the main window's active view: a view closed meanwhile is not made active again.
TEST_F(OptionSheetTest, ClosingGivesTheActivationBackOnlyToAViewStillThere) {
    for (bool closeFirst : {false, true}) {
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "主窗口"));
        // The sheet finds the active view through the app's main window, so the frame is
        // registered there for this pass.
        app->m_pMainWnd = frame;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CModuleMissingView);
        auto* first = static_cast<CView*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST));
        auto* second = static_cast<CView*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
        ASSERT_TRUE(first && second);
        frame->SetActiveView(first);
        Open();
        // A file opened from the sheet brings its own view forward.
        frame->SetActiveView(second);
        if (closeFirst)
            first->DestroyWindow(); // the view goes with its window
        CloseSheet();
        // A surviving first view is made active again; a destroyed one is skipped and the second
        // stays active.
        EXPECT_EQ(closeFirst ? second : first, frame->GetActiveView());
        app->m_pMainWnd = nullptr;
        frame->DestroyWindow();
    }
}

// The preset files are put in order by dragging one onto the row it should go before.
TEST_F(OptionSheetTest, DraggingAPresetFileMovesIt) {
    for (const char* name : {"a.sms", "b.sms", "c.sms"})
        app->m_options.m_namebook.m_fileList.AddTail(Program(Existing(name)));
    CSheetOption& s = Open();
    s.SelectPage(1);
    auto& page = static_cast<CPageOptionNamebook&>(Page(1));
    auto* list = static_cast<CListCtrl*>(page.GetDlgItem(CPageOptionNamebook::IDC_PRESET_LIST));
    // Every path ends in a one-letter name plus ".sms": Right(5) gives "c.sms" and Left(1) gives
    // "c", so the order reads as a string such as "abc".
    auto names = [&] {
        std::string order;
        for (const CString& p : page.GetPresetPaths())
            order += p.Right(5).Left(1);
        return order;
    };
    // A point 30 pixels into the row, at its vertical middle, lands on the first column's text.
    auto rowPoint = [&](int row) {
        CRect r;
        list->GetItemRect(row, &r, LVIR_BOUNDS);
        return CPoint(r.left + 30, r.CenterPoint().y);
    };
    // Moves in steps as a hand would: press on the source row, a short move off it, onto the
    // target row and a little further, then release there.
    auto drag = [&](int from, int to) {
        list->SetFocus();
        // Index -1 applies to every item, clearing any earlier selection before the source row is
        // selected.
        list->SetItemState(-1, 0, LVIS_SELECTED);
        list->SetItemState(from, LVIS_SELECTED, LVIS_SELECTED);
        QWidget* w = list->GetWidget();
        SendMouse(w, QEvent::MouseButtonPress, rowPoint(from), Qt::LeftButton, Qt::LeftButton);
        SendMouse(w, QEvent::MouseMove, rowPoint(from) + CPoint(0, 8), Qt::LeftButton,
                  Qt::LeftButton);
        SendMouse(w, QEvent::MouseMove, rowPoint(to), Qt::LeftButton, Qt::LeftButton);
        SendMouse(w, QEvent::MouseMove, rowPoint(to) + CPoint(3, 0), Qt::LeftButton,
                  Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, rowPoint(to), Qt::LeftButton, Qt::NoButton);
    };
    ASSERT_EQ("abc", names());
    EXPECT_FALSE(page.IsPageModified());
    // Row 2 dropped on row 0 goes before it: "abc" becomes "cab", and the page is marked.
    drag(2, 0);
    EXPECT_EQ("cab", names());
    EXPECT_TRUE(page.IsPageModified());
    EXPECT_STREQ("请在此设置“通讯录”的有关信息（该项已修改）", CaptionLine());
    PressOK();
    // After OK the stored list starts with the moved file.
    EXPECT_STREQ(Program((dir.path() / "c.sms").string()),
                 app->m_options.m_namebook.m_fileList.GetHead());
}

// The pages of files opened at start show each path as the system writes it, in both lists and
// in the edit a click fills, while the options keep every path exactly as it was stored.
TEST_F(OptionSheetTest, FileListPagesShowSystemPathsAndKeepTheStoredOnes) {
    const std::string family = Existing("亲友.sms");
    module.open = {Program(family)};
    struct PageRow {
        int page;
        CFileListOptions& (*section)(CQuillmarOptions&);
        const char* ext;
    } pages[] = {
        {1, [](CQuillmarOptions& o) -> CFileListOptions& { return o.m_namebook; }, "sms"},
        {2, [](CQuillmarOptions& o) -> CFileListOptions& { return o.m_sender; }, "sdr"},
        {4, [](CQuillmarOptions& o) -> CFileListOptions& { return o.m_notebook; }, "ntp"},
        {5, [](CQuillmarOptions& o) -> CFileListOptions& { return o.m_task; }, "sch"},
    };
    // Copies the name and contents of every regular file under the three redirected folders, so an
    // unchanged OK can be shown to have rewritten nothing.
    auto snapshot = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const char* sub : {"config", "xdg", "home"})
            if (fs::exists(dir.path() / sub))
                for (const auto& e : fs::recursive_directory_iterator(dir.path() / sub))
                    if (e.is_regular_file()) {
                        std::ifstream in(e.path(), std::ios::binary);
                        files.emplace_back(e.path().string(),
                                           std::string(std::istreambuf_iterator<char>(in), {}));
                    }
        return files;
    };
    auto clickRow = [](CListCtrl& list, int row) {
        CRect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        QTest::mouseClick(list.GetWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.left + 30, r.CenterPoint().y));
        Pump();
    };
    for (const PageRow& p : pages) {
        SCOPED_TRACE(p.ext);
        const std::string dot = std::string(".") + p.ext;
        const std::string named = Existing(("亲友" + dot).c_str());
        Existing(("work" + dot).c_str());
        // One path in the program's form, one with the system's separators and another case.
        const CString stored[] = {Program(named),
                                  Utf8ToGbk((dir.path() / ("WORK" + dot)).string())};
        // Both entries are shown in the system's form; the second shows the name as it is on disk,
        // in lower case, even though it was stored as WORK.
        const CString shown[] = {Utf8ToGbk(named),
                                 Utf8ToGbk((dir.path() / ("work" + dot)).string())};
        CFileListOptions& section = p.section(app->m_options);
        // Cleared and rewritten with SaveFileList, so this page starts from exactly the two stored
        // spellings.
        section.m_fileList.RemoveAll();
        for (const CString& path : stored)
            section.m_fileList.AddTail(path);
        section.SaveFileList();
        const auto before = snapshot();

        CSheetOption& s = Open();
        s.SelectPage(p.page);
        auto& page = static_cast<CPageOptionNamebook&>(Page(p.page));
        auto& presets =
            *static_cast<CListCtrl*>(page.GetDlgItem(CPageOptionNamebook::IDC_PRESET_LIST));
        ASSERT_EQ(2, presets.GetItemCount());
        for (int i = 0; i < 2; ++i)
            EXPECT_STREQ(shown[i], presets.GetItemText(i, 0));
        // The page keeps the stored spellings, not the shown ones.
        EXPECT_EQ(std::vector<CString>(std::begin(stored), std::end(stored)),
                  page.GetPresetPaths());
        clickRow(presets, 0);
        CString edit;
        page.GetDlgItemText(CPageOptionNamebook::IDC_PATH, edit);
        // The edit is filled with the shown form, and since it names a listed file, Add stays
        // greyed.
        EXPECT_STREQ(shown[0], edit);
        // The clicked path is the listed one.
        EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD));
        // Only page 1 has open files, since the module reports them only for .sms.
        if (p.page == 1) {
            auto& open =
                *static_cast<CListCtrl*>(page.GetDlgItem(CPageOptionNamebook::IDC_OPEN_LIST));
            ASSERT_EQ(1, open.GetItemCount());
            EXPECT_STREQ(Utf8ToGbk(family), open.GetItemText(0, 0));
            clickRow(open, 0);
            page.GetDlgItemText(CPageOptionNamebook::IDC_PATH, edit);
            EXPECT_STREQ(Utf8ToGbk(family), edit);
            EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD_OPEN)) << "listed already";
        }
        // 确定 without a change writes nothing.
        PressOK();
        // The sheet is closed before the snapshot, so every file the sheet might have written is
        // already on disk.
        CloseSheet();
        // An OK with no marked page leaves every profile file byte for byte as it was.
        EXPECT_EQ(before, snapshot());

        // A change elsewhere on the page writes the list again, as it was stored.
        Open().SelectPage(p.page);
        // Ticking auto-load marks the page without touching its list, so the list written on OK
        // must be the stored one.
        CWnd* autoLoad = Page(p.page).GetDlgItem(CPageOptionNamebook::IDC_AUTO_LOAD);
        QWidget* w = autoLoad->GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
        Pump();
        ASSERT_TRUE(Page(p.page).IsPageModified());
        PressOK();
        CloseSheet();
        CQuillmarOptions readBack;
        CProfileStore::ReloadForTesting();
        readBack.Load();
        std::vector<CString> kept;
        for (POSITION pos = p.section(readBack).m_fileList.GetHeadPosition(); pos;)
            kept.push_back(p.section(readBack).m_fileList.GetNext(pos));
        EXPECT_EQ(std::vector<CString>(std::begin(stored), std::end(stored)), kept);
    }
}

// A path typed in the system's form is stored as 选择... stores the file it chose.
TEST_F(OptionSheetTest, ATypedSystemPathIsStoredAsTheChosenOne) {
    // The system names files in UTF-8.
    const fs::path diary = dir.path() / u8"日记.ntp";
    // Answers any file dialog with a name that has no extension; the notebook page adds .ntp
    // itself.
    AfxSetModalDialogHook([&](CDialog& dlg) {
        if (auto* files = dynamic_cast<CFileDialog*>(&dlg))
            files->Answer(Program((dir.path() / u8"日记").string()));
    });
    CSheetOption& s = Open();
    s.SelectPage(4);
    auto& page = static_cast<CPageOptionNamebook&>(Page(4));
    // A real mouse click in the middle of the button, so the widget's own press path runs.
    auto press = [&](int id) {
        QWidget* w = page.GetDlgItem(id)->GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                          QPoint(w->width() / 2, w->height() / 2));
        Pump();
    };
    auto edit = [&] {
        CString text;
        page.GetDlgItemText(CPageOptionNamebook::IDC_PATH, text);
        return text;
    };
    press(CPageOptionNamebook::IDC_BROWSE);
    EXPECT_STREQ(Utf8ToGbk(diary.string()), edit()) << "the chosen file in the system's form";
    // The file is not on disk; the hook's default IDYES accepts the question, so it is added.
    press(CPageOptionNamebook::IDC_ADD); // not on disk: added all the same (是)
    ASSERT_EQ(1u, page.GetPresetPaths().size());
    const CString chosen = page.GetPresetPaths()[0];
    // The stored entry is in the program's form, though the edit showed the system's form.
    EXPECT_STREQ(Program(diary.string()), chosen);

    // Typed again, key by key, it is the listed file.
    auto type = [&](const std::string& text) {
        CWnd* box = page.GetDlgItem(CPageOptionNamebook::IDC_PATH);
        box->SetFocus();
        // Ctrl+A and Delete clear the edit before the new text goes in key by key.
        QTest::keyClick(box->GetWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box->GetWidget(), Qt::Key_Delete);
        // A key per character; a Chinese one comes as the input method gives it, text alone.
        for (QChar c : QString::fromStdString(text))
            QTest::sendKeyEvent(QTest::Click, box->GetWidget(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        Pump();
    };
    type(diary.string());
    EXPECT_STREQ(Utf8ToGbk(diary.string()), edit());
    EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD));
    // Also with the separators the program writes and another case.
    std::string programForm = diary.string();
    // Backslashes and upper-case ASCII letters only; the non-ASCII bytes of the name are left as
    // they are.
    for (char& c : programForm)
        c = c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    type(programForm);
    // Different separators and case still name the listed file, so Add stays greyed.
    EXPECT_FALSE(Enabled(page, CPageOptionNamebook::IDC_ADD));

    // Removed and typed anew, it is stored as the chosen one was.
    press(CPageOptionNamebook::IDC_REMOVE);
    ASSERT_TRUE(page.GetPresetPaths().empty());
    type(diary.string());
    press(CPageOptionNamebook::IDC_ADD);
    ASSERT_EQ(1u, page.GetPresetPaths().size());
    // Typed in the system's form, it is stored as the entry the file dialog produced, not as
    // typed.
    EXPECT_STREQ(chosen, page.GetPresetPaths()[0]);
    auto* presets = static_cast<CListCtrl*>(page.GetDlgItem(CPageOptionNamebook::IDC_PRESET_LIST));
    // The list still shows the system's form of the entry.
    EXPECT_STREQ(Utf8ToGbk(diary.string()), presets->GetItemText(0, 0));
    PressOK();
    // OK applies the notebook list with the single chosen entry.
    ASSERT_EQ(1, app->m_options.m_notebook.m_fileList.GetCount());
    EXPECT_STREQ(chosen, app->m_options.m_notebook.m_fileList.GetHead());
}

// Enter and Escape in a page are the dialog's: Enter is the dialog's OK (every page applies, the
// dialog ends), Escape its Cancel; a page never applies itself on its own.
TEST_F(OptionSheetTest, EnterAndEscapeInAPageAreTheDialogs) {
    // The same edit is made on both passes; only the key differs.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        app->m_options.m_sms.m_nWideMaxSize = 70;
        CSheetOption& s = Open();
        s.SelectPage(3);
        CWnd* edit = Page(3).GetDlgItem(CPageOptionSMS::IDC_WIDE_MAX);
        // Marks the SMS page, so Return applies bit 3 while Escape, as Cancel, leaves the stored
        // 70.
        Type(Page(3), CPageOptionSMS::IDC_WIDE_MAX, "40");
        edit->SetFocus();
        Pump();
        QTest::keyClick(edit->GetWidget(), (Qt::Key)key);
        Pump();
        // Either key ends the dialog.
        EXPECT_FALSE(s.IsWindowVisible()) << key;
        EXPECT_EQ(key == Qt::Key_Return ? 1 << 3 : 0, s.GetAppliedFlags());
        EXPECT_EQ(key == Qt::Key_Return ? 40 : 70, app->m_options.m_sms.m_nWideMaxSize);
        CloseSheet();
    }
}

} // namespace
