/*
 * Runs the contact dialogs (CSV import, group export, the column field page and sheet, find, batch
 * modify and contact-card files) as modal dialogs with no user, and checks what they return, write
 * and say. SetUp puts in a message-box hook that records every text in messages and answers with
 * answer, or IDOK when answer is unset. OnDialogs puts in a modal-dialog hook that runs a queue of
 * steps, one per dialog in the order the dialogs open, and cancels any dialog past the end of the
 * queue. So a test queues its steps before the call that opens the dialogs, and each step ends its
 * own dialog. Values are saved into locals inside the steps and checked once DoModal or the import
 * or export call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "contacts/SmsDoc.h"
#include "contacts/tests/ContactsTestSupport.h"
#include "contacts/ui/DlgFindPerson.h"
#include "contacts/ui/DlgImportGroup.h"
#include "contacts/ui/DlgModifyPerson.h"
#include "contacts/ui/PersonFileDialogs.h"
#include "contacts/ui/SheetExportGroup.h"
#include "links/ui/DlgSendSmsProgress.h"
#include "links/ui/tests/ShownProgress.h"
#include "platform/base/Gbk.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

using contacts_test::AddFieldText;

class ContactDialogsTest : public GuiTest {
protected:
    void SetUp() override {
        // Each message text is pushed in the order shown, so a test can check both how many
        // messages there were and what they say. answer picks the button, for example IDNO to
        // refuse an overwrite. The hook that was in place before is kept for TearDown.
        m_oldBox = AfxSetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(call.text.GetString());
            return answer ? answer(call) : IDOK;
        });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they are removed here; otherwise a later dialog
        // could call into a fixture that has been destroyed.
        AfxSetMessageBoxHook(m_oldBox);
        AfxSetModalDialogHook(nullptr);
    }
    // Every file a test makes or reads is under its own temporary folder m_dir.
    CString PathOf(const char* name) const { return (m_dir.str() + "/" + name).c_str(); }
    static void WriteBytes(const CString& path, const std::string& bytes) {
        contacts_test::WriteBytes(path, bytes);
    }
    static std::string ReadBytes(const CString& path) { return contacts_test::ReadBytes(path); }
    // This opens the file for reading; the export tests use it to check that a failed export
    // leaves no file behind.
    static bool Exists(const CString& path) { return std::ifstream(path.GetString()).good(); }
    static void Shot(CWnd& wnd, const char* name) {
        // Pending events are handled first so the window is painted before the capture. A failed
        // capture is reported under its name, and the test goes on.
        Pump();
        EXPECT_TRUE(wnd.SaveScreenshot(ScreenPath(name).c_str())) << name;
    }
    // Runs the steps against each modal dialog as it shows, in turn; a dialog beyond the steps
    // is cancelled.
    void OnDialogs(std::vector<std::function<void(CDialog&)>> steps) {
        // m_step starts again at zero, so a new queue begins with its first step even if the last
        // queue still had steps that never ran.
        m_steps = std::move(steps);
        m_step = 0;
        AfxSetModalDialogHook([this](CDialog& dlg) {
            // Dialogs that open one inside another (for example the file chooser and then the
            // import dialog) each take the next step. A dialog with no step left is cancelled,
            // which is how a sheet shown a second time gets closed.
            if (m_step < m_steps.size())
                m_steps[m_step++](dlg);
            else
                dlg.EndDialog(IDCANCEL);
        });
    }
    static std::function<void(CDialog&)> ChooseFile(const CString& path) {
        return [path](CDialog& dlg) {
            auto* file = dynamic_cast<CFileDialog*>(&dlg);
            // An ASSERT inside this lambda only returns from the lambda. If the dialog is of the
            // wrong type the test fails, but the dialog is left unanswered.
            ASSERT_NE(nullptr, file);
            file->Answer(path);
        };
    }

    test_folders::TempDir m_dir;
    // These are message-box texts, oldest first; tests clear the list before the part they check.
    std::vector<std::string> messages;
    std::function<int(const MessageBoxCall&)> answer;
    MessageBoxHook m_oldBox;
    std::vector<std::function<void(CDialog&)>> m_steps;
    size_t m_step = 0;
};

// ---- CSV import ---------------------------------------------------------------------------------

TEST_F(ContactDialogsTest, ImportDialogGuessesMappingsFromAUtf8Header) {
    const CString csv = PathOf("contacts.csv");
    // The header goes in as UTF-8 bytes, so the dialog has to read that encoding to guess its
    // mappings. There are six titles, one for each column in the guessed list checked below.
    WriteBytes(csv, GbkToUtf8("姓名,手机号码,手机,电话,组别,E-mail\r\n张三,1,13800138000,010-1,同学,a@b.cn\r\n"));
    CDlgImportGroup dlg;
    dlg.m_strCsvPath = csv;
    std::vector<int> guessed;
    int groupSel = -2;
    OnDialogs({[&](CDialog&) {
        CListCtrl& cols = dlg.GetColumnList();
        for (int i = 0; i < cols.GetItemCount(); ++i)
            guessed.push_back((int)(INT_PTR)cols.GetItemData(i));
        groupSel = static_cast<CComboBox*>(dlg.GetDlgItem(CDlgImportGroup::IDC_GROUP_COLUMN))
                       ->GetCurSel();
        cols.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        Shot(dlg, "contacts-import-csv");

        // Two columns on one field: the field stays ticked until neither maps to it.
        dlg.SetMapping(1, PF_MOBILE, 1);
        // The third argument is whether the column is taken in. The second column still maps to
        // PF_MOBILE, so the field stays ticked.
        dlg.SetMapping(2, -1, 0);
        EXPECT_TRUE(dlg.GetFieldList().GetCheck(PF_MOBILE));
        dlg.SetMapping(1, -1, 0);
        EXPECT_FALSE(dlg.GetFieldList().GetCheck(PF_MOBILE));
        // The user cannot tick a field by hand.
        dlg.GetFieldList().SetCheck(PF_NOTE, TRUE);
        // A tick is made only by mapping, so a check set by hand is undone.
        EXPECT_FALSE(dlg.GetFieldList().GetCheck(PF_NOTE));
        dlg.SetMapping(2, PF_MOBILE, 1);
        // The sixth column is mapped but not taken in, so its result is -1 (checked below), not
        // PF_EMAIL.
        dlg.SetMapping(5, PF_EMAIL, 0); // mapped but left out
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    // Expected guesses per title: the second column (a longer mobile title) stays -1 and so does
    // the group column; the third, fourth and sixth columns get a field.
    EXPECT_EQ((std::vector<int>{PF_NAME, -1, PF_MOBILE, PF_PHONE, -1, PF_EMAIL}), guessed);
    // The group column is picked separately, in the combo box: index 4, the fifth title.
    EXPECT_EQ(4, groupSel) << "the column whose title begins with 组";
    ASSERT_EQ(6, dlg.m_resultMap.GetSize());
    EXPECT_EQ(PF_NAME, dlg.m_resultMap[0]);
    EXPECT_EQ(-1, dlg.m_resultMap[1]);
    EXPECT_EQ(PF_MOBILE, dlg.m_resultMap[2]);
    EXPECT_EQ(-1, dlg.m_resultMap[5]);
}

TEST_F(ContactDialogsTest, DoubleClicksJumpBetweenColumnsAndTheirField) {
    const CString csv = PathOf("dbl.csv");
    // The first and last columns both have the mobile title and the middle one has the name title.
    // This lets a double-click on the field move round between two columns.
    WriteBytes(csv, "手机,姓名,手机\r\n");
    CDlgImportGroup dlg;
    dlg.m_strCsvPath = csv;
    std::vector<int> fieldSel, columnSel;
    OnDialogs({[&](CDialog&) {
        CListCtrl& cols = dlg.GetColumnList();
        CListCtrl& fields = dlg.GetFieldList();
        auto dblClick = [&](CListCtrl& list) {
            // The notification is built the way a list control sends it, with its own window and
            // ID, so it goes through the dialog's normal WM_NOTIFY routing.
            NMITEMACTIVATE nm{};
            nm.hdr.hwndFrom = list.m_hWnd;
            nm.hdr.idFrom = (UINT_PTR)list.GetDlgCtrlID();
            nm.hdr.code = NM_DBLCLK;
            dlg.SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
        };
        auto selected = [](CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); };
        cols.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        // Double-clicking the middle column selects its field (PF_NAME) in the field list.
        dblClick(cols);
        fieldSel.push_back(selected(fields));
        fields.SetItemState(PF_MOBILE, LVIS_SELECTED, LVIS_SELECTED);
        // The middle column is still selected, so the search for PF_MOBILE starts after it: it
        // finds column 2, and then wraps round to column 0.
        dblClick(fields); // the next column after the selected one that maps to 手机
        columnSel.push_back(selected(cols));
        dblClick(fields); // and round again to the first
        columnSel.push_back(selected(cols));
        dlg.EndDialog(IDCANCEL);
    }});
    dlg.DoModal();
    EXPECT_EQ((std::vector<int>{PF_NAME}), fieldSel);
    EXPECT_EQ((std::vector<int>{2, 0}), columnSel);
}

TEST_F(ContactDialogsTest, SavedMapRestoresMappingsAndLeftOutColumns) {
    const CString csv = PathOf("c.csv");
    // The quoted second title holds a comma, so the header still has only three columns.
    WriteBytes(csv, "名字,\"电话,手机\",附注\r\nx,y,z\r\n");
    const CString map = PathOf("c.map");
    {
        CDlgImportGroup dlg;
        dlg.m_strCsvPath = csv;
        OnDialogs({[&](CDialog&) {
            dlg.SetMapping(0, PF_NAME, 1);
            // The second column is mapped to PF_MOBILE but not taken in. The saved map must keep
            // both the mapping and the missing tick.
            dlg.SetMapping(1, PF_MOBILE, 0);
            EXPECT_TRUE(dlg.SaveMap(map));
            dlg.EndDialog(IDCANCEL);
        }});
        dlg.DoModal();
    }
    // A successful save is announced in a message box, and this is its text.
    EXPECT_EQ("映射文件已成功保存！", messages.back());
    CDlgImportGroup dlg;
    dlg.m_strCsvPath = csv;
    OnDialogs({[&](CDialog&) {
        // Loading into a new dialog must give back the mapping and the missing tick that were
        // saved.
        dlg.LoadMap(map);
        EXPECT_EQ(PF_MOBILE, (int)(INT_PTR)dlg.GetColumnList().GetItemData(1));
        EXPECT_FALSE(dlg.GetColumnList().GetCheck(1));
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(PF_NAME, dlg.m_resultMap[0]);
    EXPECT_EQ(-1, dlg.m_resultMap[1]);
    // The third column kept its guess, the first field whose name contains its title.
    EXPECT_EQ(PF_CUR_NOTE, dlg.m_resultMap[2]) << "the first field whose name holds 附注";

    CDlgImportGroup again;
    again.m_strCsvPath = csv;
    OnDialogs({[&](CDialog&) {
        messages.clear();
        // A path inside a missing folder cannot be written. SaveMap returns false and shows
        // exactly one message.
        EXPECT_FALSE(again.SaveMap(PathOf("no-folder/c.map")));
        again.EndDialog(IDCANCEL);
    }});
    again.DoModal();
    ASSERT_EQ(1u, messages.size()) << "a map that cannot be written is reported";
}

TEST_F(ContactDialogsTest, ImportReportsLostCharactersAndRefusesNonText) {
    const CString csv = PathOf("lossy.csv");
    // The second data row is raw bytes rather than converted text. It is still imported, but its
    // characters cannot all be kept.
    WriteBytes(csv, GbkToUtf8("姓名,附注\n张三,好\n") + "\xED\x95\x9C,x\n");
    _CGroup group("");
    // ImportCsvIntoGroup opens the file chooser first and then the import dialog; the two steps
    // answer them in that order.
    OnDialogs({ChooseFile(csv), [](CDialog& dlg) { dlg.SendMessage(WM_COMMAND, IDOK, 0); }});
    // Both data rows count as imported, the lossy one included.
    EXPECT_EQ(2, ImportCsvIntoGroup(&group));
    // Only the lost characters are told here: the caller tells the count.
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages.back().find("1 个字符"));
    EXPECT_EQ(2, group.GetContentCount(FALSE, TRUE));

    const CString sheet = PathOf("book.xls");
    // The first bytes of this file mark it as something other than text. The check on those bytes
    // comes before the import dialog opens.
    WriteBytes(sheet, std::string("\xD0\xCF\x11\xE0\0\0\0\0", 8));
    messages.clear();
    bool importDialogShown = false;
    OnDialogs({ChooseFile(sheet), [&](CDialog& dlg) {
                   importDialogShown = true;
                   dlg.EndDialog(IDCANCEL);
               }});
    // A refused file returns -1 with one message, and the import dialog never opens; the group
    // still holds the two earlier contacts.
    EXPECT_EQ(-1, ImportCsvIntoGroup(&group));
    EXPECT_FALSE(importDialogShown);
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("不是文本格式"));
    EXPECT_EQ(2, group.GetContentCount(FALSE, TRUE));
}

// A file too large to import is refused before the import dialog, with the bound named.
TEST_F(ContactDialogsTest, ImportRefusesAFileOverTheBoundAtOnce) {
    const CString csv = PathOf("huge.csv");
    WriteBytes(csv, "姓名\r\n张三\r\n");
    // The file is stretched to 1ull << 30 = 1,073,741,824 bytes, far above the 64 MB (67,108,864
    // bytes) bound. Only its size is checked, so its contents do not matter.
    std::filesystem::resize_file(csv.GetString(), 1ull << 30);
    _CGroup group("");
    bool importDialogShown = false;
    OnDialogs({ChooseFile(csv), [&](CDialog& dlg) {
                   importDialogShown = true;
                   dlg.EndDialog(IDCANCEL);
               }});
    // The refusal comes before the import dialog: the function returns -1, shows one message that
    // names the bound, and adds nothing to the group.
    EXPECT_EQ(-1, ImportCsvIntoGroup(&group));
    EXPECT_FALSE(importDialogShown);
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("64 MB")) << messages[0];
    EXPECT_TRUE(group.IsEmptyGroup());
}

// A large file's reading shows in the progress window, which keeps being served (a timer of the
// program fires meanwhile) and stops the import with its 取消 or with Escape, whether the header
// or the records are being read: nothing is said, and the group is as it was.
TEST_F(ContactDialogsTest, ImportOfALargeFileShowsProgressAndStopsOnCancel) {
    std::string bytes = "姓名,手机\r\n";
    // 20000 rows keep the reading going long enough that the progress window appears and events
    // are served while it runs.
    for (int i = 0; i < 20000; ++i)
        bytes += "新人" + std::to_string(i) + ",13700137000\r\n";
    const CString csv = PathOf("many.csv");
    WriteBytes(csv, bytes);
    struct Case {
        const char* label;
        // This chooses when the stop happens: during the header read, before the import dialog
        // opens, or during the record read, after OK.
        bool duringRecords; // else while the header is read, before the import dialog
        bool escape;        // else a click on 取消
    } cases[] = {{"header, 取消", false, false}, {"records, Escape", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        _CGroup group("");
        // One contact is already in the group, so after a stopped import the test can check the
        // group holds only that one (a count of 1), not just that it is empty.
        group.AddContent(new _CPerson("张三"), FALSE, nullptr, TRUE, TRUE);
        messages.clear();
        bool stopped = false, importDialogShown = false;
        CString caption, status;
        // This runs from a zero-delay timer, so it can only fire while the import serves events.
        // That shows the progress window is live. The caption and status are read before the stop.
        auto stopWhenShown = [&] {
            CDlgSendSmsProgress* dlg = ReadingProgress();
            ASSERT_NE(nullptr, dlg) << "the window shows while the file is read";
            dlg->GetWindowText(caption);
            dlg->GetDlgItemText(CDlgSendSmsProgress::IDC_STATUS, status);
            if (c.duringRecords)
                Shot(*dlg, "contacts-import-progress");
            if (c.escape)
                QTest::keyClick(dlg->GetWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(dlg->GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
            stopped = true;
        };
        if (!c.duringRecords)
            QTimer::singleShot(0, stopWhenShown);
        OnDialogs({ChooseFile(csv), [&](CDialog& dlg) {
                       importDialogShown = true;
                       // Set from the import dialog step, this timer fires only after OK, while
                       // the records are being read.
                       QTimer::singleShot(0, stopWhenShown);
                       dlg.SendMessage(WM_COMMAND, IDOK, 0);
                   }});
        // A stopped import returns -1, shows no message and adds no contact; the status text
        // starts with the read-so-far prefix.
        EXPECT_EQ(-1, ImportCsvIntoGroup(&group));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(c.duringRecords, importDialogShown);
        EXPECT_STREQ("导入联系人", caption);
        EXPECT_EQ(0, status.Find("已读取")) << status.GetString();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(1, group.GetContentCount(FALSE, TRUE));
        // The progress window is only confirmed gone after pending events have been handled.
        Pump();
        EXPECT_EQ(nullptr, ReadingProgress()) << "the window is gone";
    }
    // Left alone, the same import goes through.
    _CGroup group("");
    OnDialogs({ChooseFile(csv), [](CDialog& dlg) { dlg.SendMessage(WM_COMMAND, IDOK, 0); }});
    // With no stop, all 20000 rows go in and the progress window is closed again.
    EXPECT_EQ(20000, ImportCsvIntoGroup(&group));
    EXPECT_EQ(nullptr, ReadingProgress());
}

TEST_F(ContactDialogsTest, ImportGoesIntoTheGroupSelectedInTheBook) {
    const CString csv = PathOf("one.csv");
    WriteBytes(csv, "姓名\r\n王五\r\n");
    CSmsDoc doc;
    auto* friends = new _CGroup("朋友");
    doc.GetRootGroup().AddSubgroup(friends, FALSE, nullptr, TRUE, TRUE);
    bool asked = false;
    // This step only records that some dialog opened; with no group selected, no dialog should
    // open.
    OnDialogs({[&](CDialog& dlg) {
        asked = true;
        dlg.EndDialog(IDCANCEL);
    }});
    // When the document has no current group, the call returns -1 before any dialog opens.
    EXPECT_EQ(-1, ImportCsvIntoSelectedGroup(doc)) << "no group selected";
    EXPECT_FALSE(asked);
    doc.SetCurrentObject(friends);
    OnDialogs({ChooseFile(csv), [](CDialog& dlg) { dlg.SendMessage(WM_COMMAND, IDOK, 0); }});
    // The import goes into the current object, the subgroup, and the root gets no contact.
    EXPECT_EQ(1, ImportCsvIntoSelectedGroup(doc));
    EXPECT_EQ(1, friends->GetContentCount(FALSE, TRUE));
    EXPECT_EQ(0, doc.GetRootGroup().GetContentCount(FALSE, TRUE));
}

// ---- Group export -------------------------------------------------------------------------------

class ExportTest : public ContactDialogsTest {
protected:
    void SetUp() override {
        ContactDialogsTest::SetUp();
        // There are two contacts, one with a mobile number and one without. The current columns
        // are name and mobile, so FIELDS_CURRENT exports just those two columns.
        AddFieldText(*AddPerson("张三"), PF_MOBILE, "13800138000");
        AddPerson("李四");
        current.Add(PF_NAME);
        current.Add(PF_MOBILE);
    }
    _CPerson* AddPerson(const char* name) {
        auto* p = new _CPerson(name);
        group.AddContent(p, FALSE, nullptr, TRUE, TRUE);
        return p;
    }
    // Fills the sheet's path and field set and presses OK.
    static std::function<void(CDialog&)> Sheet(const CString& path, int nFieldSet,
                                                const char* shot = nullptr) {
        // Screenshots are taken only when a name is given, and they cover both pages of the sheet.
        // The sheet is then put back on its first page before the path is filled in.
        return [=](CDialog& dlg) {
            auto* sheet = dynamic_cast<CPSheetExportGroup*>(&dlg);
            ASSERT_NE(nullptr, sheet);
            if (shot != nullptr) {
                Shot(*sheet, shot);
                sheet->SetActivePage(1);
                Shot(*sheet, "contacts-export-fields");
                sheet->SetActivePage(0);
            }
            sheet->m_pageExport.SetDlgItemText(CPageExportGroup::IDC_PATH, path);
            // nFieldSet chooses one of the three radio buttons in the group, counted from the
            // first.
            sheet->m_pageExport.CheckRadioButton(1213, 1215, 1213 + nFieldSet);
            sheet->SendMessage(WM_COMMAND, IDOK, 0);
        };
    }
    // The export uses the fixture's group, the current columns in current, and a field source with
    // its positions.
    BOOL Run(int nFormat = _CGroup::EXPORT_CSV) {
        CPersonFieldSource source;
        return ExportGroup(&group, nFormat, current, &source, CPersonFieldSource::kPositions);
    }
    _CGroup group{"同学"};
    CArray<int, int> current;
};

TEST_F(ExportTest, WritesTheChosenFieldsAndCongratulates) {
    const CString path = PathOf("out.csv");
    OnDialogs({Sheet(path, CPageExportGroup::FIELDS_CURRENT, "contacts-export-basic")});
    EXPECT_TRUE(Run());
    // The export has a header line, then one line per contact, each ending in CRLF. The contact
    // with no mobile number still gets an empty cell after its comma.
    EXPECT_EQ("姓名,手机\r\n张三,13800138000\r\n李四,\r\n", ReadBytes(path));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("恭喜，文件已成功导出并保存！", messages[0]);
}

TEST_F(ExportTest, ReplacesATypedExistingPathOnlyWhenTheUserAgrees) {
    const CString path = PathOf("keep.csv");
    WriteBytes(path, "precious");
    answer = [](const MessageBoxCall&) { return IDNO; };
    // Refusing to overwrite brings the sheet back. That second showing has no step, so OnDialogs
    // cancels it, Run returns FALSE and the file is untouched.
    OnDialogs({Sheet(path, 0)}); // asked, refused: the sheet shows again and is cancelled
    EXPECT_FALSE(Run());
    EXPECT_EQ("precious", ReadBytes(path));
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("已经存在"));

    answer = [](const MessageBoxCall&) { return IDYES; };
    messages.clear();
    OnDialogs({Sheet(path, 0)});
    EXPECT_TRUE(Run());
    // With the overwrite agreed, field set 0 writes a header with more columns than the two
    // current ones, so the old file is replaced.
    EXPECT_EQ(0u, ReadBytes(path).find("姓名,性别,昵称"));
}

TEST_F(ExportTest, FileThatCannotBeMadeAsksToRetry) {
    answer = [](const MessageBoxCall&) { return IDNO; };
    // The folder does not exist, so the file cannot be created. Answering IDNO to the retry
    // question ends the export with FALSE and leaves no file.
    OnDialogs({Sheet(PathOf("no-folder/out.csv"), 0)});
    EXPECT_FALSE(Run());
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("建立文件失败"));
    EXPECT_FALSE(Exists(PathOf("no-folder/out.csv")));
}

TEST_F(ExportTest, FullDiskIsReportedNeverCongratulated) {
    for (int i = 0; i < 1500; ++i) {
        CString name;
        name.Format("联系人%d", i);
        // 1500 notes of 300 characters each come to at least 450,000 bytes, far beyond the
        // 65,536-byte limit set below, so writing must fail partway through.
        AddFieldText(*AddPerson(name), PF_NOTE, CString('x', 300));
    }
    const CString path = PathOf("full.txt");
    OnDialogs({Sheet(path, 0)});
    const BOOL ok =
        contacts_test::WithFileSizeLimit(64 * 1024, [&] { return Run(_CGroup::EXPORT_CARD_TEXT); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(1u, messages.size());
    // The failure gets its own message, and no success message is shown; the partly written file
    // is gone.
    EXPECT_NE(std::string::npos, messages[0].find("磁盘可能已满"));
    EXPECT_FALSE(Exists(path));
}

// ---- Field page ---------------------------------------------------------------------------------

TEST_F(ContactDialogsTest, FieldPageOpensOnADamagedListAndAppendsAtTheEnd) {
    CPSheetPersonList sheet;
    CPersonFieldSource source;
    sheet.m_pageFields.SetFieldSource(&source, CPersonFieldSource::kPositions);
    // Of these entries, 4000 and -7 are outside the field range and are dropped; 0, 5 and 13 stay
    // in their order.
    for (int f : {0, 5, 4000, -7, 13})
        sheet.m_pageFields.GetChosenList().Add(f);
    OnDialogs({[&](CDialog&) {
        CPageCfgPsnFields& page = sheet.m_pageFields;
        auto* available = static_cast<CListBox*>(page.GetDlgItem(CPageCfgPsnFields::IDC_AVAILABLE));
        available->SetSel(0, TRUE); // 性别
        available->SetSel(2, TRUE); // 生日
        // The two selected fields are added after the entries already there, so they do not fill
        // the gaps in the field order.
        page.AddSelected();
        Shot(sheet, "contacts-field-page");
        sheet.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    ASSERT_EQ(IDOK, sheet.DoModal());
    const CArray<int, int>& chosen = sheet.m_pageFields.GetChosenList();
    ASSERT_EQ(5, chosen.GetSize());
    // The result is the kept entries 0, 5, 13 and then the two added fields, 1 and 3.
    const int want[] = {0, 5, 13, 1, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(want[i], chosen[i]) << i;
}

// A window that keeps the lParam of every message of one kind (and of one wParam, unless -1).
class MessageRecorder : public CWnd {
public:
    // A wParam of (WPARAM)-1 records the message whatever its wParam is.
    MessageRecorder(UINT message, WPARAM wParam) : m_message(message), m_wParam(wParam) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_message && (m_wParam == (WPARAM)-1 || wParam == m_wParam))
            received.push_back(lParam);
        // Recording does not replace the normal handling; each message still goes on to CWnd.
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL Create() {
        // A real top-level window gives the sheet or dialog a handle to send its messages to.
        return CreateEx(0, nullptr, "墨川", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0);
    }
    std::vector<LPARAM> received;

private:
    UINT m_message;
    WPARAM m_wParam;
};

TEST_F(ContactDialogsTest, ColumnSheetTellsItsParentOfEachApply) {
    MessageRecorder parent(CPSheetPersonList::WM_PERSON_LIST_APPLIED, (WPARAM)-1);
    ASSERT_TRUE(parent.Create());
    CPSheetPersonList sheet(&parent);
    CPersonFieldSource source;
    sheet.m_pageFields.SetFieldSource(&source, CPersonFieldSource::kPositions);
    sheet.m_pageFields.GetChosenList().Add(PF_NAME);
    ASSERT_TRUE(sheet.Create(&parent));
    // The chosen list is unchanged, so Apply does nothing and the parent gets no message.
    sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW, 0);
    EXPECT_TRUE(parent.received.empty()) << "nothing changed: Apply cannot be pressed";
    sheet.m_pageFields.AddAll();
    sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW, 0);
    ASSERT_EQ(1u, parent.received.size());
    // After a change, each Apply sends one message, and its lParam is the sheet itself.
    EXPECT_EQ((LPARAM)&sheet, parent.received[0]);
    EXPECT_EQ(PERSON_FIELD_COUNT, sheet.m_pageFields.GetChosenList().GetSize());
    // The sheet is destroyed before its parent, and both go before the recorder goes out of scope.
    sheet.DestroyWindow();
    parent.DestroyWindow();
}

// ---- Find ---------------------------------------------------------------------------------------

class FindTest : public ContactDialogsTest {
protected:
    void SetUp() override {
        ContactDialogsTest::SetUp();
        // The find settings are shared and last from one dialog to the next, so each test starts
        // from the defaults.
        SFindSettings::Get() = SFindSettings();
        auto add = [](_CGroup& g, const char* name) {
            auto* p = new _CPerson(name);
            g.AddContent(p, FALSE, nullptr, TRUE, TRUE);
            return p;
        };
        AddFieldText(*add(root, "张一"), PF_NOTE, "北京大学");
        sub = new _CGroup("北京同学");
        root.AddSubgroup(sub, FALSE, nullptr, TRUE, TRUE);
        // Two contacts in the subgroup share a birthday month and day but not the year. The
        // birthday and year-option cases rely on that.
        add(*sub, "张二")->GetBirthday().SetBirthday(1990, 12, 10, FALSE, TRUE);
        add(*sub, "李三");
        add(*sub, "张四")->GetBirthday().SetBirthday(1980, 12, 10, FALSE, TRUE);
    }
    std::vector<std::string> Rows(CDlgFindPerson& dlg) {
        std::vector<std::string> rows;
        CListCtrl& list = dlg.GetResultList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(std::string(list.GetItemText(i, 0).GetString()) + "|" +
                           list.GetItemText(i, 1).GetString());
        return rows;
    }
    _CGroup root{"通讯录"};
    _CGroup* sub = nullptr;
};

TEST_F(FindTest, EachTabListsWhatItFinds) {
    CString lastText = "北京";
    CDlgFindPerson dlg(&root, nullptr, &lastText);
    std::vector<std::string> text, initials, birthdays;
    OnDialogs({[&](CDialog&) {
        // The second FindNext carries on from the first hit, so the list builds up: first the
        // contact's note, then the subgroup, found by its own name.
        dlg.FindNext();
        dlg.FindNext(); // moves on by itself
        text = Rows(dlg);
        Shot(dlg, "contacts-find-text");
        dlg.ShowTab(CDlgFindPerson::TAB_FIELDS);
        Shot(dlg, "contacts-find-fields");
        dlg.ClearAll();
        dlg.ShowTab(CDlgFindPerson::TAB_INITIALS);
        // The initials tab matches the three contacts expected below, and the contact in between
        // is left out.
        dlg.SetDlgItemText(CDlgFindPerson::IDC_INITIALS, "z");
        dlg.FindAll();
        initials = Rows(dlg);
        Shot(dlg, "contacts-find-pinyin");
        dlg.ClearAll();
        dlg.ShowTab(CDlgFindPerson::TAB_BIRTHDAY);
        // Date mode 0 with the clock fixed at 12-10 finds both birthdays on that day.
        static_cast<CComboBox*>(dlg.GetDlgItem(CDlgFindPerson::IDC_DATE_MODE))->SetCurSel(0);
        dlg.FindAll();
        birthdays = Rows(dlg);
        Shot(dlg, "contacts-find-birthday");
        // The text typed last is written back through lastText when the dialog closes with OK.
        dlg.SetDlgItemText(CDlgFindPerson::IDC_TEXT, "新的");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    // The steps run inside DoModal, so the clock has to be fixed before it is called, and put back
    // afterwards for the tests that follow.
    CTime::SetNowForTesting(CTime(2024, 12, 10, 12, 0, 0).GetTime());
    dlg.DoModal();
    CTime::ResetNowForTesting();
    EXPECT_EQ((std::vector<std::string>{"张一|附注", "北京同学|姓名"}), text);
    EXPECT_EQ((std::vector<std::string>{"张一|", "张二|", "张四|"}), initials);
    EXPECT_EQ((std::vector<std::string>{"张二|生日", "张四|生日"}), birthdays);
    EXPECT_STREQ("新的", lastText);
    // The tab shown last is kept in the shared settings.
    EXPECT_EQ(CDlgFindPerson::TAB_BIRTHDAY, SFindSettings::Get().nTab);
}

TEST_F(FindTest, TicksFollowTheTreeAndSurviveReopening) {
    {
        CDlgFindPerson dlg(&root, nullptr);
        OnDialogs({[&](CDialog&) {
            CFieldTree& tree = dlg.GetFieldTree();
            tree.Tick(tree.GetPersonRoot(), FALSE);
            tree.Tick(tree.GetGroupRoot(), FALSE);
            // Ticking a group ticks all of its fields, which gives the full mask for PFG_HOME.
            tree.Tick(tree.FindItem(PFG_HOME), TRUE); // a group ticks all its fields
            tree.Tick(tree.FindItem(PFG_OTHER, 2), TRUE);
            // Unticking the only ticked field of the group leaves the group unticked, and its mask
            // goes back to 0.
            tree.Tick(tree.FindItem(PFG_OTHER, 2), FALSE); // its last field: group unticked
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
        }});
        dlg.DoModal();
    }
    const SFindSettings& settings = SFindSettings::Get();
    // Each field group has its own mask slot: slot 1 here holds the home fields, and the others
    // and the group mask are 0.
    EXPECT_EQ(0u, settings.personMasks[0]);
    EXPECT_EQ(GetPersonGroupFullMask(PFG_HOME), settings.personMasks[1]);
    EXPECT_EQ(0u, settings.personMasks[4]);
    EXPECT_EQ(0u, settings.dwGroupMask);

    CDlgFindPerson dlg(&root, nullptr);
    std::vector<std::string> found;
    OnDialogs({[&](CDialog&) {
        CFieldTree& tree = dlg.GetFieldTree();
        CTreeCtrl& ctrl = static_cast<CTreeCtrl&>(*dlg.GetDlgItem(CDlgFindPerson::IDC_FIELD_TREE));
        // The reopened dialog builds its ticks from the settings saved above; the contact root
        // shows ticked because one of its groups is.
        EXPECT_TRUE(ctrl.GetCheck(tree.FindItem(PFG_HOME)));
        EXPECT_FALSE(ctrl.GetCheck(tree.FindItem(PFG_OTHER)));
        EXPECT_TRUE(ctrl.GetCheck(tree.GetPersonRoot()));
        EXPECT_FALSE(ctrl.GetCheck(tree.GetGroupRoot()));
        dlg.SetDlgItemText(CDlgFindPerson::IDC_TEXT, "北京");
        messages.clear();
        // No home field contains the text, so the search finds nothing and says so in one message.
        dlg.FindAll(); // no home field holds it
        found = Rows(dlg);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    dlg.DoModal();
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("没有找到"));
}

TEST_F(FindTest, AutoOpenTellsTheOwnerOfEachHit) {
    MessageRecorder owner(CDlgFindPerson::WM_FOUND_ITEM, CDlgFindPerson::FOUND_ITEM_CODE);
    ASSERT_TRUE(owner.Create());
    SFindSettings::Get().bAutoOpen = TRUE;
    // A link to 张二 in the root: its row carries the link overlay.
    root.AddContent(static_cast<CContent*>(sub->GetContentList().GetHead())->CreateVirtualCopy(),
                    FALSE, nullptr, TRUE, TRUE);
    CDlgFindPerson dlg(&root, &owner);
    // Groups get image 1 and everything else image 7, so a link row also shows image 7.
    dlg.SetItemImages(nullptr, [](CObject* item) { return dynamic_cast<_CGroup*>(item) ? 1 : 7; });
    std::vector<UINT> overlays;
    std::vector<int> images;
    OnDialogs({[&](CDialog&) {
        dlg.ShowTab(CDlgFindPerson::TAB_INITIALS);
        dlg.SetDlgItemText(CDlgFindPerson::IDC_INITIALS, "z");
        dlg.FindNext();
        dlg.FindNext();
        CListCtrl& list = dlg.GetResultList();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            overlays.push_back(list.GetItemState(i, LVIS_OVERLAYMASK));
            LVITEM item{};
            item.mask = LVIF_IMAGE;
            item.iItem = i;
            list.GetItem(&item);
            images.push_back(item.iImage);
        }
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    dlg.DoModal();
    // The first hit has no overlay; the second, the link, carries the link overlay in its state.
    EXPECT_EQ((std::vector<UINT>{0, INDEXTOOVERLAYMASK(CDlgFindPerson::kLinkOverlay)}), overlays);
    EXPECT_EQ((std::vector<int>{7, 7}), images);
    ASSERT_EQ(2u, owner.received.size());
    auto nameOf = [&](int i) {
        // The lParam of each WM_FOUND_ITEM points to an SFindResult whose pItem is the contact
        // that was hit.
        return static_cast<_CPerson*>(reinterpret_cast<SFindResult*>(owner.received[i])->pItem)
            ->GetName();
    };
    EXPECT_STREQ("张一", nameOf(0));
    EXPECT_STREQ("张二", nameOf(1)) << "the link, by its name";
    owner.DestroyWindow();
}

// The options away from their defaults: without "ignore year" a range holds only the birthdays of
// its own years; with "match case" a text differing in case is no hit.
TEST_F(FindTest, TheYearAndCaseOptionsNarrowTheSearchWhenSet) {
    auto* wang = new _CPerson("王五");
    AddFieldText(*wang, PF_NOTE, "Beijing Road");
    root.AddContent(wang, FALSE, nullptr, TRUE, TRUE);
    struct BirthdayCase {
        BOOL ignoreYear;
        CTime from, to;
        std::vector<std::string> rows;
    };
    // In the range cases without the year option, a birthday counts only if its own year falls
    // inside the range, so the 2024 range finds nobody.
    const std::vector<BirthdayCase> birthdayCases = {
        {TRUE,
         CTime(2024, 12, 1, 0, 0, 0),
         CTime(2024, 12, 31, 0, 0, 0),
         {"张二|生日", "张四|生日"}},
        {FALSE, CTime(1990, 12, 1, 0, 0, 0), CTime(1990, 12, 31, 0, 0, 0), {"张二|生日"}},
        {FALSE, CTime(1980, 12, 1, 0, 0, 0), CTime(1980, 12, 31, 0, 0, 0), {"张四|生日"}},
        {FALSE, CTime(2024, 12, 1, 0, 0, 0), CTime(2024, 12, 31, 0, 0, 0), {}},
    };
    struct TextCase {
        const char* text;
        BOOL matchCase;
        std::vector<std::string> rows;
    };
    const std::vector<TextCase> textCases = {
        {"beijing", FALSE, {"王五|附注"}},
        {"beijing", TRUE, {}},
        {"Beijing", TRUE, {"王五|附注"}},
    };
    std::vector<std::vector<std::string>> birthdays, texts;
    std::vector<size_t> birthdayMessages, textMessages;
    CDlgFindPerson dlg(&root, nullptr);
    OnDialogs({[&](CDialog&) {
        dlg.ShowTab(CDlgFindPerson::TAB_BIRTHDAY);
        // Date mode 1 searches between the From and To dates.
        static_cast<CComboBox*>(dlg.GetDlgItem(CDlgFindPerson::IDC_DATE_MODE))->SetCurSel(1);
        for (const BirthdayCase& c : birthdayCases) {
            dlg.ClearAll();
            messages.clear();
            dlg.CheckDlgButton(CDlgFindPerson::IDC_IGNORE_YEAR, c.ignoreYear);
            dynamic_cast<CDateTimeCtrl&>(*dlg.GetDlgItem(CDlgFindPerson::IDC_FROM))
                .SetTime(&c.from);
            dynamic_cast<CDateTimeCtrl&>(*dlg.GetDlgItem(CDlgFindPerson::IDC_TO)).SetTime(&c.to);
            dlg.FindAll();
            birthdays.push_back(Rows(dlg));
            birthdayMessages.push_back(messages.size());
        }
        dlg.ClearAll();
        dlg.ShowTab(CDlgFindPerson::TAB_TEXT);
        for (const TextCase& c : textCases) {
            dlg.ClearAll();
            messages.clear();
            dlg.SetDlgItemText(CDlgFindPerson::IDC_TEXT, c.text);
            dlg.CheckDlgButton(CDlgFindPerson::IDC_MATCH_CASE, c.matchCase);
            dlg.FindAll();
            texts.push_back(Rows(dlg));
            textMessages.push_back(messages.size());
        }
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    dlg.DoModal();
    ASSERT_EQ(birthdayCases.size(), birthdays.size());
    for (size_t i = 0; i < birthdayCases.size(); ++i) {
        SCOPED_TRACE(i);
        // An empty result must come with exactly one no-result message; a search that finds
        // something shows none.
        EXPECT_EQ(birthdayCases[i].rows, birthdays[i]);
        EXPECT_EQ(birthdayCases[i].rows.empty() ? 1u : 0u, birthdayMessages[i]) << "没有找到";
    }
    ASSERT_EQ(textCases.size(), texts.size());
    for (size_t i = 0; i < textCases.size(); ++i) {
        SCOPED_TRACE(textCases[i].text);
        EXPECT_EQ(textCases[i].rows, texts[i]);
        EXPECT_EQ(textCases[i].rows.empty() ? 1u : 0u, textMessages[i]) << "没有找到";
    }
}

// ---- Modify contacts ----------------------------------------------------------------------------

TEST_F(ContactDialogsTest, ModifyDialogCollectsFieldsAndScheme) {
    CDlgModifyPerson dlg;
    // Scheme 3 shows as the last radio button (1215) being checked; choosing 1214 below reads back
    // as scheme 2.
    dlg.SetScheme(3);
    dlg.m_masks[0] = 1 | 128; // name and mobile
    BOOL deleteShown = FALSE;
    OnDialogs({[&](CDialog&) {
        deleteShown = dlg.IsDlgButtonChecked(1215);
        Shot(dlg, "contacts-modify-fields");
        CFieldTree& tree = dlg.GetFieldTree();
        tree.Tick(tree.GetPersonRoot(), TRUE);
        dlg.CheckRadioButton(1213, 1215, 1214);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(deleteShown);
    EXPECT_EQ(2, dlg.GetScheme());
    // With every contact field ticked, the result has the full basic mask with bit 1 (the name)
    // cleared; the other four groups come back full.
    EXPECT_EQ(GetPersonGroupFullMask(PFG_BASIC) & ~1u, dlg.m_masks[0]) << "the name is ignored";
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(GetPersonGroupFullMask(kPersonGroupOrder[k]), dlg.m_masks[k]) << k;

    // Only the name chosen, and ignored: nothing is left to change.
    CDlgModifyPerson nameOnly;
    nameOnly.m_masks[0] = 1;
    OnDialogs({[&](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }});
    ASSERT_EQ(IDOK, nameOnly.DoModal());
    // When only the name was chosen, every mask comes back 0, and OK still closes the dialog.
    for (DWORD m : nameOnly.m_masks)
        EXPECT_EQ(0u, m);
}

} // namespace

// ---- Contact cards ------------------------------------------------------------------------------

namespace {

class CardFilesTest : public ContactDialogsTest {};

TEST_F(CardFilesTest, SavesUnderTheProposedNameAndImportsManyCards) {
    _CPerson person("张?三");
    CString proposed;
    const CString path = PathOf("card.psn");
    OnDialogs({[&](CDialog& dlg) {
        auto& file = dynamic_cast<CFileDialog&>(dlg);
        // The proposed file name is read from the dialog's buffer before it is answered.
        proposed = file.m_ofn.lpstrFile;
        file.Answer(path);
    }});
    ASSERT_TRUE(SavePersonAs(&person));
    // The character that cannot go in a file name is removed from the proposal.
    EXPECT_STREQ("张三", proposed) << "the proposal leaves out what a file name cannot hold";

    // Enough cards that their names overflow the first buffer of 520 characters.
    CStringArray chosen;
    for (int i = 0; i < 20; ++i) {
        CString name;
        // Each name is 40 characters, so the 20 names alone come to 800, more than the first
        // buffer of 520.
        name.Format("card-with-a-rather-long-file-name-%02d.psn", i);
        chosen.Add(PathOf(name));
        // Left(2) gives the same two characters every time, so all twenty contacts have the same
        // name; all of them must still be imported.
        _CPerson p(CString("联系人") + name.Left(2));
        ASSERT_TRUE(SavePersonAs(&p, PathOf(name)));
    }
    std::vector<DWORD> sizes;
    OnDialogs({[&](CDialog& dlg) {
                   auto& file = dynamic_cast<CFileDialog&>(dlg);
                   sizes.push_back(file.m_ofn.nMaxFile);
                   file.Answer(chosen);
               },
               [&](CDialog& dlg) {
                   auto& file = dynamic_cast<CFileDialog&>(dlg);
                   sizes.push_back(file.m_ofn.nMaxFile);
                   file.Answer(chosen);
               }});
    messages.clear();
    _CGroup group("");
    EXPECT_EQ(20, ImportPersonFiles(&group));
    // The first try overflows; the dialog is opened again with a buffer twice as large (1040), and
    // one message reports that the buffer was too small.
    EXPECT_EQ((std::vector<DWORD>{520, 1040}), sizes);
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("缓存不够"));
    EXPECT_EQ(20, group.GetContentCount(FALSE, TRUE));
}

} // namespace
