#include "platform/base/DocString.h"

#include <gtest/gtest.h>

namespace {

// Each line of a type string by number, the first and the last (which ends without '\n') among
// them; a line that is there but empty is found, a line past the end is not and leaves nothing
// behind from before.
TEST(DocString, FindsEachLineOfATypeString) {
    const CString full = "\n通讯录\n通讯录\n通讯录文件 (*.sms)\n.sms\nQuillmar.Book\n通讯录文件";
    const struct {
        const char* name;
        CString text;
        int line;
        BOOL found;
        const char* expected;
    } cases[] = {
        {"the empty first line", full, docStringWindowTitle, TRUE, ""},
        {"a middle line", full, docStringFilterName, TRUE, "通讯录文件 (*.sms)"},
        {"the last line", full, docStringRegFileTypeName, TRUE, "通讯录文件"},
        {"past the last line", full, docStringRegFileTypeName + 1, FALSE, ""},
        {"a string cut after the document name", "\n便笺\n", docStringFileNewName, TRUE, ""},
        {"a line the cut string lacks", "\n便笺\n", docStringFilterName, FALSE, ""},
        {"the one line of an empty string", "", docStringWindowTitle, TRUE, ""},
        {"any other line of an empty string", "", docStringDocName, FALSE, ""},
        {"a negative line", full, -1, FALSE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString line = "left from before";
        EXPECT_EQ(c.found, GetDocStringLine(c.text, c.line, line));
        EXPECT_STREQ(c.expected, (LPCTSTR)line);
    }
}

} // namespace
