/*
 * Tests CString as a GBK byte string, where the second byte of a double-byte character can equal
 * an ASCII byte such as a backslash or a letter. Most tests run a table of cases through one
 * operation and print the failing case with its inputs. The search, trim and replace tests check
 * that no operation matches, cuts or changes a trail byte alone, and two of them compare against a
 * rule applied one character at a time. The format tests check that each argument prints by its
 * real type, and the resource tests install a small string table for the duration of each test.
 */
#include "platform/base/CString.h"
#include "platform/base/Gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// GBK characters whose trail byte looks like ASCII: the traps of byte-wise string code.
// 癨 = B0 5C ('\\'), 癆 = B0 41 ('A'), 碼 = B4 61 ('a'), 皘 = B0 7C ('|').
const char kBackslashTrail[] = "癨";
const char kUpperATrail[] = "癆";
const char kLowerATrail[] = "碼";

// Copies GetLength bytes instead of reading up to a zero byte, so each comparison sees exactly the
// string's bytes and its length.
std::string Bytes(const CString& s) {
    return std::string(s.GetString(), s.GetLength());
}

// Every trail-byte case below depends on the source being compiled as GBK; if these bytes
// differed, those cases would test nothing.
TEST(CStringSource, LiteralsAreGbkWithAsciiLookingTrailBytes) {
    EXPECT_EQ(Bytes("张三"), "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(Bytes(kBackslashTrail), "\xB0\x5C");
    EXPECT_EQ(Bytes(kUpperATrail), "\xB0\x41");
    EXPECT_EQ(Bytes(kLowerATrail), "\xB4\x61");
}

// A null pointer, a negative length and a repeat count of zero each give an empty string; a UTF-16
// literal arrives converted to GBK bytes.
TEST(CStringConstruct, BuildsFromEveryKindOfSource) {
    EXPECT_EQ(Bytes(CString(static_cast<const char*>(nullptr))), "");
    EXPECT_EQ(Bytes(CString("abc", 2)), "ab");
    EXPECT_EQ(Bytes(CString("abc", -1)), "");
    EXPECT_EQ(Bytes(CString('x', 3)), "xxx");
    EXPECT_EQ(Bytes(CString('x', 0)), "");
    EXPECT_EQ(Bytes(CString(u"张三")), "\xD5\xC5\xC8\xFD");
    CString s = "ab";
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s = 'q';
    EXPECT_EQ(Bytes(s), "q");
}

// Both the int and the size_t index forms are checked; an index past the end or below zero reads
// '\0', and SetAt there leaves the text unchanged.
TEST(CStringAccess, OutOfRangeIndexReadsZeroAndWritesNothing) {
    CString s = "ab";
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s[size_t{1}], 'b');
    EXPECT_EQ(s[2], '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    s.SetAt(5, 'x');
    s.SetAt(-1, 'x');
    s.SetAt(0, 'z');
    EXPECT_EQ(Bytes(s), "zb");
}

struct ExtractCase {
    const char* op;
    int first;
    int count; // kRest: the one-argument form of Mid
    const char* expected;
};
// Marks the one-argument Mid only; it is never passed as a count, so real negative counts such as
// -5 stay separate cases.
const int kRest = -999;

// The start is clamped without shortening the count: Mid(-2, 3) starts at 0 and still takes 3,
// giving "hel". Mid(1, 0x7FFFFFFF) gives "ello", so start plus count must not overflow.
TEST(CStringExtract, LeftMidRightClampOutOfRangeArguments) {
    const ExtractCase cases[] = {
        {"Left", 2, 0, "he"},        {"Left", 99, 0, "hello"},  {"Left", -3, 0, ""},
        {"Right", 2, 0, "lo"},       {"Right", 99, 0, "hello"}, {"Right", -1, 0, ""},
        {"Mid", 1, kRest, "ello"},   {"Mid", 5, kRest, ""},     {"Mid", 9, kRest, ""},
        {"Mid", -4, kRest, "hello"}, {"Mid", 1, 2, "el"},       {"Mid", 3, 99, "lo"},
        {"Mid", 2, -5, ""},          {"Mid", -2, 3, "hel"},     {"Mid", 1, 0x7FFFFFFF, "ello"},
    };
    const CString s = "hello";
    for (const auto& c : cases) {
        std::string op = c.op;
        CString r = op == "Left"       ? s.Left(c.first)
                    : op == "Right"    ? s.Right(c.first)
                    : c.count == kRest ? s.Mid(c.first)
                                       : s.Mid(c.first, c.count);
        EXPECT_EQ(Bytes(r), c.expected) << op << "(" << c.first << ", " << c.count << ")";
    }
}

struct FindCase {
    const char* text;
    const char* what; // one byte: the char form of Find; otherwise the substring form
    int start;
    int find;
    int reverseFind; // ReverseFind of what when it is one byte
};

// In "C:\\癨\\x" the bytes are C, :, \, B0, 5C, \, x. A search for '\\' from 3 returns 5 because 5C
// is a trail byte. A start of 4, on that trail byte, also returns 5, not 4.
TEST(CStringFind, NeverMatchesATrailByteNorSplitsACharacter) {
    const FindCase cases[] = {
        {"C:\\癨\\x", "\\", 0, 2, 5},   {"C:\\癨\\x", "\\", 3, 5, 5},
        {"C:\\癨\\x", "\\", 4, 5, 5}, // a start on the trail byte moves to the next character
        {"癨", "\\", 0, -1, -1},        {"癆A", "A", 0, 2, 2},
        {"癆", "A", 0, -1, -1},         {"碼a", "a", 0, 2, 2},
        {"皘|", "|", 0, 2, 2},          {"x癆Ay", "Ay", 0, 3, -1},
        {"癨", "\xB0", 0, -1, -1},   // the lead half alone is not a character of this text
        {"ab\xB0", "\xB0", 0, 2, 2}, // a lone lead byte at the end is a character of its own
        {"\xB0\x0A", "\n", 0, 1, 1}, // a byte that cannot be a trail is never swallowed
        {"张三张三", "张三", 1, 4, -1}, {"abc", "", 1, 1, -1},
        {"abc", "", 4, -1, -1},         {"abc", "c", 9, -1, 2},
        {"abc", "a", -5, 0, 0},
    };
    for (const auto& c : cases) {
        CString s = c.text;
        std::string what = c.what;
        // A one-byte pattern goes through the char form first; the substring form and ReverseFind
        // must then give the same answers.
        int found = what.size() == 1 ? s.Find(what[0], c.start) : s.Find(c.what, c.start);
        EXPECT_EQ(found, c.find) << c.text << " / " << c.what << " from " << c.start;
        if (what.size() == 1) {
            EXPECT_EQ(s.Find(c.what, c.start), c.find) << "substring form of " << c.what;
            EXPECT_EQ(s.ReverseFind(what[0]), c.reverseFind) << c.text;
        }
    }
}

TEST(CStringFind, FindFromAnyStartAgreesWithAWalkFromTheBeginning) {
    // Runs of bytes that could all be lead bytes (鞍 = B0 B0, 张三) are where a search that starts
    // in the middle of the text must find the character boundaries again.
    const CString text = "x鞍鞍\\张三A\\癨\\鞍\xB0\nA癆A";
    // The test builds its own list of character boundaries with the GBK rule, independent of
    // CString, to use as the reference.
    std::vector<int> starts; // character boundaries, found by walking from the start
    for (int pos = 0; pos < text.GetLength();) {
        starts.push_back(pos);
        // A byte of 0x81 or more starts a pair only when a following byte exists in 0x40..0xFE
        // other than 0x7F; otherwise, as with the B0 before '\n', it stands alone.
        bool pair = static_cast<unsigned char>(text[pos]) >= 0x81 && pos + 1 < text.GetLength() &&
                    static_cast<unsigned char>(text[pos + 1]) >= 0x40 && text[pos + 1] != 0x7F &&
                    static_cast<unsigned char>(text[pos + 1]) != 0xFF;
        pos += pair ? 2 : 1;
    }
    // The expected result is the first boundary at or after `from` that holds ch. A start inside a
    // character, or at the very end, must therefore agree with a walk from the beginning.
    for (char ch : {'\\', 'A', '\n'}) {
        for (int from = 0; from <= text.GetLength(); ++from) {
            int expected = -1;
            for (int b : starts) {
                if (b >= from && text[b] == ch) {
                    expected = b;
                    break;
                }
            }
            EXPECT_EQ(text.Find(ch, from), expected) << "'" << ch << "' from " << from;
            // A one-character CString pattern must give the same result as the char form.
            EXPECT_EQ(text.Find(CString(ch), from), expected) << "\"" << ch << "\" from " << from;
        }
    }
}

TEST(CStringFind, CharacterSetsMatchWholeCharacters) {
    CString path = "D:\\癨癆\\a|b";
    EXPECT_EQ(path.FindOneOf("\\|"), 2);
    // Bytes 0..3 are two double-byte characters whose trails are '\\' and 'A', so the first real
    // match is the lone A at 4.
    EXPECT_EQ(CString("癨癆A").FindOneOf("\\A"), 4);
    EXPECT_EQ(CString("癨癆").FindOneOf("\\A"), -1);
    EXPECT_EQ(CString("ab癆").FindOneOf("癆"), 2);
    EXPECT_EQ(CString("abc").FindOneOf(""), -1);

    EXPECT_EQ(Bytes(CString("癨\\x").SpanExcluding("\\")), "癨");
    EXPECT_EQ(Bytes(CString("癨\\x").SpanExcluding("/")), "癨\\x");
    EXPECT_EQ(Bytes(CString("123abc").SpanIncluding("0123456789")), "123");
    // A set may contain double-byte characters. In the next case, 癆 is not in the set "A", so the
    // span is empty even though its trail byte is 'A'.
    EXPECT_EQ(Bytes(CString("癆AAb").SpanIncluding("癆A")), "癆AA");
    EXPECT_EQ(Bytes(CString("癆A").SpanIncluding("A")), "");
}

// The trail 'a' of 碼 and 'A' of 癆 survive both case changes; only letters that are whole
// characters change.
TEST(CStringCase, ChangesOnlyAsciiLettersThatAreWholeCharacters) {
    CString s = "碼abc癆Xyz";
    s.MakeUpper();
    EXPECT_EQ(Bytes(s), "碼ABC癆XYZ");
    s.MakeLower();
    EXPECT_EQ(Bytes(s), "碼abc癆xyz");
    CString t = "\xB0"; // a lone lead byte at the end changes nothing either
    EXPECT_EQ(Bytes(t.MakeUpper()), "\xB0");
}

TEST(CStringCase, CompareNoCaseDoesNotFoldTrailBytes) {
    EXPECT_EQ(CString("Hello").CompareNoCase("hELLO"), 0);
    EXPECT_NE(CString(kUpperATrail).CompareNoCase("\xB0\x61"), 0); // 癆 is not 癮
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    // A null argument ranks below a non-empty string instead of crashing.
    EXPECT_GT(CString("b").CompareNoCase(nullptr), 0);
}

struct TrimCase {
    const char* text;
    const char* how; // "ws", "char", "set"
    const char* targets;
    const char* both;
    const char* left;
    const char* right;
};

// In "目录癨" the final byte is 5C but belongs to 癨, so trimming '\\' removes nothing. In "癨x癨" the
// set holds a double-byte character and whole copies are cut from both ends.
TEST(CStringTrim, CutsOnlyWholeCharactersAtTheEnds) {
    const TrimCase cases[] = {
        {" \t a b \r\n", "ws", "", "a b", "a b \r\n", " \t a b"},
        {"   ", "ws", "", "", "", ""},
        {"", "ws", "", "", "", ""},
        {"\\dir\\\\", "char", "\\", "dir", "dir\\\\", "\\dir"},
        {"目录癨", "char", "\\", "目录癨", "目录癨", "目录癨"},
        {"\\癨", "char", "\\", "癨", "癨", "\\癨"},
        {"A癆", "char", "A", "癆", "癆", "A癆"},
        {"\" 张三 \"", "set", "\" ", "张三", "张三 \"", "\" 张三"},
        {"癨\\ ", "set", "\\ ", "癨", "癨\\ ", "癨"},
        {"#癆A#", "set", "#A", "癆", "癆A#", "#癆"},
        {"癨x癨", "set", "癨", "x", "x癨", "癨x"},
        {"+,\"", "set", " \"+,", "", "", ""},
    };
    // Each way of trimming works on its own copy of the text, so the three results are
    // independent.
    for (const auto& c : cases) {
        std::string how = c.how;
        CString both = c.text, left = c.text, right = c.text;
        if (how == "ws") {
            both.Trim(), left.TrimLeft(), right.TrimRight();
        } else if (how == "char") {
            both.Trim(c.targets[0]), left.TrimLeft(c.targets[0]), right.TrimRight(c.targets[0]);
        } else {
            both.Trim(c.targets), left.TrimLeft(c.targets), right.TrimRight(c.targets);
        }
        EXPECT_EQ(Bytes(both), c.both) << "Trim " << how << " of " << c.text;
        EXPECT_EQ(Bytes(left), c.left) << "TrimLeft " << how << " of " << c.text;
        EXPECT_EQ(Bytes(right), c.right) << "TrimRight " << how << " of " << c.text;
    }
}

TEST(CStringEdit, ReplaceAndRemoveSkipTrailBytesAndCount) {
    CString path = "C:\\癨\\a";
    // The 5C inside 癨 is not counted, so only the two real separators are replaced.
    EXPECT_EQ(path.Replace('\\', '/'), 2);
    EXPECT_EQ(Bytes(path), "C:/癨/a");

    struct {
        const char* text;
        const char* from;
        const char* to;
        int count;
        const char* result;
    } cases[] = {
        {"癆A", "A", "B", 1, "癆B"}, // only the A that stands alone
        {"a\r\n.b\r\n.\r\n", "\r\n.", "\r\n..", 2, "a\r\n..b\r\n..\r\n"},
        {"a\r\n..b\r\n", "\r\n", "\n", 2, "a\n..b\n"},
        {"say \"\"hi\"\"", "\"\"", "\"", 2, "say \"hi\""},
        {"aaa", "aa", "a", 1, "aa"}, // left to right, no overlaps
        {"abc", "", "x", 0, "abc"},
        {"abc", "zz", "x", 0, "abc"},
        {"abc", "b", nullptr, 1, "ac"},
        {"张三张", "张", "李", 2, "李三李"},
    };
    for (const auto& c : cases) {
        CString s = c.text;
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(Bytes(s), c.result) << c.text;
    }

    // Against the rule spelled out one character at a time, on texts of double-byte characters,
    // lone lead bytes and line ends, with patterns that start on a trail-capable byte or not.
    auto byRule = [](const std::string& text, const std::string& from, const std::string& to,
                     int& count) {
        // The reference rule: a match counts only where the pattern bytes are equal and the
        // pattern also ends on a character boundary reached by stepping GbkCharSize from pos.
        // Otherwise one whole character is copied.
        std::string out;
        count = 0;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = pos;
            while (end < pos + from.size() && end < text.size())
                end += GbkCharSize(text.data() + end, text.size() - end);
            if (text.compare(pos, from.size(), from) == 0 && end == pos + from.size()) {
                out += to;
                pos = end;
                ++count;
            } else {
                const size_t size = GbkCharSize(text.data() + pos, text.size() - pos);
                out.append(text, pos, size);
                pos += size;
            }
        }
        return out;
    };
    // '\x0D' is the same byte as '\r', so carriage returns are drawn twice as often. B0, A1 and 81
    // can start pairs, which builds runs that test boundary finding.
    const char pieces[] = {'\r', '\n', 'A', '\xB0', '\xA1', '\x81', '\x0D', '@'};
    const char* const patterns[] = {"\r\n", "\n", "A", "\xB0\xA1", "\xA1\r", "\x81", "@A", "\r"};
    // A linear congruential sequence with a fixed seed gives the same 3000 texts every run. Each
    // text has seed % 17 pieces (0 to 16), and bits 16 to 18 pick the piece.
    unsigned seed = 7;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = (seed = seed * 1103515245 + 12345) % 17; n > 0; --n)
            text += pieces[(seed = seed * 1103515245 + 12345) >> 16 & 7];
        // Rounds cycle through the eight patterns, so each pattern meets about 375 random texts.
        const std::string from = patterns[round % 8];
        CString s(text.data(), static_cast<int>(text.size()));
        int count = 0;
        const std::string expect = byRule(text, from, "<>", count);
        // ASSERT stops at the first mismatch and prints the round, which is enough to regenerate
        // the text.
        ASSERT_EQ(s.Replace(from.c_str(), "<>"), count) << round;
        ASSERT_EQ(Bytes(s), expect) << round;
    }

    CString uuid = "{12-34}碼-";
    // The trail 'a' of 碼 is not a character of its own, so Remove('a') finds nothing and the
    // double-byte character stays intact.
    EXPECT_EQ(uuid.Remove('-'), 2);
    EXPECT_EQ(uuid.Remove('a'), 0);
    EXPECT_EQ(uuid.Remove('{') + uuid.Remove('}'), 2);
    EXPECT_EQ(Bytes(uuid), "1234碼");
}

// Insert and Delete return the new length. Insert positions are clamped (99 appends, -3 prepends),
// and a null text inserts nothing.
TEST(CStringEdit, InsertAndDeleteClampPositions) {
    CString s = "ace";
    EXPECT_EQ(s.Insert(1, 'b'), 4);
    EXPECT_EQ(s.Insert(99, "f"), 5);
    EXPECT_EQ(s.Insert(-3, "_"), 6);
    EXPECT_EQ(Bytes(s), "_abcef");
    EXPECT_EQ(s.Insert(4, nullptr), 6);
    // Trace from "_abcef": Delete(4) drops 'e', and Delete(0,2) leaves "bcf". Delete(2,99) leaves
    // "bc", Delete(-1,1) clamps to 0 and removes 'b', and counts of zero or less change nothing.
    EXPECT_EQ(s.Delete(4), 5);
    EXPECT_EQ(s.Delete(0, 2), 3);
    EXPECT_EQ(s.Delete(2, 99), 2);
    EXPECT_EQ(s.Delete(9, 1), 2);
    EXPECT_EQ(s.Delete(-1, 1), 1);
    EXPECT_EQ(s.Delete(0, -4), 1);
    EXPECT_EQ(Bytes(s), "c");
}

// Each call passes a pointer into the string's own buffer, so the operation must read its argument
// before it reallocates or overwrites.
TEST(CStringEdit, ArgumentsMayPointIntoTheStringItself) {
    CString s = "abcabc";
    s = s.GetString() + 3;
    EXPECT_EQ(Bytes(s), "abc");
    s += s.GetString();
    EXPECT_EQ(Bytes(s), "abcabc");
    s.Insert(3, s.GetString());
    EXPECT_EQ(Bytes(s), "abcabcabcabc");
    // On "abcabcabcabc" the pattern is "abc" and the replacement "bc", both inside the buffer
    // being changed. All four matches become "bc".
    EXPECT_EQ(s.Replace(s.GetString() + 9, s.GetString() + 10), 4);
    EXPECT_EQ(Bytes(s), "bcbcbcbc");
    s.TrimRight(s.GetString() + 7);
    EXPECT_EQ(Bytes(s), "bcbcbcb");
}

// Characters, not bytes, are reversed, so 张, 三 and 癨 keep their byte order; a lone lead byte moves
// as one character.
TEST(CStringEdit, MakeReverseKeepsDoubleByteCharactersWhole) {
    CString s = "ab张三癨";
    EXPECT_EQ(Bytes(s.MakeReverse()), "癨三张ba");
    CString broken = "x\xB0"; // the lone lead byte moves as one character
    EXPECT_EQ(Bytes(broken.MakeReverse()), "\xB0x");
}

// The arguments keep their C++ types through the variadic template, so a CString can be passed to
// %s directly.
template <class... A> std::string Fmt(const char* fmt, const A&... args) {
    CString s;
    s.Format(fmt, args...);
    return Bytes(s);
}

// Worked values: %hd of 70000 prints 4464 (70000 - 65536), %hhu of 300 prints 44, and %u of -1
// prints 4294967295.
TEST(CStringFormat, PrintsEachArgumentByItsRealType) {
    CString name = "张三", code = "13800138000";
    EXPECT_EQ(Fmt("%s<%s>", name, code), "张三<13800138000>");
    EXPECT_EQ(Fmt("%s\n%s", name, "x"), "张三\nx");
    EXPECT_EQ(Fmt("%s%d%s", "a", 7, CString("b")), "a7b");
    EXPECT_EQ(Fmt("%4d-%2d-%.2d", 2024, 3, 5), "2024- 3-05");
    EXPECT_EQ(Fmt("%+.2d%.2d", 8, 0), "+0800");
    EXPECT_EQ(Fmt("%+.2d%.2d", -5, 30), "-0530");
    EXPECT_EQ(Fmt("%.1f%%", 12.345), "12.3%");
    EXPECT_EQ(Fmt("baud=%d parity=%c", 9600, 'N'), "baud=9600 parity=N");
    EXPECT_EQ(Fmt("%x %X %08x", 255u, 0xABCDu, 0x1234), "ff ABCD 00001234");
    EXPECT_EQ(Fmt("%-5s|%5s", "ab", "cd"), "ab   |   cd");
    EXPECT_EQ(Fmt("%*d|%.*s", 4, 7, 2, "xyz"), "   7|xy");
    // long was 32 bits where the program comes from; %ld of a LONG and %d of a 64-bit value
    // must both print the number.
    EXPECT_EQ(Fmt("%ld %lu", LONG(-7), DWORD(4000000000u)), "-7 4000000000");
    EXPECT_EQ(Fmt("%d", 5000000000LL), "5000000000");
    EXPECT_EQ(Fmt("%lld %I64d", -5000000000LL, 6000000000LL), "-5000000000 6000000000");
    EXPECT_EQ(Fmt("%u %d", -1, 0xFFFFFFFFu), "4294967295 -1");
    EXPECT_EQ(Fmt("%hd %hhu", 70000, 300), "4464 44");
    EXPECT_EQ(Fmt("%d %s", true, static_cast<const char*>(nullptr)), "1 (null)");
    EXPECT_EQ(Fmt("%.2f", 3), "3.00");
}

// A missing or mismatched argument prints nothing for its conversion. %n writes nothing back, a
// trailing lone % and an unknown %w stay literal, and a null format gives an empty string.
TEST(CStringFormat, MissingOrMismatchedArgumentsNeverReadTheStack) {
    EXPECT_EQ(Fmt("a%db%sc"), "abc");
    EXPECT_EQ(Fmt("%d-%d", 1), "1-");
    EXPECT_EQ(Fmt("%s", 42), "");
    int written = 5;
    EXPECT_EQ(Fmt("x%ny", &written), "xy");
    EXPECT_EQ(written, 5);
    EXPECT_EQ(Fmt("100%"), "100%");
    EXPECT_EQ(Fmt("%w%d", 3), "%w3");
    EXPECT_EQ(Fmt(nullptr, 1), "");
}

TEST(CStringFormat, MayUseItsOwnTextAsArgumentAndAppends) {
    CString s = "abc";
    // The old text "abc" is used twice as an argument while the string itself receives the result.
    s.Format("[%s|%s]", s, s.GetString());
    EXPECT_EQ(Bytes(s), "[abc|abc]");
    s.AppendFormat("%d%s", 1, CString("张"));
    EXPECT_EQ(Bytes(s), "[abc|abc]1张");

    auto viaV = [](CString& out, const char* fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        out.FormatV(fmt, ap);
        va_end(ap);
    };
    viaV(s, "%s=%d", "n", 42);
    EXPECT_EQ(Bytes(s), "n=42");
}

// Bytes compare as unsigned, so a high GBK lead byte sorts after every ASCII byte; std::map uses
// the same order through operator<.
TEST(CStringCompare, OrdersBytesUnsignedAndComparesWithPointers) {
    EXPECT_GT(CString("3.00").Compare("10.00"), 0); // plain bytes: "3" > "1"
    EXPECT_GT(CString("张").Compare("z"), 0);       // high bytes sort after ASCII
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_LT(CString("").Compare("a"), 0);

    CString a = "abc";
    const char* p = "abd";
    EXPECT_TRUE(a == "abc" && "abc" == a && a == CString("abc"));
    EXPECT_TRUE(a != p && p != a && a < p && p > a && a <= p && p >= a);
    EXPECT_TRUE(a <= "abc" && a >= "abc" && !(a < "abc") && !(a > "abc"));
    EXPECT_TRUE(a == a && !(a != a) && CString("b") > a && a < CString("b"));

    std::map<CString, int> m{{"b", 2}, {"a", 1}, {"张", 3}};
    EXPECT_EQ(Bytes(m.begin()->first), "a");
    EXPECT_EQ(Bytes(m.rbegin()->first), "张");
}

TEST(CStringConcat, JoinsStringsPointersAndChars) {
    CString s = CString("a") + "b" + 'c';
    s = "<" + s + CString(">");
    s = '[' + s;
    s += CString("]");
    s += "!";
    s += '?';
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(Bytes(s), "[<abc>]!?");
    // Appending a string to itself doubles its 9 bytes to 18.
    s += s;
    EXPECT_EQ(s.GetLength(), 18);
}

TEST(CStringBuffer, ReleaseBufferTakesTheWrittenLength) {
    CString s = "abc";
    // GetBuffer keeps the current text, and with no argument ReleaseBuffer takes the length up to
    // the first zero byte.
    char* p = s.GetBuffer(100);
    EXPECT_EQ(std::string(p), "abc");
    std::snprintf(p, 101, "%s", "a longer text");
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "a longer text");

    // Asking for less room than the text has does not truncate it, and ReleaseBuffer(8) then sets
    // the length to 8.
    p = s.GetBuffer(4); // smaller than the text: nothing is lost
    s.ReleaseBuffer(8);
    EXPECT_EQ(Bytes(s), "a longer");
    s.ReleaseBuffer(99);
    EXPECT_EQ(Bytes(s), "a longer");

    // GetBufferSetLength(3) cuts the text to "a l" before the write; a negative length empties it.
    p = s.GetBufferSetLength(3);
    p[2] = 'Z';
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "a Z");
    s.GetBufferSetLength(-1);
    EXPECT_TRUE(s.IsEmpty());
}

// A string table for the loader hook: ids 1..3.
BOOL TestStrings(UINT id, CString& text) {
    // Id 2 puts %2 before %1 and adds a %3 with no argument and a literal 100%, so only the
    // numbered placeholders that have arguments are replaced. Any other id returns FALSE.
    switch (id) {
    case 1:
        text = "是否保存对 %1 的更改?";
        return TRUE;
    case 2:
        text = "%2 和 %1, %3, 100%";
        return TRUE;
    case 3:
        text = "第%d条: %s";
        return TRUE;
    }
    return FALSE;
}

class CStringResources : public ::testing::Test {
protected:
    // The loader in place before the test is saved and restored in TearDown, so other tests see
    // the original loader.
    void SetUp() override { m_previous = CString::SetResourceLoader(TestStrings); }
    void TearDown() override { CString::SetResourceLoader(m_previous); }
    CString::ResourceLoader m_previous = nullptr;
};

TEST_F(CStringResources, LoadStringAnswersFalseForUnknownIds) {
    CString s = "kept";
    // A failed load leaves the string's text unchanged; with no loader installed, every id fails.
    EXPECT_FALSE(s.LoadString(99));
    EXPECT_EQ(Bytes(s), "kept");
    EXPECT_TRUE(s.LoadString(3));
    EXPECT_EQ(Bytes(s), "第%d条: %s");

    CString::SetResourceLoader(nullptr);
    EXPECT_FALSE(s.LoadString(3));
}

TEST_F(CStringResources, FormatsFromTheStringTable) {
    CString s;
    // The format string comes from table id 3. An unknown id leaves the result empty.
    s.Format(3u, 7, CString("张三"));
    EXPECT_EQ(Bytes(s), "第7条: 张三");
    s.Format(99u, 7);
    EXPECT_TRUE(s.IsEmpty());

    AfxFormatString1(s, 1, "通讯录.qab");
    EXPECT_EQ(Bytes(s), "是否保存对 通讯录.qab 的更改?");
    AfxFormatString2(s, 2, "甲", "乙");
    EXPECT_EQ(Bytes(s), "乙 和 甲, %3, 100%");
    // Only %1 is substituted, so the %2 in the template stays as written.
    AfxFormatString1(s, 2, "甲");
    EXPECT_EQ(Bytes(s), "%2 和 甲, %3, 100%");
    AfxFormatString1(s, 99, "甲");
    EXPECT_TRUE(s.IsEmpty());

    const char* args[] = {"x", nullptr};
    // A null argument substitutes nothing, and the trailing lone % is kept.
    AfxFormatStrings(s, "%1%2%1%", args, 2);
    EXPECT_EQ(Bytes(s), "xx%");
}

} // namespace
