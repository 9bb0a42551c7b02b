/*
 * Tests the sender account record: its defaults, the exact byte layout Store writes, round trips
 * through Load, and how loading treats send options, unstored phone fields, the lock flag, short
 * receive intervals, and truncated or randomly damaged input. FullSender builds an account with
 * every setting moved off its default and messages in two boxes. Most tests store an account and
 * load it into one constructed with FALSE, which has no sub-boxes of its own. Expected bytes are
 * assembled from Dword and Str pieces, so any change in field order or width shows as a mismatch.
 */
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/Checksum.h"
#include "sms/Sender.h"
#include "sms/tests/SmsTestSupport.h"

using namespace smstest;

namespace {

// An account with every setting away from its default and messages in two boxes.
std::unique_ptr<_CSender> FullSender() {
    auto sender = std::make_unique<_CSender>("张三");
    SSenderAccountRecord& r = sender->GetRecord();
    r.m_person.m_strText[SENDER_SIGNATURE] = "签名";
    r.m_person.m_strText[SENDER_EMAIL] = "z@example.com";
    r.m_person.m_strText[SENDER_ORGANISATION] = "单位";
    r.m_person.m_strText[SENDER_REMARKS] = "附注";
    r.m_person.m_dwValue = 1;
    r.m_mobile.m_strBrand = "品牌";
    // Stored as the dword 2 in the layout test below.
    r.m_mobile.m_nNetwork = SSenderMobileInfo::NETWORK_UNICOM_CDMA;
    r.m_mobile.m_strModel = "X1";
    r.m_mobile.m_strMobileNumber = "13800000000";
    r.m_servers.m_strSendServer = "send.example";
    r.m_servers.m_nSendPort = 80;
    r.m_servers.m_strRecvServer = "recv.example";
    r.m_servers.m_nRecvPort = 8080;
    r.m_servers.m_bRecvSameAsSend = FALSE;
    r.m_remote.m_strUserId = "10001";
    r.m_remote.m_strPassword = "pw";
    r.m_remote.m_nServerAction = SSenderRemoteAccount::ACTION_KEEP_AND_FORWARD;
    r.m_remote.m_bAppendSignature = FALSE;
    r.m_remote.m_bAppendOwnNumber = TRUE;
    r.m_remote.m_strSignature = "--张";
    // Receive after sending, and a bit of a later version.
    r.m_send.m_nOptions = SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND | 0x8;
    r.m_send.m_strGatewayLibrary = "gw.so";
    r.m_receive.m_bKeepServerCopy = TRUE;
    r.m_receive.m_bAutoReceive = TRUE;
    r.m_receive.m_nInterval = 30;
    // UNIT_SECONDS, SOUND_FILE and STORE_IN_BOTH appear in the layout as 1, 1 and 2.
    r.m_receive.m_nIntervalUnit = SSenderReceiveScheme::UNIT_SECONDS;
    r.m_receive.m_bPlaySound = FALSE;
    r.m_receive.m_nSoundChoice = SSenderReceiveScheme::SOUND_FILE;
    r.m_receive.m_strSoundFile = "a.wav";
    r.m_receive.m_nStoreNewIn = SSenderReceiveScheme::STORE_IN_BOTH;

    _CSmsBox& root = sender->GetRootSmsBox();
    // An unread message with a sender and a fixed time, filed in the first standard box.
    auto* received = new _CSms();
    received->SetState(_CSms::STATE_UNREAD);
    received->m_sender = CNameCodeString("李四", "139");
    received->SetTime(CTime(1700000000));
    root.GetSubBoxAt(0)->AddSms(received);
    auto* pending = new _CSms("主题");
    pending->SetState(_CSms::STATE_PENDING);
    pending->m_strContent = "内容";
    pending->m_bBatch = TRUE;
    pending->m_batchList.AddTail("137");
    // The pending message sits in a user box nested under the second standard box, so stored boxes
    // must keep their nesting.
    root.GetSubBoxAt(1)->AddSubBox("mine", CMsgBoxBase::BOX_USER)->AddSms(pending);

    // ModifyFlags takes the bits to clear, then the bits to set; FLAG_PASSWORD is stored as the
    // word 0x8000 in the layout test.
    sender->SetPasswordChecksum(CalcStringChecksum("secret"));
    sender->ModifyFlags(0, CMsgAccountBase::FLAG_PASSWORD);
    return sender;
}

} // namespace

TEST(SenderTest, NewAccountDefaults) {
    _CSender sender("张三");
    EXPECT_EQ(S(sender.GetName()), "张三");
    const SSenderAccountRecord& r = sender.GetRecord();
    EXPECT_EQ(r.m_pOwner, &sender);
    // The first text is the name given to the constructor (it is stored first in the layout), so
    // only the rest must be empty.
    for (int i = 1; i < SAccountPersonInfo::kTextCount; ++i)
        EXPECT_EQ(S(r.m_person.m_strText[i]), "");
    EXPECT_EQ(r.m_person.m_dwValue, 0u);
    EXPECT_EQ(r.m_mobile.m_nPhoneType, 0);
    EXPECT_EQ(r.m_mobile.m_nNetwork, 0);
    // Both ports default to 1234, and the receive server follows the send server.
    EXPECT_EQ(r.m_servers.m_nSendPort, 1234);
    EXPECT_EQ(r.m_servers.m_nRecvPort, 1234);
    EXPECT_TRUE(r.m_servers.m_bRecvSameAsSend);
    EXPECT_EQ(r.m_remote.m_nServerAction, 0);
    EXPECT_TRUE(r.m_remote.m_bAppendSignature);
    EXPECT_FALSE(r.m_remote.m_bAppendOwnNumber);
    EXPECT_EQ(r.m_send.m_nOptions, 0);
    EXPECT_FALSE(r.m_send.HasOption(SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND));
    EXPECT_FALSE(r.m_send.HasOption(SSenderSendScheme::OPTION_OUTBOX_ONLY));
    EXPECT_FALSE(r.m_receive.m_bKeepServerCopy);
    EXPECT_FALSE(r.m_receive.m_bAutoReceive);
    EXPECT_EQ(r.m_receive.m_nInterval, 1);
    EXPECT_EQ(r.m_receive.m_nIntervalUnit, 0);
    EXPECT_TRUE(r.m_receive.m_bPlaySound);
    EXPECT_EQ(r.m_receive.m_nSoundChoice, 0);
    EXPECT_EQ(r.m_receive.m_nStoreNewIn, 0);
    EXPECT_EQ(sender.GetFlags(), 0u);
    EXPECT_FALSE(sender.IsLocked());

    _CSmsBox& root = sender.GetRootSmsBox();
    EXPECT_EQ(sender.GetRootBox(), &root);
    EXPECT_EQ(S(root.GetName()), "");
    // The root has no name and type -1; its four standard children follow in order, typed 0 to 3
    // and owned by the account.
    EXPECT_EQ(root.GetBoxType(), -1);
    const char* names[] = {"收信箱", "发信箱", "已发信箱", "垃圾箱"};
    ASSERT_EQ(root.GetSubBoxCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(S(root.GetSubBoxAt(i)->GetName()), names[i]);
        EXPECT_EQ(root.GetSubBoxAt(i)->GetBoxType(), i);
        EXPECT_EQ(root.GetSubBoxAt(i)->GetOwner(), &sender);
    }

    // Constructing with FALSE builds no standard boxes, while creation through the runtime class
    // gives all four and an empty name.
    EXPECT_EQ(_CSender("", FALSE).GetRootSmsBox().GetSubBoxCount(), 0);
    std::unique_ptr<CObject> made(RUNTIME_CLASS(_CSender)->CreateObject());
    auto* created = DYNAMIC_DOWNCAST(_CSender, made.get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetRootSmsBox().GetSubBoxCount(), 4);
    EXPECT_EQ(S(created->GetName()), "");
}

TEST(SenderTest, RenameGoesToThePersonRecord) {
    _CSender sender("old");
    // GetName returns a reference into the person record, so assigning through it renames the
    // account.
    sender.GetName() = "new";
    EXPECT_EQ(S(sender.GetPersonInfo().m_strText[SENDER_NAME]), "new");
}

TEST(SenderTest, StoresSettingsBoxesFlagsAndChecksumInOrder) {
    auto sender = FullSender();
    Bytes settings = Cat({
        // Person: five texts, then the start-up flag.
        Str("张三"),
        Str("签名"),
        Str("z@example.com"),
        Str("单位"),
        Str("附注"),
        Dword(1),
        // Phone: brand, network, model, number.
        Str("品牌"),
        Dword(2),
        Str("X1"),
        Str("13800000000"),
        // Servers.
        Str("send.example"),
        Dword(80),
        Str("recv.example"),
        Dword(8080),
        Dword(0),
        // Web account.
        Str("10001"),
        Str("pw"),
        Dword(2),
        Dword(0),
        Dword(1),
        Str("--张"),
        // Sending.
        Dword(9),
        Str("gw.so"),
        // Receiving.
        Dword(1),
        Dword(1),
        Dword(30),
        Dword(1),
        Dword(0),
        Dword(1),
        Str("a.wav"),
        Dword(2),
    });
    // After the settings come the box tree exactly as storing the root box alone writes it, then
    // the flags word, then the password checksum.
    Bytes expected = Cat({settings, Store(sender->GetRootSmsBox()), Dword(0x8000),
                          Dword(CalcStringChecksum("secret"))});
    EXPECT_EQ(Store(*sender), expected);
}

TEST(SenderTest, RoundTripsWithEveryField) {
    auto sender = FullSender();
    Bytes bytes = Store(*sender);

    _CSender loaded("", FALSE);
    // A Load result of 0 is treated as success in every test here.
    EXPECT_EQ(Load(loaded, bytes), 0u);
    // Storing again gives the same bytes: every stored field came back. The lock bit is the
    // only addition.
    loaded.ModifyFlags(CMsgAccountBase::FLAG_LOCKED, 0);
    EXPECT_EQ(Store(loaded), bytes);
    EXPECT_EQ(S(loaded.GetName()), "张三");
    EXPECT_EQ(loaded.GetPasswordChecksum(), CalcStringChecksum("secret"));

    _CSmsBox& root = loaded.GetRootSmsBox();
    ASSERT_EQ(root.GetSubBoxCount(), 4);
    // The nested user box keeps its place under the second standard box and is reattached to the
    // loading account.
    _CSmsBox* mine = root.GetSubBoxAt(1)->GetSubBoxAt(0);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetOwner(), &loaded);
    POSITION pos = mine->GetFirstSmsPosition();
    _CSms* pending = mine->GetNextSms(pos);
    EXPECT_EQ(S(pending->m_strContent), "内容");
    // The one entry in the batch list gives the one recipient.
    EXPECT_EQ(pending->GetRecipientCount(), 1);
    EXPECT_EQ(root.CountSmsByState(_CSms::STATE_UNREAD, TRUE), 1);

    // An account made with its standard boxes ends with the file's boxes, not eight.
    _CSender made("", TRUE);
    // The standard boxes the constructor built do not survive: loading replaces them with the four
    // from the file.
    Load(made, bytes);
    EXPECT_EQ(made.GetRootSmsBox().GetSubBoxCount(), 4);
}

// The two send options live in the send scheme's word, which files of earlier versions hold
// as 0: such a file reads with both off, and a file written now keeps the layout they read.
TEST(SenderTest, SendOptionsRoundTripInTheWordEarlierFilesHoldAsZero) {
    // The earlier layout: an options word of 0, then the gateway library.
    const Bytes earlier = Cat({Dword(0), Str("gw.so")});
    SSenderSendScheme old;
    // Starting from all bits set shows that loading overwrites the whole word rather than merging
    // into it.
    old.m_nOptions = -1;
    ASSERT_EQ(Load(old, earlier), 0u);
    EXPECT_FALSE(old.HasOption(SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND));
    EXPECT_FALSE(old.HasOption(SSenderSendScheme::OPTION_OUTBOX_ONLY));
    EXPECT_EQ(S(old.m_strGatewayLibrary), "gw.so");
    EXPECT_EQ(Store(old), earlier) << "written back unchanged";

    struct Row {
        BOOL receive, outboxOnly;
        DWORD stored; // with the bit 0x100 of a later version, which is kept
    };
    // Each row starts from 0x103, so the setters must clear as well as set: FALSE, FALSE clears
    // bits 1 and 2 and leaves 0x100.
    const Row rows[] = {{FALSE, FALSE, 0x100}, {TRUE, FALSE, 0x101}, {FALSE, TRUE, 0x102},
                        {TRUE, TRUE, 0x103}};
    for (const Row& row : rows) {
        SSenderSendScheme scheme;
        ASSERT_EQ(Load(scheme, Cat({Dword(0x103), Str("")})), 0u);
        scheme.SetOption(SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND, row.receive);
        scheme.SetOption(SSenderSendScheme::OPTION_OUTBOX_ONLY, row.outboxOnly);
        const Bytes bytes = Store(scheme);
        EXPECT_EQ(bytes, Cat({Dword(row.stored), Str("")})) << row.stored;
        SSenderSendScheme back;
        ASSERT_EQ(Load(back, bytes), 0u);
        // The double negation compares BOOL values as plain truth, whatever nonzero value
        // HasOption returns.
        EXPECT_EQ(!!back.HasOption(SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND), !!row.receive);
        EXPECT_EQ(!!back.HasOption(SSenderSendScheme::OPTION_OUTBOX_ONLY), !!row.outboxOnly);
    }
}

TEST(SenderTest, PhoneTypeAndRemarksAreNotStored) {
    _CSender sender("a");
    SSenderMobileInfo& mobile = sender.GetMobileInfo();
    mobile.m_nPhoneType = SSenderMobileInfo::PHONE_ENGLISH;
    mobile.m_strRemarks = "note";
    mobile.m_strBrand = "b";
    mobile.m_nNetwork = 1;
    mobile.m_strModel = "m";
    mobile.m_strMobileNumber = "n";
    Bytes bytes = Store(sender);

    _CSender loaded("", FALSE);
    // Stale values are set before loading to show that loading resets these two fields to
    // PHONE_CHINESE and empty instead of leaving them.
    loaded.GetMobileInfo().m_nPhoneType = SSenderMobileInfo::PHONE_ENGLISH;
    loaded.GetMobileInfo().m_strRemarks = "stale";
    Load(loaded, bytes);
    const SSenderMobileInfo& back = loaded.GetMobileInfo();
    EXPECT_EQ(back.m_nPhoneType, SSenderMobileInfo::PHONE_CHINESE);
    EXPECT_EQ(S(back.m_strRemarks), "");
    EXPECT_EQ(S(back.m_strBrand), "b");
    EXPECT_EQ(back.m_nNetwork, 1);
    EXPECT_EQ(S(back.m_strModel), "m");
    EXPECT_EQ(S(back.m_strMobileNumber), "n");
}

TEST(SenderTest, PasswordProtectedAccountOpensLocked) {
    // Pairs of saved and loaded flags: a saved 0x8000 gains 0x4000 on loading (0x8001 becomes
    // 0xC001), while 0x4000 alone is kept as it is.
    const std::pair<DWORD, DWORD> rows[] = {
        {0, 0}, {0x4000, 0x4000}, {0x8000, 0xC000}, {0xC000, 0xC000}, {0x8001, 0xC001}};
    for (const auto& [saved, loadedFlags] : rows) {
        _CSender sender("a");
        // Clearing every bit first makes the saved word exactly the row's value.
        sender.ModifyFlags(~0u, saved);
        _CSender loaded("", FALSE);
        Load(loaded, Store(sender));
        EXPECT_EQ(loaded.GetFlags(), loadedFlags) << std::hex << saved;
        // A locked account is expected only when 0x8000 was saved, even in rows whose loaded flags
        // hold 0x4000.
        EXPECT_EQ(!!loaded.IsLocked(), (saved & 0x8000) != 0) << std::hex << saved;
    }
}

TEST(SenderTest, ReceiveIntervalHasAMinimum) {
    struct Row {
        int interval;
        int unit;
        int expected;
    };
    // Seconds have a floor of 5 and minutes a floor of 1: 2 seconds becomes 5, 7 seconds stays 7,
    // and 0 or -4 minutes becomes 1.
    const Row rows[] = {{2, SSenderReceiveScheme::UNIT_SECONDS, 5},
                        {7, SSenderReceiveScheme::UNIT_SECONDS, 7},
                        {2, SSenderReceiveScheme::UNIT_MINUTES, 2},
                        {0, SSenderReceiveScheme::UNIT_MINUTES, 1},
                        {-4, SSenderReceiveScheme::UNIT_MINUTES, 1}};
    for (const Row& row : rows) {
        SSenderReceiveScheme scheme;
        scheme.m_nInterval = row.interval;
        scheme.m_nIntervalUnit = row.unit;
        // What the page stores.
        SSenderReceiveScheme applied = scheme;
        applied.ApplyMinimumInterval();
        EXPECT_EQ(applied.m_nInterval, row.expected) << row.interval << "/" << row.unit;
        // A file that holds a shorter interval cannot make the receiver poll without pause.
        SSenderReceiveScheme loaded;
        // The scheme is stored without the minimum, so this checks that Load applies the floor
        // itself.
        Load(loaded, Store(scheme));
        EXPECT_EQ(loaded.m_nInterval, row.expected) << row.interval << "/" << row.unit;
    }
}

TEST(SenderTest, MoveSmsToStateBoxFilesByState) {
    struct Row {
        int state;
        const char* box; // null: refused, no box of that type
    };
    // States 0 to 2 go to the second standard box, 3 to the third and 4 and 5 to the first; 6 and
    // 7 are refused.
    const Row rows[] = {{0, "发信箱"}, {1, "发信箱"}, {2, "发信箱"}, {3, "已发信箱"},
                        {4, "收信箱"}, {5, "收信箱"}, {6, nullptr},  {7, nullptr}};
    for (const Row& row : rows) {
        _CSender sender("a");
        // The holding box is the message's starting parent: a successful move must leave it empty,
        // and a refused one must leave the message in it.
        _CSmsBox holding("holding");
        auto* sms = new _CSms();
        sms->SetState(row.state);
        holding.AddSms(sms);
        EXPECT_EQ(!!sender.MoveSmsToStateBox(sms), row.box != nullptr) << row.state;
        if (row.box != nullptr) {
            EXPECT_EQ(S(sms->GetBox()->GetName()), row.box) << row.state;
            EXPECT_EQ(holding.GetSmsCount(), 0);
        } else {
            EXPECT_EQ(sms->GetBox(), &holding) << row.state;
        }
    }

    // Without the standard boxes there is nowhere to file.
    _CSender bare("", FALSE);
    // A message in no box, given to an account without boxes, and a null pointer, must both be
    // refused.
    _CSms loose;
    loose.SetState(_CSms::STATE_UNREAD);
    EXPECT_FALSE(bare.MoveSmsToStateBox(&loose));
    EXPECT_FALSE(bare.MoveSmsToStateBox(nullptr));
}

TEST(SenderTest, TruncatedFileFailsAtEveryLength) {
    // Every proper prefix of a full account's bytes must fail with end of file.
    ExpectEveryTruncationFails<_CSender>(Store(*FullSender()),
                                         [] { return std::make_unique<_CSender>("", FALSE); });
}

TEST(SenderTest, DamagedFilesLoadOrFailCleanly) {
    const Bytes whole = Store(*FullSender());
    // A fixed seed makes every round repeat the same damage, so a failing round can be reproduced.
    std::mt19937 random(20240601);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = whole;
        // One to four bytes per round are overwritten with random values.
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        _CSender sender("", FALSE);
        // Either outcome is fine; what matters is no crash, no leak and no huge allocation.
        int cause = LoadFailure(sender, bytes);
        // Only -1 or the two archive causes pass; any other cause fails the round and prints its
        // number.
        EXPECT_TRUE(cause == -1 || cause == CArchiveException::endOfFile ||
                    cause == CArchiveException::badIndex)
            << "round " << round << " cause " << cause;
    }
}
