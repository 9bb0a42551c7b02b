// The e-mail account and its boxes in a folder of their own: settings and boxes across a reopen,
// storing and filing messages, the in-place field rewrite, the compose frames' closing actions,
// and sending through a real SMTP server on loopback.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "mail/EmailAccount.h"
#include "mail/EmailMessage.h"
#include "mail/tests/InterruptedWrites.h"
#include "mail/tests/MailTestSupport.h"
#include "mail/tests/ScriptedServer.h"
#include "mail/tests/SmtpPeer.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/base/tests/TempFolder.h"
#include "testsupport/SocketTestSupport.h"

using namespace mailtest;

namespace {

// A compose frame as the account sees it: it holds a message and a closing action, and answers
// the program's close as the test says.
class FakeFrame : public CIEmailComposeFrame {
public:
    // The account reads the message through this call, and the factory in SetUp fills it first.
    // Tests that hand over their own mail assign the public field directly. After a cancel, or
    // after the account goes, the tests expect the field to be null.
    CEmailMessage* GetComposeMessage() const override { return message; }
    // The account reads this when the frame closes, to choose between cancelling, keeping or
    // sending the message. The field starts as ActionCancel, so a frame the test never touches
    // behaves as a cancelled one.
    int GetCloseAction() const override { return action; }
    void SetComposeMessage(CEmailMessage* p) override { message = p; }
    // Compose of a message that already has a frame brings that frame forward instead of making a
    // new one. The keep case checks this by expecting exactly one activation.
    void ActivateFrame() override { ++activations; }
    // CloseComposeFrames asks each frame through this call, and queries counts the asks. A
    // refusing frame returns FALSE without telling the account, so the account still lists it. A
    // frame that agrees hands over to OnComposeClosed, and that result is the answer. A frame
    // whose message cannot be stored therefore also stays open.
    BOOL QueryCloseFrame() override {
        ++queries;
        if (!agreeToClose)
            return FALSE;
        return account->OnComposeClosed(this);
    }
    // Set when the account is destroyed while this frame is still open. That closing is not a
    // question: QueryCloseFrame is not what reports it.
    void OnAccountClosing() override { accountGone = true; }

    // Filled by the compose factory with the account that asked for the frame. QueryCloseFrame
    // needs it to report its close back.
    CEmailAccount* account = nullptr;
    CEmailMessage* message = nullptr;
    int action = ActionCancel;
    int activations = 0;
    int queries = 0;
    bool agreeToClose = true;
    bool accountGone = false;
};

// The compose factory is installed through a static setter, so it is shared by every
// CEmailAccount. The lambda captures this fixture. TearDown must remove it, or a later test's
// account would call into a fixture that no longer exists.
class EmailAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each frame the account asks for is owned by the fixture's vector, and the account only
        // keeps the raw pointer. The accounts are locals of the test bodies and die first. A frame
        // is therefore still alive when the dying account calls OnAccountClosing on it.
        CEmailAccount::SetComposeFactory([this](CEmailAccount* pAccount, CEmailMessage* pMessage) {
            frames.push_back(std::make_unique<FakeFrame>());
            frames.back()->account = pAccount;
            frames.back()->message = pMessage;
            return frames.back().get();
        });
    }
    void TearDown() override { CEmailAccount::SetComposeFactory(nullptr); }

    // Make and Reopen share the default name "acct", so a reopen meets the folder the earlier
    // account wrote.
    CString Folder(const char* name = "acct") const {
        return CString((m_dir.str() + "/" + name).c_str());
    }
    // EXPECT rather than ASSERT, because an ASSERT cannot return a value from a helper. A failed
    // Create is reported, but the unopened account is still handed back.
    std::unique_ptr<CEmailAccount> Make(const char* name = "acct") {
        auto account = std::make_unique<CEmailAccount>();
        EXPECT_TRUE(account->Create(Folder(name)));
        return account;
    }
    // A new object over the same folder, so whatever a test checks afterwards was read from disk
    // and not from the first object's cache.
    std::unique_ptr<CEmailAccount> Reopen(const char* name = "acct") {
        auto account = std::make_unique<CEmailAccount>();
        EXPECT_TRUE(account->Open(Folder(name)));
        return account;
    }
    // The mail starts in no box and with no record. The default state 1 is filed into box 1, the
    // out box of the box table below. The one mail whose save is expected to fail is wrapped in a
    // unique_ptr by its test, while mails that were filed are not freed by the tests.
    static CEmailMessage* NewMail(const char* subject, int state = 1) {
        auto* m = new CEmailMessage();
        m->m_strSubject = subject;
        m->SetState(state);
        m->AddRecipients("li@example.com", CEmailMessage::KIND_TO);
        m->SetText("正文");
        return m;
    }
    // Walks the box's list in order and skips entries that are not e-mail messages. The result can
    // be compared to an expected vector one for one.
    static std::vector<CString> Subjects(CEmailBox* pBox) {
        std::vector<CString> out;
        for (POSITION pos = pBox->GetFirstMessagePosition(); pos != nullptr;)
            if (auto* m = dynamic_cast<CEmailMessage*>(pBox->GetNextMessage(pos)))
                out.push_back(m->m_strSubject);
        return out;
    }

    // A fresh temporary folder for each test, so no account files leak between tests.
    test_folders::TempDir m_dir;
    std::vector<std::unique_ptr<FakeFrame>> frames;
};

TEST_F(EmailAccountTest, ANewAccountStartsEmptyWithItsFourBoxesAndKeepsItsSettings) {
    {
        auto account = Make();
        // 25 and 110 are the standard SMTP and POP3 ports. Host, user, password and sender address
        // start empty.
        EXPECT_EQ(25u, account->m_smtpServer.m_dwPort);
        EXPECT_EQ(2u, account->m_smtpServer.m_dwAuthMode);
        EXPECT_EQ(1u, account->m_smtpServer.m_dwOptions);
        EXPECT_EQ(110u, account->m_pop3Server.m_dwPort);
        EXPECT_TRUE(account->m_smtpServer.m_strHost.IsEmpty());
        EXPECT_TRUE(account->m_pop3Server.m_strUser.IsEmpty());
        EXPECT_TRUE(account->m_pop3Server.m_strPassword.IsEmpty());
        EXPECT_TRUE(account->m_person.m_strText[CEmailAccount::PERSON_EMAIL].IsEmpty());
        account->m_strName = "工作邮箱";
        account->m_person.m_strText[CEmailAccount::PERSON_NAME] = "张三";
        account->m_smtpServer.m_strHost = "smtp.example.com";
        account->m_smtpServer.m_dwPort = 2525;
        account->m_pop3Server.m_strPassword = "秘密";
        // Settings reach disk only through SaveSettings. The reopen below would find the defaults
        // without it.
        ASSERT_TRUE(account->SaveSettings());
        // A second account cannot be made over the first.
        CEmailAccount second;
        EXPECT_FALSE(second.Create(Folder()));
    }
    // Outside the block, so the first account has been destroyed and has let go of its folder
    // before the reopen.
    auto account = Reopen();
    EXPECT_EQ(CString("工作邮箱"), account->GetName());
    EXPECT_EQ(CString("张三"), account->m_person.m_strText[CEmailAccount::PERSON_NAME]);
    EXPECT_EQ(CString("smtp.example.com"), account->m_smtpServer.m_strHost);
    EXPECT_EQ(2525u, account->m_smtpServer.m_dwPort);
    EXPECT_EQ(CString("秘密"), account->m_pop3Server.m_strPassword);
    // Box kind to file. The tests below rely on this mapping: states 0 and 1 file into box 1,
    // state 2 into box 2, and state 3 into box 0.
    const struct {
        int kind;
        const char* file;
    } boxes[] = {{0, "in.box"}, {1, "out.box"}, {2, "sent.box"}, {3, "recycle.box"}};
    // Each of the four standard boxes hangs directly under the root box. Each one's file must
    // exist from Create on, even when it is empty.
    ASSERT_EQ(4, account->GetEmailRootBox()->GetSubgroupCount());
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.file);
        CEmailBox* pBox = account->FindBox(b.kind);
        ASSERT_NE(nullptr, pBox);
        EXPECT_EQ(CMsgBoxBase::GetTypeName(b.kind), pBox->GetName());
        EXPECT_EQ(account.get(), pBox->GetOwner());
        EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "acct" / b.file));
    }
}

TEST_F(EmailAccountTest, DamagedSettingsOrAMissingFolderDoNotOpen) {
    CEmailAccount missing;
    EXPECT_FALSE(missing.Open(Folder("none")));
    // Creates the folder and closes the account at once, so that every file is in place before
    // account.dat is overwritten with bytes its reader must reject.
    Make().reset();
    WriteBytes(m_dir.str() + "/acct/account.dat", "\x05garbage");
    CEmailAccount damaged;
    EXPECT_FALSE(damaged.Open(Folder()));
    EXPECT_FALSE(damaged.IsOpen());
}

// A box file that is a pipe, a device or a folder: the account is refused, named, with the
// file, rather than opened without that box's mail. A box file that is missing still leaves
// only that box out.
TEST_F(EmailAccountTest, ABoxFileThatIsNoRegularFileRefusesTheAccount) {
    // Eight cases: a pipe in three places, a device in three places, and a folder where one of two
    // files should be.
    struct Case {
        const char* file;
        const char* kind;
    } cases[] = {{"in.gp", "pipe"},   {"in.box", "pipe"},   {"root.box", "pipe"},
                 {"in.gp", "device"}, {"in.box", "device"}, {"root.box", "device"},
                 {"in.gp", "folder"}, {"root.gp", "folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.kind);
        // Each case starts over from a newly made account, because the previous case left a
        // non-regular file behind.
        std::filesystem::remove_all(m_dir.path() / "acct");
        {
            // The name and a filed state-3 mail give the account settings and inbox content. The
            // refusal text can then be checked for the account's name.
            auto account = Make();
            account->m_strName = "工作邮箱";
            ASSERT_TRUE(account->SaveSettings());
            ASSERT_TRUE(account->SaveMessage(NewMail("收到", 3)));
        }
        const std::filesystem::path file = m_dir.path() / "acct" / c.file;
        std::filesystem::remove(file);
        // A fifo stands for the pipe. A symbolic link to /dev/null makes the box file resolve to a
        // character device.
        if (std::string(c.kind) == "pipe")
            ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
        else if (std::string(c.kind) == "device")
            std::filesystem::create_symlink("/dev/null", file);
        else
            std::filesystem::create_directory(file);
        CEmailAccount account;
        EXPECT_FALSE(account.Open(Folder()));
        EXPECT_FALSE(account.IsOpen());
        // The refusal must carry both the account's name and the offending file's name, so the
        // user can tell which account and which file.
        const std::string problem = account.GetOpenProblem().GetString();
        EXPECT_NE(std::string::npos, problem.find("工作邮箱")) << problem;
        EXPECT_NE(std::string::npos, problem.find(c.file)) << problem;
    }
    // Missing box files are no damage: the box is left out and the rest opens.
    std::filesystem::remove_all(m_dir.path() / "acct");
    // The inbox's two files are removed outright. This is told apart from the damaged cases above:
    // the open succeeds with no problem text, and only the inbox is missing.
    Make().reset();
    std::filesystem::remove(m_dir.path() / "acct" / "in.gp");
    std::filesystem::remove(m_dir.path() / "acct" / "in.box");
    auto account = Reopen();
    EXPECT_TRUE(account->GetOpenProblem().IsEmpty());
    EXPECT_EQ(nullptr, account->FindBox(CMsgBoxBase::BOX_INBOX));
    EXPECT_NE(nullptr, account->FindBox(CMsgBoxBase::BOX_OUTBOX));
}

TEST_F(EmailAccountTest, SavingFilesByStateOnceAndReloadsAfterAReopen) {
    DWORD draftId;
    {
        auto account = Make();
        // State 0 is filed into box 1, the same box as state 1, as the count check below shows.
        CEmailMessage* draft = NewMail("草稿", 0);
        ASSERT_TRUE(account->SaveMessage(draft));
        draftId = draft->GetRecordId();
        // The record count is taken after the first save, so that the second save can be shown to
        // add no record.
        const int count = account->GetDatabase().GetCount();
        // Saving again rewrites under the same id and files nothing twice.
        draft->m_strSubject = "草稿二";
        ASSERT_TRUE(account->SaveMessage(draft));
        EXPECT_EQ(draftId, draft->GetRecordId());
        EXPECT_EQ(count, account->GetDatabase().GetCount());
        EXPECT_EQ(1, account->FindBox(1)->GetMessageCount());
        ASSERT_TRUE(account->SaveMessage(NewMail("已发", 2)));
        ASSERT_TRUE(account->SaveMessage(NewMail("收到", 3)));
        // One object per id while it is cached.
        EXPECT_EQ(draft, account->GetMessage(draftId));
    }
    auto account = Reopen();
    // Each mail is found in the box its state chose. The draft carries the subject of its second
    // save.
    EXPECT_EQ(std::vector<CString>{"草稿二"}, Subjects(account->FindBox(1)));
    EXPECT_EQ(std::vector<CString>{"已发"}, Subjects(account->FindBox(2)));
    EXPECT_EQ(std::vector<CString>{"收到"}, Subjects(account->FindBox(0)));
    CEmailMessage* loaded = account->GetMessage(draftId);
    ASSERT_NE(nullptr, loaded);
    // After a reopen, the first lookup loads the record. Later lookups return that same cached
    // object, already linked to its box.
    EXPECT_EQ(loaded, account->GetMessage(draftId));
    EXPECT_EQ(account->FindBox(1), loaded->GetBox());
    EXPECT_EQ(nullptr, account->GetMessage(999));
}

// The list's size column: the stored record's size in kilobytes, rounded up, the same after the
// mail is read back; a mail never stored shows none.
TEST_F(EmailAccountTest, AStoredMailShowsItsSizeInWholeKilobytes) {
    struct Case {
        const char* subject;
        int textBytes;
    };
    // 0, 3000 and 70000 bytes of body text. The empty body still gives a stored record, which
    // rounds up to 1K.
    const Case cases[] = {{"短", 0}, {"一页", 3000}, {"长", 70000}};
    std::vector<std::pair<DWORD, CString>> stored;
    {
        auto account = Make();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.subject);
            CEmailMessage* mail = NewMail(c.subject, 1);
            mail->SetText(CString('x', c.textBytes));
            // A mail with no stored record has no size to show, so the size column is empty before
            // the save.
            EXPECT_EQ("", CString(mail->GetText(CEmailMessage::FIELD_SIZE)));
            ASSERT_TRUE(account->SaveMessage(mail));
            const ULONGLONG bytes = mail->GetStoredSize();
            CString expected;
            // Rounding up to whole kilobytes: a 3100-byte record gives (3100 + 1023) / 1024 = 4,
            // shown as "4K". Any size from 1 to 1024 bytes shows "1K".
            expected.Format("%lluK", (unsigned long long)((bytes + 1023) / 1024));
            EXPECT_EQ(expected, mail->GetText(CEmailMessage::FIELD_SIZE));
            // The stored record holds at least the body text, so its size can never be below the
            // text length.
            EXPECT_GE(bytes, (ULONGLONG)c.textBytes);
            stored.emplace_back(mail->GetRecordId(), expected);
        }
    }
    EXPECT_EQ("1K", stored[0].second);
    auto account = Reopen();
    // The size text after a reload must match the one computed at save time, so both come from the
    // same stored size.
    for (const auto& [id, text] : stored) {
        CEmailMessage* loaded = account->GetMessage(id);
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(text, loaded->GetText(CEmailMessage::FIELD_SIZE));
    }
}

// Attached files count as they are sent (Base64), while they are there to be sent.
TEST_F(EmailAccountTest, TheSizeOfAMailCountsItsAttachments) {
    const std::string path = m_dir.str() + "/photo.jpg";
    WriteBytes(path, std::string(1000000, 'p'));
    auto account = Make();
    CEmailMessage* mail = NewMail("照片", 1);
    mail->AddAttachment(path.c_str());
    ASSERT_TRUE(account->SaveMessage(mail));
    const ULONGLONG stored = mail->GetStoredLength();
    // 1,000,000 bytes are 1,333,336 characters of Base64 in lines of 76 with their CR LF.
    const ULONGLONG sent = 1333336 + 1000000 / 57 * 2;
    CString expected;
    expected.Format("%lluK", (unsigned long long)((stored + sent + 1023) / 1024));
    EXPECT_EQ(expected, mail->GetText(CEmailMessage::FIELD_SIZE));
    // The mail's size is its stored record plus the attachment as it would be sent. The shown
    // kilobytes are that sum rounded up.
    EXPECT_EQ(stored + sent, mail->GetMailSize());
    std::filesystem::remove(path);
    // With the attached file gone, only the stored record is counted.
    EXPECT_EQ(stored, mail->GetMailSize());
}

TEST_F(EmailAccountTest, AMessageWithoutABoxForItsStateIsNotKept) {
    auto account = Make();
    const int count = account->GetDatabase().GetCount();
    // State 7 has no box, so the save fails and the test keeps ownership. The unique_ptr frees the
    // mail.
    std::unique_ptr<CEmailMessage> odd(NewMail("无处可放", 7));
    EXPECT_FALSE(account->SaveMessage(odd.get()));
    // A failed save must leave the mail as unsaved as it was: no record id and no cache entry.
    EXPECT_EQ(CMiniDBRecord::NO_ID, odd->GetRecordId());
    EXPECT_EQ(0, account->GetCachedCount());
    // The record that was appended is given up, not left for nobody to find.
    ASSERT_EQ(count + 1, account->GetDatabase().GetCount());
    CEmailMessage probe;
    // The appended record would sit at position count, so a failed load there shows its slot was
    // given up.
    EXPECT_FALSE(account->GetDatabase().Load(static_cast<DWORD>(count), &probe));
}

// A record that holds fewer bytes than the fields the account rewrites.
class ShortRecord : public CMiniDBRecord {
public:
    // Six bytes on disk, fewer than the fields UpdateMessageField rewrites. A rewrite aimed at
    // this record would write past its end.
    ULONGLONG GetStoredSize() override { return 6; }
    BOOL SaveToFile(CFile* pFile) override {
        pFile->Write("abcdef", 6);
        return TRUE;
    }
    // Loading accepts anything, so the record itself never causes a read failure.
    BOOL LoadFromFile(CFile*) override { return TRUE; }
};

TEST_F(EmailAccountTest, FieldsAreRewrittenInPlaceOnlyInsideTheCurrentCopy) {
    DWORD id;
    {
        auto account = Make();
        CEmailMessage* m = NewMail("标记");
        ASSERT_TRUE(account->SaveMessage(m));
        m->m_strSubject = "第二版"; // the rewrite moves the record to a new copy
        // After the second save, UpdateMessageField must find the record at its new place, not at
        // the first copy.
        ASSERT_TRUE(account->SaveMessage(m));
        id = m->GetRecordId();
        m->SetState(2);
        m->SetFlags(0x100);
        // Only the state and the flags are rewritten in place. The subject keeps the value of the
        // last full save.
        EXPECT_TRUE(account->UpdateMessageField(m, CEmailAccount::FIELD_STATE));
        EXPECT_TRUE(account->UpdateMessageField(m, CEmailAccount::FIELD_FLAGS));
        // Field numbers other than the two named ones are refused. Those three values are simply
        // ones the test tries.
        for (int field : {1, 5, 11})
            EXPECT_FALSE(account->UpdateMessageField(m, field)) << field;
        // A message with no record id has nothing on disk to rewrite.
        CEmailMessage unsaved;
        EXPECT_FALSE(account->UpdateMessageField(&unsaved, CEmailAccount::FIELD_STATE));

        ShortRecord shortRecord;
        const int shortId = account->GetDatabase().Append(&shortRecord);
        ASSERT_GE(shortId, 0);
        // The data end is taken before the refused rewrites. Comparing it afterwards shows nothing
        // was appended or grown.
        const ULONGLONG end = account->GetDatabase().GetDataEnd();
        CEmailMessage pretender;
        // The pretender claims the short record's id. Both field rewrites must be refused rather
        // than write past its six bytes.
        pretender.SetRecordId(static_cast<DWORD>(shortId));
        EXPECT_FALSE(account->UpdateMessageField(&pretender, CEmailAccount::FIELD_FLAGS));
        EXPECT_FALSE(account->UpdateMessageField(&pretender, CEmailAccount::FIELD_STATE));
        EXPECT_EQ(end, account->GetDatabase().GetDataEnd());
    }
    // The reload shows the in-place state and flags landed on the second copy that the id now
    // names.
    auto account = Reopen();
    CEmailMessage* m = account->GetMessage(id);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(CString("第二版"), m->m_strSubject);
    EXPECT_EQ(2, m->GetState());
    EXPECT_EQ(0x100u, m->GetFlags());
}

TEST_F(EmailAccountTest, TheSmtpLogOnComesFromThePop3RecordWhenTheOptionIsSet) {
    auto account = Make();
    account->m_smtpServer.m_strHost = "smtp.example.com";
    account->m_smtpServer.m_dwPort = 587;
    account->m_smtpServer.m_dwAuthMode = 1;
    account->m_smtpServer.m_strUser = "smtp-user";
    account->m_smtpServer.m_strPassword = "smtp-pw";
    account->m_pop3Server.m_strUser = "pop-user";
    account->m_pop3Server.m_strPassword = "pop-pw";
    const struct {
        DWORD options;
        const char* user;
        const char* password;
    } cases[] = {{1, "pop-user", "pop-pw"},
                 {3, "pop-user", "pop-pw"},
                 {0, "smtp-user", "smtp-pw"},
                 {2, "smtp-user", "smtp-pw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        account->m_smtpServer.m_dwOptions = c.options;
        // PrepareSending copies the account's settings into its SMTP client. Host, port and
        // authentication method pass through whatever the options say.
        EXPECT_TRUE(account->PrepareSending());
        CSMTPClientSocket& smtp = account->GetSmtpClient();
        EXPECT_EQ(CString("smtp.example.com"), smtp.m_strHost);
        EXPECT_EQ(587u, smtp.m_nPort);
        EXPECT_EQ(1, smtp.m_nAuthMethod);
        EXPECT_EQ(CString(c.user), smtp.m_strUser);
        EXPECT_EQ(CString(c.password), smtp.m_strPassword);
    }
}

TEST_F(EmailAccountTest, ASentMessageMovesToTheSentBoxOrKeepsItsPlaceWithoutOne) {
    auto account = Make();
    CEmailMessage* first = NewMail("一");
    CEmailMessage* second = NewMail("二");
    ASSERT_TRUE(account->SaveMessage(first));
    ASSERT_TRUE(account->SaveMessage(second));
    // A failed send changes nothing: the mail keeps state 1 and stays in the out box.
    account->OnMessageSent(first, FALSE);
    EXPECT_EQ(1, first->GetState());
    EXPECT_EQ(account->FindBox(1), first->GetBox());
    account->OnMessageSent(first, TRUE);
    EXPECT_EQ(2, first->GetState());
    EXPECT_EQ(account->FindBox(2), first->GetBox());

    // TRUE also deletes the box's file, as the next check shows.
    ASSERT_TRUE(account->GetEmailRootBox()->RemoveSubgroup(account->FindBox(2), TRUE));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "acct" / "sent.box"));
    // With no sent box, the state still becomes 2, but the mail stays listed in the out box
    // instead of being lost.
    account->OnMessageSent(second, TRUE);
    EXPECT_EQ(2, second->GetState());
    EXPECT_EQ(account->FindBox(1), second->GetBox());
    const DWORD id = second->GetRecordId();
    account.reset();
    account = Reopen();
    // After the reopen, the mail is found in the out box, whose file lists it, even though its
    // stored state is 2.
    EXPECT_EQ(3, account->GetEmailRootBox()->GetSubgroupCount());
    CEmailMessage* reloaded = account->GetMessage(id);
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(2, reloaded->GetState());
    EXPECT_EQ(std::vector<CString>{"二"}, Subjects(account->FindBox(1)));
}

// What a list showing the account hears: filing, moving, sending, and the account going.
class Watcher : public CEmailAccount::IObserver {
public:
    void OnEmailMessageChanged(CEmailAccount*, CEmailMessage* pMessage, CEmailBox* pOld) override {
        // The box is read when the notification arrives, so each event records where the message
        // is at that moment.
        events.push_back({pMessage, pOld, pMessage->GetBox()});
    }
    void OnEmailAccountClosing(CEmailAccount* pAccount) override { gone = pAccount; }
    struct Event {
        CEmailMessage* message;
        CMsgBoxBase* from;
        CMsgBoxBase* to;
    };
    std::vector<Event> events;
    CEmailAccount* gone = nullptr;
};

TEST_F(EmailAccountTest, ObserversHearEveryMoveAndTheAccountGoing) {
    auto account = Make();
    Watcher watcher;
    account->AddObserver(&watcher);
    // Adding the same observer twice registers it once, so four changes give four events, not
    // eight.
    account->AddObserver(&watcher); // once is enough
    CEmailMessage* m = NewMail("观察");
    ASSERT_TRUE(account->SaveMessage(m));
    ASSERT_TRUE(account->MoveMessage(m, account->FindBox(3)));
    ASSERT_TRUE(account->MoveMessage(m, account->FindBox(1)));
    account->OnMessageSent(m, TRUE);
    // The four events: the first save, which comes from no box, two moves, and the send into the
    // sent box.
    ASSERT_EQ(4u, watcher.events.size());
    CMsgBoxBase* out = account->FindBox(1);
    CMsgBoxBase* recycle = account->FindBox(3);
    CMsgBoxBase* sent = account->FindBox(2);
    const std::vector<std::pair<CMsgBoxBase*, CMsgBoxBase*>> expected = {
        {nullptr, out}, {out, recycle}, {recycle, out}, {out, sent}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m, watcher.events[i].message);
        EXPECT_EQ(expected[i].first, watcher.events[i].from);
        EXPECT_EQ(expected[i].second, watcher.events[i].to);
    }
    // Kept only to compare against the pointer the observer hears when the account is destroyed.
    // It is never used after the reset.
    CEmailAccount* raw = account.get();
    account.reset();
    EXPECT_EQ(raw, watcher.gone);
}

// A kill at any write of a move or of a sent mail's move to the sent box: the reopened account
// has the mail in exactly one box, and a sent mail that the sent box lists stays there.
TEST_F(EmailAccountTest, AMoveKilledAtAnyWriteLeavesTheMailInExactlyOneBox) {
    struct Case {
        const char* name;
        int fromKind;
        int toKind; // -1: the SMTP client reports the mail sent
    } cases[] = {{"move", CMsgBoxBase::BOX_INBOX, CMsgBoxBase::BOX_RECYCLE},
                 {"send", CMsgBoxBase::BOX_OUTBOX, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = m_dir.path() / "acct";
        const std::filesystem::path saved = m_dir.path() / "saved";
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(saved);
        DWORD id;
        {
            auto account = Make();
            // Other mail around it, so that slots are reused and appended alike.
            ASSERT_TRUE(account->SaveMessage(NewMail("旁一", 3)));
            ASSERT_TRUE(account->SaveMessage(NewMail("旁二", 1)));
            CEmailMessage* m = NewMail("被移动", c.fromKind == CMsgBoxBase::BOX_INBOX ? 3 : 1);
            ASSERT_TRUE(account->SaveMessage(m));
            ASSERT_EQ(account->FindBox(c.fromKind), m->GetBox());
            id = m->GetRecordId();
        }
        // A snapshot of the folder before the step. Each kill point restarts from exactly these
        // files.
        std::filesystem::copy(folder, saved);
        bool done = false;
        int n = 0;
        for (; !done && n < 20; ++n) {
            SCOPED_TRACE(n);
            std::filesystem::remove_all(folder);
            std::filesystem::copy(saved, folder);
            // The step runs in a child that is stopped at write n. done is true once the step ran
            // through before reaching that write, which ends the loop.
            done = RunInChildStoppedAt(n, [&] {
                CEmailAccount account;
                if (!account.Open(Folder()))
                    return;
                CEmailMessage* m = account.GetMessage(id);
                if (c.toKind >= 0)
                    account.MoveMessage(m, account.FindBox(c.toKind));
                else
                    account.OnMessageSent(m, TRUE);
            });
            // Opened twice, so whatever the first open makes of the interrupted files is checked
            // again on a second open.
            for (int reopen = 0; reopen < 2; ++reopen) {
                auto account = Reopen();
                std::vector<int> holders;
                for (int kind = CMsgBoxBase::BOX_INBOX; kind <= CMsgBoxBase::BOX_RECYCLE; ++kind)
                    if (account->FindBox(kind)->HasId(id))
                        holders.push_back(kind);
                ASSERT_EQ(1u, holders.size()) << "reopen " << reopen;
                CEmailMessage* m = account->GetMessage(id);
                ASSERT_NE(nullptr, m);
                EXPECT_EQ(CString("被移动"), m->m_strSubject);
                EXPECT_EQ(account->FindBox(holders[0]), m->GetBox());
                // Once the sent box has the mail, its stored state keeps it there.
                if (done || (c.toKind < 0 && n >= 2)) {
                    EXPECT_EQ(c.toKind >= 0 ? c.toKind : CMsgBoxBase::BOX_SENT, holders[0]);
                }
                // Three mails were stored, and all boxes together must still hold three. No kill
                // point may duplicate or drop a mail.
                EXPECT_EQ(3, account->FindBox(0)->GetMessageCount() +
                                 account->FindBox(1)->GetMessageCount() +
                                 account->FindBox(2)->GetMessageCount() +
                                 account->FindBox(3)->GetMessageCount());
            }
        }
        EXPECT_TRUE(done) << "the step never ran through";
        // n ends one past the kill point the step ran through. n ≥ 3 means kill points 0 and 1
        // both interrupted the step, and n ≥ 4 means 0 to 2 did.
        EXPECT_GE(n, c.toKind >= 0 ? 3 : 4); // the new slot, the old slot freed (and the state)
    }
}

TEST_F(EmailAccountTest, ABoxRefusesAMessageAnotherBoxHolds) {
    {
        auto account = Make();
        CEmailMessage* m = NewMail("只在一处");
        ASSERT_TRUE(account->SaveMessage(m));
        CEmailBox* out = account->FindBox(1);
        CEmailBox* recycle = account->FindBox(3);
        ASSERT_EQ(out, m->GetParent());
        // A message belongs to one box. AddMessage on another box is refused and leaves its parent
        // and both lists unchanged.
        EXPECT_FALSE(recycle->AddMessage(m));
        EXPECT_EQ(out, m->GetParent());
        EXPECT_EQ(std::vector<CString>{"只在一处"}, Subjects(out));
        EXPECT_EQ(0, recycle->GetMessageCount());
    }
    auto account = Reopen();
    EXPECT_EQ(std::vector<CString>{"只在一处"}, Subjects(account->FindBox(1)));
    EXPECT_EQ(0, account->FindBox(3)->GetMessageCount());
}

TEST_F(EmailAccountTest, UserBoxesAreNamedByKindAndTheirDeletionTakesTheirMail) {
    DWORD id;
    {
        auto account = Make();
        // The box is made with kind BOX_OUTBOX. The kind it reports is BOX_USER, and its file is
        // named after the out box with a number.
        auto* pBox = new CEmailBox(account.get(), "项目", CMsgBoxBase::BOX_OUTBOX);
        ASSERT_NE(nullptr, account->FindBox(0)->AddSubgroup(pBox));
        EXPECT_EQ(CMsgBoxBase::BOX_USER, pBox->GetBoxType());
        EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "acct" / "out1.box") ||
                    std::filesystem::exists(m_dir.path() / "acct" / "out2.box"));
        CEmailMessage* m = NewMail("移走");
        ASSERT_TRUE(account->SaveMessage(m));
        // Moving into the user box empties the out box's copy, so the mail is listed once.
        ASSERT_TRUE(m->MoveToBox(pBox));
        EXPECT_EQ(0, account->FindBox(1)->GetMessageCount());
        EXPECT_EQ(1, pBox->GetMessageCount());
        id = m->GetRecordId();
    }
    auto account = Reopen();
    CEmailBox* pInbox = account->FindBox(0);
    ASSERT_EQ(1, pInbox->GetSubgroupCount());
    auto* pBox = dynamic_cast<CEmailBox*>(pInbox->GetHead());
    ASSERT_NE(nullptr, pBox);
    EXPECT_EQ(CString("项目"), pBox->GetName());
    EXPECT_EQ(std::vector<CString>{"移走"}, Subjects(pBox));
    const CString file = pBox->GetFilePath();
    // Removing the box with TRUE deletes its file and the mail's record, so a load by the old id
    // fails.
    ASSERT_TRUE(pInbox->RemoveSubgroup(pBox, TRUE));
    EXPECT_FALSE(std::filesystem::exists(file.GetString()));
    CEmailMessage probe;
    EXPECT_FALSE(account->GetDatabase().Load(id, &probe));
    account.reset();
    account = Reopen();
    EXPECT_EQ(0, account->FindBox(0)->GetSubgroupCount());
}

TEST_F(EmailAccountTest, ABoxFileThatNamesItselfOpensOnce) {
    Make().reset();
    // The root lists itself and the inbox lists the root: both would open without end.
    {
        CEmailBox root;
        ASSERT_TRUE(root.Open(Folder() + "/root.box"));
        root.AddSubgroupName("root.box");
        ASSERT_TRUE(root.Save());
    }
    {
        CEmailBox inbox;
        ASSERT_TRUE(inbox.Open(Folder() + "/in.box"));
        inbox.AddSubgroupName("root.box");
        // A name leading out of the account's folder. The inbox's count of 0 shows it is not
        // opened, and neither is the root listed by the inbox.
        inbox.AddSubgroupName("../outside.box");
        ASSERT_TRUE(inbox.Save());
    }
    auto account = Reopen();
    // The root still has only its four boxes. The self-reference is not opened again.
    EXPECT_EQ(4, account->GetEmailRootBox()->GetSubgroupCount());
    EXPECT_EQ(0, account->FindBox(0)->GetSubgroupCount());
}

TEST_F(EmailAccountTest, ComposeFramesAreOnePerMessageAndCloseByTheirAction) {
    auto account = Make();
    // Cancel: a message in no box goes with the frame.
    CIEmailComposeFrame* pNew = account->Compose(nullptr);
    ASSERT_EQ(1u, frames.size());
    frames[0]->message = NewMail("取消");
    EXPECT_TRUE(account->OnComposeClosed(pNew));
    EXPECT_EQ(nullptr, frames[0]->message);
    EXPECT_EQ(0, account->GetComposeFrameCount());

    // Keep: stored and filed by its state; opened again, the same frame comes forward.
    CEmailMessage* kept = NewMail("保存", 0);
    account->Compose(kept);
    ASSERT_EQ(2u, frames.size());
    frames[1]->action = CIEmailComposeFrame::ActionKeep;
    // Composing the same message again returns its open frame and activates it. No second frame is
    // made.
    EXPECT_EQ(frames[1].get(), account->Compose(kept));
    EXPECT_EQ(1, frames[1]->activations);
    EXPECT_EQ(2u, frames.size());
    // While it is being composed the message neither goes nor moves, nor does its box.
    EXPECT_TRUE(account->OnComposeClosed(frames[1].get()));
    EXPECT_EQ(account->FindBox(1), kept->GetBox());
    // Reopened, the kept mail gets a new frame, frames[2]. While that frame is open, the mail
    // counts as busy.
    account->Compose(kept);
    EXPECT_TRUE(account->IsMessageBusy(kept));
    EXPECT_FALSE(account->FindBox(1)->RemoveMessage(kept, TRUE));
    EXPECT_FALSE(kept->MoveToBox(account->FindBox(3)));
    // Removing the mail's box is refused too, since it would take a busy mail with it.
    EXPECT_FALSE(account->GetEmailRootBox()->RemoveSubgroup(account->FindBox(1), TRUE));
    EXPECT_EQ(account->FindBox(1), kept->GetBox());

    // The program's close asks each frame; one that stays keeps the program open.
    frames[2]->agreeToClose = false;
    // One refusal makes the whole close fail, and that frame was asked exactly once.
    EXPECT_FALSE(account->CloseComposeFrames());
    EXPECT_EQ(1, frames[2]->queries);
    frames[2]->agreeToClose = true;
    frames[2]->action = CIEmailComposeFrame::ActionCancel;
    EXPECT_TRUE(account->CloseComposeFrames());
    // Cancelling a stored message leaves it where it is.
    EXPECT_EQ(account->FindBox(1), kept->GetBox());
    // The frame has closed, so the mail is no longer busy and can now be removed.
    EXPECT_TRUE(account->FindBox(1)->RemoveMessage(kept, TRUE));
}

TEST_F(EmailAccountTest, AMailThatCannotBeStoredStaysWithItsFrame) {
    auto account = Make();
    CEmailMessage* m = NewMail("存不下");
    FakeFrame* frame = static_cast<FakeFrame*>(account->Compose(m));
    frame->action = CIEmailComposeFrame::ActionSend;
    // With the database closed, storing the mail on a send close fails. The frame keeps its
    // message, and nothing is queued for SMTP.
    account->GetDatabase().Close();
    EXPECT_FALSE(account->OnComposeClosed(frame));
    EXPECT_EQ(m, frame->message);
    EXPECT_EQ(1, account->GetComposeFrameCount());
    EXPECT_EQ(0, account->GetSmtpClient().GetQueueCount());
    // The account going closes the frame without a question and frees its message.
    account.reset();
    EXPECT_TRUE(frame->accountGone);
    EXPECT_EQ(nullptr, frame->message);
}

TEST_F(EmailAccountTest, SendingNeedsAHostASenderAndARecipient) {
    auto account = Make();
    std::unique_ptr<CEmailMessage> m(NewMail("检查"));
    // With no host set, some problem is reported. The following steps add the host, the sender and
    // the recipients one at a time.
    EXPECT_FALSE(account->GetSendProblem(m.get()).IsEmpty());
    account->m_smtpServer.m_strHost = "127.0.0.1";
    EXPECT_NE(-1, account->GetSendProblem(m.get()).Find("电子邮件地址"));
    account->m_person.m_strText[CEmailAccount::PERSON_EMAIL] = "me@example.com";
    CRegEmailAddress sender;
    account->FillSender(sender);
    m->m_sender = sender;
    EXPECT_TRUE(account->GetSendProblem(m.get()).IsEmpty());
    m->m_to.RemoveAll();
    EXPECT_NE(-1, account->GetSendProblem(m.get()).Find("收件人"));
    // A recipient with a space in the address is named in the problem text, even in the Bcc list.
    m->AddRecipients("bad address@example.com", CEmailMessage::KIND_BCC);
    EXPECT_NE(-1, account->GetSendProblem(m.get()).Find("bad address"));
}

TEST_F(EmailAccountTest, TheReplyAddressFallsBackToTheSender) {
    auto account = Make();
    account->m_person.m_strText[CEmailAccount::PERSON_NAME] = "张三";
    account->m_person.m_strText[CEmailAccount::PERSON_EMAIL] = "Zhang <zhang@example.com>";
    CRegEmailAddress a;
    // With no reply address set, the sender is used: the name from PERSON_NAME and only the
    // address part of PERSON_EMAIL.
    account->FillReplyTo(a);
    EXPECT_EQ(CString("张三"), a.m_strName);
    EXPECT_EQ(CString("zhang@example.com"), a.m_strAddress);
    account->m_person.m_strText[CEmailAccount::PERSON_REPLY_TO] = "reply@example.com";
    account->FillReplyTo(a);
    EXPECT_EQ(CString("reply@example.com"), a.m_strAddress);
    // Setting a reply address does not change the sender, which still comes from PERSON_EMAIL.
    account->FillSender(a);
    EXPECT_EQ(CString("zhang@example.com"), a.m_strAddress);
    EXPECT_EQ(CString("Quillmar"), account->GetMailerName());
}

// A message with the port taken out, so that a reply code looked for in it is not found in the
// port's own digits (a free port such as 55509 holds 550).
std::string WithoutPort(std::string text, unsigned port) {
    // Each occurrence of the port's digits is removed, searching again from the start each time
    // until none is left. For example, "port 55509, 550" becomes "port , 550".
    const std::string digits = std::to_string(port);
    for (size_t at; (at = text.find(digits)) != std::string::npos;)
        text.erase(at, digits.size());
    return text;
}

// Sending through a real server on loopback: the account logs on as its POP3 user, the mail
// moves to the sent box in state 2; a refused recipient or a server that is down leave it in
// the outbox in state 1, also after a reopen.
class EmailAccountSendTest : public EmailAccountTest {
protected:
    // The same pair the loopback peer is started with, so only a log-on with these is accepted.
    static constexpr const char* kUser = "pop-user";
    static constexpr const char* kPassword = "pop-secret";

    void SetUp() override {
        EmailAccountTest::SetUp();
        ASSERT_TRUE(
            peer.Start({"/usr/bin/python3", std::string(MAIL_TESTS_DIR) + "/smtp_peer_aiosmtpd.py",
                        kUser, kPassword}))
            << peer.Error();
    }
    // The SMTP pair is deliberately wrong. A successful send shows the POP3 pair was used, which
    // the default options value 1 selects.
    void SetUpAccount(CEmailAccount& account, UINT port) {
        account.m_smtpServer.m_strHost = "127.0.0.1";
        account.m_smtpServer.m_dwPort = port;
        account.m_smtpServer.m_strUser = "wrong";
        account.m_smtpServer.m_strPassword = "wrong";
        account.m_pop3Server.m_strUser = kUser;
        account.m_pop3Server.m_strPassword = kPassword;
        account.m_person.m_strText[CEmailAccount::PERSON_EMAIL] = "me@example.com";
    }
    // Sends through the same path the program uses: a frame from Compose, with ActionSend, closed.
    // It then waits until the client is idle with an empty queue, up to 20 seconds. On timeout it
    // prints the client's state and the peer's log.
    CEmailMessage* Send(CEmailAccount& account, const char* subject, const char* to) {
        CEmailMessage* m = NewMail(subject);
        m->m_to.RemoveAll();
        m->AddRecipients(to, CEmailMessage::KIND_TO);
        account.FillSender(m->m_sender);
        auto* frame = static_cast<FakeFrame*>(account.Compose(nullptr));
        frame->message = m;
        frame->action = CIEmailComposeFrame::ActionSend;
        EXPECT_TRUE(account.OnComposeClosed(frame));
        EXPECT_TRUE(events.RunUntil(
            [&] {
                return !account.GetSmtpClient().IsBusy() &&
                       account.GetSmtpClient().GetQueueCount() == 0;
            },
            20000))
            << subject << " state " << account.GetSmtpClient().m_nState << " queue "
            << account.GetSmtpClient().GetQueueCount() << "\n"
            << peer.Log();
        return m;
    }

    test_net::ScopedPollSource events{2000, 5000};
    SmtpPeer peer;
};

TEST_F(EmailAccountSendTest, TheServerTakesItOrTheMailStaysInTheOutbox) {
    DWORD sentId, refusedId, downId;
    // What the user is told of mails that did not go.
    std::vector<std::string> told;
    // The failure handler is set through a static setter. The lambda captures told, so it is
    // cleared before the reopen, while told still exists.
    CEmailAccount::SetSendFailureHandler(
        [&](CEmailAccount*, const CString& text) { told.emplace_back((LPCTSTR)text); });
    {
        auto account = Make();
        SetUpAccount(*account, peer.Port());
        CEmailMessage* sent = Send(*account, "送达", "li@example.com");
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(2, sent->GetState());
        EXPECT_EQ(account->FindBox(2), sent->GetBox());
        EXPECT_NE(std::string::npos, peer.Envelope(1).find("li@example.com")) << peer.Log();
        sentId = sent->GetRecordId();

        // The peer refuses this address, so the mail keeps state 1 in the out box. The user is
        // told of it with the 550 code.
        CEmailMessage* refused = Send(*account, "被拒", "refused@example.com");
        EXPECT_EQ(1, refused->GetState());
        EXPECT_EQ(account->FindBox(1), refused->GetBox());
        refusedId = refused->GetRecordId();
        ASSERT_EQ(1u, told.size());
        EXPECT_NE(std::string::npos, told[0].find("拒绝")) << told[0];
        EXPECT_NE(std::string::npos, told[0].find("550")) << told[0];


        // A free loopback port with nothing listening, so the connection itself fails.
        const UINT closedPort = static_cast<UINT>(test_net::FreeLoopbackPort());
        SetUpAccount(*account, closedPort);
        CEmailMessage* down = Send(*account, "服务器停了", "li@example.com");
        EXPECT_EQ(1, down->GetState());
        EXPECT_EQ(account->FindBox(1), down->GetBox());
        downId = down->GetRecordId();
        ASSERT_EQ(2u, told.size()) << "a server that is down is not passed over in silence";
        EXPECT_NE(std::string::npos, told[1].find("没有发出"));
        EXPECT_NE(std::string::npos, told[1].find("127.0.0.1"));
        EXPECT_NE(std::string::npos, told[1].find(std::to_string(closedPort)));
        // The refusal heard in the last session is not taken for this one's outcome.
        EXPECT_NE(std::string::npos, told[1].find("无法连接")) << told[1];
        EXPECT_EQ(std::string::npos, WithoutPort(told[1], closedPort).find("550")) << told[1];
        // The client's last reply code is back to 0. The 550 from the previous session does not
        // carry over.
        EXPECT_EQ(0, account->GetSmtpClient().GetLastReplyCode());
    }
    CEmailAccount::SetSendFailureHandler(nullptr);
    // Each outcome is re-read from disk: the sent mail in box 2 with state 2, and the two failures
    // in box 1 with state 1.
    auto account = Reopen();
    EXPECT_EQ(2, account->GetMessage(sentId)->GetState());
    EXPECT_EQ(account->FindBox(2), account->GetMessage(sentId)->GetBox());
    for (DWORD id : {refusedId, downId}) {
        CEmailMessage* m = account->GetMessage(id);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(1, m->GetState());
        EXPECT_EQ(account->FindBox(1), m->GetBox());
    }
}

// A mail whose attached file is gone by the time it is sent stays in the outbox, and the user is
// told which file could not be read, named as the system writes it (the mail keeps it in the
// program's own form, with backslashes); a refusal is not made of it.
TEST_F(EmailAccountSendTest, AMailWhoseAttachmentIsGoneStaysInTheOutbox) {
    std::vector<std::string> told;
    CEmailAccount::SetSendFailureHandler(
        [&](CEmailAccount*, const CString& text) { told.emplace_back((LPCTSTR)text); });
    const std::string path = m_dir.str() + "/报价单.xls";
    std::string kept = path;
    // The attachment is kept in the program's own form, with backslashes. The failure text must
    // still show the path as the system writes it.
    std::replace(kept.begin(), kept.end(), '/', '\\');
    WriteBytes(OsPathFromProgramPath(path.c_str()), "price");
    DWORD id;
    {
        auto account = Make();
        SetUpAccount(*account, peer.Port());
        CEmailMessage* m = NewMail("报价");
        account->FillSender(m->m_sender);
        m->AddAttachment(kept.c_str());
        // The file is removed after it was attached, so it is only found missing when the send
        // reads it.
        std::filesystem::remove(OsPathFromProgramPath(path.c_str()));
        auto* frame = static_cast<FakeFrame*>(account->Compose(nullptr));
        frame->message = m;
        frame->action = CIEmailComposeFrame::ActionSend;
        ASSERT_TRUE(account->OnComposeClosed(frame));
        // Waits for the failure text rather than for an empty queue, because this mail is the one
        // that fails.
        ASSERT_TRUE(events.RunUntil([&] { return !told.empty(); }, 20000)) << peer.Log();
        EXPECT_EQ(1, m->GetState());
        EXPECT_EQ(account->FindBox(1), m->GetBox());
        id = m->GetRecordId();
    }
    CEmailAccount::SetSendFailureHandler(nullptr);
    ASSERT_EQ(1u, told.size());
    EXPECT_NE(std::string::npos, told[0].find("无法读取附件 " + path)) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("报价")) << told[0];
    EXPECT_EQ(std::string::npos, told[0].find("拒绝")) << told[0];
    // An empty envelope for session 1 shows nothing reached the server.
    EXPECT_EQ("", peer.Envelope(1));
    auto account = Reopen();
    ASSERT_NE(nullptr, account->GetMessage(id));
    EXPECT_EQ(account->FindBox(1), account->GetMessage(id)->GetBox());
}

TEST_F(EmailAccountSendTest, QuittingDuringASendLosesNothing) {
    DWORD id;
    {
        auto account = Make();
        SetUpAccount(*account, peer.Port());
        CEmailMessage* m = NewMail("半路退出");
        account->FillSender(m->m_sender);
        auto* frame = static_cast<FakeFrame*>(account->Compose(nullptr));
        frame->message = m;
        frame->action = CIEmailComposeFrame::ActionSend;
        ASSERT_TRUE(account->OnComposeClosed(frame));
        // The mail is already stored and queued, so the send's outcome is all that the account's
        // end can lose.
        EXPECT_TRUE(account->IsMessageBusy(m));
        id = m->GetRecordId();
        // The account goes while its session runs.
    }
    // Lets any pending socket events run after the account is gone, before the folder is reopened.
    events.Settle(200);
    auto account = Reopen();
    CEmailMessage* m = account->GetMessage(id);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, m->GetState());
    EXPECT_EQ(account->FindBox(1), m->GetBox());
}

// The status bar hears of the send while it runs. A server that goes silent is left after the
// reply wait and named as silent, not as refusing with its last prompt's code; the mail the user
// sent meanwhile is not counted with the failed session but goes in a session of its own.
TEST_F(EmailAccountTest, ASilentServerIsNamedAndAMailSentMeanwhileGetsASessionOfItsOwn) {
    test_net::ScopedPollSource events;
    // Every connection is answered up to the prompt for the user name, then left unanswered.
    ScriptedServer server([](ServerPeer& peer, int) {
        // The script answers the greeting and one command, then a second command with a 334
        // prompt, and then sends nothing more until the client closes.
        peer.Reply("220 ready\r\n");
        peer.Command();
        peer.Reply("250 AUTH LOGIN\r\n");
        peer.Command();
        peer.Reply("334 VXNlcm5hbWU6\r\n");
        peer.ClientClosed();
    });
    std::vector<std::string> told, progress;
    CEmailAccount::SetSendFailureHandler(
        [&](CEmailAccount*, const CString& text) { told.emplace_back((LPCTSTR)text); });
    CEmailAccount::SetSendProgressHandler(
        [&](CEmailAccount*, const CString& text) { progress.emplace_back((LPCTSTR)text); });
    // A destructor clears both static handlers on every exit from the test, including the early
    // return of a failed ASSERT, before told and progress are destroyed.
    struct HandlersReset {
        ~HandlersReset() {
            CEmailAccount::SetSendFailureHandler(nullptr);
            CEmailAccount::SetSendProgressHandler(nullptr);
        }
    } handlersReset;
    auto account = Make();
    account->m_smtpServer.m_strHost = "127.0.0.1";
    account->m_smtpServer.m_dwPort = server.Port();
    account->m_person.m_strText[CEmailAccount::PERSON_EMAIL] = "me@example.com";
    // A short reply wait, so the silent server is given up in under half a second instead of after
    // the default wait.
    account->GetSmtpClient().m_nReplyWaitMs = 400;
    auto send = [&](const char* subject) {
        CEmailMessage* m = NewMail(subject);
        account->FillSender(m->m_sender);
        auto* frame = static_cast<FakeFrame*>(account->Compose(nullptr));
        frame->message = m;
        frame->action = CIEmailComposeFrame::ActionSend;
        EXPECT_TRUE(account->OnComposeClosed(frame));
        return m;
    };

    CEmailMessage* first = send("第一封");
    // Starting the send reports progress at once, with the server's address.
    ASSERT_EQ(1u, progress.size());
    EXPECT_NE(std::string::npos, progress[0].find("正在发送")) << progress[0];
    EXPECT_NE(std::string::npos, progress[0].find("127.0.0.1")) << progress[0];
    // The first session is waiting on the silent server when the second mail is sent. That mail
    // must not join the stalled session.
    ASSERT_TRUE(events.RunUntil(
        [&] { return account->GetSmtpClient().m_nState == CSmtpProtocol::STATE_AUTH_USER; }));
    CEmailMessage* second = send("第二封");
    EXPECT_TRUE(account->IsMessageBusy(second));

    ASSERT_TRUE(events.RunUntil([&] { return told.size() == 1; }));
    EXPECT_NE(std::string::npos, told[0].find("1 封邮件没有发出")) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("服务器没有应答")) << told[0];
    // The last reply the client heard was 334. The failure text must name silence and not quote
    // that code.
    EXPECT_EQ(std::string::npos, WithoutPort(told[0], server.Port()).find("334")) << told[0];
    EXPECT_EQ(std::string::npos, told[0].find("拒绝")) << told[0];
    EXPECT_FALSE(account->IsMessageBusy(first));
    EXPECT_TRUE(account->IsMessageBusy(second)) << "the later mail waits for its own session";

    ASSERT_TRUE(events.RunUntil([&] { return told.size() == 2; }));
    // The second mail got a connection of its own, and it timed out the same way.
    EXPECT_EQ(2, server.Connections());
    EXPECT_NE(std::string::npos, told[1].find("1 封邮件没有发出")) << told[1];
    EXPECT_NE(std::string::npos, told[1].find("服务器没有应答")) << told[1];
    EXPECT_FALSE(account->IsMessageBusy(second));
    EXPECT_FALSE(account->GetSmtpClient().IsBusy());
    for (CEmailMessage* m : {first, second}) {
        EXPECT_EQ(1, m->GetState());
        EXPECT_EQ(account->FindBox(1), m->GetBox());
    }
    // Four texts: the first session starts, its text is cleared, the second session starts with
    // the same text, and that is cleared too.
    ASSERT_EQ(4u, progress.size());
    EXPECT_EQ("", progress[1]);
    EXPECT_EQ(progress[0], progress[2]);
    EXPECT_EQ("", progress[3]);
    // A short wait with no new connection shows that neither failed mail is tried again by itself.
    events.Settle(50);
    EXPECT_EQ(2, server.Connections()) << "no third session";
}

} // namespace
