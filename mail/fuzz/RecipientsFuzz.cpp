// libFuzzer entry for the recipient fields of the compose frame: the input is what the user typed
// in To, Cc and Bcc (the three texts cut at the first two 0xFF bytes, which GBK never holds),
// parsed as the frame parses them when it fills the mail. Whatever was typed:
// - the header block is made exactly when the mail is found fit to send, and a refusal names the
//   piece in a message that stays short;
// - a header block holds no byte above ASCII, no NUL, no CR or LF outside a CR LF pair, no empty
//   line and no line over 998 bytes, and every line is a field or the fold of one;
// - a mail fit to send, shown again in its fields (as a stored mail is opened) and read back,
//   goes to the same recipients under the same names. A field holds whole GBK characters only
//   (what was typed, made into GBK), so this is checked on the input as a field would hold it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "mail/EmailMessage.h"
#include "platform/base/Gbk.h"

namespace {

const int kKinds[] = {CEmailMessage::KIND_TO, CEmailMessage::KIND_CC, CEmailMessage::KIND_BCC};

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries EntriesOf(const CKovPtrArray<CRegEmailAddress>& list) {
    Entries entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.emplace_back(list.GetAt(i)->m_strName.GetString(),
                             list.GetAt(i)->m_strAddress.GetString());
    return entries;
}

void CheckHeaderBlock(const CString& headers) {
    const std::string text(headers.GetString(), static_cast<size_t>(headers.GetLength()));
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        std::abort();
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c >= 0x80)
            std::abort();
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            std::abort();
        if (c != '\r')
            continue;
        if (i + 1 >= text.size() || text[i + 1] != '\n')
            std::abort();
        const std::string line = text.substr(lineStart, i - lineStart);
        if (line.empty() || line.size() > 998)
            std::abort();
        // A fold begins with a blank; a field with its name and a colon.
        if (line[0] != ' ' && line[0] != '\t') {
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0)
                std::abort();
            for (size_t k = 0; k < colon; ++k)
                if (line[k] <= ' ' || line[k] >= 0x7F)
                    std::abort();
        }
        lineStart = i + 2;
        ++i;
    }
}

// Fills a mail from the three texts and checks it; with bShown also that its recipients, shown
// in the fields again and read back, are the same.
void CheckFields(const std::string (&fields)[3], bool bShown) {
    CEmailMessage message;
    message.m_sender.Set("\xD5\xC5\xC8\xFD", "me@example.com"); // 张三
    message.m_strSubject = "hi";
    message.m_strMailer = "Quillmar";
    message.SetText("text");
    for (int i = 0; i < 3; ++i)
        message.AddRecipients(fields[i].c_str(), kKinds[i]);

    const CString problem = message.GetSendProblem();
    CString headers;
    if ((message.FormatHeaders(headers) != FALSE) != problem.IsEmpty())
        std::abort();
    if (!problem.IsEmpty()) {
        if (problem.GetLength() > 600)
            std::abort();
        return;
    }
    CheckHeaderBlock(headers);
    if (!bShown)
        return;
    for (int kind : kKinds) {
        const CKovPtrArray<CRegEmailAddress>& list = *message.GetRecipients(kind);
        CString shown;
        for (int i = 0; i < list.GetCount(); ++i)
            shown += (i > 0 ? "; " : "") + list.GetAt(i)->Format(0, nullptr);
        CKovPtrArray<CRegEmailAddress> again;
        CRegEmailAddress::AddList(shown, again);
        if (EntriesOf(again) != EntriesOf(list))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string fields[3];
    size_t from = 0;
    for (int i = 0; i < 3 && from <= input.size(); ++i) {
        const size_t cut = i < 2 ? input.find('\xFF', from) : std::string::npos;
        fields[i] = input.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        from = cut == std::string::npos ? input.size() + 1 : cut + 1;
    }
    // Any bytes, as a damaged stored mail may hold them.
    CheckFields(fields, false);
    // The text a field holds: GBK made from what was typed, so whole characters only.
    for (std::string& field : fields) {
        const CString typed = Utf16ToGbk(GbkToUtf16(field));
        field.assign(typed.GetString(), static_cast<size_t>(typed.GetLength()));
    }
    CheckFields(fields, true);
    return 0;
}
