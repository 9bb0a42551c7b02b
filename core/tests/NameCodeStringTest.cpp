/*
 * Checks the stored form of a name and a code, kept in one string as the name, a newline and then
 * the code. The tests cover how Set builds that form from its two parts, how the getters and the
 * display text read it back, and how ParseDisplayText turns the "name<code>" form back into it.
 * Each table row runs on a fresh object, and SCOPED_TRACE names the row in any failure.
 */
#include "core/NameCodeString.h"

#include <gtest/gtest.h>

namespace {

TEST(NameCodeString, SetBuildsTheStoredForm) {
    struct Row {
        const char* name;
        const char* code;
        const char* stored;
    };
    const Row rows[] = {
        {"张三", "13800138000", "张三\n13800138000"},
        {"", "13800138000", "13800138000"},
        {nullptr, "a@b.cn", "a@b.cn"},
        {"张三", "", "张三"},
        {"", "", "before"}, // nothing given: the text stays as it was
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // Every row starts from "before", so a row that leaves the text untouched shows it. In the
        // table, only the row where both parts are empty does.
        CNameCodeString s("before");
        s.Set(row.name, row.code);
        EXPECT_EQ(s.m_str, CString(row.stored));
    }
}

TEST(NameCodeString, ReadsNameCodeAndDisplayText) {
    struct Row {
        const char* stored;
        const char* name;
        const char* nameOrCode;
        const char* code;
        const char* display;
    };
    const Row rows[] = {
        {"张三\n138", "张三", "张三", "138", "张三<138>"},
        {"138", "", "138", "138", "138"},
        {"\n138", "", "138", "138", "138"},
        {"张三\n138\nextra", "张三", "张三", "138", "张三<138>"},
        {"张三\n", "张三", "张三", "", "张三"}, // a recipient without a number
        {"", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        CNameCodeString s(row.stored);
        EXPECT_EQ(s.GetName(), CString(row.name));
        EXPECT_EQ(s.GetName(TRUE), CString(row.nameOrCode));
        // The static form is run on the same stored text as the member call, so the two must agree
        // on every row.
        EXPECT_EQ(CNameCodeString::GetNameOf(row.stored, TRUE), CString(row.nameOrCode));
        EXPECT_EQ(s.GetCode(), CString(row.code));
        EXPECT_EQ(s.GetDisplayText(), CString(row.display));
    }
}

TEST(NameCodeString, ParseDisplayText) {
    struct Row {
        const char* display;
        const char* stored;
    };
    const Row rows[] = {
        {"张三<13800138000>", "张三\n13800138000"},
        {"13800138000", "13800138000"},
        {"A <B>", "A \nB"}, // the name is not trimmed
        {"<B>", "B"},
        {"A<B", "A\nB"},          // no ">": the code runs to the end
        {"a<b>c<d>", "a<b>c\nd"}, // the last "<" counts
        {"x>y<z", "x>y\nz"},      // a ">" before the "<" closes nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        CNameCodeString s;
        s.ParseDisplayText(row.display);
        EXPECT_EQ(s.m_str, CString(row.stored));
    }
    // The display text parses back to the same stored form.
    CNameCodeString original("李四", "li@example.cn");
    CNameCodeString parsed;
    parsed.ParseDisplayText(original.GetDisplayText());
    EXPECT_EQ(parsed.m_str, original.m_str);
}

TEST(NameCodeString, EmptyOrElevenChars) {
    // Only the length counts here: 0 and 11 characters pass, while 10 and 12 fail.
    EXPECT_TRUE(IsEmptyOrElevenChars(""));
    EXPECT_TRUE(IsEmptyOrElevenChars("13800138000"));
    EXPECT_FALSE(IsEmptyOrElevenChars("1380013800"));
    EXPECT_FALSE(IsEmptyOrElevenChars("138001380001"));
}

} // namespace
