/*
 * Sends messages and keeps the messages received. Sending goes by the phone agent, the gateway or
 * a direct link. SendSms splits a message into parts and tries each recipient with
 * SendToRecipient, which calls SendPart or SendDirectPart. FileSendResults then puts the original
 * and any split or leftover copies into the right boxes. BeginSend and EndSend open and close a
 * run, and receives that the phone asks for during a run wait until EndSend. Received messages
 * gather in a holding box and are written to a store file shared with other running copies under a
 * file lock, with m_written and m_handed tracking which of them are ours.
 */
#include "links/CommDevice.h"
#include "links/InstantMessage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "core/HanziString.h"
#include "links/ReceivedSmsReply.h"
#include "links/SmsWordLists.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/ModuleDir.h"
#include "platform/base/OsPath.h"
#include "platform/base/Profile.h"
#include "sms/SenderDoc.h"

namespace {

// Each default is also the cap in GetSmsMaxSizes: a profile value of 1 or more is kept only up to
// it, and a lower value is replaced by it.
constexpr int kWideMaxDefault = 70;
constexpr int kAnsiMaxDefault = 160;

// The phone's settings in the profile (the section also names the device of each port).
constexpr const char* kPhoneSection = COMM_PORT_PROFILE_SECTION;
// Key names under kPhoneSection; InitAgent reads them and SaveAgentSettings writes the same keys
// back.
constexpr const char* kPhonePort = "Port";
constexpr const char* kPhoneBaud = "BaudRate";
constexpr const char* kPhoneCentre = "ServiceCentre";
constexpr const char* kPhoneAutoConnect = "AutoConnect";
constexpr const char* kPhoneAutoCentre = "AutoGetServiceCentre";

// Every stored field of a message, one after another: what tells the store's messages apart.
std::string StoredKey(const _CSms& sms) {
    // Each text field ends with the 0x1f separator, so adjoining fields cannot run together:
    // "ab"+"c" and "a"+"bc" give different keys. Two messages that match in every field give the
    // same key, which is why the store code counts keys in multisets.
    std::string key;
    auto add = [&key](const CString& text) {
        key.append(text.GetString(), static_cast<size_t>(text.GetLength()));
        key += '\x1f';
    };
    add(sms.m_sender.m_str);
    add(sms.m_strSubject);
    add(sms.m_strContent);
    add(sms.m_recipient.m_str);
    for (POSITION pos = sms.m_batchList.GetHeadPosition(); pos;)
        add(sms.m_batchList.GetNext(pos));
    // The numeric fields come last, joined by commas; the time is its seconds value.
    key += std::to_string(sms.m_bBatch) + ',' + std::to_string(sms.GetState()) + ',' +
           std::to_string(sms.m_nKind) + ',' + std::to_string(sms.m_nSize) + ',' +
           std::to_string(sms.GetTime().GetTime());
    return key;
}

// Year and month must both match, so March of two different years is not the same month.
BOOL SameMonth(const CTime& a, const CTime& b) {
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth();
}

// The store read or written as a sender file; a failure is kept as text for the manager to
// report instead of being shown by the document.
class CIncomingStoreDoc : public CSenderDoc {
public:
    explicit CIncomingStoreDoc(BOOL bStandardBoxes) : CSenderDoc(bStandardBoxes) {}
    // Keeps the exception's own message, or a fixed text when there is no exception or it gives no
    // message, in m_strFailure. The store code then puts that text into the error it reports
    // through the host.
    void ReportSaveLoadException(LPCTSTR, CException* e, BOOL, UINT) override {
        TCHAR text[512] = "";
        if (e && e->GetErrorMessage(text, sizeof text))
            m_strFailure = text;
        else
            m_strFailure = "文件无法读写";
    }
    CString m_strFailure;
};

// Holds the lock that two running copies of the program take around the store.
class CStoreLock {
public:
    // Creates the Sms folder under the module folder and opens its lock file, then waits for an
    // exclusive flock, trying again only when a signal interrupts the wait. If the file cannot be
    // opened, m_fd stays -1 and the destructor has nothing to close.
    CStoreLock() {
        std::filesystem::path folder = OsPathFromProgramPath(GetModuleDirectory() + "\\Sms");
        CreatePrivateFolders(folder);
        m_fd = open((folder / "incoming.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Closing the descriptor ends the flock, so the lock lasts exactly as long as this object.
    ~CStoreLock() {
        if (m_fd >= 0)
            close(m_fd); // releases the lock
    }
    // Copying is deleted so the descriptor is closed only once.
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;

private:
    int m_fd = -1;
};

BOOL IncomingFileExists(const CString& path) {
    // The error_code overload turns a failed check into FALSE instead of an exception.
    std::error_code ec;
    return std::filesystem::exists(OsPathFromProgramPath(path), ec);
}

// Puts an unreadable store aside so that what it holds is not lost; answers the text the user
// is told.
CString KeepDamagedStore(const CString& path, const CString& reason) {
    // Renames the file to its own name plus ".bad". If the rename fails, ec is set and the text
    // asks the user to check the file; otherwise the text names the new file.
    std::error_code ec;
    std::filesystem::path from = OsPathFromProgramPath(path);
    std::filesystem::path to = from;
    to += ".bad";
    std::filesystem::rename(from, to, ec);
    CString text;
    const CString shown = DisplayPathFromProgramPath(path);
    if (ec)
        text.Format("收到的短信存放文件“%s”无法读取(%s)，请检查该文件。", shown.GetString(),
                    reason.GetString());
    else
        text.Format("收到的短信存放文件“%s”无法读取(%s)，已改名保存为“%s.bad”。", shown.GetString(),
                    reason.GetString(), shown.GetString());
    return text;
}

} // namespace

// A run treats these results as final. SendSms stops trying further batch recipients, SendPart
// returns the stored result again without sending, and SendPendingInBox stops at the next message.
BOOL IsFatalResult(int nResult) {
    switch (nResult) {
    case 110:
    case 111:
    case 112:
    case 113:
    case 140:
    case 141:
    case 142:
    case 210:
    case 240:
    case SMS_RESULT_NOT_TRIED:
        return TRUE;
    default:
        return FALSE;
    }
}

// Reads both sizes from the SMS section. Below 1 the default is used, and anything higher is
// capped: WideMaxSize 0 gives 70, 100 gives 70, and 50 stays 50.
void GetSmsMaxSizes(int& nWideMax, int& nAnsiMax) {
    CProfileStore profile;
    nWideMax = static_cast<int>(profile.GetProfileInt("SMS", "WideMaxSize", kWideMaxDefault));
    nAnsiMax = static_cast<int>(profile.GetProfileInt("SMS", "AnsiMaxSize", kAnsiMaxDefault));
    // Below 1 the split would never end; above the network's limits a part would not go whole.
    if (nWideMax < 1)
        nWideMax = kWideMaxDefault;
    if (nAnsiMax < 1)
        nAnsiMax = kAnsiMaxDefault;
    nWideMax = std::min(nWideMax, kWideMaxDefault);
    nAnsiMax = std::min(nAnsiMax, kAnsiMaxDefault);
}

// Empty content gives no parts. Kinds other than mobile go whole as one part. Mobile content with
// any double-byte character is cut every nWideMax characters, and other content every nAnsiMax:
// 200 single-byte characters with nAnsiMax 160 give parts of 160 and 40.
std::vector<CString> SplitSmsContent(const CString& content, int nKind, int nWideMax,
                                     int nAnsiMax) {
    std::vector<CString> parts;
    if (content.IsEmpty())
        return parts;
    if (nKind != _CSms::KIND_MOBILE) {
        parts.push_back(content);
        return parts;
    }
    const BOOL wide = FindFirstDoubleByteChar(content) >= 0;
    // The step is at least 1, even if a caller passes sizes below 1.
    const int step = std::max(1, wide ? nWideMax : nAnsiMax);
    for (int offset = 0; offset < content.GetLength();) {
        CString part = wide ? MidByChars(content, offset, step) : content.Mid(offset, step);
        // Stopping on an empty part ends the loop even if the offset no longer moves forward.
        if (part.IsEmpty())
            break;
        offset += part.GetLength();
        parts.push_back(part);
    }
    return parts;
}

// "+8613800" and "8613800" both become "13800"; other numbers come back unchanged.
CString StripCountryCode(const CString& number) {
    if (number.Left(3) == "+86")
        return number.Mid(3);
    if (number.Left(2) == "86")
        return number.Mid(2);
    return number;
}

// The device registers as the agent's listener, which is how OnNewSms and OnNewSmsStored reach it.
CCommDevice::CCommDevice() : m_pAgent(std::make_unique<CMobileAgent>()) {
    m_pAgent->SetListener(this);
}

CCommDevice::~CCommDevice() {
    // The port's thread ends before anything it could call goes.
    m_pAgent->Close();
    // The member is cleared before DestroyProgress, so the OnProgressDestroyed call that may come
    // from it finds no match.
    if (m_pProgress) {
        CISendProgress* progress = m_pProgress;
        m_pProgress = nullptr;
        progress->DestroyProgress();
    }
}

// Sets the account for the next run and returns it. BeginSend refuses to start without one.
_CSender* CCommDevice::SetSender(_CSender* pSender) {
    m_pSender = pSender;
    return m_pSender;
}

// Clears m_nLastResult so a final result from an earlier run does not block SendPart. The progress
// window is created once through the host and reused. m_bSending makes OnNewSmsStored defer phone
// receives until EndSend.
BOOL CCommDevice::BeginSend() {
    if (!m_pSender)
        return FALSE;
    m_nLastResult = 0;
    if (!m_pProgress && m_pHost)
        m_pProgress = m_pHost->CreateSendProgress(this);
    if (m_pProgress) {
        CString title;
        if (!m_pSender->GetName().IsEmpty())
            title.Format("“%s”发送短信", m_pSender->GetName().GetString());
        m_pProgress->ShowForRun(title);
    }
    m_bStopRequested = FALSE;
    m_bSending = TRUE;
    return TRUE;
}

void CCommDevice::EndSend() {
    // An account that asks for it receives once its run has ended, unless the user stopped it.
    _CSender* pReceiveFor =
        m_pSender && !m_bStopRequested &&
                m_pSender->GetRecord().m_send.HasOption(SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND)
            ? m_pSender
            : nullptr;
    // The flags are cleared only after pReceiveFor has been worked out, because that test reads
    // m_pSender and m_bStopRequested.
    m_bStopRequested = FALSE;
    m_bSending = FALSE;
    m_pSender = nullptr;
    if (m_pProgress)
        m_pProgress->SetFinished();
    // A message the phone stored during the run is taken now.
    if (m_bPhoneReceivePending && !m_bReceiving) {
        // Cleared before the receive, so a phone notice that arrives during it sets the flag
        // again.
        m_bPhoneReceivePending = FALSE;
        ReceiveSms(nullptr);
    }
    // ReceiveSms resets m_bReceiving when it returns, so this account receive still runs after the
    // phone receive above.
    if (pReceiveFor)
        ReceiveSms(pReceiveFor);
}

void CCommDevice::SetProgressTotal(int n) {
    if (m_pProgress)
        m_pProgress->SetTotal(n);
}

// Called when the progress window goes away; clearing the pointer keeps later progress calls and
// pumps from using it.
void CCommDevice::OnProgressDestroyed(CISendProgress* pProgress) {
    if (m_pProgress == pProgress)
        m_pProgress = nullptr;
}

_CSms* CCommDevice::GetQueueHead() const {
    return m_replacementQueue.IsEmpty() ? nullptr
                                        : static_cast<_CSms*>(m_replacementQueue.GetHead());
}

// A phone error returns the text AgentSend built from the phone's reply, and refused words add the
// word GatewaySend found.
CString CCommDevice::GetSendResultText(int nCode) const {
    if (nCode == SMS_RESULT_PHONE_ERROR)
        return m_strResultText;
    if (nCode == SMS_RESULT_REFUSED_WORDS)
        return GetSmsResultText(nCode) + ": " + m_strFilteredWord;
    return GetSmsResultText(nCode);
}

// Clears every per-run list and box first, so FileSendResults sees only this message's results.
// m_ppCallerSms is kept so FileSendResults can null the caller's pointer when the message is
// abandoned. The content is split once and the same parts go to every recipient.
int CCommDevice::SendSms(_CSms** ppSms) {
    m_pCurrentSms = *ppSms;
    m_ppCallerSms = ppSms;
    m_replacementQueue.RemoveAll();
    m_sentRecipients.RemoveAll();
    m_unsentRecipients.RemoveAll();
    m_sentBox.DeleteAllSms();
    m_unsentBox.DeleteAllSms();

    _CSms* sms = m_pCurrentSms;
    int wideMax = 0, ansiMax = 0;
    GetSmsMaxSizes(wideMax, ansiMax);
    // The phone sends every part as UCS-2, where 70 characters fill a message.
    if (IsPhoneOpen())
        ansiMax = wideMax;
    const std::vector<CString> parts =
        SplitSmsContent(sms->m_strContent, sms->m_nKind, wideMax, ansiMax);
    if (!sms->m_bBatch)
        return SendToRecipient(parts, nullptr);

    // Starts as NOT_TRIED, which is the result returned for a batch with no entries.
    int last = SMS_RESULT_NOT_TRIED;
    BOOL fatal = FALSE;
    for (POSITION pos = sms->m_batchList.GetHeadPosition(); pos;) {
        const CString entry = sms->m_batchList.GetNext(pos);
        // After a final result, the remaining entries go to the unsent list without being tried.
        if (fatal) {
            m_unsentRecipients.AddTail(entry);
            continue;
        }
        last = SendToRecipient(parts, &entry);
        fatal = IsFatalResult(last);
    }

    // A, B and C with A sent, B final and C skipped give sent {A} and unsent {B,C}. The original
    // keeps A, is marked sent at A's time, and a batch copy for B and C goes to the unsent box:
    // PARTLY_SENT. With nothing sent, the original keeps the unsent entries and stays as it was.
    if (!m_sentRecipients.IsEmpty()) {
        if (!m_unsentRecipients.IsEmpty()) {
            auto* rest = new _CSms(sms->m_strSubject);
            rest->m_bBatch = TRUE;
            rest->SetState(sms->GetState());
            rest->m_nKind = sms->m_nKind;
            rest->m_strContent = sms->m_strContent;
            rest->m_nSize = sms->m_nSize;
            rest->m_sender = sms->m_sender;
            // The rest copy keeps the original's state, so if it was pending it goes out again on
            // the next send.
            rest->m_batchList.AddTail(&m_unsentRecipients);
            m_unsentBox.AddSms(rest);
        }
        sms->m_batchList.RemoveAll();
        sms->m_batchList.AddTail(&m_sentRecipients);
        sms->SetState(_CSms::STATE_SENT);
        sms->SetTime(m_lastFullTime);
    } else if (!m_unsentRecipients.IsEmpty()) {
        sms->m_batchList.RemoveAll();
        sms->m_batchList.AddTail(&m_unsentRecipients);
    } else if (!sms->m_batchList.IsEmpty()) {
        // Every recipient got only some parts: the split copies stand in its place.
        sms->m_batchList.RemoveAll();
        sms->SetState(_CSms::STATE_ABANDONED);
    }

    // Anything sent, in full or in split copies, gives OK, or PARTLY_SENT when something is left;
    // otherwise the last recipient's result.
    if (!m_sentRecipients.IsEmpty() || !m_sentBox.IsSmsListEmpty())
        return !m_unsentRecipients.IsEmpty() || !m_unsentBox.IsSmsListEmpty()
                   ? SMS_RESULT_PARTLY_SENT
                   : SMS_RESULT_OK;
    return last;
}

// A null pEntry means the message's own single recipient. A blank code gets NO_RECIPIENT_CODE and
// a progress row, and no part is tried. Parts go in order and stop at the first result that is not
// OK. Three parts with the second failing give sent 1, so the result is PARTLY_SENT and the split
// copies are made.
int CCommDevice::SendToRecipient(const std::vector<CString>& parts, const CString* pEntry) {
    _CSms* sms = m_pCurrentSms;
    const CNameCodeString recipient(pEntry ? *pEntry : sms->m_recipient.m_str);
    const CString number = recipient.GetCode();
    // A recipient without a number is handed to no road (the gateway, the phone, the other
    // copy): nobody would get it. It stays unsent, and its row says why.
    const BOOL noNumber = CString(number).Trim().IsEmpty();
    if (m_pProgress)
        m_pProgress->BeginRecipient(noNumber ? recipient.GetName(TRUE) : recipient.GetDisplayText(),
                                    static_cast<int>(parts.size()));

    int result = SMS_RESULT_NOT_TRIED;
    size_t sent = 0;
    if (noNumber) {
        result = SMS_RESULT_NO_RECIPIENT_CODE;
        if (m_pProgress)
            m_pProgress->ReportPartResult(result, TRUE,
                                          sms->m_nKind == _CSms::KIND_INSTANT
                                              ? "没有网络地址，未发送"
                                              : "没有手机号码，未发送");
    }
    for (size_t i = 0; i < parts.size() && !noNumber; ++i) {
        if (sms->m_nKind == _CSms::KIND_MOBILE) {
            result = SendPart(parts[i], number);
        } else if (sms->m_nKind == _CSms::KIND_INSTANT) {
            result = SendDirectPart(parts[i], number);
        } else {
            result = SMS_RESULT_NOT_TRIED; // notes are left through the card service only
        }
        if (m_pProgress)
            m_pProgress->ReportPartResult(result, i + 1 == parts.size());
        if (result != SMS_RESULT_OK)
            break;
        ++sent;
    }

    // With nothing sent, the failing result is returned and a batch entry joins the unsent list; a
    // single-recipient message is left as it was.
    if (sent == 0) {
        if (pEntry)
            m_unsentRecipients.AddTail(*pEntry);
    } else if (sent == parts.size()) {
        result = SMS_RESULT_OK;
        // SendSms stamps a batch original with this time.
        m_lastFullTime = CTime::GetCurrentTime();
        if (pEntry) {
            m_sentRecipients.AddTail(*pEntry);
        } else {
            sms->SetState(_CSms::STATE_SENT);
            sms->SetTime(m_lastFullTime);
        }
    } else {
        result = SMS_RESULT_PARTLY_SENT;
        SplitPartlySent(parts, sent, recipient.m_str);
        // A single-recipient message is abandoned, so FileSendResults removes it and its two split
        // copies stand in its place.
        if (!pEntry)
            sms->SetState(_CSms::STATE_ABANDONED);
    }
    if (m_pProgress)
        m_pProgress->StepProgress();
    return result;
}

// Joins the first nSent parts into the sent copy and the rest into the other, both as single
// messages to this recipient. The sent copy gets the last part's time. The rest copy keeps the
// original's state and time, so a pending original's remainder is sent again later.
void CCommDevice::SplitPartlySent(const std::vector<CString>& parts, size_t nSent,
                                  const CString& recipient) {
    _CSms* sms = m_pCurrentSms;
    CString sentText, restText;
    for (size_t i = 0; i < parts.size(); ++i)
        (i < nSent ? sentText : restText) += parts[i];

    auto makeCopy = [&](const CString& content) {
        auto* copy = new _CSms(sms->m_strSubject);
        copy->m_bBatch = FALSE;
        copy->m_nKind = sms->m_nKind;
        copy->m_sender = sms->m_sender;
        copy->m_recipient = CNameCodeString(recipient);
        copy->m_strContent = content;
        copy->m_nSize = content.GetLength();
        return copy;
    };
    _CSms* done = makeCopy(sentText);
    done->SetState(_CSms::STATE_SENT);
    done->SetTime(m_lastPartTime);
    m_sentBox.AddSms(done);
    _CSms* rest = makeCopy(restText);
    rest->SetState(sms->GetState());
    rest->SetTime(sms->GetTime());
    m_unsentBox.AddSms(rest);
}

// A final result earlier in the run is returned again at once, so every later part fails the same
// way until BeginSend clears it. Pumping the progress window lets its Cancel set m_bStopRequested
// before the part goes.
int CCommDevice::SendPart(const CString& content, const CString& number) {
    if (IsFatalResult(m_nLastResult))
        return m_nLastResult;
    if (m_pProgress)
        m_pProgress->PumpMessages();
    if (m_bStopRequested)
        return SMS_RESULT_STOPPED;

    const CString user = m_pSender ? m_pSender->GetRecord().m_remote.m_strUserId : CString();
    const CTime now = CTime::GetCurrentTime();
    // Limits are kept per gateway user id. A limit recorded on 10 March blocks a part on 20 March;
    // on 2 April the entry is erased and the part is tried.
    auto month = m_monthLimits.find(user);
    if (month != m_monthLimits.end()) {
        if (SameMonth(CTime(month->second), now))
            return SMS_RESULT_MONTH_LIMIT;
        m_monthLimits.erase(month);
    }
    auto day = m_dayLimits.find(user);
    if (day != m_dayLimits.end()) {
        const CTime then(day->second);
        // The day limit blocks only on the same year, month and day.
        if (SameMonth(then, now) && then.GetDay() == now.GetDay())
            return SMS_RESULT_DAY_LIMIT;
        m_dayLimits.erase(day);
    }

    // Cleared for each part, so the refused-words text names only this part's word.
    m_strFilteredWord.Empty();
    int result = SMS_RESULT_NOT_TRIED;
    // The phone is used whenever it is open; otherwise the gateway. With neither, the result stays
    // NOT_TRIED, which is final.
    if (IsPhoneOpen()) {
        result = AgentSend(content, number);
    } else if (m_pSender) {
        const int illegal = FindFilteredWord(content, m_strFilteredWord);
        result = GatewaySend(*m_pSender, content, number, illegal, m_strResultText, ProgressPump());
    }

    // SplitPartlySent stamps the sent copy with this time.
    m_lastPartTime = CTime::GetCurrentTime();
    if (result == SMS_RESULT_MONTH_LIMIT)
        m_monthLimits[user] = m_lastPartTime.GetTime();
    else if (result == SMS_RESULT_DAY_LIMIT)
        m_dayLimits[user] = m_lastPartTime.GetTime();
    // Remembered for the final-result check at the next part.
    m_nLastResult = result;
    return result;
}

int CCommDevice::SendDirectPart(const CString& strContent, const CString& strAddress) {
    // Straight to the other copy's listener over TCP; a direct message is never split.
    if (!m_pSender)
        return SMS_RESULT_NOT_TRIED;
    return SendInstantMessage(*m_pSender, strAddress, strContent,
                              m_pCurrentSms ? m_pCurrentSms->m_strSubject : CString(),
                              ProgressPump());
}

// Returns no pump when there is no progress window. The returned pump checks m_pProgress on every
// call, because the window can be destroyed while a send waits.
GatewayPump CCommDevice::ProgressPump() {
    if (!m_pProgress)
        return nullptr;
    return [this] {
        if (m_pProgress)
            m_pProgress->PumpMessages();
    };
}

// Files what SendSms left. The box defaults to the message's own box, and the sent box is the
// first sub-box of type BOX_SENT under the root. Sent copies go to the sent box, or beside the
// message when there is none. The original is removed, moved or kept by its state, and unsent
// copies follow it into the queue and the box.
void CCommDevice::FileSendResults(_CSmsBox* pBox) {
    _CSms* sms = m_pCurrentSms;
    if (!sms)
        return;
    _CSmsBox* box = pBox ? pBox : dynamic_cast<_CSmsBox*>(CIMessage::GetBox(sms));
    if (!box)
        return;
    _CSmsBox* root = dynamic_cast<_CSmsBox*>(box->GetRootGroup());
    POSITION scan = root ? root->GetFirstSubBoxPosition() : nullptr;
    _CSmsBox* sentBox = root ? root->FindNextSubBoxByType(CMsgBoxBase::BOX_SENT, scan) : nullptr;

    // Where the message stands: the copies take its place, after the message before it.
    POSITION before = nullptr;
    BOOL inBox = FALSE;
    // Walks the box to find the message and the position of the message before it; inBox stays
    // FALSE if the message is in no box.
    for (POSITION pos = box->GetFirstSmsPosition(); pos;) {
        POSITION here = pos;
        if (box->GetNextSms(pos) == sms) {
            inBox = TRUE;
            break;
        }
        before = here;
    }
    // Each call moves before on to the copy just added, so successive copies keep their order. A
    // message with nothing before it has the first copy put at the front, and an empty box gets a
    // plain add.
    auto placeInBox = [&](_CSms* copy) {
        if (before)
            before = box->AddSms(copy, FALSE, before, TRUE);
        else if (!box->IsSmsListEmpty())
            before = box->AddSms(copy, FALSE, box->GetFirstSmsPosition(), FALSE);
        else
            before = box->AddSms(copy);
    };

    // Without a sent box the sent copies stay beside the message, where the next send leaves
    // them alone (only pending messages go out again).
    while (!m_sentBox.IsSmsListEmpty()) {
        // Always takes the first copy, so the loop empties m_sentBox whatever order the copies are
        // in.
        POSITION pos = m_sentBox.GetFirstSmsPosition();
        _CSms* copy = m_sentBox.GetNextSms(pos);
        m_sentBox.RemoveMessage(copy, FALSE);
        if (sentBox)
            sentBox->AddSms(copy);
        else
            placeInBox(copy);
    }

    // An abandoned message leaves its box, or is deleted if it was in none. The caller's pointer
    // and m_pCurrentSms are nulled so neither is used again.
    if (sms->GetState() == _CSms::STATE_ABANDONED) {
        if (inBox)
            box->RemoveMessage(sms, TRUE);
        else
            delete sms;
        if (m_ppCallerSms)
            *m_ppCallerSms = nullptr;
        m_pCurrentSms = nullptr;
    } else if (sms->GetState() == _CSms::STATE_SENT && sentBox) {
        if (inBox)
            box->RemoveMessage(sms, FALSE);
        sentBox->AddSms(sms);
    } else {
        if (!inBox)
            placeInBox(sms);
        // A message that stays, pending or without a sent box, heads the replacement queue, and
        // unsent copies follow it.
        m_replacementQueue.AddHead(sms);
    }

    while (!m_unsentBox.IsSmsListEmpty()) {
        POSITION pos = m_unsentBox.GetFirstSmsPosition();
        _CSms* copy = m_unsentBox.GetNextSms(pos);
        m_unsentBox.RemoveMessage(copy, FALSE);
        m_replacementQueue.AddTail(copy);
        placeInBox(copy);
    }
}

// A null box counts as done. The progress total counts the pending recipients, recursing if asked.
// Each message is sent and filed in turn, and the run stops with FALSE at a final result or a
// stop.
BOOL CCommDevice::SendPendingInBox(_CSmsBox* pBox, BOOL bRecurse) {
    if (!pBox)
        return TRUE;
    SetProgressTotal(pBox->CountRecipientsByState(_CSms::STATE_PENDING, bRecurse));
    // The messages pending now, each sent once: filing adds copies to the boxes and moves
    // messages between them while the run goes on.
    std::vector<_CSms*> pending;
    std::vector<_CSmsBox*> boxes{pBox};
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (POSITION pos = boxes[i]->GetFirstSmsPosition(); pos;) {
            _CSms* sms = boxes[i]->GetNextSms(pos);
            if (sms->GetState() == _CSms::STATE_PENDING)
                pending.push_back(sms);
        }
        if (!bRecurse)
            break;
        std::vector<_CSmsBox*> subs;
        for (POSITION pos = boxes[i]->GetFirstSubBoxPosition(); pos;)
            subs.push_back(boxes[i]->GetNextSubBox(pos));
        // Sub-boxes are inserted right after their parent, so boxes are visited parent first,
        // depth first.
        boxes.insert(boxes.begin() + static_cast<long>(i) + 1, subs.begin(), subs.end());
    }
    for (_CSms* sms : pending) {
        _CSms* current = sms;
        // The local pointer takes any nulling by FileSendResults, leaving the pending list
        // unchanged.
        int result = SendSms(&current);
        FileSendResults(nullptr);
        if (IsFatalResult(result) || m_bStopRequested)
            return FALSE;
    }
    return TRUE;
}

// ---- Receiving ---------------------------------------------------------------------------

void CCommDevice::ReceiveSms(_CSender* pAccount) {
    // A receive already running makes this call return at once; OnNewSmsStored sets
    // m_bPhoneReceivePending instead.
    if (m_bReceiving)
        return;
    // A null account means the host's active sender; with no account or no host nothing is
    // received.
    if (!pAccount && m_pHost)
        pAccount = m_pHost->GetActiveSender();
    if (!pAccount || !m_pHost)
        return;
    m_bReceiving = TRUE;
    if (IsPhoneOpen()) {
        // Messages the phone stores meanwhile are taken in the same receive (a few rounds at
        // most; later ones wait on the phone for the next).
        for (int round = 0; round < 4; ++round) {
            // Cleared before each round, so a notice that arrives during ReceiveFromPhone starts
            // one more round, up to four in all.
            m_bPhoneReceivePending = FALSE;
            ReceiveFromPhone(*pAccount);
            if (!m_bPhoneReceivePending || !IsPhoneOpen())
                break;
        }
    } else {
        m_pHost->RunReceiveDialog(*this, *pAccount);
    }
    m_bReceiving = FALSE;
}

// Listed messages become held messages; with m_bKeepServerCopy set, those whose status is non-zero
// are skipped. When some are taken, HandOver saves and delivers them. They are deleted from the
// phone only if the store was saved, copies are not kept, and the phone is still open.
void CCommDevice::ReceiveFromPhone(_CSender& account) {
    std::vector<MOBILE_SMS> list;
    m_pAgent->ListMessages(4, list);
    // A phone marks what it lists as read: an account that keeps the phone's copies takes only
    // the messages not listed before, so none is filed twice.
    const BOOL keep = account.GetRecord().m_receive.m_bKeepServerCopy;
    int taken = 0;
    for (const MOBILE_SMS& message : list) {
        if (keep && message.status != 0)
            continue;
        m_holdingBox.AddSms(MakeSmsFromPhone(message));
        ++taken;
    }
    // Nothing taken means no save and no delete.
    if (taken == 0)
        return;
    BOOL stored = FALSE;
    HandOver(&account, &stored);
    // Only the listed ones (read by now) leave the phone, and only once they are on disk: a
    // message that came after the list is unread and stays.
    if (stored && !keep && IsPhoneOpen())
        m_pAgent->DeleteMessages(1);
}

// nReceived stays 0 on failure. The gateway text is kept for GetSendResultText either way. Parsed
// messages land in the holding box and are handed over together with any already held.
int CCommDevice::FetchIncomingSms(_CSender& account, int& nReceived, const GatewayPump& pump) {
    nReceived = 0;
    CString text, reply;
    int code = PostToGateway(SMS_GATEWAY_RECEIVE_PAGE, FormatGatewayReceiveForm(account), text,
                             &reply, pump);
    SetResultText(text);
    if (code != SMS_RESULT_OK)
        return code;
    nReceived = ParseReceivedSms(reply, account, m_holdingBox);
    if (nReceived > 0)
        DeliverIncomingSms(nullptr, &account);
    return code;
}

// pSms may be null; either way the whole holding box is handed over.
LRESULT CCommDevice::DeliverIncomingSms(_CSms* pSms, _CSender* pAccount) {
    if (pSms)
        m_holdingBox.AddSms(pSms);
    return HandOver(pAccount, nullptr);
}

// Saves the store first, then copies every held message before the host sees the box. Messages the
// host removed from the box have gone to the account, so their copies join m_handed and stay in
// the store until OnSenderFileSaved. Messages still held are saved again on the next save. The
// copies are made before the call, so what is stored does not depend on what the host does with
// the messages.
LRESULT CCommDevice::HandOver(_CSender* pAccount, BOOL* pStored) {
    // On disk before anyone is told: a crash from here on finds them again at the next start.
    const BOOL stored = SaveIncomingSms();
    if (pStored)
        *pStored = stored;

    std::vector<std::pair<_CSms*, std::unique_ptr<_CSms>>> before;
    for (POSITION pos = m_holdingBox.GetFirstSmsPosition(); pos;) {
        _CSms* held = m_holdingBox.GetNextSms(pos);
        before.emplace_back(held, std::make_unique<_CSms>(*held));
    }
    LRESULT answer = m_pHost ? m_pHost->OnSmsArrived(pAccount, &m_holdingBox) : 0;
    // What left the box went to the account: it stays in the store until the account is saved.
    std::set<const _CSms*> stillHeld;
    for (POSITION pos = m_holdingBox.GetFirstSmsPosition(); pos;)
        stillHeld.insert(m_holdingBox.GetNextSms(pos));
    for (auto& [held, copy] : before)
        if (!stillHeld.count(held))
            m_handed.push_back({pAccount, std::move(copy)});

    // A sound plays only when the host answered non-zero and the account wants one: its own file
    // when chosen and named, otherwise the default arrival sound in the module's Sound folder.
    if (answer && pAccount && pAccount->GetRecord().m_receive.m_bPlaySound && m_pHost) {
        const SSenderReceiveScheme& receive = pAccount->GetRecord().m_receive;
        CString path;
        if (receive.m_nSoundChoice == SSenderReceiveScheme::SOUND_FILE &&
            !receive.m_strSoundFile.IsEmpty())
            path = receive.m_strSoundFile;
        else
            path = GetModuleDirectory() + "\\Sound\\msgarrival.wav";
        m_pHost->PlayArrivalSound(path);
    }
    return answer;
}

// Builds a held mobile message from a phone report, with the sender's country code stripped.
_CSms* CCommDevice::MakeSmsFromPhone(const MOBILE_SMS& message) {
    const SM_DELIVERED& m = message.message;
    auto* sms = new _CSms();
    sms->m_sender = CNameCodeString(StripCountryCode(m.originator));
    sms->m_strContent = m.text;
    sms->m_nSize = m.text.GetLength();
    sms->SetState(_CSms::STATE_HELD);
    sms->m_nKind = _CSms::KIND_MOBILE;
    // The centre's time stamp; a phone that gave none (or a bad one) gets the time it arrived.
    CTime stamp = CTime::GetCurrentTime();
    // Each field is range-checked before CTime is built from them: month 13, hour 24 or a year
    // before 2000 falls back to the arrival time.
    if (m.year >= 2000 && m.month >= 1 && m.month <= 12 && m.day >= 1 && m.day <= 31 &&
        m.hour >= 0 && m.hour < 24 && m.minute >= 0 && m.minute < 60 && m.second >= 0 &&
        m.second < 60)
        stamp = CTime(m.year, m.month, m.day, m.hour, m.minute, m.second);
    sms->SetTime(stamp);
    return sms;
}

// During a send or a receive the notice only sets the flag: EndSend or the ReceiveSms rounds pick
// it up.
void CCommDevice::OnNewSmsStored() {
    if (m_bSending || m_bReceiving) {
        m_bPhoneReceivePending = TRUE;
        return;
    }
    ReceiveSms(nullptr);
}

// Delivered at once to the host's active sender, which may be null.
void CCommDevice::OnNewSms(const MOBILE_SMS& message) {
    _CSender* account = m_pHost ? m_pHost->GetActiveSender() : nullptr;
    DeliverIncomingSms(MakeSmsFromPhone(message), account);
}

// Drops every m_handed entry of this account and saves again, so their messages leave the store.
// If the account had none, nothing is written.
void CCommDevice::OnSenderFileSaved(_CSender* pAccount) {
    auto gone = std::remove_if(m_handed.begin(), m_handed.end(),
                               [&](const Handed& h) { return h.account == pAccount; });
    if (gone == m_handed.end())
        return;
    m_handed.erase(gone, m_handed.end());
    SaveIncomingSms();
}

CString CCommDevice::GetIncomingFilePath() {
    return GetModuleDirectory() + "\\" + kIncomingFile;
}

// Ours is every held message plus every handed copy. With nothing of ours and nothing written
// before, the file is not touched. Under the lock, an unreadable file is set aside and reported,
// and a new store begins. inFile is what we wrote, trusted only when the file was read. The file
// is then changed by difference: with m_written {k1,k2} and ours {k2,k3}, one k1 is removed and k3
// is added, while k2 and other copies' messages stay untouched.
BOOL CCommDevice::SaveIncomingSms() {
    std::vector<const _CSms*> ours;
    for (POSITION pos = m_holdingBox.GetFirstSmsPosition(); pos;)
        ours.push_back(m_holdingBox.GetNextSms(pos));
    for (const Handed& h : m_handed)
        ours.push_back(h.copy.get());
    if (ours.empty() && m_written.empty())
        return TRUE; // nothing of ours is there and nothing is to be added

    CStoreLock lock;
    const CString path = GetIncomingFilePath();
    std::unique_ptr<CIncomingStoreDoc> doc;
    if (IncomingFileExists(path)) {
        doc = std::make_unique<CIncomingStoreDoc>(FALSE);
        if (!doc->OnOpenDocument(path)) {
            if (m_pHost)
                m_pHost->ReportError(KeepDamagedStore(path, doc->m_strFailure));
            doc.reset();
        }
    }
    // A new store holds nothing of what was written before.
    std::multiset<std::string> inFile;
    if (doc)
        inFile = m_written;
    else
        doc = std::make_unique<CIncomingStoreDoc>(TRUE);

    // Ours that are no longer held or waiting leave, ours that are new join; what stays keeps
    // its place, and the messages of other running copies are left alone.
    std::multiset<std::string> current;
    std::vector<std::pair<std::string, const _CSms*>> keyed;
    for (const _CSms* sms : ours) {
        keyed.emplace_back(StoredKey(*sms), sms);
        current.insert(keyed.back().first);
    }
    std::multiset<std::string> release, added;
    // Multiset differences count duplicates: two equal messages written and one still ours release
    // exactly one.
    std::set_difference(inFile.begin(), inFile.end(), current.begin(), current.end(),
                        std::inserter(release, release.end()));
    std::set_difference(current.begin(), current.end(), inFile.begin(), inFile.end(),
                        std::inserter(added, added.end()));
    _CSmsBox& root = doc->GetRootBox();
    // The scan stops once every released key has been removed, and each key removes one stored
    // message.
    for (POSITION pos = root.GetFirstSmsPosition(); pos && !release.empty();) {
        _CSms* stored = root.GetNextSms(pos);
        auto it = release.find(StoredKey(*stored));
        if (it != release.end()) {
            release.erase(it);
            root.RemoveMessage(stored, TRUE);
        }
    }
    for (const auto& [key, sms] : keyed) {
        auto it = added.find(key);
        if (it == added.end())
            continue;
        added.erase(it);
        // The document gets its own copy; the held message stays in the holding box.
        root.AddSms(new _CSms(*sms));
    }

    // An emptied store is deleted rather than saved empty; a failed delete is reported and
    // m_written is left alone.
    if (root.IsSmsListEmpty()) {
        if (!DeleteIncomingFile()) {
            if (m_pHost)
                m_pHost->ReportError("无法删除收到的短信存放文件“" +
                                     DisplayPathFromProgramPath(path) + "”。");
            return FALSE;
        }
    } else if (!doc->OnSaveDocument(path)) {
        if (m_pHost)
            m_pHost->ReportError("无法保存收到的短信到文件“" + DisplayPathFromProgramPath(path) +
                                 "”(" + doc->m_strFailure + ")，原来的文件未被改动。");
        return FALSE;
    }
    // m_written changes only after the file was written or deleted, so a failed save is tried
    // again in full next time.
    m_written = std::move(current);
    return TRUE;
}

// Moves every stored message into the holding box and records its key in m_written. A later save
// then knows these messages are in the file and removes them once they leave. An unreadable file
// is set aside and reported, and 0 is returned.
int CCommDevice::LoadIncomingSms() {
    CStoreLock lock;
    const CString path = GetIncomingFilePath();
    if (!IncomingFileExists(path))
        return 0;
    CIncomingStoreDoc doc(FALSE);
    if (!doc.OnOpenDocument(path)) {
        if (m_pHost)
            m_pHost->ReportError(KeepDamagedStore(path, doc.m_strFailure));
        return 0;
    }
    int taken = 0;
    _CSmsBox& root = doc.GetRootBox();
    while (!root.IsSmsListEmpty()) {
        POSITION pos = root.GetFirstSmsPosition();
        _CSms* sms = root.GetNextSms(pos);
        // Taken out of the document's box into the holding box; the file on disk still holds it.
        root.RemoveMessage(sms, FALSE);
        // Still in the file: it leaves it once it has been filed and its account saved.
        m_written.insert(StoredKey(*sms));
        m_holdingBox.AddSms(sms);
        ++taken;
    }
    return taken;
}

BOOL CCommDevice::DeleteIncomingFile() {
    std::error_code ec;
    // A missing file sets no error, so it counts as deleted.
    std::filesystem::remove(OsPathFromProgramPath(GetIncomingFilePath()), ec);
    return !ec;
}

BOOL CCommDevice::CanClose(CString& strText) const {
    // Only an open and busy agent stops closing; otherwise strText is emptied.
    if (m_pAgent->IsOpen() && m_pAgent->IsBusy()) {
        strText = "移动设备正在通信，请稍后再尝试关闭！";
        return FALSE;
    }
    strText.Empty();
    return TRUE;
}

// ---- The phone link --------------------------------------------------------------------------

int CCommDevice::AgentSend(const CString& content, const CString& number) {
    // The progress window's Cancel stays alive while the phone takes the part.
    if (m_pProgress)
        m_pAgent->SetWaitPump(ProgressPump());
    // Parts go as UCS-2. The wait pump is put back to m_agentPump afterwards, so the progress pump
    // does not outlast the send.
    const BOOL sent = m_pAgent->SendPduAndWait(content, number, PDU_DCS_UCS2);
    m_pAgent->SetWaitPump(m_agentPump);
    if (sent)
        return SMS_RESULT_OK;
    // The phone's last line is its verdict ("+CMS ERROR: 500"); lines before it are not.
    CString response = m_pAgent->GetResponse();
    // CRs become line breaks, trailing breaks go, and only the last line is kept: "AT\r\r\n+CMS
    // ERROR: 500\r\n" gives "+CMS ERROR: 500".
    response.Replace("\r", "\n");
    response.TrimRight('\n');
    const int lastBreak = response.ReverseFind('\n');
    if (lastBreak >= 0)
        response = response.Mid(lastBreak + 1);
    response.Trim();
    // An empty reply is told apart by whether the port is still open.
    if (response.IsEmpty())
        response = IsPhoneOpen() ? "无回应" : "移动设备已断开";
    m_strResultText.Format("出错!(%s)", response.GetString());
    return SMS_RESULT_PHONE_ERROR;
}

void CCommDevice::SetAgentWaitPump(std::function<void()> pump) {
    // Kept so AgentSend can restore it after each part.
    m_agentPump = std::move(pump);
    m_pAgent->SetWaitPump(m_agentPump);
}

void CCommDevice::ServicePhone(DWORD ms) {
    // A running command takes the phone's lines itself.
    if (m_pAgent->IsBusy())
        return;
    m_pAgent->ProcessPortMessages(ms);
}

// Port values outside 1 to 9 become 1, and baud 0 becomes 9600. Without auto-connect, or with the
// port already open, only the open state is returned. Otherwise it reconnects, sets up the phone,
// may query the service centre, and reads the port once.
BOOL CCommDevice::InitAgent() {
    CProfileStore profile;
    CMobileAgent& agent = *m_pAgent;
    UINT port = profile.GetProfileInt(kPhoneSection, kPhonePort, 1);
    agent.SetComPort(port >= 1 && port <= 9 ? port : 1);
    UINT baud = profile.GetProfileInt(kPhoneSection, kPhoneBaud, 9600);
    agent.SetBaudRate(baud > 0 ? baud : 9600);
    agent.SetServiceCentre(profile.GetProfileString(kPhoneSection, kPhoneCentre, ""));
    agent.SetAutoConnect(profile.GetProfileInt(kPhoneSection, kPhoneAutoConnect, 0) != 0);
    agent.SetAutoGetServiceCentre(profile.GetProfileInt(kPhoneSection, kPhoneAutoCentre, 1) != 0);
    if (!agent.GetAutoConnect() || agent.IsOpen())
        return agent.IsOpen();
    if (!agent.Reconnect())
        return FALSE;
    agent.Setup();
    CString centre;
    if (agent.GetAutoGetServiceCentre() && agent.QueryServiceCentre(centre))
        agent.SetServiceCentre(centre);
    ServicePhone();
    return agent.IsOpen();
}

void CCommDevice::SaveAgentSettings() const {
    CProfileStore profile;
    const CMobileAgent& agent = *m_pAgent;
    // Writes the same keys InitAgent reads, so the next start uses these settings.
    profile.WriteProfileInt(kPhoneSection, kPhonePort, (int)agent.GetComPort());
    profile.WriteProfileInt(kPhoneSection, kPhoneBaud, (int)agent.GetBaudRate());
    profile.WriteProfileString(kPhoneSection, kPhoneCentre, agent.GetServiceCentre());
    profile.WriteProfileInt(kPhoneSection, kPhoneAutoConnect, agent.GetAutoConnect() ? 1 : 0);
    profile.WriteProfileInt(kPhoneSection, kPhoneAutoCentre,
                            agent.GetAutoGetServiceCentre() ? 1 : 0);
}

void CCommDevice::ShutdownAgent() {
    // The settings are saved before the port closes.
    SaveAgentSettings();
    m_pAgent->Close();
}
