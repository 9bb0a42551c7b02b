/*
 * Tests drive the SMS compose form the way a user would: they set texts, pick combo entries, type,
 * drop records and send WM_COMMAND ids, then read back item texts, batch-list rows and the
 * fixture's recorded message boxes in shown. Dialogs the form opens are answered through onDialog,
 * confirmations through answers, and opened URLs land in opened. Each test starts from a fresh
 * fixture form that has a contact with an outbox. RedPixels and TypeChinese serve the counter
 * tests. PipeRelease keeps a blocked FIFO read from hanging the run.
 */
#include "ComposeTestSupport.h"

#include "sms/SmsCounter.h"

#include "platform/base/File.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/HeaderCtrl.h"
#include "links/ui/tests/ShownProgress.h"

#include <QCoreApplication>
#include <QAbstractScrollArea>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each case reseeds the list with one row holding 13900000000 and sets the three checks and the
// message type. It then adds a second recipient. A refused add returns its Add* code, shows
// exactly one message and leaves one row. An accepted add returns 1, shows nothing and leaves two
// rows. With all checks on, an empty number is reported as empty, not as illegal.
TEST_F(ComposeFormTest, TheBatchListChecksAreTheEnabledOnesInOrder) {
    struct Case {
        BOOL duplicates, illegal, empty;
        int type;
        const char* number;
        // Either one of the form's Add* refusal codes or 1 for an accepted row.
        int result;
        // Null when no message box is expected.
        const char* message;
    } cases[] = {
        {TRUE, TRUE, TRUE, 0, "", CEditSmsForm::AddEmpty, "不允许添加空号!"},
        {FALSE, FALSE, FALSE, 0, "", 1, nullptr},
        {FALSE, TRUE, FALSE, 0, "1391234567", CEditSmsForm::AddIllegal, "不允许添加非法号码!"},
        {FALSE, TRUE, FALSE, 0, "139123456789", CEditSmsForm::AddIllegal, "不允许添加非法号码!"},
        {FALSE, TRUE, FALSE, 0, "abc-defghij", 1, nullptr}, // eleven characters of any kind
        {FALSE, TRUE, FALSE, 1, "1391234567", 1, nullptr},  // instant messages: any address
        {TRUE, FALSE, FALSE, 0, "13900000000", CEditSmsForm::AddDuplicate,
         "具有\"13900000000\"号码的收信人已在列表中，不必再添加!"},
        {FALSE, FALSE, FALSE, 0, "13900000000", 1, nullptr},
    };
    for (const Case& r : cases) {
        // Reseeding gives the duplicate cases a row to collide with, and makes the row counts
        // below absolute.
        form->GetBatchList().DeleteAllItems();
        form->AddRecipient("甲", "13900000000", FALSE);
        form->SetOption(CEditSmsForm::OptDuplicates, r.duplicates);
        form->SetOption(CEditSmsForm::OptIllegal, r.illegal);
        form->SetOption(CEditSmsForm::OptEmpty, r.empty);
        SelectCombo(CEditSmsForm::IDC_TYPE, r.type);
        shown.clear();
        EXPECT_EQ(r.result, form->AddRecipient("乙", r.number, TRUE)) << r.number;
        if (r.message != nullptr) {
            // A refusal produces exactly one message box.
            ASSERT_EQ(1u, shown.size()) << r.number;
            EXPECT_EQ(shown[0].text, r.message);
            EXPECT_EQ(1, form->GetRowCount());
        } else {
            EXPECT_TRUE(shown.empty()) << r.number;
            EXPECT_EQ(2, form->GetRowCount());
        }
    }
    // The last case is an accepted duplicate with the check off, so the row-count label reads the
    // two rows.
    EXPECT_EQ(Item(CEditSmsForm::IDC_ROW_COUNT), "2");
    // Leaves the type combo on mobile messages.
    SelectCombo(CEditSmsForm::IDC_TYPE, 0);
}

TEST_F(ComposeFormTest, CountsShowTheLimitAndTheTooLongCountInRed) {
    // Three characters, one of them Chinese: the count is per character, and the Chinese one
    // selects Chinese coding with its 70-character allowance.
    SetText("a中b");
    EXPECT_EQ(Item(CEditSmsForm::IDC_CURRENT), "3");
    EXPECT_EQ(Item(CEditSmsForm::IDC_ALLOWED), "70");
    EXPECT_EQ(Item(CEditSmsForm::IDC_PARTS), "1");
    EXPECT_TRUE(form->IsDlgButtonChecked(CEditSmsForm::IDC_CODING_CHINESE));

    CString longText;
    for (int i = 0; i < 71; ++i)
        longText += "字";
    // 71 characters under the 70-character limit: two parts, and the count turns red.
    SetText(longText);
    EXPECT_EQ(Item(CEditSmsForm::IDC_PARTS), "2");
    EXPECT_EQ(form->GetCountColor(), RGB(255, 0, 0));
    EXPECT_EQ(Item(CEditSmsForm::IDC_CURRENT), "71");

    // Two messages allowed: 140 characters fit.
    SelectCombo(CEditSmsForm::IDC_LIMIT, SmsLimitParts);
    EXPECT_TRUE(form->GetDlgItem(CEditSmsForm::IDC_MESSAGES)->IsWindowEnabled());
    // Two messages of 70 allow 140, so 71 characters fit and the count colour returns to the
    // default (-1).
    form->SetDlgItemInt(CEditSmsForm::IDC_MESSAGES, 2);
    EXPECT_EQ(Item(CEditSmsForm::IDC_ALLOWED), "140");
    EXPECT_EQ(form->GetCountColor(), (COLORREF)-1);

    // No limit: "无限", and the length check never fails.
    SelectCombo(CEditSmsForm::IDC_LIMIT, SmsLimitNone);
    EXPECT_EQ(Item(CEditSmsForm::IDC_ALLOWED), "无限");
    EXPECT_FALSE(form->GetDlgItem(CEditSmsForm::IDC_MESSAGES)->IsWindowEnabled());
    // CheckInput lists no over-length entry once there is no limit.
    EXPECT_EQ(form->CheckInput().Find("超出"), -1);

    // An instant message: no limit, coding by choice, the type in blue; back to mobile messages
    // brings the earlier limit back.
    SelectCombo(CEditSmsForm::IDC_LIMIT, SmsLimitOnePart);
    SelectCombo(CEditSmsForm::IDC_TYPE, 1);
    auto* limit = static_cast<CComboBox*>(form->GetDlgItem(CEditSmsForm::IDC_LIMIT));
    // Instant messages force the limit to none and lock the combo.
    EXPECT_EQ(limit->GetCurSel(), SmsLimitNone);
    EXPECT_FALSE(limit->IsWindowEnabled());
    EXPECT_TRUE(form->GetDlgItem(CEditSmsForm::IDC_SUBJECT)->IsWindowEnabled());
    EXPECT_FALSE(form->GetDlgItem(CEditSmsForm::IDC_HANDS_FREE)->IsWindowVisible());
    EXPECT_EQ(form->GetDlgItem(CEditSmsForm::IDC_TYPE)->GetWidget()->palette().color(QPalette::ButtonText),
              QColor(0, 0, 255));
    // Reads the header of batch-list column 1 into a 64-byte buffer. cchTextMax bounds the copy.
    LVCOLUMN col{};
    char title[64] = {};
    col.mask = LVCF_TEXT;
    col.pszText = title;
    col.cchTextMax = sizeof title;
    form->GetBatchList().GetColumn(1, &col);
    EXPECT_STREQ(title, "网络地址");
    // Lets pending repaints run so the screenshot shows the switched layout.
    Pump();
    form->SaveScreenshot(ScreenPath("sms-compose-instant").c_str());
    SelectCombo(CEditSmsForm::IDC_TYPE, 0);
    EXPECT_EQ(limit->GetCurSel(), SmsLimitOnePart);
    EXPECT_EQ(form->GetDlgItem(CEditSmsForm::IDC_TYPE)->GetWidget()->palette().color(QPalette::ButtonText),
              QColor(255, 0, 0));
}

// Red pixels in the window as it is drawn.
int RedPixels(CWnd* pWnd) {
    // Counts on the widget as it renders, not on its state. The thresholds accept anti-aliased
    // text that is still clearly red.
    const QImage image = pWnd->GetWidget()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison is a bool, so each matching pixel adds exactly 1.
            n += c.red() > 160 && c.green() < 100 && c.blue() < 100;
        }
    return n;
}

// Chinese characters as an input method hands them to the focused editor, one at a time.
void TypeChinese(QWidget* editor, const QString& text) {
    // Each character goes in as its own commit event. This exercises the editor's input-method
    // path, which SetText skips.
    for (QChar ch : text) {
        QInputMethodEvent e;
        e.setCommitString(QString(ch));
        QCoreApplication::sendEvent(editor, &e);
    }
}

// The user types past the default limit of one message: the counter line stops promising more
// parts and says, in red, that the text is over the limit the "字数限制" box sets.
TEST_F(ComposeFormTest, TypingPastTheLimitSaysSoInRedInsteadOfCountingParts) {
    CWnd* note = form->GetDlgItem(CEditSmsForm::IDC_OVER_LIMIT);
    ASSERT_NE(note, nullptr);
    QWidget* editor = form->GetDlgItem(CEditSmsForm::IDC_TEXT)->GetWidget();
    editor->setFocus();
    // Exactly at the 70 limit: the note stays hidden and the parts line still shows.
    TypeChinese(editor, QString(70, QChar(0x5B57)));
    EXPECT_EQ(Item(CEditSmsForm::IDC_CURRENT), "70");
    EXPECT_FALSE(note->IsWindowVisible());
    EXPECT_TRUE(form->GetDlgItem(CEditSmsForm::IDC_PARTS)->IsWindowVisible());
    EXPECT_EQ(Item(CEditSmsForm::IDC_PARTS_LEAD), "字，将分为");

    TypeChinese(editor, QString(QChar(0x5B57)));
    // Pump lets deferred layout and painting finish before visibility and pixels are checked.
    Pump();
    EXPECT_EQ(Item(CEditSmsForm::IDC_CURRENT), "71");
    EXPECT_TRUE(note->IsWindowVisible());
    EXPECT_EQ(Item(CEditSmsForm::IDC_OVER_LIMIT), "字，超出了“字数限制”");
    for (UINT id : {CEditSmsForm::IDC_PARTS_LEAD, CEditSmsForm::IDC_PARTS,
                    CEditSmsForm::IDC_PARTS_TAIL})
        EXPECT_FALSE(form->GetDlgItem(id)->IsWindowVisible()) << id;
    // More than 10 pixels tolerates font rendering differences while still proving the note draws
    // red.
    EXPECT_GT(RedPixels(note), 10) << "the note is red";
    form->SaveScreenshot(ScreenPath("sms-compose-too-long").c_str());

    // One character less, or a wider limit, and the parts come back.
    QTest::keyClick(editor, Qt::Key_Backspace);
    Pump();
    EXPECT_FALSE(note->IsWindowVisible());
    EXPECT_EQ(Item(CEditSmsForm::IDC_PARTS), "1");
    TypeChinese(editor, QString(QChar(0x5B57)));
    EXPECT_TRUE(note->IsWindowVisible());
    // Removing the limit hides the note even at 71 characters, and the parts line shows 2.
    SelectCombo(CEditSmsForm::IDC_LIMIT, SmsLimitNone);
    EXPECT_FALSE(note->IsWindowVisible());
    EXPECT_EQ(Item(CEditSmsForm::IDC_PARTS), "2");
}

// Resting the pointer on each recipient control shows what it is for.
TEST_F(ComposeFormTest, TheRecipientControlsExplainThemselvesWhenThePointerRests) {
    const struct {
        UINT id;
        const char* tip;
    } cases[] = {
        {CEditSmsForm::IDC_SINGLE_BUTTON, "编辑单发短信时的收信人信息"},
        {CEditSmsForm::IDC_SINGLE,
         "在此直接编写单发短信时的收信人信息，格式为：收信人姓名<手机号>，或直接填写手机号。"},
        {CEditSmsForm::IDC_GENERATOR, "批量产生收信人号码"},
        {CEditSmsForm::IDC_BATCH,
         "群发收信人可直接从通讯录中拖动过来，也可用“批量生成器”生成。要发给列表中的收信人，"
         "请在发送前选中“群发”。按Del键删除选择。"},
    };
    // One tool per recipient control, so four in all.
    CToolTipCtrl& tips = form->GetToolTips();
    ASSERT_EQ(tips.GetToolCount(), 4);
    // A 5 ms initial delay keeps WaitFor short.
    tips.SetDelayTime(TTDT_INITIAL, 5);
    for (const auto& c : cases) {
        QWidget* w = form->GetDlgItem(c.id)->GetWidget();
        // Scroll areas receive mouse events on their viewport, not their frame.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            w = area->viewport();
        SendMouse(w, QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); })) << c.tip;
        EXPECT_EQ(tips.GetShownText(), CString(c.tip));
        // Leave hides the tip at once, so each case starts with no tip shown.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        EXPECT_FALSE(tips.IsTipShown());
    }
}

TEST_F(ComposeFormTest, FailedChecksAreReportedTogetherAndBuildNothing) {
    // An empty recipient and the empty text yield two failures, joined into a single message, and
    // BuildSms returns null.
    form->SetDlgItemText(CEditSmsForm::IDC_SINGLE, "");
    shown.clear();
    EXPECT_EQ(form->BuildSms(_CSms::STATE_PENDING, TRUE), nullptr);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].text, "对不起，保存短信时遇到了下列错误:\n\n·短信内容为空。\n"
                             "·单发短信但没有指明收信人。\n\n请修改正确后重新保存!");
    // Batch mode with an empty list plus 71 characters. CheckInput returns only the bullet lines,
    // without the message's header and footer.
    ChooseBatch();
    CString longText;
    for (int i = 0; i < 71; ++i)
        longText += "字";
    SetText(longText);
    EXPECT_EQ(form->CheckInput(), "·短信内容超出了允许的长度。\n·群发短信但收信人列表为空。\n");
    // Neither failed build reached the outbox.
    EXPECT_TRUE(Outbox().IsSmsListEmpty());
}

TEST_F(ComposeFormTest, WithoutABoxForTheMessageTheFormSaysSoAndKeepsEverything) {
    SetText("你好");
    // No current box.
    doc.SetCurrentBox(nullptr);
    shown.clear();
    // Saving with no current box reports once and keeps the text, the recipient and the document's
    // unmodified state.
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_SAVE_PENDING);
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(shown[0].text.Find("没有可以存放"), -1);
    EXPECT_EQ(Item(CEditSmsForm::IDC_TEXT), "你好");
    EXPECT_EQ(Item(CEditSmsForm::IDC_SINGLE), "王芳<13912345678>");
    EXPECT_FALSE(doc.IsModified());

    // A root without an outbox.
    _CSmsBox bare("bare");
    // A box with no outbox below it also reports once and stores nothing.
    doc.SetCurrentBox(&bare);
    shown.clear();
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_SAVE_DRAFT);
    EXPECT_EQ(1u, shown.size());
    EXPECT_TRUE(bare.IsSmsListEmpty());
    EXPECT_EQ(Item(CEditSmsForm::IDC_TEXT), "你好");

    // The contact's own box: into its outbox.
    doc.SetCurrentBox(&person->GetSmsBox());
    // Saving into the contact's own box puts the draft in its outbox and marks the document
    // modified.
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_SAVE_DRAFT);
    ASSERT_EQ(1, Outbox().GetSmsCount());
    POSITION pos = Outbox().GetFirstSmsPosition();
    _CSms* sms = Outbox().GetNextSms(pos);
    EXPECT_EQ(sms->GetState(), _CSms::STATE_DRAFT);
    EXPECT_EQ(sms->m_recipient.GetCode(), "13912345678");
    EXPECT_EQ(sms->m_strContent, "你好");
    // Two Chinese characters give a size of 4 here.
    EXPECT_EQ(sms->m_nSize, 4);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ComposeFormTest, ABatchOfOneRowIsSavedAsASingleMessage) {
    // Batch mode with only one row is stored as a single message. The recipient is "name\nnumber"
    // and the batch list is empty.
    ChooseBatch();
    SetText("hi");
    form->AddRecipient("张三", "13700000000", TRUE);
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_SAVE_PENDING);
    ASSERT_EQ(1, Outbox().GetSmsCount());
    POSITION pos = Outbox().GetFirstSmsPosition();
    _CSms* sms = Outbox().GetNextSms(pos);
    EXPECT_FALSE(sms->m_bBatch);
    EXPECT_EQ(sms->m_recipient.m_str, "张三\n13700000000");
    EXPECT_TRUE(sms->m_batchList.IsEmpty());
    EXPECT_EQ(sms->GetState(), _CSms::STATE_PENDING);
}

TEST_F(ComposeFormTest, AGroupDroppedWithCtrlBringsItsSubgroupsAndReportsRefusalsOnce) {
    // Family holds a valid contact and one with the illegal number 123. Its subgroup holds a valid
    // contact and one with no number at all.
    _CGroup family("家人");
    family.AddContent(MakePerson("甲", "13711111111", "a@example.com"));
    family.AddContent(MakePerson("乙", "123"));
    auto* sub = new _CGroup("远亲");
    sub->AddContent(MakePerson("丙", "13722222222"));
    sub->AddContent(MakePerson("丁", nullptr));
    family.AddSubgroup(sub);
    // Turns on the illegal and empty checks so that 乙 and 丁 are refused.
    form->SetOption(CEditSmsForm::OptIllegal, TRUE);
    form->SetOption(CEditSmsForm::OptEmpty, TRUE);
    // Converts the list's screen rectangle to form coordinates so that its centre is a drop point.
    CRect list;
    form->GetBatchList().GetWindowRect(&list);
    form->ScreenToClient(&list);

    shown.clear();
    // Without Ctrl only direct members come: 甲 is added and 乙 refused, so one row and one refusal.
    ASSERT_TRUE(form->DropRecord(&family, list.CenterPoint(), FALSE));
    EXPECT_EQ(1, form->GetRowCount());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].text, "以下手机号码由于输入限制而未被添加(共1个):\n乙<123>");

    form->GetBatchList().DeleteAllItems();
    shown.clear();
    // With Ctrl the subgroup joins: 甲 and 丙 are added. 乙 and 丁 are refused in one message, and 丁
    // is listed by name alone because it has no number.
    ASSERT_TRUE(form->DropRecord(&family, list.CenterPoint(), TRUE));
    EXPECT_EQ(2, form->GetRowCount());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].text, "以下手机号码由于输入限制而未被添加(共2个):\n乙<123>,丁");
    EXPECT_EQ(Row(0), (std::vector<std::string>{"甲", "13711111111", "a@example.com"}));

    // On the single recipient a contact becomes the recipient; elsewhere nothing is dropped.
    CRect single;
    form->GetDlgItem(CEditSmsForm::IDC_SINGLE)->GetWindowRect(&single);
    form->ScreenToClient(&single);
    POSITION pos = sub->GetFirstContentPosition();
    // A contact dropped on the single-recipient field becomes "name<number>".
    ASSERT_TRUE(form->DropRecord(sub->GetNextContent(pos), single.CenterPoint(), FALSE));
    EXPECT_EQ(Item(CEditSmsForm::IDC_SINGLE), "丙<13722222222>");
    // A point over neither target drops nothing and returns FALSE.
    EXPECT_FALSE(form->DropRecord(&family, CPoint(1, 1000), TRUE));
    form->GetBatchList().DeleteAllItems(); // the rows point at the group's contacts
}

TEST_F(ComposeFormTest, RecipientsExportAsColumnsJoinedByCommasAndImportUnchecked) {
    test_folders::TempDir dir;
    const CString path = (dir.str() + "/list.txt").c_str();
    form->AddPersonRecipient(person, TRUE);
    form->AddRecipient("", "13700000000", TRUE);
    // Answers the file dialog with the temp path and confirms it.
    onDialog = [&](CDialog& d) {
        static_cast<CFileDialog&>(d).Answer(path);
        d.EndDialog(IDOK);
    };
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_EXPORT_RECIPIENTS);
    std::ifstream in(path.GetString(), std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), {});
    // One line per row, joined by CRLF with no trailing newline. An empty name leaves a leading
    // comma and an empty mail field a trailing one.
    EXPECT_EQ(written, std::string("王芳,13912345678,wf@example.com\r\n,13700000000,"));

    // Without the e-mail column: two fields a line.
    form->SetOption(CEditSmsForm::OptEmail, FALSE);
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_EXPORT_RECIPIENTS);
    std::ifstream in2(path.GetString(), std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(in2), {});
    EXPECT_EQ(written, std::string("王芳,13912345678\r\n,13700000000"));

    // Imported lines pass none of the checks.
    std::ofstream(path.GetString(), std::ios::binary) << "甲,123\n\n乙\n丙,13712345678,x@y,extra\n";
    form->SetOption(CEditSmsForm::OptIllegal, TRUE);
    form->GetBatchList().DeleteAllItems();
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_IMPORT_RECIPIENTS);
    ASSERT_EQ(3, form->GetRowCount());
    EXPECT_EQ(Row(0), (std::vector<std::string>{"甲", "123"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"乙", ""}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"丙", "13712345678"}));
    EXPECT_EQ(Item(CEditSmsForm::IDC_ROW_COUNT), "3");
}

// A file over the bound is refused before a byte of it is read, with the bound named; one of the
// bound's size is read. An import that would leave more rows than the list takes adds none and
// says how many rows the list holds, how many the file would add and the bound (the file alone
// would fit: splitting it is no help); one that leaves exactly that many is taken whole.
TEST_F(ComposeFormTest, ImportingRecipientsRefusesAFileOverTheBoundsAndAddsNothing) {
    test_folders::TempDir dir;
    const CString path = (dir.str() + "/list.txt").c_str();
    onDialog = [&](CDialog& d) {
        static_cast<CFileDialog&>(d).Answer(path);
        d.EndDialog(IDOK);
    };
    auto import = [&] {
        shown.clear();
        form->SendMessage(WM_COMMAND, CEditSmsForm::ID_IMPORT_RECIPIENTS);
    };
    form->SetOption(CEditSmsForm::OptEmail, FALSE);
    form->GetBatchList().DeleteAllItems();
    // The existing row counts against the row bound and must survive every refusal.
    form->AddRecipient("原有", "13700000000", FALSE);

    // Two rows, the second one long enough to make the file the bound's size exactly.
    std::string bytes = "甲,13711111111\n";
    // Pads the second line with x so the file is exactly kMaxRecipientFile bytes. At the bound
    // that run becomes a one-field row.
    bytes += std::string(CEditSmsForm::kMaxRecipientFile - bytes.size(), 'x');
    for (bool over : {true, false}) {
        SCOPED_TRACE(over ? "one byte over" : "at the bound");
        // The over case appends one more x.
        std::ofstream(path.GetString(), std::ios::binary) << bytes << (over ? "x" : "");
        import();
        if (over) {
            ASSERT_EQ(1u, shown.size());
            EXPECT_NE(-1, shown[0].text.Find("4 MB")) << shown[0].text.GetString();
            EXPECT_NE(-1, shown[0].text.Find("没有导入任何收信人"));
            EXPECT_EQ(1, form->GetRowCount());
        } else {
            EXPECT_TRUE(shown.empty());
            // Rows are the original, 甲 and the x row, whose name length is checked next.
            ASSERT_EQ(3, form->GetRowCount());
            EXPECT_EQ(Row(1), (std::vector<std::string>{"甲", "13711111111"}));
            EXPECT_EQ(CEditSmsForm::kMaxRecipientFile - 15,
                      (ULONGLONG)form->GetBatchList().GetItemText(2, 0).GetLength());
            // Deletes the higher index first so the lower one stays valid, leaving only the
            // original row.
            form->GetBatchList().DeleteItem(2);
            form->GetBatchList().DeleteItem(1);
        }
    }

    // Rows: with the one there, the list may take kMaxImportedRows - 1 more (empty lines cost
    // nothing), and not one beyond.
    for (int extra : {1, 0}) {
        SCOPED_TRACE(extra ? "one row too many" : "exactly as many as the list takes");
        std::string rows;
        // Writes kMaxImportedRows - 1 + extra numbered lines, with two blank lines before every
        // thousandth. The blank lines must not count.
        for (int i = 0; i < CEditSmsForm::kMaxImportedRows - 1 + extra; ++i)
            rows += (i % 1000 == 0 ? "\n\n" : "") + std::to_string(i) + "\n";
        std::ofstream(path.GetString(), std::ios::binary) << rows;
        import();
        if (extra) {
            ASSERT_EQ(1u, shown.size());
            // Worked case: 1 existing + 200000 new = 200001, one over 200000, so nothing is added.
            // With extra 0 it is 1 + 199999 = 200000, which is taken.
            EXPECT_STREQ("收信人列表中已有1行，所选的文件要再加入200000行，合计200001行，超过了"
                         "收信人列表最多可以有的200000行。没有导入任何收信人，收信人列表没有改变。",
                         shown[0].text);
            EXPECT_EQ(1, form->GetRowCount());
            EXPECT_EQ(Item(CEditSmsForm::IDC_ROW_COUNT), "1");
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(CEditSmsForm::kMaxImportedRows, form->GetRowCount());
            // The last row is the line holding kMaxImportedRows - 2, which has no comma, so it is
            // a name with an empty number.
            EXPECT_EQ(
                Row(CEditSmsForm::kMaxImportedRows - 1),
                (std::vector<std::string>{std::to_string(CEditSmsForm::kMaxImportedRows - 2), ""}));
        }
    }
    // Clears the large list.
    form->GetBatchList().DeleteAllItems();
}

// Lets a reader that waits on a pipe go, once the work that should never have waited there has
// taken far too long: the test then fails instead of hanging. Finish says whether it had to.
class PipeRelease {
public:
    // The thread starts at construction and waits up to 20 s for Finish. If Finish has not come by
    // then, it records the release. Every 200 ms it then opens the FIFO for writing without
    // blocking and closes it again. Such an open fails while no reader is present, and once a
    // reader is there it lets the reader's open return and its read see end of file.
    explicit PipeRelease(std::string path)
        : m_thread([this, path] {
              std::unique_lock<std::mutex> lock(m_lock);
              // The predicate form covers spurious wake-ups and a Finish that came before the wait
              // began.
              if (m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; }))
                  return;
              m_released = true;
              // A writer that comes and goes: the reader's open returns, its read meets the end.
              while (!m_changed.wait_for(lock, std::chrono::milliseconds(200),
                                         [this] { return m_finished; })) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0)
                      ::close(fd);
              }
          }) {}
    // Joining in the destructor keeps the thread from outliving the test when an ASSERT returns
    // early.
    ~PipeRelease() { Finish(); }
    // The flag is set under the lock and notified outside it. The joinable check makes a second
    // call (explicit Finish, then the destructor) harmless. Returns true only if the reader had to
    // be released.
    bool Finish() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_finished = false;
    bool m_released = false;
    // Declared last because members are built in declaration order, so the lock, condition and
    // flags exist before the thread body uses them.
    std::thread m_thread;
};

// A file the import cannot open (a pipe, one the user may not read) or that fails part-way through
// its reading is named in a message that says why, and the list is left as it was. A pipe is
// named for what it is, without waiting for anyone to write to it.
TEST_F(ComposeFormTest, AFileThatCannotBeOpenedOrReadIsReportedAndTheListStaysAsItWas) {
    // Reads a few lines of the file, then meets an I/O error.
    class FailingFile : public CStdioFile {
    public:
        using CStdioFile::ReadString;
        BOOL ReadString(CString& line) override {
            // Every read past the 300th throws EIO, so a 1000-line file fails part-way.
            if (++m_nRead > 300)
                CFileException::ThrowOsError(EIO, m_strFileName);
            return CStdioFile::ReadString(line);
        }

    private:
        int m_nRead = 0;
    };
    // Root reads any file: the check runs under another user's file-system identity.
    struct AsAnotherUser {
        // Only when running as root, the file-system uid is switched so that a mode-0 file is
        // refused. Otherwise old is -1 and the destructor restores nothing.
        AsAnotherUser() : old(::geteuid() == 0 ? ::setfsuid(65534) : -1) {}
        ~AsAnotherUser() {
            if (old >= 0)
                ::setfsuid(old);
        }
        int old;
    };
    test_folders::TempDir dir;
    form->SetOption(CEditSmsForm::OptEmail, FALSE);
    form->GetBatchList().DeleteAllItems();
    form->AddRecipient("原有", "13700000000", FALSE);
    std::string rows;
    for (int i = 0; i < 1000; ++i)
        rows += "新人," + std::to_string(13700001000 + i) + "\n";
    const struct {
        const char* what;
        // Creates the file for the case at the given path and returns whether that worked.
        std::function<bool(const std::string&)> make;
        // The text the message must begin with.
        const char* reason;
        const char* why; // what the message says of the file
        bool pipe = false;
        bool asAnotherUser = false;
    } cases[] = {
        {"a pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         "无法打开所选的文件", "不是普通文件，而是一个命名管道。", true},
        {"a link to a pipe",
         [](const std::string& p) {
             // A FIFO at path.fifo and a symlink to it at the chosen path, so the message must say
             // the link points to a pipe.
             return ::mkfifo((p + ".fifo").c_str(), 0600) == 0 &&
                    ::symlink((p + ".fifo").c_str(), p.c_str()) == 0;
         },
         "无法打开所选的文件", "指向的不是普通文件，而是一个命名管道。", true},
        {"no permission",
         [&](const std::string& p) {
             std::ofstream(p, std::ios::binary) << rows;
             // Mode 0 so that opening is refused, under root too through AsAnotherUser.
             return ::chmod(p.c_str(), 0) == 0;
         },
         "无法打开所选的文件", "拒绝访问", false, true},
        {"a read error part-way",
         [&](const std::string& p) {
             std::ofstream(p, std::ios::binary) << rows;
             // The import makes its reader through this hook, so the next import reads through
             // FailingFile. It is reset after each case.
             CEditSmsForm::RecipientFileMaker() = []() -> std::unique_ptr<CStdioFile> {
                 return std::make_unique<FailingFile>();
             };
             return true;
         },
         "读取所选的文件时出错", "硬件 I/O 错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's index in the array gives each case its own file name.
        const std::string path = dir.str() + "/" + std::to_string(&c - cases) + ".txt";
        ASSERT_TRUE(c.make(path));
        onDialog = [&](CDialog& d) {
            static_cast<CFileDialog&>(d).Answer(path.c_str());
            d.EndDialog(IDOK);
        };
        shown.clear();
        std::optional<PipeRelease> release;
        // Armed before the import so that a blocking open of the FIFO ends after 20 s instead of
        // hanging.
        if (c.pipe)
            release.emplace(path);
        {
            // The scope restores the file-system uid before the checks and before the next case.
            std::optional<AsAnotherUser> user;
            if (c.asAnotherUser)
                user.emplace();
            form->SendMessage(WM_COMMAND, CEditSmsForm::ID_IMPORT_RECIPIENTS);
        }
        if (release) {
            // False proves the import named the pipe without blocking on it.
            EXPECT_FALSE(release->Finish()) << "the import waited for someone to write to the pipe";
        }
        CEditSmsForm::RecipientFileMaker() = nullptr;
        ASSERT_EQ(1u, shown.size());
        // The message begins with its reason and then names the path, why it failed, and that the
        // list is unchanged.
        EXPECT_EQ(0, shown[0].text.Find(c.reason)) << shown[0].text.GetString();
        EXPECT_NE(-1, shown[0].text.Find(c.why)) << shown[0].text.GetString();
        if (c.pipe) {
            EXPECT_EQ(-1, shown[0].text.Find("拒绝访问")) << shown[0].text.GetString();
        }
        EXPECT_NE(-1, shown[0].text.Find("收信人列表没有改变")) << shown[0].text.GetString();
        EXPECT_NE(-1, shown[0].text.Find(path.c_str())) << shown[0].text.GetString();
        ASSERT_EQ(1, form->GetRowCount());
        EXPECT_EQ(Row(0), (std::vector<std::string>{"原有", "13700000000"}));
        EXPECT_EQ(Item(CEditSmsForm::IDC_ROW_COUNT), "1");
    }
    form->GetBatchList().DeleteAllItems();
}

// A long reading shows in the progress window, which keeps being served; its 取消 (clicked) or
// Escape stops the import and leaves the list as it was, without a word. Left alone, the same
// file is imported whole.
TEST_F(ComposeFormTest, ImportingALongRecipientListShowsProgressAndStopsOnCancel) {
    test_folders::TempDir dir;
    const CString path = (dir.str() + "/many.txt").c_str();
    // 40000 rows make the read long enough for the progress window to show.
    const int nRows = 40000;
    {
        std::ofstream out(path.GetString(), std::ios::binary);
        for (int i = 0; i < nRows; ++i)
            out << CString("新人").GetString() << i << ",1370000" << (1000 + i % 9000) << "\n";
    }
    form->SetOption(CEditSmsForm::OptEmail, FALSE);
    form->GetBatchList().DeleteAllItems();
    form->AddRecipient("原有", "13700000000", FALSE);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "取消");
        bool stopped = false;
        CString caption;
        // Runs from the event loop while the import reads. An ASSERT here returns only from this
        // lambda, so stopped stays false and the check below fails.
        auto stopWhenShown = [&] {
            CDlgSendSmsProgress* dlg = ReadingProgress();
            ASSERT_NE(nullptr, dlg) << "the window shows while the file is read";
            dlg->GetWindowText(caption);
            StopFromProgress(dlg, escape);
            stopped = true;
        };
        onDialog = [&](CDialog& d) {
            static_cast<CFileDialog&>(d).Answer(path);
            // Queued before the dialog closes, so it fires inside the import's event loop once the
            // progress window exists.
            QTimer::singleShot(0, stopWhenShown);
            d.EndDialog(IDOK);
        };
        shown.clear();
        form->SendMessage(WM_COMMAND, CEditSmsForm::ID_IMPORT_RECIPIENTS);
        EXPECT_TRUE(stopped);
        EXPECT_STREQ("导入收信人", caption);
        // A cancelled import shows no message and leaves only the original row.
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(1, form->GetRowCount());
        EXPECT_EQ(Row(0), (std::vector<std::string>{"原有", "13700000000"}));
        EXPECT_EQ(Item(CEditSmsForm::IDC_ROW_COUNT), "1");
        // The window is destroyed through the event loop, so Pump runs before checking that it is
        // gone.
        Pump();
        EXPECT_EQ(nullptr, ReadingProgress()) << "the window is gone";
    }
    onDialog = [&](CDialog& d) {
        static_cast<CFileDialog&>(d).Answer(path);
        d.EndDialog(IDOK);
    };
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_IMPORT_RECIPIENTS);
    // Left alone, all 40000 rows are added after the original row.
    ASSERT_EQ(nRows + 1, form->GetRowCount());
    EXPECT_EQ(Row(nRows), (std::vector<std::string>{"新人39999", "13700004999"}));
    Pump();
    EXPECT_EQ(nullptr, ReadingProgress());
    form->GetBatchList().DeleteAllItems();
}

TEST_F(ComposeFormTest, TheMailListIsEncodedSoThatNoDataAddsMailFields) {
    // Name and address contain characters that delimit URL parts.
    _CPerson* tricky = MakePerson("A&B?", "13700000000", "x#y@example.com");
    doc.GetRootGroup().AddContent(tricky);
    form->AddPersonRecipient(person, TRUE);
    form->AddPersonRecipient(tricky, TRUE);
    form->SetOption(CEditSmsForm::OptNames, TRUE);
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_SEND_MAIL);
    ASSERT_EQ(1u, opened.size());
    const std::string& url = opened[0];
    // These characters must be percent-encoded, never literal, in the URL.
    EXPECT_EQ(url.find('?'), std::string::npos) << url;
    EXPECT_EQ(url.find('&'), std::string::npos) << url;
    EXPECT_EQ(url.find('#'), std::string::npos) << url;

    // An independent decoder reads back the two addresses with their names.
    test_folders::TempDir dir;
    const std::string file = dir.str() + "/url.txt";
    std::ofstream(file, std::ios::binary) << url;
    // Prints scheme|decoded path|query|fragment. Empty query and fragment prove no data became a
    // mail field.
    const std::string script =
        "import sys, urllib.parse; u = open(sys.argv[1]).read(); p = urllib.parse.urlsplit(u); "
        "sys.stdout.write(p.scheme + '|' + urllib.parse.unquote(p.path) + '|' + p.query + '|' + "
        "p.fragment)";
    FILE* pipe = popen(("python3 -c \"" + script + "\" " + file + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        FAIL() << "python3 cannot be started (scripts/install-deps.sh installs it)";
    std::string decoded;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        decoded.append(buf, n);
    // A non-zero exit status means the script did not run properly.
    if (pclose(pipe) != 0)
        FAIL() << "python3 could not run";
    // Recipients are joined by ';', each as a quoted name followed by <address>.
    const char8_t expected[] =
        u8"mailto|\"王芳\"<wf@example.com>;\"A&B?\"<x#y@example.com>||";
    EXPECT_EQ(decoded, std::string(reinterpret_cast<const char*>(expected)));
}

TEST_F(ComposeFormTest, WithoutAMailProgramSendingMailNamesTheMissingProgram) {
    // The hook makes every shell open fail, so the form must report the error number 31 and say
    // that no mail program is set.
    AfxSetShellOpenHook([](const std::string&) { return false; });
    form->AddPersonRecipient(person, TRUE);
    shown.clear();
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_SEND_MAIL);
    ASSERT_EQ(1u, shown.size());
    const std::string text = shown[0].text.GetString();
    EXPECT_EQ(0u, text.find("操作失败!错误号为：31。")) << text;
    EXPECT_NE(std::string::npos, text.find("本机没有设置写邮件的程序")) << text;
}

TEST_F(ComposeFormTest, MailModeTakesTheGivenContactsWithTheirAddresses) {
    CObList contacts;
    contacts.AddTail(person);
    // In mail mode StartCompose takes a contact list through its LPARAM. Contacts fill the batch
    // list with their addresses, and the single field stays empty.
    form->SetComposeMode(CEditSmsForm::ModeMail);
    form->StartCompose((LPARAM)&contacts, 0);
    EXPECT_TRUE(form->IsMailMode());
    EXPECT_EQ(Item(CEditSmsForm::IDC_SINGLE), "");
    ASSERT_EQ(1, form->GetRowCount());
    EXPECT_EQ(Row(0), (std::vector<std::string>{"王芳", "13912345678", "wf@example.com"}));
    Pump();
    form->SaveScreenshot(ScreenPath("sms-compose-mail").c_str());
}

TEST_F(ComposeFormTest, TheGeneratorFillsTheListAndItsLimitsAreKept) {
    // With the duplicate check on, each generated number is still distinct, so all 10000 rows go
    // in.
    form->SetOption(CEditSmsForm::OptDuplicates, TRUE);
    struct Case {
        const char* pattern;
        int rows;
        const char* message;
    } cases[] = {
        {"136****0000", 10000, nullptr},
        {"1a*", 0, "不能包含除数字与通配符以外的其他字符！"},
        {"1*****", 0, "通配符不能多于4个！"},
        {"13612345678", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case& r : cases) {
        form->GetBatchList().DeleteAllItems();
        shown.clear();
        int result = -1;
        // Types the pattern and checks that the length field follows it, then presses OK. A
        // rejected pattern leaves the dialog open, so the callback cancels it.
        onDialog = [&](CDialog& d) {
            d.SetDlgItemText(1006, r.pattern);
            CString length;
            d.GetDlgItemText(1111, length);
            EXPECT_EQ(atoi(length), (int)strlen(r.pattern));
            d.SendMessage(WM_COMMAND, IDOK);
            result = d.IsWindowVisible() ? -2 : 0;
            if (r.message != nullptr)
                d.EndDialog(IDCANCEL);
        };
        form->SendMessage(WM_COMMAND, MAKEWPARAM(CEditSmsForm::IDC_GENERATOR, BN_CLICKED));
        EXPECT_EQ(r.rows, form->GetRowCount()) << r.pattern;
        if (r.message != nullptr) {
            ASSERT_EQ(1u, shown.size()) << r.pattern;
            EXPECT_EQ(shown[0].text, r.message);
        } else {
            EXPECT_TRUE(shown.empty()) << r.pattern;
        }
    }
    // The last run: first and last numbers.
    form->GetBatchList().DeleteAllItems();
    onDialog = [](CDialog& d) {
        d.SetDlgItemText(1006, "136****0000");
        d.SaveScreenshot(ScreenPath("sms-number-generator").c_str());
        d.SendMessage(WM_COMMAND, IDOK);
    };
    form->SendMessage(WM_COMMAND, MAKEWPARAM(CEditSmsForm::IDC_GENERATOR, BN_CLICKED));
    ASSERT_EQ(10000, form->GetRowCount());
    // Wildcards are filled from 0000 up to 9999 in order, giving the first and last numbers.
    EXPECT_EQ(Row(0)[1], "13600000000");
    EXPECT_EQ(Row(9999)[1], "13699990000");
    EXPECT_EQ(Item(CEditSmsForm::IDC_ROW_COUNT), "10000");
}

TEST_F(ComposeFormTest, TheFormTellsTheTreeWhenWritingBeginsAndEnds) {
    // The tree stand-in records the picking messages.
    struct CRecorder : CWnd {
        std::vector<UINT> got;
        // Records only the two message codes the form sends to the tree, and passes every message
        // on.
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
            if (message == 0x450 || message == 0x451)
                got.push_back(message);
            return CWnd::WindowProc(message, w, l);
        }
    } tree;
    // A popup window gives the recorder a real window to receive messages.
    ASSERT_TRUE(tree.CreateEx(0, nullptr, "tree", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    composeHost.tree = &tree;
    // Starting to compose sends the first code once.
    form->StartCompose(0, 0);
    EXPECT_EQ(tree.got, (std::vector<UINT>{0x450}));
    EXPECT_TRUE(form->IsWriting());
    // answers feeds the discard confirmation: No keeps writing and sends nothing, Yes stops and
    // sends the second code.
    answers = {IDNO};
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_DISCARD);
    EXPECT_EQ(tree.got.size(), 1u) << "No keeps writing";
    answers = {IDYES};
    form->SendMessage(WM_COMMAND, CEditSmsForm::ID_DISCARD);
    EXPECT_EQ(tree.got, (std::vector<UINT>{0x450, 0x451}));
    EXPECT_FALSE(form->IsWriting());
    // Unhooks the tree before its window is destroyed.
    composeHost.tree = nullptr;
    tree.DestroyWindow();
}

} // namespace
