// The log-in dialog and its loop: what each kind of bad input is told, the number box that takes
// digits only, the first log-in through the service, the offline log-in by the stored password,
// clearing a user's record, a user open twice, and a user file that cannot be read.
#include "ECUiTestSupport.h"

#include "core/FileUtil.h"
#include "ecard/ui/ECDlgLogin.h"
#include "ecard/ui/ECFrame.h"
#include "platform/base/OsPath.h"
#include "platform/base/Sync.h"

#include <QClipboard>
#include <QGuiApplication>

#include <fstream>

using namespace ecard_ui_test;

namespace {

class ECLoginTest : public ECUiTest {
protected:
    CECUsersManager manager;

    // Closes every window the test opened before the base fixture removes the scripted user.
    void TearDown() override {
        manager.CloseAll();
        ECUiTest::TearDown();
    }
    // The next log-in dialog gets the number and password and the log-in button.
    void AnswerLogin(const char* number, const char* password) {
        // Only a log-in dialog gets the answer; any other dialog is cancelled so the modal loop
        // cannot wait forever. The pointers are captured by value, so callers pass strings that
        // outlive the dialog.
        onDialog = [number, password](CDialog& d) {
            if (dynamic_cast<CECDlgLogin*>(&d) == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            Type(&d, CECDlgLogin::IDC_NUMBER, number);
            Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, password);
            Click(&d, IDOK);
            // A refused log-in leaves the dialog open; it is cancelled here so ShowLoginDialog
            // returns and the test can check what was shown.
            if (!DialogProbe::Ended(d))
                d.EndDialog(IDCANCEL); // the dialog stayed: give up
        };
    }
};

// Each bad input gives exactly one stop-icon box with the expected text, and no window opens.
TEST_F(ECLoginTest, BadInputIsToldAndTheDialogStays) {
    struct Case {
        const char* number;
        const char* password;
        const char* told;
    } cases[] = {
        {"", "alice1", "帐号或密码不能为空！"},
        {"20000001", "", "帐号或密码不能为空！"},
        {"0", "alice1", "SID号码无效！"},
        // One more than 32 bits would be user 0 again; far beyond, another user.
        {"4294967296", "alice1", "SID号码无效！"},
        {"4315000001", "alice1", "SID号码无效！"},
        {"20000001", "wrong!", "用户号码或密码错误"},
    };
    // shown is cleared for each case, so the count of one box holds for that case alone.
    for (const Case& c : cases) {
        shown.clear();
        AnswerLogin(c.number, c.password);
        manager.ShowLoginDialog();
        // ASSERT stops at the first case without exactly one box, before shown[0] is read.
        ASSERT_EQ(1u, shown.size()) << c.number;
        EXPECT_EQ(c.told, shown[0].text) << c.number;
        EXPECT_EQ((UINT)MB_ICONSTOP, shown[0].type & MB_ICONMASK) << c.number;
        EXPECT_EQ(0, manager.GetWindowCount());
    }
    // Checked after the loop: even the wrong-password case with kAlice's number leaves no user
    // folder behind.
    EXPECT_FALSE(FileExists(GetECUserFolder(kAlice))) << "a refused log-in writes nothing";
}

// The number box takes digits only: letters typed are dropped and a paste holding one is refused
// whole, while the digits typed make the number that logs in.
TEST_F(ECLoginTest, TheNumberBoxTakesDigitsOnly) {
    CString typed, pasted;
    onDialog = [&](CDialog& d) {
        // The number control is a combo box; its child is the line edit whose widget takes the
        // keys.
        CWnd* edit = d.GetDlgItem(CECDlgLogin::IDC_NUMBER)->GetWindow(GW_CHILD);
        ASSERT_NE(nullptr, edit);
        QWidget* line = edit->GetWidget();
        line->setFocus();
        // Only the digits of "ab12x3" arrive, giving "123".
        QTest::keyClicks(line, "ab12x3");
        d.GetDlgItemText(CECDlgLogin::IDC_NUMBER, typed);
        // Pasting "12a3" over "123" is refused whole: a filter that only dropped the letter would
        // add digits to the box.
        QGuiApplication::clipboard()->setText("12a3");
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        d.GetDlgItemText(CECDlgLogin::IDC_NUMBER, pasted);
        // The x is dropped, so the number becomes 20000001, kAlice, which the last check confirms.
        Type(&d, CECDlgLogin::IDC_NUMBER, "2000x0001");
        Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, "alice1");
        Click(&d, IDOK);
        if (!DialogProbe::Ended(d))
            d.EndDialog(IDCANCEL);
    };
    manager.ShowLoginDialog();
    EXPECT_EQ("123", typed);
    EXPECT_EQ("123", pasted);
    ASSERT_EQ(1, manager.GetWindowCount());
    EXPECT_EQ(kAlice, manager.GetWindow(0)->GetUserNumber());
}

// A password the service refused is typed again from the keyboard alone: the new keys replace
// it, and Enter logs in.
TEST_F(ECLoginTest, ARefusedPasswordIsTypedAgainOverTheOld) {
    // Stays false if the first click already ended the dialog.
    bool stayed = false;
    onDialog = [&](CDialog& d) {
        Type(&d, CECDlgLogin::IDC_NUMBER, "20000001");
        Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, "wrong!");
        Click(&d, IDOK);
        stayed = !DialogProbe::Ended(d);
        // A null focus means the dialog never became active; the test cancels rather than type
        // into nothing.
        QWidget* focus = KeyboardFocus(d);
        if (!stayed || focus == nullptr) {
            d.EndDialog(IDCANCEL);
            return;
        }
        // No text is cleared first: the log-in passes, and a window opens, only if the keys
        // replace "wrong!" instead of adding to it.
        QTest::keyClicks(focus, "alice1");
        QTest::keyClick(focus, Qt::Key_Return);
        if (!DialogProbe::Ended(d))
            d.EndDialog(IDCANCEL);
    };
    manager.ShowLoginDialog();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(Shown("用户号码或密码错误"));
    EXPECT_EQ(1, manager.GetWindowCount());
}

// The first log-in sends exactly one request, to checkpassword.asp. The password is kept both in
// the user document and in the saved file, so CheckUserPassword with FALSE then accepts it.
TEST_F(ECLoginTest, FirstLogInAsksTheServiceAndKeepsThePassword) {
    AnswerLogin("20000001", "alice1");
    manager.ShowLoginDialog();
    EXPECT_EQ(std::vector<std::string>{"checkpassword.asp"}, Pages());
    ASSERT_EQ(1, manager.GetWindowCount());
    CECFrame* frame = manager.GetWindow(0);
    EXPECT_EQ("alice1", frame->GetUserDoc()->GetUser().GetAccount().m_strPassword);
    EXPECT_EQ(kAlice, frame->GetUserNumber());
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ("墨川电子名片用户 - 20000001", title);
    EXPECT_TRUE(FileExists(GetECUserFilePath(kAlice)));
    EXPECT_EQ(EC_PASSWORD_OK, CECUsersManager::CheckUserPassword(kAlice, "alice1", FALSE));

    // Open already: refused before any password check.
    shown.clear();
    // The number is already open, so it is refused with the already-logged-in text; the request
    // count staying at one shows no password check was made.
    AnswerLogin("20000001", "whatever");
    manager.ShowLoginDialog();
    EXPECT_EQ(std::vector<CString>{"该用户已经登录！"}, Texts());
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(ECLoginTest, StoredPasswordLogsInWithoutTheService) {
    // The stored file is the only source of the password; UseNoService points at a closed port.
    StoreUser(kAlice, "alice1");
    UseNoService();
    AnswerLogin("20000001", "alice1");
    manager.ShowLoginDialog();
    // No box and no request: the matching stored password alone opens the window.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(1, manager.GetWindowCount());
    EXPECT_TRUE(server.Requests().empty());
}

// A password other than the stored one, with no service, first asks whether to check with the
// server. IDNO ends without a window; IDYES tries the closed port and fails with a stop box.
TEST_F(ECLoginTest, AnotherPasswordOfflineAsksAndFailsWithoutWriting) {
    StoreUser(kAlice, "alice1");
    UseNoService();
    answers = {IDNO};
    AnswerLogin("20000001", "other1");
    manager.ShowLoginDialog();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("本次密码与上次成功登录的密码不一致，是否需要到服务器上验证？", shown[0].text);

    shown.clear();
    answers = {IDYES};
    AnswerLogin("20000001", "other1");
    manager.ShowLoginDialog();
    // Two boxes: the question, then the failure.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ((UINT)MB_ICONSTOP, shown[1].type & MB_ICONMASK);
    EXPECT_EQ(0, manager.GetWindowCount());
    // The failed try leaves the stored password valid.
    EXPECT_EQ(EC_PASSWORD_OK, CECUsersManager::CheckUserPassword(kAlice, "alice1", FALSE));
}

TEST_F(ECLoginTest, TheDefaultAddressSendsNothingAndSaysSo) {
    // A null address restores the default, with which the log-in reports that no address is set
    // and sends nothing.
    ASSERT_TRUE(SetServiceBaseAddress(nullptr));
    AnswerLogin("20000001", "alice1");
    manager.ShowLoginDialog();
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("网络连接出错：尚未设置服务器地址。"))
        << shown[0].text.GetString();
    EXPECT_TRUE(server.Requests().empty());
}

// Clearing with a wrong password is refused and keeps the folder. With the right one, IDNO keeps
// it and IDYES removes only kAlice's folder and combo entry and empties the password box.
TEST_F(ECLoginTest, ClearingARecordNeedsItsPassword) {
    StoreUser(kAlice, "alice1");
    StoreUser(kBob, "bob123");
    onDialog = [this](CDialog& d) {
        auto* login = dynamic_cast<CECDlgLogin*>(&d);
        ASSERT_NE(nullptr, login);
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(CECDlgLogin::IDC_NUMBER));
        // Both stored users are listed in the number box.
        EXPECT_EQ(2, combo->GetCount());
        Type(&d, CECDlgLogin::IDC_NUMBER, "20000001");
        Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, "nope12");
        Click(&d, CECDlgLogin::IDC_CLEAR);
        EXPECT_TRUE(FileExists(GetECUserFolder(kAlice)));
        answers = {IDNO};
        Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, "alice1");
        Click(&d, CECDlgLogin::IDC_CLEAR);
        EXPECT_TRUE(FileExists(GetECUserFolder(kAlice)));
        answers = {IDYES};
        Click(&d, CECDlgLogin::IDC_CLEAR);
        EXPECT_FALSE(FileExists(GetECUserFolder(kAlice)));
        EXPECT_TRUE(FileExists(GetECUserFolder(kBob)));
        EXPECT_EQ(1, combo->GetCount());
        CString password;
        d.GetDlgItemText(CECDlgLogin::IDC_PASSWORD_EDIT, password);
        EXPECT_EQ("", password);
        // A user without a file: asked, and nothing else goes.
        answers = {IDYES};
        // 20000009 has no stored file: the clear asks without checking the password, and kBob's
        // folder remains.
        Type(&d, CECDlgLogin::IDC_NUMBER, "20000009");
        Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, "any123");
        Click(&d, CECDlgLogin::IDC_CLEAR);
        EXPECT_TRUE(FileExists(GetECUserFolder(kBob)));
        d.EndDialog(IDCANCEL);
    };
    manager.ShowLoginDialog();
    // One refusal, then three confirmations: IDNO, IDYES, and the number without a file.
    EXPECT_EQ((std::vector<CString>{"访问密码错误！必须输入正确的访问密码才能清除记录。",
                                    "您确定要清除记录吗？", "您确定要清除记录吗？",
                                    "您确定要清除记录吗？"}),
              Texts());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ECLoginTest, AnUnreadableUserFileIsKeptAside) {
    CreateDirectoryPath(GetECUserFolder(kAlice), 4);
    {
        // Writes bytes that cannot be read as a user file where kAlice's file belongs.
        std::ofstream f(OsPathFromProgramPath(GetECUserFilePath(kAlice)).c_str(), std::ios::binary);
        f << "not a user file at all";
    }
    AnswerLogin("20000001", "alice1");
    manager.ShowLoginDialog();
    // The log-in still opens a window, asking the service since the file gave no password.
    ASSERT_EQ(1, manager.GetWindowCount());
    EXPECT_EQ(std::vector<std::string>{"checkpassword.asp"}, Pages());
    // The unreadable file is kept with ".bad" added and its bytes unchanged, and a new file
    // holding the password is written.
    const CString kept = GetECUserFilePath(kAlice) + ".bad";
    ASSERT_TRUE(FileExists(kept));
    std::ifstream f(OsPathFromProgramPath(kept).c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ("not a user file at all", bytes);
    EXPECT_EQ(EC_PASSWORD_OK, CECUsersManager::CheckUserPassword(kAlice, "alice1", FALSE));
}

TEST_F(ECLoginTest, AUserOpenInAnotherCopyIsRefused) {
    StoreUser(kAlice, "alice1");
    // What the window of another running copy holds.
    HANDLE other = CreateMutex(nullptr, FALSE, CECUsersManager::GetUserLockName(kAlice));
    // A mutex named by GetUserLockName stands for another copy holding the user: while it exists,
    // the log-in is refused and no window opens.
    AnswerLogin("20000001", "alice1");
    manager.ShowLoginDialog();
    EXPECT_EQ(std::vector<CString>{"该用户已经登录！"}, Texts());
    EXPECT_EQ(0, manager.GetWindowCount());
    // Once the handle is closed, the same log-in succeeds without any box.
    CloseHandle(other);
    shown.clear();
    AnswerLogin("20000001", "alice1");
    manager.ShowLoginDialog();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(1, manager.GetWindowCount());
}

} // namespace
