// The compose frame driven as a person does: typing, Ctrl+S, dropping files and folders, closing
// with and without changes, and the mails it hands to its account.
#include "MailUiTestSupport.h"

#include "mail/tests/ScriptedServer.h"
#include "platform/gui/ShellServices.h"

#include <QClipboard>

namespace {

class ComposeFrameTest : public MailUiTest {
protected:
    // The controls are looked up by id in the header bar, so each id must belong to a child of
    // that bar.
    CWnd* Field(CEditEmailFrame* f, UINT id) { return f->GetHeaderBar().GetDlgItem(id); }
    CWnd* Body(CEditEmailFrame* f) { return &f->GetBodyView()->GetEditCtrl(); }
    void Fill(CEditEmailFrame* f) {
        Type(Field(f, CEditEmailHeaderBar::IDC_TO), "li@example.com; Wang <wang@example.com>");
        Type(Field(f, CEditEmailHeaderBar::IDC_CC), "cc@example.com");
        Type(Field(f, CEditEmailHeaderBar::IDC_BCC), "hidden@example.com");
        TypeHanzi(Field(f, CEditEmailHeaderBar::IDC_SUBJECT), "周报");
        TypeHanzi(Body(f), "你好");
        QTest::keyClick(Body(f)->GetWidget(), Qt::Key_Return);
        Type(Body(f), "line 2");
    }
    // The key goes to the body's widget, and Pump() follows so that the save it starts is done
    // before the caller checks the store.
    void CtrlS(CEditEmailFrame* f) {
        QTest::keyClick(Body(f)->GetWidget(), Qt::Key_S, Qt::ControlModifier);
        Pump();
    }
    // Counts records in the account's database, not mails in a box, so rewriting the same mail
    // must leave it at 1.
    int Stored() { return account->GetDatabase().GetCount(); }
};

TEST_F(ComposeFrameTest, TypedFieldsAreSavedByCtrlSWhileTheFrameStaysOpenAndTwiceStoresOnce) {
    CEditEmailFrame* f = Compose();
    ASSERT_NE(nullptr, f);
    // The handle is kept so that ::IsWindow can test the frame later without dereferencing f after
    // a close may have destroyed it.
    const HWND hFrame = f->m_hWnd;
    Fill(f);
    CtrlS(f);
    ASSERT_TRUE(::IsWindow(hFrame));
    EXPECT_TRUE(shown.empty());
    CEmailMessage* m = f->GetComposeMessage();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, m->GetState());
    EXPECT_EQ(&Box(1), m->GetBox());
    EXPECT_EQ(1, Stored());
    const DWORD id = m->GetRecordId();
    EXPECT_EQ(2, m->GetRecipients(CEmailMessage::KIND_TO)->GetCount());
    EXPECT_EQ("wang@example.com", S(m->GetRecipients(CEmailMessage::KIND_TO)->GetAt(1)->m_strAddress));
    EXPECT_EQ(1, m->GetRecipients(CEmailMessage::KIND_BCC)->GetCount());
    EXPECT_EQ("周报", S(m->m_strSubject));
    EXPECT_EQ("你好\r\nline 2", S(m->GetPlainText()));
    EXPECT_EQ("me@example.com", S(m->m_sender.m_strAddress));
    EXPECT_EQ("Quillmar", S(m->m_strMailer));
    // A plain text without attachments is stored as a non-MIME mail; compare the dropped-files
    // test, where attachments make it MIME.
    EXPECT_FALSE(m->IsMime());
    EXPECT_FALSE(f->IsChanged());

    // Changed and saved again: the same record is rewritten.
    Type(Field(f, CEditEmailHeaderBar::IDC_SUBJECT), " v2");
    EXPECT_TRUE(f->IsChanged());
    CtrlS(f);
    EXPECT_EQ(1, Stored());
    EXPECT_EQ(1, Box(1).GetMessageCount());
    // The same record id proves the second save rewrote the first record instead of adding one.
    EXPECT_EQ(id, f->GetComposeMessage()->GetRecordId());

    // Nothing changed since: closing asks nothing, and the mail is kept as saved.
    f->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_TRUE(shown.empty());
    // The account is dropped and opened again from its folder, so the " v2" subject must have
    // reached the stored data, not just memory.
    account.reset();
    CEmailAccount again;
    ASSERT_TRUE(again.Open(Folder()));
    CEmailMessage* back = again.GetMessage(id);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("周报 v2", S(back->m_strSubject));
    EXPECT_EQ(1, back->GetState());
}

TEST_F(ComposeFrameTest, OpeningAStoredMailShowsItAndOneMailHasOneFrame) {
    MakeFile("files/a.txt");
    auto* m = new CEmailMessage;
    m->AddRecipients("李四 <li@example.com>, b@example.com", CEmailMessage::KIND_TO);
    m->AddRecipients("c@example.com", CEmailMessage::KIND_CC);
    m->m_strSubject = "旧邮件";
    m->SetText("正文");
    m->AddAttachment(P("files/a.txt"));
    m->SetState(1);
    ASSERT_TRUE(account->SaveMessage(m));
    CEditEmailFrame* f = Compose(m);
    ASSERT_NE(nullptr, f);
    // A second Compose for the same mail returns the frame already open, and the account still
    // counts one frame.
    EXPECT_EQ(f, Compose(m));
    EXPECT_EQ(1, account->GetComposeFrameCount());
    EXPECT_TRUE(account->IsMessageBusy(m));
    // The recipients were added with a comma but are shown joined by "; ".
    EXPECT_EQ("李四 <li@example.com>; b@example.com",
              S(f->GetHeaderBar().GetField(CEditEmailHeaderBar::IDC_TO)));
    EXPECT_EQ("c@example.com", S(f->GetHeaderBar().GetField(CEditEmailHeaderBar::IDC_CC)));
    EXPECT_EQ("正文", S(f->GetBodyView()->GetText()));
    EXPECT_EQ(1, f->GetFileList().GetItemCount());
    EXPECT_TRUE(f->GetAttachBar().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(f->IsChanged());
    // Saved again from its frame, the mail keeps one attachment, not two.
    EXPECT_TRUE(f->SaveNow());
    EXPECT_EQ(1, m->GetAttachmentCount());
    EXPECT_TRUE(m->IsMime());
}

TEST_F(ComposeFrameTest, DroppedFoldersAndFilesBecomeTheAttachmentsOfAMimeMail) {
    MakeFile("drop/one.txt", "1");
    MakeFile("drop/sub/two.bin", "22");
    MakeFile("single.txt", "3");
    // A path longer than the classic 260 characters is taken whole.
    const std::string longDir = "long/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    MakeFile((longDir + "/far.txt").c_str(), "4");
    CEditEmailFrame* f = Compose();
    ASSERT_NE(nullptr, f);
    // The attachment bar stays hidden until something is attached.
    EXPECT_FALSE(f->GetAttachBar().GetStyle() & WS_VISIBLE);
    Type(Field(f, CEditEmailHeaderBar::IDC_TO), "li@example.com");
    Type(Body(f), "short");
    CStringArray paths;
    paths.Add(P("drop"));
    paths.Add(P("single.txt"));
    // This file is already under the dropped folder, so it must not be added again. Four items are
    // expected: one.txt and sub/two.bin from the folder (subfolders included), single.txt and
    // far.txt.
    paths.Add(P("drop/one.txt")); // already brought by its folder
    paths.Add(P((longDir + "/far.txt").c_str()));
    ASSERT_GT(paths[3].GetLength(), 260);
    // AfxMakeDrop builds the drop handle for these paths at point (20, 20), which WM_DROPFILES
    // takes as its WPARAM.
    f->SendMessage(WM_DROPFILES, (WPARAM)AfxMakeDrop(paths, POINT{20, 20}), 0);
    Pump();
    EXPECT_TRUE(f->GetAttachBar().GetStyle() & WS_VISIBLE);
    ASSERT_EQ(4, f->GetFileList().GetItemCount());
    EXPECT_EQ(S(paths[3]), S(f->GetFileList().GetPath(3)));
    EXPECT_TRUE(f->IsChanged());
    TypeHanzi(Field(f, CEditEmailHeaderBar::IDC_SUBJECT), "附件");
    f->MoveWindow(0, 0, 760, 520);
    Pump();
    f->SaveScreenshot(ScreenPath("mail-compose").c_str());

    const HWND hFrame = f->m_hWnd;
    // Keeping the draft closes the frame and stores the mail in Box(1) with state 0.
    f->SendMessage(WM_COMMAND, CEditEmailFrame::ID_SAVE_DRAFT, 0);
    Pump();
    EXPECT_FALSE(::IsWindow(hFrame));
    ASSERT_EQ(1, Box(1).GetMessageCount());
    POSITION pos = Box(1).GetFirstMessagePosition();
    auto* m = dynamic_cast<CEmailMessage*>(Box(1).GetNextMessage(pos));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0, m->GetState());
    EXPECT_TRUE(m->IsMime()); // a short plain text, but with attachments
    EXPECT_EQ(4, m->GetAttachmentCount());
    EXPECT_EQ("short", S(m->GetPlainText()));
    CString body;
    ASSERT_TRUE(m->FormatMessage(body));
    EXPECT_NE(-1, body.Find("multipart/mixed"));
    EXPECT_NE(-1, body.Find("NA==")); // the long path's file, read whole
}

TEST_F(ComposeFrameTest, ClosingWithChangesAsksAndEachAnswerDoesWhatItSays) {
    // answer is the reply given to the question; viaCommand picks ID_CLOSE over WM_CLOSE; open is
    // whether the frame should survive; stored is how many mails the box should gain.
    struct Case {
        int answer;
        bool viaCommand;
        bool open;
        int stored;
    } cases[] = {
        {IDYES, false, false, 1},
        {IDNO, false, false, 0},
        {IDCANCEL, false, true, 0},
        {IDYES, true, false, 1},
        {IDCANCEL, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << (c.viaCommand ? " command" : " close box"));
        const int before = Box(1).GetMessageCount();
        CEditEmailFrame* f = Compose();
        ASSERT_NE(nullptr, f);
        const HWND hFrame = f->m_hWnd;
        Type(Body(f), "draft text");
        shown.clear();
        // Clearing shown and queuing a single answer makes c.answer the reply to the one question
        // expected.
        answers = {c.answer};
        if (c.viaCommand)
            f->SendMessage(WM_COMMAND, CEditEmailFrame::ID_CLOSE, 0);
        else
            f->SendMessage(WM_CLOSE);
        Pump();
        ASSERT_EQ(1u, shown.size());
        // Masking with 0xFF keeps the button set and the icon and drops the higher default-button
        // and modality bits.
        EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION), shown[0].type & 0xFF);
        EXPECT_EQ(c.open, (bool)::IsWindow(hFrame));
        // Measured as a difference, because earlier cases have already stored mails in the box.
        EXPECT_EQ(c.stored, Box(1).GetMessageCount() - before);
        if (c.stored) {
            POSITION pos = Box(1).GetFirstMessagePosition();
            CContent* last = nullptr;
            // The newly stored mail is taken to be the last one in the box, and it must be a draft
            // (state 0).
            while (pos != nullptr)
                last = Box(1).GetNextMessage(pos);
            EXPECT_EQ(0, dynamic_cast<CEmailMessage*>(last)->GetState());
        }
        if (c.open) {
            // A cancelled close leaves the frame open with changes, so it is closed with IDNO.
            // This way the next case starts without a frame, as the final frame count of 0
            // requires.
            answers = {IDNO};
            f->SendMessage(WM_CLOSE);
            Pump();
            EXPECT_FALSE(::IsWindow(hFrame));
        }
    }
    EXPECT_EQ(0, account->GetComposeFrameCount());
}

TEST_F(ComposeFrameTest, AMailThatCannotGoOrCannotBeStoredKeepsItsFrameOpenAndSaysWhy) {
    CEditEmailFrame* f = Compose();
    ASSERT_NE(nullptr, f);
    const HWND hFrame = f->m_hWnd;
    Type(Body(f), "text");
    // With the To field empty, the send is refused: one message is shown, the frame stays and
    // nothing is stored.
    f->SendMessage(WM_COMMAND, CEditEmailFrame::ID_SEND, 0);
    Pump();
    ASSERT_TRUE(::IsWindow(hFrame));
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE("", S(shown[0].text));
    EXPECT_EQ(0, Stored());

    // The account's data cannot be written: neither sending nor Ctrl+S loses the mail.
    Type(Field(f, CEditEmailHeaderBar::IDC_TO), "li@example.com");
    // Once the database is closed, every write fails, which drives the failure path of both Send
    // and Ctrl+S.
    account->GetDatabase().Close();
    shown.clear();
    f->SendMessage(WM_COMMAND, CEditEmailFrame::ID_SEND, 0);
    Pump();
    ASSERT_TRUE(::IsWindow(hFrame));
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("没有保存"));
    EXPECT_NE(nullptr, f->GetComposeMessage());
    // A mail that could not be stored must not be queued for sending either.
    EXPECT_FALSE(account->GetSmtpClient().IsQueued(f->GetComposeMessage()));
    shown.clear();
    CtrlS(f);
    ASSERT_TRUE(::IsWindow(hFrame));
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("没有保存"));
    // The frame still counts as changed, so closing it would still ask.
    EXPECT_TRUE(f->IsChanged());
}

// Whatever is typed in a recipient field either gets the mail or stops it: recipients typed one
// after another without a separator each get it, and a piece that servers refuse keeps the frame
// open with a message that names it (shortened when long, on a character boundary) and says why.
// An SMTP path holds 256 bytes, so an address of 254 bytes goes and one of 255 is too long.
TEST_F(ComposeFrameTest, EveryTypedRecipientGetsTheMailOrIsNamedWhenItIsRefused) {
    mailtest::ScriptedServer server(
        [&server](mailtest::ServerPeer& peer, int) { mailtest::TakeEverything(server, peer); });
    // The account sends through the local scripted server, which accepts every session it gets.
    account->m_smtpServer.m_dwPort = server.Port();
    account->m_smtpServer.m_dwAuthMode = 0;
    // A local part of 64 bytes at a domain of labels of 50 (the last up to 51).
    const auto address = [](int length) {
        std::string domain;
        while (static_cast<int>(domain.size()) < length - 65)
            domain += domain.size() % 51 == 50 ? '.' : 'd';
        domain.back() = 'd';
        return std::string(64, 'l') + "@" + domain;
    };
    ASSERT_EQ(254u, address(254).size());
    ASSERT_EQ(255u, address(255).size());
    // Over a megabyte, far past the 1000 bytes that switch a case to pasting.
    const std::string huge = address(1 << 20);
    // Forty 王 after a letter: the first 60 bytes end inside the thirtieth.
    std::string hanzi = "l";
    for (int i = 0; i < 40; ++i)
        hanzi += "王";
    const std::string noAddress = "中没有可用的邮件地址", tooLong = "的邮件地址太长",
                      comma = "的邮件地址中有逗号或分号";
    const struct {
        std::string to;
        std::vector<std::string> sentTo; // empty: refused
        std::string named;               // the piece named, and why it is refused
    } cases[] = {
        {"王 <a@example.com> 喆 <b@example.com>", {"a@example.com", "b@example.com"}, ""},
        {"<a@example.com> and b@example.com", {}, "“and b@example.com”" + noAddress},
        {"li <" + address(254) + ">", {address(254)}, ""},
        {"li <" + address(255) + ">", {}, "“li <" + address(255).substr(0, 56) + "…”" + tooLong},
        {huge, {}, "“" + huge.substr(0, 60) + "…”" + tooLong},
        {hanzi, {}, "“" + hanzi.substr(0, 59) + "…”" + noAddress},
        {"x <a@example.com,>", {}, "“x <a@example.com,>”" + comma},
        {"<;x@example.com>", {}, "“<;x@example.com>”" + comma},
    };
    int sessions = 0;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.substr(0, 80));
        CEditEmailFrame* f = Compose();
        ASSERT_NE(nullptr, f);
        const HWND hFrame = f->m_hWnd;
        CWnd* to = Field(f, CEditEmailHeaderBar::IDC_TO);
        const bool paste = c.to.size() > 1000;
        if (paste) {
            // Pasted, as so long a text would be; the field keeps what it can hold.
            QApplication::clipboard()->setText(QString::fromLatin1(c.to.data(), (int)c.to.size()));
            QTest::keyClick(to->GetWidget(), Qt::Key_V, Qt::ControlModifier);
        } else if (std::all_of(c.to.begin(), c.to.end(), [](char ch) { return ch > 0; })) {
            Type(to, c.to.c_str());
        } else {
            TypeHanzi(to, c.to.c_str());
        }
        const std::string typed = S(f->GetHeaderBar().GetField(CEditEmailHeaderBar::IDC_TO));
        if (paste)
            ASSERT_TRUE(typed.size() > 1000 && c.to.compare(0, typed.size(), typed) == 0)
                << typed.size() << " bytes: " << typed.substr(0, 80);
        else
            ASSERT_EQ(c.to, typed);
        Type(Body(f), "text");
        shown.clear();
        f->SendMessage(WM_COMMAND, CEditEmailFrame::ID_SEND, 0);
        Pump();
        if (c.sentTo.empty()) {
            ASSERT_TRUE(::IsWindow(hFrame));
            ASSERT_EQ(1u, shown.size());
            EXPECT_NE(-1, shown[0].text.Find(c.named.c_str())) << S(shown[0].text);
            // Even for the megabyte input, the message stays under 300 characters.
            EXPECT_LT(shown[0].text.GetLength(), 300);
            answers = {IDNO};
            f->SendMessage(WM_CLOSE);
            Pump();
            EXPECT_FALSE(::IsWindow(hFrame));
            continue;
        }
        // A send that goes closes the frame. Waiting until the server has seen one QUIT per
        // session means each session is finished before the next case starts.
        EXPECT_FALSE(::IsWindow(hFrame));
        ++sessions;
        for (const std::string& a : c.sentTo)
            expected.push_back("RCPT TO:<" + a + ">");
        ASSERT_TRUE(WaitFor([&] {
            const auto notes = server.Notes();
            return std::count(notes.begin(), notes.end(), "QUIT") == sessions;
        })) << testing::PrintToString(server.Notes());
    }
    std::vector<std::string> recipients;
    // All RCPT TO lines, in order, must equal the expected list: one for each address that went,
    // and none from any refused case.
    for (const std::string& note : server.Notes())
        if (note.rfind("RCPT TO:", 0) == 0)
            recipients.push_back(note);
    EXPECT_EQ(expected, recipients);
}

} // namespace
