/*
 * Tests a sender document end to end. The first test saves a document that holds an account name,
 * a web user id, one unread message in the first standard box and an added user box. It checks the
 * file's first four bytes, then reopens the file into a document constructed with FALSE and
 * compares what came back. The second test runs four ways of freeing a shown message or box. It
 * checks that the document's current message and box are cleared while a second document's stay.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/OsPath.h"
#include "platform/base/tests/TempFolder.h"
#include "sms/SenderDoc.h"

namespace {

TEST(SenderDoc, FileSavedAndOpenedAgainHoldsTheSameAccountBoxesAndMessages) {
    test_folders::TempDir dir;
    // OnSaveDocument and OnOpenDocument take a program path, so the temporary file's OS path is
    // converted first.
    const CString path = ProgramPathFromOsPath((dir.path() / "account.sdr").string());
    {
        // The block destroys the saving document before the file is read, so the checks below see
        // only what OnSaveDocument wrote.
        CSenderDoc doc;
        doc.GetSender().GetName() = "张三";
        doc.GetSender().GetRecord().m_remote.m_strUserId = "13800138000";
        // The message is never deleted here: AddSms hands it to the first standard box of the
        // document's tree.
        auto* sms = new _CSms("问候");
        sms->m_strContent = "晚上见";
        sms->SetState(_CSms::STATE_UNREAD);
        doc.GetRootBox().GetSubBoxAt(0)->AddSms(sms);
        doc.GetRootBox().AddSubBox("我的箱", _CSmsBox::BOX_USER);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    std::ifstream file(dir.path() / "account.sdr", std::ios::binary);
    char version[4] = {};
    file.read(version, 4);
    // The exact leading bytes pin the format word the save writes, so a format change shows up
    // here.
    EXPECT_EQ(std::string("\x3c\x00\x01\x00", 4), std::string(version, 4));

    CSenderDoc loaded(FALSE);
    ASSERT_TRUE(loaded.OnOpenDocument(path));
    EXPECT_STREQ("张三", loaded.GetSender().GetName());
    EXPECT_STREQ("13800138000", loaded.GetSender().GetRecord().m_remote.m_strUserId);
    _CSmsBox& root = loaded.GetRootBox();
    // Five is the four standard boxes plus the user box added after them, which is why it is found
    // at index 4.
    ASSERT_EQ(5, root.GetSubBoxCount());
    EXPECT_STREQ("我的箱", root.GetSubBoxAt(4)->GetName());
    ASSERT_EQ(1, root.GetSubBoxAt(0)->GetSmsCount());
    POSITION pos = root.GetSubBoxAt(0)->GetFirstSmsPosition();
    _CSms* sms = root.GetSubBoxAt(0)->GetNextSms(pos);
    EXPECT_STREQ("晚上见", sms->m_strContent);
    EXPECT_EQ(_CSms::STATE_UNREAD, sms->GetState());
}

// Whatever frees the message or box a document shows, the document lets go of it, so that no
// view reads freed memory on its next update; another document's current message stays.
TEST(SenderDoc, ADocumentLetsGoOfItsCurrentMessageAndBoxWhenTheyAreFreed) {
    // how labels the case through SCOPED_TRACE, boxGoes says whether the box itself is freed, and
    // free performs the freeing.
    struct Case {
        const char* how;
        bool boxGoes;
        std::function<void(_CSmsBox& root, _CSmsBox& box, _CSms* sms)> free;
    } cases[] = {
        {"box emptied", false, [](_CSmsBox&, _CSmsBox& box, _CSms*) { box.DeleteAllSms(); }},
        {"message deleted", false,
         [](_CSmsBox&, _CSmsBox& box, _CSms* sms) { box.RemoveMessage(sms, TRUE); }},
        {"box deleted", true,
         [](_CSmsBox& root, _CSmsBox& box, _CSms*) { root.RemoveSubgroup(&box, TRUE); }},
        {"whole tree emptied", true, [](_CSmsBox& root, _CSmsBox&, _CSms*) { root.RemoveAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Fresh documents for each case, so one case's freed objects cannot leak into the next.
        CSenderDoc doc, other;
        _CSmsBox* box = doc.GetRootBox().AddSubBox("我的箱", _CSmsBox::BOX_USER);
        auto* sms = new _CSms("问候");
        box->AddSms(sms);
        auto* kept = new _CSms("留下");
        other.GetRootBox().GetSubBoxAt(0)->AddSms(kept);
        doc.SetCurrentBox(box);
        doc.SetCurrentMessage(sms);
        other.SetCurrentBox(other.GetRootBox().GetSubBoxAt(0));
        other.SetCurrentMessage(kept);

        c.free(doc.GetRootBox(), *box, sms);
        EXPECT_EQ(nullptr, doc.GetCurrentMessageObject());
        // Only the two cases that free the box expect the current box cleared; emptying a box or
        // deleting one message keeps it.
        EXPECT_EQ(c.boxGoes ? nullptr : static_cast<CObject*>(box), doc.GetCurrentBoxObject());
        // The second document's message lives in a different tree, so freeing in the first must
        // leave it current.
        EXPECT_EQ(static_cast<CObject*>(kept), other.GetCurrentMessageObject());
        EXPECT_NE(nullptr, other.GetCurrentBoxObject());
    }
}

} // namespace
