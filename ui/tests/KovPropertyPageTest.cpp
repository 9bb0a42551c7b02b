/*
 * Tests CKovPropertyPage, a dialog page that tells its parent about edits with WM_KOVPAGE_CHANGED,
 * carrying its page id and modified flag. The parent's return value comes back from
 * SetPageModified. The tests cover a page created as a child of a plain host window and pages
 * inside property sheets, with and without a listener. They also check WM_KOVPAGE_DESCRIPTION,
 * which writes either the page's description file path or that file's text into a caller's
 * CString, depending on wParam.
 */
#include "platform/gui/Controls.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "ui/KovPropertyPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

constexpr UINT kPageTemplate = 8300;

// A page that fills field 8301 from its member while it initialises and reports every edit.
class CNamePage : public CKovPropertyPage {
public:
    CNamePage() : CKovPropertyPage(kPageTemplate) {}
    CString m_name = "张三";
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 8301, m_name); }
    // Routes edits of field 8301 to the base class's change handler, which the tests show reports
    // only the first change after each clear.
    void OnNameChange() { OnPageChanged(); }
    void SetNotifyFirstChange(BOOL b) { m_notifyFirstChange = b; }
    void SetDescriptionFile(const CString& path) { m_descriptionFile = path; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNamePage, CKovPropertyPage)
ON_EN_CHANGE(8301, &CNamePage::OnNameChange)
END_MESSAGE_MAP()

// A host that records the reports and, as hosts do, moves the focus to its own list.
class CReportHost : public CWnd {
public:
    // Each report as (page id, modified flag), in arrival order.
    std::vector<std::pair<WPARAM, LPARAM>> reports;
    CListBox list;
    LRESULT OnReport(WPARAM w, LPARAM l) {
        reports.emplace_back(w, l);
        // Taking the focus and returning 5 let the test check that the report leaves the focus on
        // the edit and that the host's result is passed back to SetPageModified.
        list.SetFocus();
        return 5;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReportHost, CWnd)
ON_MESSAGE(WM_KOVPAGE_CHANGED, &CReportHost::OnReport)
END_MESSAGE_MAP()

class KovPropertyPageTest : public GuiTest {
protected:
    CReportHost host;
    void SetUp() override {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "宿主", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300),
                                  nullptr, 0));
        // Child id 9 gives the host a focus target of its own.
        ASSERT_TRUE(host.list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 100), &host, 9));
    }
};

TEST_F(KovPropertyPageTest, ChildPageIsUsableAndReportsOnlyTheFirstChange) {
    CNamePage page;
    page.SetPageId(3);
    // Null class and title with an empty rectangle; the page is still made a child with id 77.
    ASSERT_TRUE(page.Create(nullptr, nullptr, 0, CRect(), &host, 77));
    EXPECT_EQ(page.GetParent(), &host);
    EXPECT_EQ(page.GetDlgCtrlID(), 77);
    EXPECT_TRUE(page.GetStyle() & WS_CHILD);
    EXPECT_TRUE(page.IsWindowEnabled()); // the template says WS_DISABLED
    // Filling the field during initialisation is not a change of the user's.
    EXPECT_FALSE(page.IsPageModified());
    EXPECT_TRUE(host.reports.empty());

    CWnd* edit = page.GetDlgItem(8301);
    page.ShowWindow(SW_SHOW);
    host.SetForegroundWindow();
    edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == edit; }));
    edit->SetWindowText("李四");
    // The first user edit gives exactly one report, (3, TRUE).
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0], std::make_pair((WPARAM)3, (LPARAM)TRUE));
    EXPECT_TRUE(page.IsPageModified());
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), edit); // the host's reaction did not take the focus
    edit->SetWindowText("王五");
    EXPECT_EQ(host.reports.size(), 1u);
    // The host saved: the next change is the first again.
    EXPECT_EQ(page.SetPageModified(FALSE, FALSE), 0);
    edit->SetWindowText("赵六");
    ASSERT_EQ(host.reports.size(), 2u);
    // Notifying sends (3, FALSE), so the count is already 3 before the edit at 89, and the result
    // is the host's 5.
    EXPECT_EQ(page.SetPageModified(FALSE, TRUE), 5);
    EXPECT_EQ(host.reports.back(), std::make_pair((WPARAM)3, (LPARAM)FALSE));

    page.SetPageModified(FALSE, FALSE);
    page.SetNotifyFirstChange(FALSE);
    // With first-change notification off, the edit still marks the page modified but sends no
    // report.
    edit->SetWindowText("钱七");
    EXPECT_TRUE(page.IsPageModified());
    EXPECT_EQ(host.reports.size(), 3u);
    // SetPageId returns the id it replaces.
    EXPECT_EQ(page.SetPageId(9), 3);
}

TEST_F(KovPropertyPageTest, MissingTemplateIsNotCreated) {
    CKovPropertyPage missing(8999);
    // Template 8999 is absent, so Create fails.
    EXPECT_FALSE(missing.Create(nullptr, nullptr, 0, CRect(), &host, 1));
}

TEST_F(KovPropertyPageTest, DescriptionFileByPathOrText) {
    QTemporaryDir dir;
    QString path = dir.filePath("help.rtf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 \xd7\xa2\xd2\xe2}"); // GBK text inside
    }
    CNamePage page;
    ASSERT_TRUE(page.Create(nullptr, nullptr, 0, CRect(), &host, 1));
    struct Row {
        CString file;
        WPARAM mode;
        CString expected;
    } rows[] = {
        {CString(path.toLocal8Bit().constData()), 1, CString(path.toLocal8Bit().constData())},
        {CString(path.toLocal8Bit().constData()), 0, CString("{\\rtf1 \xd7\xa2\xd2\xe2}")},
        {CString(dir.filePath("none.rtf").toLocal8Bit().constData()), 0, CString()},
        {CString(), 0, CString()},
        {CString(), 1, CString()},
    };
    for (const Row& r : rows) {
        page.SetDescriptionFile(r.file);
        // Preset text shows the handler overwrites out even when the result is empty.
        CString out = "旧的内容";
        // Mode 1 yields the path and mode 0 the file's text; a missing file or empty path yields
        // empty text, and the result is 0 in every row.
        EXPECT_EQ(page.SendMessage(WM_KOVPAGE_DESCRIPTION, r.mode, (LPARAM)&out), 0);
        EXPECT_EQ(out, r.expected) << r.file.GetString() << " mode " << r.mode;
    }
}

// A sheet that listens to its pages.
class CListeningSheet : public CPropertySheet {
public:
    CListeningSheet() : CPropertySheet("监听") {}
    std::vector<WPARAM> ids;
    LRESULT OnReport(WPARAM w, LPARAM) {
        ids.push_back(w);
        // Returns 1 so the test can see this value come back from SetPageModified.
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListeningSheet, CPropertySheet)
ON_MESSAGE(WM_KOVPAGE_CHANGED, &CListeningSheet::OnReport)
END_MESSAGE_MAP()

TEST_F(KovPropertyPageTest, ReportsNeverSwitchOrRemovePagesOfAPlainSheet) {
    CPropertySheet sheet("普通");
    CNamePage pages[3];
    for (CNamePage& p : pages)
        sheet.AddPage(&p);
    ASSERT_TRUE(sheet.Create());
    sheet.SetActivePage(1);
    // Ids include -1 and 3, outside the three pages; a plain sheet answers 0 and keeps its page
    // count and active index.
    for (int id : {-1, 0, 1, 2, 3}) {
        pages[1].SetPageId(id);
        EXPECT_EQ(pages[1].SetPageModified(TRUE, TRUE), 0);
        EXPECT_EQ(sheet.GetPageCount(), 3) << id;
        EXPECT_EQ(sheet.GetActiveIndex(), 1) << id;
    }
    sheet.DestroyWindow();

    CListeningSheet listening;
    CNamePage page;
    listening.AddPage(&page);
    ASSERT_TRUE(listening.Create());
    page.SetPageId(0);
    // The listening sheet receives id 0, and its 1 is returned.
    EXPECT_EQ(page.SetPageModified(TRUE, TRUE), 1);
    EXPECT_EQ(listening.ids, std::vector<WPARAM>{0});
    EXPECT_EQ(listening.GetPageCount(), 1);
    listening.DestroyWindow();
}

} // namespace
