// Any bytes read as RTF: the reader must survive them, and what the writer makes of the result
// must read back as the same text with each character in the same format (a face over GBK text
// in GBK's set). The runs may differ: two runs that differ only in what the writer gives the same
// (a face of no set of its own and the same face in GBK's set) are written, and read back, as one.
#include "platform/gui/RtfFormat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The format of each byte of the paragraph's text; asWritten, as the writer writes it: a face
// over any byte of 0x80 or above, and a face of no set of its own (1), is written with GBK's set
// (134); plain ASCII keeps its face's set.
std::vector<RichCharFormat> Formats(const RichParagraph& p, bool asWritten) {
    std::vector<RichCharFormat> formats;
    for (const RichRun& r : p.runs) {
        RichCharFormat f = r.format;
        for (int k = 0; asWritten && k < r.text.GetLength(); ++k)
            if ((unsigned char)r.text[k] >= 0x80)
                f.charset = 134;
        if (asWritten && f.charset == 1)
            f.charset = 134;
        formats.insert(formats.end(), (size_t)r.text.GetLength(), f);
    }
    return formats;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RichTextDoc doc = RtfRead(reinterpret_cast<const char*>(data), size);
    CString rtf = RtfWrite(doc);
    RichTextDoc back = RtfRead(rtf);
    if (back.paragraphs.size() != doc.paragraphs.size())
        std::abort();
    for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
        const RichParagraph& a = doc.paragraphs[i];
        const RichParagraph& b = back.paragraphs[i];
        if (a.align != b.align || a.leftIndentTwips != b.leftIndentTwips ||
            a.firstIndentTwips != b.firstIndentTwips || a.rightIndentTwips != b.rightIndentTwips ||
            a.bullet != b.bullet || a.Text() != b.Text())
            std::abort();
        const std::vector<RichCharFormat> expected = Formats(a, true);
        const std::vector<RichCharFormat> got = Formats(b, false);
        for (size_t k = 0; k < expected.size(); ++k)
            if (!(expected[k] == got[k]))
                std::abort();
    }
    // Writing what was read back gives the same bytes.
    if (RtfWrite(back) != rtf)
        std::abort();
    return 0;
}
