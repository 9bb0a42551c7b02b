/*
 * Drives the SMS dialogs through a scripted user and checks what each one shows and what it saves.
 * The dialogs covered are the name-and-number companion, the address information, the compose
 * dialog, the phrase bank and the sender wizard. Most tests assign onDialog, a callback the
 * fixture runs on the open modal dialog. It reads controls, sends WM_COMMAND messages or real Qt
 * input, then ends the dialog, and the test checks the result code, the message boxes or the files
 * written. Message boxes land in shown, so a test clears shown before the step whose message it
 * counts.
 */
#include "ComposeTestSupport.h"

#include "platform/base/OsPath.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/Menu.h"
#include "sms/Sender.h"
#include "sms/ui/DlgCodeInfo.h"
#include "sms/ui/DlgEditNameCode.h"
#include "sms/ui/DlgEditSms.h"
#include "sms/ui/DlgMessageBank.h"
#include "sms/ui/SenderForm.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Copies the window title into a fresh CString so a comparison fits in one expression.
CString Caption(CWnd& w) {
    CString s;
    w.GetWindowText(s);
    return s;
}

// Text of the child control with the given id.
CString ItemText(CWnd& w, UINT id) {
    CString s;
    w.GetDlgItemText((int)id, s);
    return s;
}

// Installs the scripted user for every test and, on tear-down, removes it and clears the compose
// host, so a host set by one test never reaches the next.
class SmsDialogsTest : public ScriptedUserTest {
protected:
    void SetUp() override { InstallScriptedUser(IDOK); }
    void TearDown() override {
        RemoveScriptedUser();
        SetSmsComposeHost(nullptr);
    }
};

// The companion is modeless: Create makes it once, Show refills it, and cancelling only hides it.
TEST_F(SmsDialogsTest, TheNameAndNumberCompanionIsNewOrEditAndStaysWhenClosed) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100),
                                nullptr, 0));
    CDlgEditNameCode dlg;
    ASSERT_TRUE(dlg.Create(&parent));
    // The person's first mobile plus the one added here gives two numbers, which is the count the
    // number combo must show in edit mode.
    std::unique_ptr<_CPerson> person(MakePerson("王芳", "13912345678"));
    person->GetInfo().m_personal.mobiles.AddTail(CXString(CString("13700000000")));
    CString name = "旧", number = "1";
    // With the mail option off, the mail control stays disabled while the dialog is in new mode.
    dlg.m_bEmailOption = FALSE;
    // With the last argument TRUE the dialog opens as new: the caption reads 新建 and the name field
    // is empty even though "旧" was passed.
    dlg.Show(name, number, TRUE, TRUE, TRUE);
    EXPECT_EQ(Caption(dlg), "新建姓名和号码");
    EXPECT_EQ(ItemText(dlg, CDlgEditNameCode::IDC_NAME), "");
    EXPECT_FALSE(dlg.GetDlgItem(CDlgEditNameCode::IDC_EMAIL)->IsWindowEnabled());
    Pump();
    dlg.SaveScreenshot(ScreenPath("sms-name-number-new").c_str());

    name = "王芳";
    number = "13912345678";
    dlg.m_pPerson = person.get();
    dlg.m_nType = 0;
    dlg.m_bEmailOption = TRUE;
    // The same call with FALSE opens in edit mode, showing the stored name and number under the 编辑
    // caption.
    dlg.Show(name, number, TRUE, TRUE, FALSE);
    EXPECT_EQ(Caption(dlg), "编辑姓名和号码");
    EXPECT_EQ(ItemText(dlg, CDlgEditNameCode::IDC_NUMBER_LABEL), "手机号码:");
    // The length field counts the number's characters: 13912345678 has 11, and after typing "139"
    // it reads 3.
    EXPECT_EQ(ItemText(dlg, CDlgEditNameCode::IDC_LENGTH), "11");
    EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(CDlgEditNameCode::IDC_NUMBER))->GetCount(), 2);
    EXPECT_FALSE(dlg.GetDlgItem(CDlgEditNameCode::IDC_APPLY)->IsWindowEnabled());
    dlg.GetDlgItem(CDlgEditNameCode::IDC_NUMBER)->SetFocus();
    dlg.SetDlgItemText(CDlgEditNameCode::IDC_NUMBER, "139");
    // The test sends the edit-change notification itself, so the handler recomputes the length and
    // enables Apply now that the text differs from the stored number.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditNameCode::IDC_NUMBER, CBN_EDITCHANGE),
                    (LPARAM)dlg.GetDlgItem(CDlgEditNameCode::IDC_NUMBER)->GetSafeHwnd());
    EXPECT_EQ(ItemText(dlg, CDlgEditNameCode::IDC_LENGTH), "3");
    EXPECT_TRUE(dlg.GetDlgItem(CDlgEditNameCode::IDC_APPLY)->IsWindowEnabled());
    Pump();
    dlg.SaveScreenshot(ScreenPath("sms-name-number-edit").c_str());
    // "取消修改" puts the stored values back.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditNameCode::IDC_UNDO, BN_CLICKED));
    EXPECT_EQ(ItemText(dlg, CDlgEditNameCode::IDC_NUMBER), "13912345678");
    EXPECT_FALSE(dlg.GetDlgItem(CDlgEditNameCode::IDC_APPLY)->IsWindowEnabled());

    // Cancel hides the dialog and clears its shown state, but the window itself survives.
    dlg.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_NE(dlg.GetSafeHwnd(), nullptr) << "kept for the next time";
    // dlg was declared before person, so person is destroyed first at scope exit; clearing the
    // pointer keeps the dialog from holding it past that point.
    dlg.m_pPerson = nullptr;
    dlg.DestroyWindow();
    parent.DestroyWindow();
}

// A batch message lists each entry of m_batchList: a named entry shows as name<number>, an unnamed
// one as the bare number, and the count reads 共N人.
TEST_F(SmsDialogsTest, TheAddressInformationListsEveryRecipientWithTheCount) {
    _CSms batch("");
    batch.m_sender = CNameCodeString("小王", "13800138000");
    batch.m_bBatch = TRUE;
    batch.m_batchList.AddTail(CNameCodeString("甲", "13711111111").m_str);
    batch.m_batchList.AddTail(CNameCodeString("", "13722222222").m_str);
    std::vector<CString> rows;
    CString count, sender;
    // The callback clears rows on each run, so the second DoModal replaces the batch's rows rather
    // than adding to them.
    onDialog = [&](CDialog& d) {
        auto* list = static_cast<CListBox*>(d.GetDlgItem(CDlgCodeInfo::IDC_RECIPIENTS));
        rows.clear();
        for (int i = 0; i < list->GetCount(); ++i) {
            CString s;
            list->GetText(i, s);
            rows.push_back(s);
        }
        d.GetDlgItemText(CDlgCodeInfo::IDC_COUNT, count);
        d.GetDlgItemText(CDlgCodeInfo::IDC_SENDER, sender);
        d.SaveScreenshot(ScreenPath("sms-address-information").c_str());
        d.EndDialog(IDOK);
    };
    // DoModal on a temporary returns only after the callback's EndDialog.
    CDlgCodeInfo(&batch).DoModal();
    EXPECT_EQ(rows, (std::vector<CString>{"甲<13711111111>", "13722222222"}));
    EXPECT_EQ(count, "共2人");
    EXPECT_EQ(sender, "小王<13800138000>");

    // A message that is not a batch shows its single m_recipient, giving one row and 共1人; the same
    // callback collects it.
    _CSms single("");
    single.m_recipient = CNameCodeString("", "13733333333");
    CDlgCodeInfo(&single).DoModal();
    EXPECT_EQ(rows, (std::vector<CString>{"13733333333"}));
    EXPECT_EQ(count, "共1人");
}

// ---- The compose dialog -----------------------------------------------------------------------

class ComposeDialogTest : public SmsDialogsTest {
protected:
    // Installed as the compose host in SetUp; one test points its sender at the account.
    FakeComposeHost composeHost;
    // The contact starts with one mobile; SetUp adds two more, giving the three entries the number
    // combo must show.
    std::unique_ptr<_CPerson> person{MakePerson("王芳", "13911111111")};
    _CSender account{"小王"};

    void SetUp() override {
        SmsDialogsTest::SetUp();
        SetSmsComposeHost(&composeHost);
        auto& mobiles = person->GetInfo().m_personal.mobiles;
        mobiles.AddTail(CXString(CString("13922222222")));
        mobiles.AddTail(CXString(CString("13933333333")));
        // Index 1 picks 13922222222 (the list is 13911111111, 13922222222, 13933333333), which is
        // the selection and the recipient the first compose test expects.
        mobiles.SetCurrentIndex(1);
        account.GetMobileInfo().m_strMobileNumber = "13800138000";
        // SmsType and SavePlace are static settings that outlive a dialog, and a run can change
        // SavePlace, so each test starts from type 0 and the sender's box.
        CDlgEditSms::SmsType() = 0;
        CDlgEditSms::SavePlace() = CDlgEditSms::PlaceSender;
    }
    // Builds a history message with the given state, box index and time. A sent message is from
    // the account holder and any other state is from the contact; it is filed in the contact's box
    // at that index.
    _CSms* Received(const char* text, int state, int box, time_t when) {
        auto* sms = new _CSms("");
        sms->m_strContent = text;
        sms->m_sender = CNameCodeString(state == _CSms::STATE_SENT ? "小王" : "王芳", "139");
        sms->SetState(state);
        sms->SetTime(CTime(when));
        person->GetSmsBox(box)->AddSms(sms);
        return sms;
    }
    // Runs the dialog for the contact; the script acts on it.
    int Run(std::function<void(CDlgEditSms&)> script, _CSender* sender, _CSms* sms = nullptr) {
        CDlgEditSms dlg;
        dlg.m_pPerson = person.get();
        dlg.m_pSender = sender;
        dlg.m_pSms = sms;
        dlg.m_strCaption = "撰写新短信";
        // onDialog captures script by reference, which stays valid because DoModal runs the
        // callback before Run returns.
        onDialog = [&](CDialog& d) { script(static_cast<CDlgEditSms&>(d)); };
        return (int)dlg.DoModal();
    }
    // Types through real key events into the focused text control, so the dialog's own edit
    // handling runs.
    static void Type(CDlgEditSms& d, const char* text) {
        CWnd* edit = d.GetDlgItem(CDlgEditSms::IDC_TEXT);
        edit->SetFocus();
        QTest::keyClicks(edit->GetWidget(), QString::fromUtf8(text));
    }
};

TEST_F(ComposeDialogTest, ItOpensNarrowWithTheContactsNumbersAndSavesOnlyWhenThereIsText) {
    int result = Run(
        [&](CDlgEditSms& d) {
            EXPECT_EQ(Caption(d), "撰写新短信");
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_NAME), "王芳");
            auto* numbers = static_cast<CComboBox*>(d.GetDlgItem(CDlgEditSms::IDC_NUMBER));
            EXPECT_EQ(numbers->GetCount(), 3);
            EXPECT_EQ(numbers->GetCurSel(), 1);
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_SENDER), "小王<13800138000>");
            EXPECT_FALSE(d.IsHistoryShown());
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_HISTORY_BUTTON), "短信记录>>");
            // With no text, none of the three saving buttons is enabled; typing enables at least
            // Pending.
            for (UINT id : {CDlgEditSms::IDC_SEND_NOW, CDlgEditSms::IDC_PENDING, CDlgEditSms::IDC_DRAFT})
                EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
            Type(d, "hello");
            EXPECT_TRUE(d.GetDlgItem(CDlgEditSms::IDC_PENDING)->IsWindowEnabled());
            Pump();
            d.SaveScreenshot(ScreenPath("sms-dialog-narrow").c_str());
            // Type 1: no limit; back to 0 brings the limit back.
            auto* type = static_cast<CComboBox*>(d.GetDlgItem(CDlgEditSms::IDC_TYPE));
            auto* limit = static_cast<CComboBox*>(d.GetDlgItem(CDlgEditSms::IDC_LIMIT));
            // Type 1 has no length limit: the limit combo drops to entry 0 and is disabled, the
            // sender shows the bare name and the allowance reads 无限. Going back to type 0 restores
            // limit entry 1.
            type->SetCurSel(1);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_TYPE, CBN_SELCHANGE),
                          (LPARAM)type->GetSafeHwnd());
            EXPECT_EQ(limit->GetCurSel(), 0);
            EXPECT_FALSE(limit->IsWindowEnabled());
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_SENDER), "小王");
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_ALLOWED), "无限");
            type->SetCurSel(0);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_TYPE, CBN_SELCHANGE),
                          (LPARAM)type->GetSafeHwnd());
            EXPECT_EQ(limit->GetCurSel(), 1);
            // Pending closes the dialog with IDOK and files the message in the account's sub-box
            // at index 1.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_PENDING, BN_CLICKED));
        },
        &account);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(1, account.GetRootSmsBox().GetSubBoxAt(1)->GetSmsCount());
    POSITION pos = account.GetRootSmsBox().GetSubBoxAt(1)->GetFirstSmsPosition();
    _CSms* sms = account.GetRootSmsBox().GetSubBoxAt(1)->GetNextSms(pos);
    EXPECT_EQ(sms->m_strContent, "hello");
    // The recipient is stored as the name, a newline and the selected number.
    EXPECT_EQ(sms->m_recipient.m_str, "王芳\n13922222222");
    EXPECT_EQ(sms->GetState(), _CSms::STATE_PENDING);
    EXPECT_EQ(sms->m_sender.GetCode(), "13800138000");
}

// Messages go into boxes 0, 2 and 1 an hour apart; the history must include the read and the sent
// ones but not the draft.
TEST_F(ComposeDialogTest, TheHistoryShowsSentInBlueAndReceivedInRed) {
    Received("早上好", _CSms::STATE_READ, 0, 1700000000);
    Received("晚安", _CSms::STATE_SENT, 2, 1700003600);
    Received("草稿不算", _CSms::STATE_DRAFT, 1, 1700007200);
    Run(
        [&](CDlgEditSms& d) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_HISTORY_BUTTON, BN_CLICKED));
            EXPECT_TRUE(d.IsHistoryShown());
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_HISTORY_BUTTON), "短信记录<<");
            auto* history = static_cast<CRichEditCtrl*>(d.GetDlgItem(CDlgEditSms::IDC_HISTORY));
            CString text;
            history->GetWindowText(text);
            EXPECT_NE(text.Find("早上好"), -1);
            EXPECT_NE(text.Find("晚安"), -1);
            EXPECT_EQ(text.Find("草稿不算"), -1);
            // "):" must appear, so each history entry carries a closing parenthesis before its
            // text.
            EXPECT_NE(text.Find("):"), -1);
            // Byte offsets from CString are turned into character offsets for the rich edit. Each
            // byte of 0x80 or more starts a two-byte character that counts once: before text of
            // two such characters and "(" is 5 bytes, giving offset 3.
            auto colourAt = [&](const char* what) {
                // Character offsets: the control counts a double-byte character once.
                CString before = text.Left(text.Find(what));
                long at = 0;
                for (int i = 0; i < before.GetLength(); ++i, ++at)
                    if ((unsigned char)before[i] >= 0x80)
                        ++i;
                // Selects the first character of the phrase and reads its colour: received text is
                // red and sent text is blue.
                history->SetSel(at, at + 1);
                CHARFORMAT cf{};
                cf.cbSize = sizeof cf;
                history->GetSelectionCharFormat(cf);
                return cf.crTextColor;
            };
            EXPECT_EQ(colourAt("早上好"), RGB(255, 0, 0));
            EXPECT_EQ(colourAt("晚安"), RGB(0, 0, 255));
            Pump();
            d.SaveScreenshot(ScreenPath("sms-dialog-history").c_str());
            d.EndDialog(IDCANCEL);
        },
        &account);
}

// With no sender account, the sender place is disabled and the contact place checked. Send Now is
// refused with a message and the dialog stays open, while Draft files the text in the contact's
// box 1 and leaves SavePlace at the contact.
TEST_F(ComposeDialogTest, WithoutAnAccountItFilesInTheContactsBoxAndRefusesSendingNow) {
    shown.clear();
    int result = Run(
        [&](CDlgEditSms& d) {
            EXPECT_FALSE(d.GetDlgItem(CDlgEditSms::IDC_PLACE_SENDER)->IsWindowEnabled());
            EXPECT_TRUE(d.IsDlgButtonChecked(CDlgEditSms::IDC_PLACE_CONTACT));
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_SENDER), "未设定");
            Type(d, "hi");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_SEND_NOW, BN_CLICKED));
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "您没有指定活动的发信人帐户！请先到短信管理视图中指定一个活动发信人。");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_DRAFT, BN_CLICKED));
        },
        nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(1, person->GetSmsBox(1)->GetSmsCount());
    EXPECT_EQ(CDlgEditSms::SavePlace(), (int)CDlgEditSms::PlaceContact);
}

// When the contact's box 1 is gone, Pending reports that nothing can hold the message and the
// dialog stays visible until the script cancels it.
TEST_F(ComposeDialogTest, WithoutAnOutboxTheDialogSaysSoAndStaysOpen) {
    // The contact's box has lost its outbox: nothing can hold the message.
    _CSmsBox* outbox = person->GetSmsBox(1);
    person->GetSmsBox().RemoveSubgroup(outbox, TRUE);
    shown.clear();
    bool stayed = false;
    int result = Run(
        [&](CDlgEditSms& d) {
            Type(d, "hi");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_PENDING, BN_CLICKED));
            stayed = d.IsWindowVisible() != FALSE;
            d.EndDialog(IDCANCEL);
        },
        nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("没有可以存放"), -1);
}

TEST_F(ComposeDialogTest, AContactWithoutANumberGetsAReasonAndOnlyADraftIsKept) {
    // A contact with a mail address but no mobile number and no network address.
    person.reset(MakePerson("李雷", nullptr, "ll@example.com"));
    composeHost.sender = &account; // an active account, so that sending now gets as far as saving
    // Type 0 needs a mobile number and type 1 a network address; each refusal names the missing
    // kind after 收信人没有.
    struct Case {
        int type;
        UINT button;
        const char* names; // the missing kind of number the message names
    };
    const Case cases[] = {
        {0, CDlgEditSms::IDC_PENDING, "手机号码"},
        {0, CDlgEditSms::IDC_SEND_NOW, "手机号码"},
        {1, CDlgEditSms::IDC_PENDING, "网络地址"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CDlgEditSms::SmsType() = c.type;
        shown.clear();
        bool stayed = false;
        const int result = Run(
            [&](CDlgEditSms& d) {
                Type(d, "hi");
                // A real mouse click, so the button's own click path is exercised rather than a
                // synthesized command.
                QTest::mouseClick(d.GetDlgItem(c.button)->GetWidget(), Qt::LeftButton);
                stayed = d.IsWindowVisible() != FALSE;
                d.EndDialog(IDCANCEL);
            },
            &account);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.Find(CString("收信人没有") + c.names), -1) << shown[0].text;
        // A refusal saves nothing, in the account's box or the contact's.
        EXPECT_EQ(0, account.GetRootSmsBox().GetSubBoxAt(1)->GetSmsCount());
        EXPECT_EQ(0, person->GetSmsBox(1)->GetSmsCount());
    }
    // A draft waits for the number to be filled in later.
    CDlgEditSms::SmsType() = 0;
    shown.clear();
    // A draft is kept even without a number: no message shows and the dialog closes with IDOK.
    const int result = Run(
        [&](CDlgEditSms& d) {
            Type(d, "hi");
            QTest::mouseClick(d.GetDlgItem(CDlgEditSms::IDC_DRAFT)->GetWidget(), Qt::LeftButton);
        },
        &account);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(shown.empty());
    _CSmsBox* outbox = account.GetRootSmsBox().GetSubBoxAt(1);
    ASSERT_EQ(1, outbox->GetSmsCount());
    // The draft is to the name with an empty number, as the compose form keeps it: the bare name
    // would be taken for the number once the draft is sent.
    POSITION pos = outbox->GetFirstSmsPosition();
    const _CSms* draft = outbox->GetNextSms(pos);
    // The stored recipient is the name followed by a newline and an empty number.
    EXPECT_EQ(draft->m_recipient.m_str, "李雷\n");
    EXPECT_EQ(draft->m_recipient.GetName(), "李雷");
    EXPECT_TRUE(draft->m_recipient.GetCode().IsEmpty());
    EXPECT_EQ(draft->GetState(), _CSms::STATE_DRAFT);
}

TEST_F(ComposeDialogTest, TooLongOrEmptyTextIsRefused) {
    shown.clear();
    Run(
        [&](CDlgEditSms& d) {
            CString text;
            // Seventy-one copies of 字 make the parts count read 2 and the Pending refusal say the
            // text is too long; after the text is cleared, the refusal says it is empty.
            for (int i = 0; i < 71; ++i)
                text += "字";
            d.GetDlgItem(CDlgEditSms::IDC_TEXT)->SetWindowText(text);
            EXPECT_EQ(ItemText(d, CDlgEditSms::IDC_PARTS), "2");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_PENDING, BN_CLICKED));
            d.GetDlgItem(CDlgEditSms::IDC_TEXT)->SetWindowText("");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_PENDING, BN_CLICKED));
            d.EndDialog(IDCANCEL);
        },
        &account);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "您的短信内容太长，请先修改！");
    EXPECT_EQ(shown[1].text, "您的短信内容为空，请重新输入！");
    // Neither refusal leaves anything in the account's box 1.
    EXPECT_TRUE(account.GetRootSmsBox().GetSubBoxAt(1)->IsSmsListEmpty());
}

// ---- The phrase bank --------------------------------------------------------------------------

class MessageBankTest : public SmsDialogsTest {
protected:
    // Each test gets its own temporary bank, so renames and deletes never touch another test's
    // files.
    test_folders::TempDir dir;
    fs::path bank = dir.path() / "bank";
    void SetUp() override {
        SmsDialogsTest::SetUp();
        // g1 holds two sets and g2 none; s1.dat has a blank line between its two phrases. Binary
        // mode keeps the CRLF bytes exact for the later byte-for-byte comparison.
        fs::create_directories(bank / "g1");
        fs::create_directories(bank / "g2");
        std::ofstream(bank / "g1" / "s1.dat", std::ios::binary) << "one\r\n\r\ntwo\r\n";
        std::ofstream(bank / "g1" / "s2.txt", std::ios::binary) << "x\r\n";
    }
    CString Folder() const { return bank.string().c_str(); }
    // Linear search over parent's direct children by label; nullptr when no child matches.
    HTREEITEM Find(CDlgMessageBank& d, HTREEITEM parent, const char* text) {
        CTreeCtrl& t = d.GetTree();
        for (HTREEITEM h = t.GetChildItem(parent); h != nullptr; h = t.GetNextSiblingItem(h))
            if (t.GetItemText(h) == text)
                return h;
        return nullptr;
    }
    // Opens the group g1 and shows its set s1; answers the group's item.
    HTREEITEM ShowFirstSet(CDlgMessageBank& d) {
        // When g1 is missing nothing is expanded or selected, and nullptr comes back for the
        // caller to assert. The set shows without its extension, as s1.
        HTREEITEM g1 = Find(d, TVI_ROOT, "g1");
        if (g1 != nullptr) {
            d.GetTree().Expand(g1, TVE_EXPAND);
            d.GetTree().SelectItem(Find(d, g1, "s1"));
        }
        return g1;
    }
    // Must be called while a label edit is open: the edit text is replaced and
    // EndEditLabelNow(FALSE) commits it rather than cancelling.
    void EndEdit(CDlgMessageBank& d, const char* text) {
        CEdit* edit = d.GetTree().GetEditControl();
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText(text);
        d.GetTree().EndEditLabelNow(FALSE);
    }
};

TEST_F(MessageBankTest, AMissingBankSaysSoAndCloses) {
    // A bank folder that does not exist: the dialog shows one message and ends itself with
    // IDCANCEL, so the callback has nothing to do.
    CDlgMessageBank dlg(nullptr, (dir.str() + "/none").c_str());
    onDialog = [](CDialog&) {};
    shown.clear();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "找不到短语库文件! 请确保短语库文件的正确安装!");
}

TEST_F(MessageBankTest, ASetShowsItsPhrasesWhichAreEditedSavedAndInserted) {
    // Records the string that the lParam of message 0x446 points to; the test expects exactly one,
    // carrying the phrase just appended.
    struct COwner : CWnd {
        std::vector<CString> got;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m == 0x446)
                got.push_back(reinterpret_cast<LPCTSTR>(l));
            return CWnd::WindowProc(m, w, l);
        }
    } owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "o", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CDlgMessageBank dlg(&owner, Folder());
    // The Yes here answers the question asked when leaving an edited set, so s1 is written back.
    answers = {IDYES};
    onDialog = [&](CDialog& d) {
        auto& b = static_cast<CDlgMessageBank&>(d);
        HTREEITEM g1 = ShowFirstSet(b);
        ASSERT_NE(g1, nullptr);
        ASSERT_NE(b.GetCurrentSet(), nullptr);
        // "one\r\n\r\ntwo\r\n" gives two rows, since the blank line is skipped.
        EXPECT_EQ(b.GetList().GetItemCount(), 2) << "blank lines are no phrases";
        CRect first, second;
        b.GetList().GetItemRect(0, &first, LVIR_BOUNDS);
        b.GetList().GetItemRect(1, &second, LVIR_BOUNDS);
        EXPECT_EQ(first.Height(), 40);
        EXPECT_EQ(second.top - first.top, 40);
        // Selecting row 1 copies its phrase "two" into the text box.
        b.GetList().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(ItemText(b, CDlgMessageBank::IDC_TEXT), "two");
        b.SetDlgItemText(CDlgMessageBank::IDC_TEXT, "新短语");
        // Appending adds the text box's phrase as a third row.
        b.RunCommand(CDlgMessageBank::ID_PHRASE_APPEND);
        EXPECT_EQ(b.GetList().GetItemCount(), 3);
        Pump();
        b.SaveScreenshot(ScreenPath("sms-phrase-bank").c_str());
        b.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgMessageBank::IDC_INSERT, BN_CLICKED));
        // Leaving for another set asks to save (Yes).
        b.GetTree().SelectItem(Find(b, g1, "s2"));
        EXPECT_EQ(b.GetList().GetItemCount(), 1);
        b.SetDlgItemText(CDlgMessageBank::IDC_TEXT, "picked");
        // OK ends with IDOK and keeps the text box's contents as m_strSelected.
        b.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgMessageBank::IDC_OK, BN_CLICKED));
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strSelected, "picked");
    EXPECT_EQ(owner.got, (std::vector<CString>{"新短语"}));
    std::ifstream in(bank / "g1" / "s1.dat", std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), {});
    // The expected bytes pass through CString so they match the program's own encoding of the
    // phrase.
    EXPECT_EQ(saved, std::string("one\r\ntwo\r\n") + std::string((LPCTSTR)CString("新短语")) + "\r\n");
    owner.DestroyWindow();
}

TEST_F(MessageBankTest, DeletingPhrasesRemovesTheSelectedRowsFromTheListAndTheSavedSet) {
    struct Case {
        const char* file;
        std::vector<int> selected;
        std::vector<CString> remaining;
    };
    // Cases cover the first row, two separate rows, the only row and two adjacent rows; each
    // leaves the listed rows both in the list and in the file.
    const Case cases[] = {
        {"p0\r\np1\r\np2\r\np3\r\n", {0}, {"p1", "p2", "p3"}},
        {"p0\r\np1\r\np2\r\np3\r\n", {0, 2}, {"p1", "p3"}},
        {"p0\r\n", {0}, {}},
        {"p0\r\np1\r\np2\r\np3\r\n", {1, 2}, {"p0", "p3"}},
    };
    for (const Case& c : cases) {
        // Every case selects at least one row, so selected[0] exists.
        SCOPED_TRACE(testing::Message() << c.file << " less " << c.selected.size() << " from row " << c.selected[0]);
        // Each case rewrites s1.dat from scratch before the dialog opens.
        std::ofstream(bank / "g1" / "s1.dat", std::ios::binary | std::ios::trunc) << c.file;
        CDlgMessageBank dlg(nullptr, Folder());
        answers = {IDYES};
        onDialog = [&](CDialog& d) {
            auto& b = static_cast<CDlgMessageBank&>(d);
            HTREEITEM g1 = ShowFirstSet(b);
            ASSERT_NE(g1, nullptr);
            for (int row : c.selected)
                b.GetList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            b.RunCommand(CDlgMessageBank::ID_PHRASE_DELETE);
            std::vector<CString> rows;
            for (int i = 0; i < b.GetList().GetItemCount(); ++i)
                rows.push_back(b.GetList().GetItemText(i, 0));
            EXPECT_EQ(rows, c.remaining);
            b.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgMessageBank::IDC_OK, BN_CLICKED));
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        std::string expected;
        for (const CString& p : c.remaining)
            expected += std::string((LPCTSTR)p) + "\r\n";
        std::ifstream in(bank / "g1" / "s1.dat", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), expected);
    }
}

TEST_F(MessageBankTest, TheKeyboardsContextMenusOpenAtTheSelectedGroupAndTheFocusedPhrase) {
    CDlgMessageBank dlg(nullptr, Folder());
    std::vector<CPoint> at;
    // The hook receives the point each popup menu would open at; returning 0 means no real menu
    // runs.
    AfxSetPopupMenuHook([&](HMENU, CWnd*, POINT pt, UINT) {
        at.push_back(pt);
        return 0u;
    });
    CRect groupRect, rowRect;
    onDialog = [&](CDialog& d) {
        auto& b = static_cast<CDlgMessageBank&>(d);
        HTREEITEM g1 = ShowFirstSet(b);
        ASSERT_NE(g1, nullptr);
        b.GetTree().GetItemRect(Find(b, g1, "s1"), &groupRect, TRUE);
        b.GetTree().ClientToScreen(&groupRect);
        // Shift+F10 on the tree must open at the selected set s1, within its text rectangle or at
        // most one pixel below it.
        QTest::keyClick(b.GetTree().GetWidget(), Qt::Key_F10, Qt::ShiftModifier);
        b.GetList().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        b.GetList().GetItemRect(1, &rowRect, LVIR_BOUNDS);
        b.GetList().ClientToScreen(&rowRect);
        // The Menu key on the list must open inside the focused row's rectangle.
        QTest::keyClick(b.GetList().GetWidget(), Qt::Key_Menu);
        b.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    AfxSetPopupMenuHook(nullptr);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[0].x, groupRect.left);
    EXPECT_LE(at[0].x, groupRect.right);
    EXPECT_GE(at[0].y, groupRect.top);
    EXPECT_LE(at[0].y, groupRect.bottom + 1);
    EXPECT_TRUE(rowRect.PtInRect(at[1]));
}

// The tree's menu opens where it was asked for: a right click on a group or a set at the mouse,
// Shift+F10 under the selected item. The real menu is waited for and closed once it shows.
TEST_F(MessageBankTest, TheTreesMenuOpensAtTheMouseOrUnderTheSelectedItem) {
    CDlgMessageBank dlg(nullptr, Folder());
    // The screen position of the menu that act opened; none when no menu showed.
    auto menuOpenedBy = [](const std::function<void()>& act) {
        // Polls every 10 ms for an active popup, records its top-left and closes it. The 10-second
        // single shot ends the wait with no position when no menu appears.
        std::optional<QPoint> at;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                at = popup->geometry().topLeft();
                popup->close();
            }
        });
        poll.start();
        QTimer giveUp; // a menu that never showed leaves nothing to wait for
        giveUp.setSingleShot(true);
        giveUp.start(10000);
        act();
        WaitFor([&] { return at.has_value() || !giveUp.isActive(); });
        return at;
    };
    struct Seen {
        const char* what;
        std::optional<QPoint> at, expected;
    };
    std::vector<Seen> seen;
    onDialog = [&](CDialog& d) {
        auto& b = static_cast<CDlgMessageBank&>(d);
        CTreeCtrl& tree = b.GetTree();
        QWidget* w = tree.GetWidget();
        HTREEITEM g1 = ShowFirstSet(b);
        ASSERT_NE(g1, nullptr);
        // Right-clicks land 4 and 3 pixels inside the label of g2 at the root and s2 under g1;
        // each menu must open exactly at that point on screen.
        const std::pair<HTREEITEM, const char*> clicked[] = {{TVI_ROOT, "g2"}, {g1, "s2"}};
        for (const auto& [parent, name] : clicked) {
            HTREEITEM h = Find(b, parent, name);
            ASSERT_NE(h, nullptr) << name;
            CRect rc;
            ASSERT_TRUE(tree.GetItemRect(h, &rc, TRUE));
            const QPoint click(rc.left + 4, rc.top + 3);
            seen.push_back({name, menuOpenedBy([&] {
                                QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, click);
                            }),
                            w->mapToGlobal(click)});
        }
        // With g1 selected, Shift+F10 must open at the bottom-left corner of g1's label.
        tree.SelectItem(g1);
        CRect rc;
        ASSERT_TRUE(tree.GetItemRect(g1, &rc, TRUE));
        seen.push_back({"Shift+F10",
                        menuOpenedBy([&] { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); }),
                        w->mapToGlobal(QPoint(rc.left, rc.bottom))});
        b.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.at.has_value()) << "a menu showed";
        EXPECT_EQ(s.at->x(), s.expected->x());
        EXPECT_EQ(s.at->y(), s.expected->y());
    }
}

TEST_F(MessageBankTest, GroupsAreMadeRenamedAndDeletedAsFoldersWithoutClobbering) {
    CDlgMessageBank dlg(nullptr, Folder());
    onDialog = [&](CDialog& d) {
        auto& b = static_cast<CDlgMessageBank&>(d);
        // Two new groups in a row: 新组, then 新组1.
        b.GetTree().SelectItem(nullptr);
        b.RunCommand(CDlgMessageBank::ID_GROUP_NEW);
        EndEdit(b, "");
        b.GetTree().SelectItem(nullptr);
        b.RunCommand(CDlgMessageBank::ID_GROUP_NEW);
        EndEdit(b, "");
        EXPECT_TRUE(fs::is_directory(fs::path(OsPathFromProgramPath(Folder() + "\\" + CString("新组")))));
        EXPECT_TRUE(fs::is_directory(fs::path(OsPathFromProgramPath(Folder() + "\\" + CString("新组1")))));
        // A name that is no file name is refused.
        shown.clear();
        b.GetTree().SelectItem(nullptr);
        b.RunCommand(CDlgMessageBank::ID_GROUP_NEW);
        // A name containing a path is refused with one message, and no folder appears beside the
        // bank.
        EndEdit(b, "..\\out");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FALSE(fs::exists(dir.path() / "out"));

        // Renaming onto an existing group or set fails and keeps both.
        HTREEITEM g1 = Find(b, TVI_ROOT, "g1");
        b.GetTree().SelectItem(g1);
        // The command is disabled while g1 still holds sets.
        EXPECT_FALSE(b.IsCommandEnabled(CDlgMessageBank::ID_GROUP_DELETE)) << "it holds sets";
        shown.clear();
        // Renaming g1 onto g2 fails with the folder-failure caption, and s1.dat stays where it
        // was.
        b.RunCommand(CDlgMessageBank::ID_RENAME);
        EndEdit(b, "g2");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.Find("重命名为 \"g2\" 时，操作失败!"), -1);
        EXPECT_EQ(shown[0].caption, "文件夹操作失败");
        EXPECT_TRUE(fs::exists(bank / "g1" / "s1.dat"));
        b.GetTree().Expand(g1, TVE_EXPAND);
        HTREEITEM s1 = Find(b, g1, "s1");
        b.GetTree().SelectItem(s1);
        shown.clear();
        // Renaming s1 onto s2 fails even though the existing file is s2.txt, and that file still
        // begins with 'x'.
        b.RunCommand(CDlgMessageBank::ID_RENAME);
        EndEdit(b, "s2");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "文件操作失败");
        EXPECT_EQ(std::ifstream(bank / "g1" / "s2.txt").rdbuf()->sgetc(), 'x');
        // A good name: the file of that name plus ".txt".
        b.GetTree().SelectItem(s1);
        // A good new name gives 问候.txt, so the old .dat extension is not kept.
        b.RunCommand(CDlgMessageBank::ID_RENAME);
        EndEdit(b, "问候");
        EXPECT_TRUE(fs::exists(fs::path(OsPathFromProgramPath(Folder() + "\\g1\\" + CString("问候.txt")))));
        EXPECT_FALSE(fs::exists(bank / "g1" / "s1.dat"));
        // An empty group goes with its folder.
        HTREEITEM g2 = Find(b, TVI_ROOT, "g2");
        b.GetTree().SelectItem(g2);
        EXPECT_TRUE(b.IsCommandEnabled(CDlgMessageBank::ID_GROUP_DELETE));
        b.RunCommand(CDlgMessageBank::ID_GROUP_DELETE);
        EXPECT_FALSE(fs::exists(bank / "g2"));
        EXPECT_EQ(Find(b, TVI_ROOT, "g2"), nullptr);
        b.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
}

} // namespace

// ---- The sender wizard ---------------------------------------------------------------------

// The wizard of the person and the phone: the person first, Next to the phone, Back again, and
// Finish on the phone's page with what was typed kept on the pages.
TEST_F(SmsDialogsTest, TheSenderWizardRunsThePersonThenThePhonePage) {
    // The sheet is read again after DoModal, since the pages keep what was typed.
    CPSheetSender sheet;
    struct Step {
        int index;
        bool back, next, finish;
    };
    std::vector<Step> steps;
    QTimer guard;
    guard.setSingleShot(true);
    // Records the active page and whether Back, Next and Finish are each visible and enabled.
    auto note = [&](CPropertySheet& w) {
        auto enabled = [&](int id) {
            CWnd* b = w.GetDlgItem(id);
            return b != nullptr && b->IsWindowVisible() && b->IsWindowEnabled();
        };
        steps.push_back({w.GetActiveIndex(), enabled(ID_WIZBACK), enabled(ID_WIZNEXT),
                         enabled(ID_WIZFINISH)});
    };
    auto click = [](CPropertySheet& w, int id) {
        QTest::mouseClick(w.GetDlgItem(id)->GetWidget(), Qt::LeftButton);
        Pump();
    };
    onDialog = [&](CDialog& d) {
        auto& w = static_cast<CPropertySheet&>(d);
        ASSERT_TRUE(w.IsWizard());
        note(w);
        EXPECT_EQ(w.GetActivePage(), &sheet.m_person);
        QTest::keyClicks(sheet.m_person.GetDlgItem(CPageSenderPersonInfo::IDC_NAME)->GetWidget(),
                         "Wang");
        click(w, ID_WIZNEXT);
        note(w);
        EXPECT_EQ(w.GetActivePage(), &sheet.m_mobile);
        click(w, ID_WIZBACK);
        note(w);
        click(w, ID_WIZNEXT);
        QTest::keyClicks(sheet.m_mobile.GetDlgItem(CPageSenderMobileInfo::IDC_NUMBER)->GetWidget(),
                         "13900139000");
        // A Finish that does not end the wizard must not hold the test up.
        QObject::connect(&guard, &QTimer::timeout, [&w] { w.EndDialog(IDCANCEL); });
        guard.start(3000);
        click(w, ID_WIZFINISH);
    };
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    ASSERT_EQ(steps.size(), 3u);
    // Page 0 offers only Next; page 1 offers Back and Finish but no Next; after Back, page 0 looks
    // as it did at first.
    const Step expected[] = {{0, false, true, false}, {1, true, false, true}, {0, false, true, false}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i].index, expected[i].index) << i;
        EXPECT_EQ(steps[i].back, expected[i].back) << i;
        EXPECT_EQ(steps[i].next, expected[i].next) << i;
        EXPECT_EQ(steps[i].finish, expected[i].finish) << i;
    }
    SSenderAccountRecord record;
    // Exchange with FALSE copies each page's fields into the record, which must hold the name and
    // number typed earlier.
    sheet.m_person.Exchange(record, FALSE);
    sheet.m_mobile.Exchange(record, FALSE);
    EXPECT_EQ(record.m_person.m_strText[SENDER_NAME], "Wang");
    EXPECT_EQ(record.m_mobile.m_strMobileNumber, "13900139000");
}
