// Events: recurrence against python-dateutil and a model of ten-day periods, the stored layout,
// the date questions the calendar, the filter and the reminder ask, and the texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/Event.h"
#include "calendar/tests/CalendarTestSupport.h"
#include "calendar/tests/RecurrenceOracle.h"
#include "testsupport/ArchiveBytes.h"

using namespace calendar_test;

namespace {

// Draws each of the low width bits independently with probability density, and redraws the whole
// word until at least one bit is on, so every rule it feeds selects some day. density must be
// above zero or the loop never ends, and width must stay at 32 or below for the shift.
DWORD RandomBits(std::mt19937& rng, int width, double density) {
    std::bernoulli_distribution on(density);
    DWORD word = 0;
    while (word == 0) {
        for (int i = 0; i < width; ++i)
            if (on(rng))
                word |= 1u << i;
    }
    return word;
}

} // namespace

// Builds 6 kinds × 5 counts × 3 samples = 90 rules, has the oracle list the days each one matches
// from 1999 to 2031, and requires MatchingDays to give the same set for every rule. The what label
// names a failing rule in the output.
TEST(RecurrenceTest, AgreesWithDateutilForEveryKindAndEveryOneToFive) {
    const CDate from(1999, 1, 1), to(2031, 12, 31);
    // A fixed seed keeps the sampled anchors and day masks the same on every run, so a failure can
    // be repeated.
    std::mt19937 rng(20240315);
    // Offsets run from 0 to the span's length in days, both ends included, so a random anchor
    // always lies between from and to.
    std::uniform_int_distribution<int> dayOfSpan(0, to.DaysSince(from));
    std::vector<OracleRule> rules;
    // Each case pairs a kind number with its flags and a label; kind 3 is listed twice, with flags
    // 0 and 1, and kind 2 does not appear here.
    struct KindCase {
        int kind, flags;
        const char* name;
    } kinds[] = {{0, 0, "day"},    {1, 0, "week"},   {3, 0, "month"},
                 {3, 1, "month from its end"}, {4, 0, "season"}, {5, 0, "year"}};
    for (const KindCase& k : kinds) {
        for (int every = 1; every <= 5; ++every) {
            for (int sample = 0; sample < 3; ++sample) {
                OracleRule r;
                r.rule.m_nKind = k.kind;
                r.rule.m_nFlags = k.flags;
                r.rule.m_nEvery = every;
                // Anchors include the last days of a year, where week counts cross years.
                r.rule.m_anchor = sample == 0 ? CDate(2004 + every, 12, 30)
                                              : from.PlusDays(dayOfSpan(rng));
                // Week rules use 7 bits of values[0] and month rules 31; season rules fill three
                // words and year rules twelve, one word per month. Year rules give days only to
                // months whose index modulo 3 equals the sample, so the three samples cover
                // different thirds of the year; month sample 1 takes day bit 0 alone.
                if (k.kind == 1)
                    r.rule.m_values[0] = RandomBits(rng, 7, 0.4);
                else if (k.kind == 3)
                    r.rule.m_values[0] = sample == 1 ? 1u : RandomBits(rng, 31, 0.15);
                else if (k.kind == 4)
                    for (int c = 0; c < 3; ++c)
                        r.rule.m_values[c] = RandomBits(rng, 31, 0.1);
                else if (k.kind == 5)
                    for (int m = 0; m < 12; ++m)
                        r.rule.m_values[m] = m % 3 == sample ? RandomBits(rng, 31, 0.1) : 0;
                // Sample 2 also bounds the rule to 2003-02-17 through 2027-11-03, setting only the
                // date part of the first and last date-times, so clipping at both ends is compared
                // too.
                if (sample == 2) {
                    r.rule.m_first.m_date = CDate(2003, 2, 17);
                    r.rule.m_last.m_date = CDate(2027, 11, 3);
                }
                r.what = std::string(k.name) + " every " + std::to_string(every) + " sample " +
                         std::to_string(sample);
                rules.push_back(r);
            }
        }
    }
    test_folders::TempDir dir;
    // The oracle returns one day set per rule, in the order of rules; the size check keeps the
    // loop from reading past a short answer.
    std::vector<std::set<int>> expected = AskOracle(rules, from, to, dir.str());
    ASSERT_EQ(expected.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        std::set<int> got = MatchingDays(rules[i].rule, from, to);
        // A rule matching nothing would let two empty sets agree trivially, so each expected set
        // must hold at least one day.
        EXPECT_FALSE(expected[i].empty()) << rules[i].what;
        EXPECT_EQ(got, expected[i]) << rules[i].what;
    }
}

// Compares Matches with a direct count: a day matches when the number of periods between it and
// the anchor divides by every and the day's bit is set in values[0].
TEST(RecurrenceTest, TenDayPeriodsAgreeWithACountingModel) {
    // Periods 1-10, 11-20 and 21 to the month's end, 36 a year; the 31st is day 11.
    auto xunIndex = [](const CDate& d) {
        // Numbers the periods continuously across years. 2010-12-31 gives 2010*36 + 11*3 + 2 =
        // 72395 and 2011-01-05 gives 72396, so those two days are one period apart though only
        // five days apart.
        return (long long)d.GetYear() * 36 + (d.GetMonth() - 1) * 3 +
               (d.GetDay() > 20 ? 2 : (d.GetDay() - 1) / 10);
    };
    std::mt19937 rng(7);
    const CDate from(1999, 1, 1), to(2031, 12, 31);
    for (int every = 1; every <= 5; ++every) {
        // The anchors are a 31st at the end of a year, the 29th of February of a leap year, and an
        // 11th that opens a middle period.
        for (const CDate& anchor : {CDate(2010, 12, 31), CDate(2000, 2, 29), CDate(2031, 5, 11)}) {
            CEventPeriodInfo rule;
            rule.m_nKind = CEventPeriodInfo::BY_XUN;
            rule.m_nEvery = every;
            rule.m_anchor = anchor;
            // Bit 10 is forced on, so the 31st, the eleventh day of the last period, is in every
            // mask and months with 31 days are always exercised.
            rule.m_values[0] = RandomBits(rng, 11, 0.3) | (1u << 10);
            for (CDate d = from; d <= to; d.NextDay()) {
                // Day 15 gives bit 4, day 21 gives bit 0 and day 31 gives bit 10.
                int bit = d.GetDay() > 20 ? d.GetDay() - 21 : (d.GetDay() - 1) % 10;
                long long periods = xunIndex(d) - xunIndex(anchor);
                // Before the anchor, periods is negative, and the C++ remainder is then zero or
                // negative. The zero test therefore holds for dates on either side: -4 % 2 == 0.
                bool want = periods % every == 0 && ((rule.m_values[0] >> bit) & 1);
                ASSERT_EQ(rule.Matches(d), want) << Ymd(d) << " every " << every;
            }
        }
    }
}

// With every 1 the anchor is never consulted; from every 2 on, weeks are counted from the anchor
// in both directions.
TEST(RecurrenceTest, EveryOneIgnoresTheAnchorAndOtherCountsRunBeforeIt) {
    CEventPeriodInfo weekly;
    weekly.m_nKind = CEventPeriodInfo::BY_WEEK;
    weekly.m_values[0] = 1; // Mondays
    EXPECT_TRUE(weekly.Matches(CDate(2024, 3, 11)));  // no anchor needed
    weekly.m_nEvery = 2;
    weekly.m_anchor = CDate(2024, 3, 11);
    EXPECT_TRUE(weekly.Matches(CDate(2024, 2, 26)));  // two weeks before
    EXPECT_FALSE(weekly.Matches(CDate(2024, 3, 4)));  // one week before
    EXPECT_TRUE(weekly.Matches(CDate(2024, 3, 25)));
}

TEST(RecurrenceTest, NumbersAFileMayHoldCountAsTheNearestRule) {
    // every 0 or below would divide by zero; a kind outside 0..5 is read as by day.
    for (int every : {0, -3}) {
        CEventPeriodInfo rule;
        rule.m_nKind = CEventPeriodInfo::BY_MONTH;
        rule.m_nEvery = every;
        // Bit 4 selects only day 5 of the month, so the 5th matches and the 6th does not,
        // whichever count is stored.
        rule.m_values[0] = 1u << 4;
        rule.m_anchor = CDate(2024, 1, 1);
        EXPECT_TRUE(rule.Matches(CDate(2024, 7, 5))) << every;
        EXPECT_FALSE(rule.Matches(CDate(2024, 7, 6))) << every;
    }
    // Kind 77 behaves as a day rule with every 2 from 2024-01-01: the 3rd is two days on and
    // matches, the 4th is three days on and does not, and the text is the day rule's.
    CEventPeriodInfo odd;
    odd.m_nKind = 77;
    odd.m_nEvery = 2;
    odd.m_anchor = CDate(2024, 1, 1);
    EXPECT_TRUE(odd.Matches(CDate(2024, 1, 3)));
    EXPECT_FALSE(odd.Matches(CDate(2024, 1, 4)));
    CString text;
    odd.GetText(text);
    EXPECT_EQ(Text(text), "每2天");
}

// Each set bit n of a word names day n+1, so 0x5, with bits 0 and 2, names days 1 and 3. In the
// year row, word 0 = 0x4001 gives days 1 and 15 of month 1, word 2 = 0x10 gives day 5 of month 3,
// and the empty month 2 is left out. The season row's word 1 names the season's second month.
TEST(RecurrenceTest, TextsNameThePeriodAndTheDays) {
    struct Row {
        int kind, every;
        std::vector<DWORD> words;
        const char* want;
    } rows[] = {
        {1, 1, {0x5}, "每周:第1天,第3天"},
        {3, 2, {0x1}, "每2月:第1天"},
        {5, 1, {0x4001, 0, 0x10}, "每年-第1月:第1天,第15天;第3月:第5天"},
        {4, 3, {0, 0x2}, "每3季-第2月:第2天"},
        {2, 1, {}, "每旬"},
        {0, 4, {}, "每4天"},
    };
    for (const Row& row : rows) {
        CEventPeriodInfo rule;
        rule.m_nKind = row.kind;
        rule.m_nEvery = row.every;
        for (size_t i = 0; i < row.words.size(); ++i)
            rule.m_values[i] = row.words[i];
        CString text;
        rule.GetText(text);
        EXPECT_EQ(Text(text), row.want);
    }
}

// ---- Stored layout -----------------------------------------------------------------------------

class EventStoreTest : public CalendarTest {};

// Fills every block and stores the event, checks the size and a few words at fixed offsets, then
// loads it back and requires the same bytes when it is stored again.
TEST_F(EventStoreTest, StoresFixedBlocksAndReadsThemBackByteForByte) {
    _CEvent e;
    e.SetName("周会");
    e.m_base.m_strContent = "议程";
    e.m_base.m_strPlace = "三楼";
    e.m_base.m_strPeople = "全体";
    e.m_base.m_nState = 1;
    e.m_base.m_bRecurring = TRUE;
    e.m_remind.m_bEnabled = TRUE;
    e.m_remind.m_when[0] = 1;
    e.m_remind.m_when[5] = 42;
    e.m_remind.m_nSound = 1;
    e.m_remind.m_nSoundSource = -1;
    e.m_remind.m_strSoundFile = "/tmp/ding.wav";
    e.m_period.m_nKind = CEventPeriodInfo::BY_WEEK;
    e.m_period.m_nEvery = 2;
    e.m_period.m_nFlags = 0;
    e.m_period.m_values[0] = 0x15;
    e.m_period.m_anchor = CDate(2023, 12, 27);
    e.m_period.m_first = CDateTime(2024, 1, 1, 0, 0, 0);
    e.m_display.m_nShowMode = 2;
    e.SetLastReminded(CDateTime(2024, 3, 1, 8, 59, 55));
    archive_bytes::Bytes bytes = archive_bytes::Store(e);

    // 8 ints, four strings (1-byte lengths), two date-times, 12 reminder words, the 14 words
    // of the rule, two date-times, 2 display words, one date-time.
    const size_t strings = (1 + 4) + (1 + 4) + (1 + 4) + (1 + 4);
    // 32 + 20 + 30 + 48 + 56 + 30 + 8 + 15 = 239 bytes; each string counts its length byte plus
    // its 4 bytes of text.
    ASSERT_EQ(bytes.size(), 32 + strings + 30 + 48 + 56 + 30 + 8 + 15);
    // Reads a little-endian 32-bit word at a byte offset.
    auto dword = [&](size_t at) {
        return (DWORD)bytes[at] | (DWORD)bytes[at + 1] << 8 | (DWORD)bytes[at + 2] << 16 |
               (DWORD)bytes[at + 3] << 24;
    };
    // The reminder block starts at byte 82, after 32 bytes of ints, 20 of strings and 30 of the
    // two date-times.
    size_t remind = 32 + strings + 30;
    EXPECT_EQ(dword(remind + 7 * 4), 42u); // when[5]
    EXPECT_EQ(dword(remind + 8 * 4), 42u); // and again
    // The rule follows the 12 reminder words and starts at byte 130.
    size_t rule = remind + 48;
    EXPECT_EQ(dword(rule), 1u);                // kind 1, no flags
    EXPECT_EQ(dword(rule + 4), 2u);            // every
    EXPECT_EQ(dword(rule + 8), 0x15u);         // values[0]
    EXPECT_EQ(dword(rule + 8 + 9 * 4), 2023u); // the anchor in values[9..11]
    EXPECT_EQ(dword(rule + 8 + 11 * 4), 27u);

    _CEvent back;
    EXPECT_EQ(archive_bytes::Load(back, bytes), 0u);
    // The sound file was set but is empty after loading, and storing again still gives identical
    // bytes, so it never entered the stored record.
    EXPECT_TRUE(archive_bytes::Store(back) == bytes);
    EXPECT_EQ(Text(back.GetTitle()), "周会");
    EXPECT_EQ(back.m_period.m_anchor, CDate(2023, 12, 27));
    EXPECT_TRUE(back.m_remind.m_strSoundFile.IsEmpty()); // the sound file is not kept
    CDateTime last;
    EXPECT_TRUE(back.GetLastReminded(last));
    EXPECT_EQ(last, CDateTime(2024, 3, 1, 8, 59, 55));
}

// Stores each kind with flags 1 and a set anchor, reloads it, and reads the head word of the rule
// as stored again. The upper half of the head is 1 for the day, month and season rows, but holds
// 2020 for the year row, whose anchor keeps only its year.
TEST_F(EventStoreTest, AnchorsTravelWhereEachKindLeavesRoom) {
    struct Row {
        int kind;
        CDate anchor, want;
        DWORD head; // the first word of the rule
    } rows[] = {
        {0, CDate(2020, 5, 6), CDate(2020, 5, 6), 1u << 16},
        {3, CDate(2020, 5, 6), CDate(2020, 5, 6), 3 | (1u << 16)},
        {5, CDate(2020, 5, 6), CDate(2020, 1, 1), 5 | (2020u << 16)}, // only the year is kept
        {4, CDate(1, 13, 1), CDate(2024, 3, 15), 4 | (1u << 16)},    // no real anchor: today
    };
    for (const Row& row : rows) {
        _CEvent e;
        e.m_period.m_nKind = row.kind;
        e.m_period.m_nFlags = 1;
        e.m_period.m_anchor = row.anchor;
        archive_bytes::Bytes bytes = archive_bytes::Store(e);
        _CEvent back;
        archive_bytes::Load(back, bytes);
        EXPECT_EQ(back.m_period.m_anchor, row.want) << row.kind;
        archive_bytes::Bytes again = archive_bytes::Store(back);
        // Counting back from the end, past the date-time, the display words, two date-times and
        // the 56 rule bytes, reaches the rule's start without depending on the string lengths.
        size_t rule = again.size() - 15 - 8 - 30 - 56;
        DWORD head = (DWORD)again[rule] | (DWORD)again[rule + 1] << 8 |
                     (DWORD)again[rule + 2] << 16 | (DWORD)again[rule + 3] << 24;
        EXPECT_EQ(head, row.head) << row.kind;
    }
}

// Cuts the stored record at 0 bytes, at 7 (inside the first int), at 40 and at one byte short;
// each cut must fail with endOfFile instead of loading part of the event.
TEST_F(EventStoreTest, ShortRecordsFailWithTheArchiveException) {
    _CEvent e;
    archive_bytes::Bytes bytes = archive_bytes::Store(e);
    for (size_t n : {size_t(0), size_t(7), size_t(40), bytes.size() - 1}) {
        _CEvent back;
        EXPECT_EQ(archive_bytes::LoadFailure(back, archive_bytes::Bytes(bytes.begin(),
                                                                         bytes.begin() + n)),
                  (int)CArchiveException::endOfFile)
            << n;
    }
}

// ---- Date questions ----------------------------------------------------------------------------

class EventDatesTest : public CalendarTest {};

// The event covers 10 to 13 March, and each string reads days 9 to 14. Mode 0 shows every day of
// the span, 1 the first, 2 the last and 3 both ends, while OccursOn stays true whatever the mode.
TEST_F(EventDatesTest, BaseSpanShowModesAndSingleDayEvents) {
    std::unique_ptr<_CEvent> e(MakeEvent("出差", CDateTime(2024, 3, 10, 9, 0, 0),
                                         CDateTime(2024, 3, 13, 17, 0, 0)));
    struct Row {
        int mode;
        const char* shown; // days 9..14
    } rows[] = {{0, "011110"}, {1, "010000"}, {2, "000010"}, {3, "010010"}};
    for (const Row& row : rows) {
        e->m_display.m_nShowMode = row.mode;
        std::string got;
        for (int d = 9; d <= 14; ++d)
            got += e->ShowsOn(CDate(2024, 3, d)) ? '1' : '0';
        EXPECT_EQ(got, row.shown) << row.mode;
        EXPECT_TRUE(e->OccursOn(CDate(2024, 3, 11)));
    }
    e->m_display.m_bShowOnCalendar = FALSE;
    EXPECT_FALSE(e->ShowsOn(CDate(2024, 3, 10)));
    // Days 10 through 13, counted inclusively, give 4.
    EXPECT_EQ(e->CountDays(), 4);

    // A single-day event ends on its start date, even though its end is the 13th.
    e->m_base.m_bSingleDay = TRUE;
    CDate last;
    EXPECT_TRUE(e->GetEndDate(last));
    EXPECT_EQ(last, CDate(2024, 3, 10));
    // Only one date given: that day alone; none: no day at all.
    e->m_base.m_bSingleDay = FALSE;
    e->m_base.m_end.SetNull();
    EXPECT_TRUE(e->OccursOn(CDate(2024, 3, 10)));
    EXPECT_FALSE(e->OccursOn(CDate(2024, 3, 11)));
    EXPECT_TRUE(e->IsRangeReversed());
    e->m_base.m_start.SetNull();
    EXPECT_FALSE(e->OccursOn(CDate(2024, 3, 10)));
    EXPECT_FALSE(e->HasDate());
}

// Bit 19 selects the 20th of each month, and the rule runs through 2024. A range matches only when
// it holds a 20th inside those bounds: May 1–31 does, May 21–June 19 does not.
TEST_F(EventDatesTest, OccursInRangeWalksOnlyTheOverlap) {
    std::unique_ptr<_CEvent> monthly(MakeRule("月报", CEventPeriodInfo::BY_MONTH, 1, 1u << 19,
                                              CDate(2024, 1, 1), CDate(2024, 1, 1),
                                              CDate(2024, 12, 31)));
    EXPECT_TRUE(monthly->OccursInRange(CDate(2024, 5, 1), CDate(2024, 5, 31)));
    EXPECT_FALSE(monthly->OccursInRange(CDate(2024, 5, 21), CDate(2024, 6, 19)));
    EXPECT_FALSE(monthly->OccursInRange(CDate(2025, 1, 1), CDate(2025, 12, 31)));
    // A rule without a last date goes on (a weekly task with no end is in every week after its
    // start), as a single day is matched; without a first date it reaches back.
    monthly->m_period.m_last.SetNull();
    EXPECT_TRUE(monthly->OccursInRange(CDate(2024, 5, 1), CDate(2024, 5, 31)));
    EXPECT_TRUE(monthly->OccursInRange(CDate(2031, 7, 1), CDate(2031, 7, 31)));
    EXPECT_FALSE(monthly->OccursInRange(CDate(2031, 7, 21), CDate(2031, 8, 19)));
    EXPECT_FALSE(monthly->OccursInRange(CDate(2023, 1, 1), CDate(2023, 12, 31)));
    // A one-day range must agree with the single-day question on both sides of the former last
    // date.
    for (const CDate& d : {CDate(2024, 5, 20), CDate(2031, 7, 20)})
        EXPECT_EQ(monthly->OccursOn(d), monthly->OccursInRange(d, d));
    monthly->m_period.m_first.SetNull();
    EXPECT_TRUE(monthly->OccursInRange(CDate(2023, 1, 1), CDate(2023, 1, 31)));
    // A plain event matches any range that overlaps one of its days: a range starting on its last
    // day, May 4, counts, and one starting the day after does not.
    std::unique_ptr<_CEvent> once(MakeEvent("会", CDateTime(2024, 5, 3, 9, 0, 0),
                                            CDateTime(2024, 5, 4, 9, 0, 0)));
    EXPECT_TRUE(once->OccursInRange(CDate(2024, 5, 4), CDate(2024, 6, 1)));
    EXPECT_FALSE(once->OccursInRange(CDate(2024, 5, 5), CDate(2024, 6, 1)));
}

// GetRemindTime returns 0 while reminders are off, 1 with the single moment in t, and -1 for a
// recurring event, where t holds only the time of day.
TEST_F(EventDatesTest, ReminderMomentsFixedAdvanceAndPerOccurrence) {
    std::unique_ptr<_CEvent> e(MakeEvent("会", CDateTime(2024, 3, 16, 0, 30, 0),
                                         CDateTime(2024, 3, 16, 2, 0, 0)));
    CDateTime t;
    EXPECT_EQ(e->GetRemindTime(t), 0);
    e->m_remind.m_bEnabled = TRUE;
    e->m_remind.m_when[0] = 1; // an hour before: the day before at 23:30
    EXPECT_EQ(e->GetRemindTime(t), 1);
    EXPECT_EQ(t, CDateTime(2024, 3, 15, 23, 30, 0));
    EXPECT_TRUE(e->RemindsOn(t, CDate(2024, 3, 15)));
    EXPECT_FALSE(e->RemindsOn(t, CDate(2024, 3, 16)));

    // In fixed mode, when[0..5] hold the year, month, day, hour, minute and second of the moment
    // itself.
    e->m_remind.m_nMode = CEventRemindInfo::MODE_FIXED;
    int fixed[6] = {2024, 3, 14, 10, 0, 0};
    std::copy(fixed, fixed + 6, e->m_remind.m_when);
    EXPECT_EQ(e->GetRemindTime(t), 1);
    EXPECT_EQ(t, CDateTime(2024, 3, 14, 10, 0, 0));

    // Recurring: before every occurrence, whatever the base start's date.
    std::unique_ptr<_CEvent> weekly(
        MakeRule("周会", CEventPeriodInfo::BY_WEEK, 1, 1, CDate(2024, 1, 1))); // Mondays
    // when[1] = 30 moves the reminder back 30 minutes: 00:20 less 30 minutes is 23:50, so each
    // Monday's reminder falls on the Sunday before.
    weekly->m_base.m_start = CDateTime(2024, 1, 1, 0, 20, 0);
    weekly->m_remind.m_bEnabled = TRUE;
    weekly->m_remind.m_when[1] = 30;
    EXPECT_EQ(weekly->GetRemindTime(t), -1);
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t.m_time, CTimeOfDay(23, 50, 0));
    EXPECT_TRUE(weekly->RemindsOn(t, CDate(2024, 3, 17)));  // Sunday night for Monday
    EXPECT_FALSE(weekly->RemindsOn(t, CDate(2024, 3, 18))); // Monday night is for Tuesday
}

// The period text joins the rule text and the first date with a slash. The time comes from the
// base start, month and day are padded with spaces to two places, and all-day events drop the
// time. A rule with no last date has an empty end text.
TEST_F(EventDatesTest, PeriodAndEndTextsAndSortingOrder) {
    std::unique_ptr<_CEvent> e(
        MakeRule("周会", CEventPeriodInfo::BY_WEEK, 1, 0x5, CDate(2024, 1, 1), CDate(2024, 1, 1)));
    e->m_base.m_start = CDateTime(2023, 1, 1, 9, 5, 0);
    CString text;
    e->GetPeriodText(text);
    EXPECT_EQ(Text(text), "每周:第1天,第3天/2024- 1- 1 09:05");
    e->GetEndText(text);
    EXPECT_EQ(Text(text), "");
    e->m_base.m_bAllDay = TRUE;
    e->GetPeriodText(text);
    EXPECT_EQ(Text(text), "每周:第1天,第3天/2024- 1- 1");
    std::unique_ptr<_CEvent> once(
        MakeEvent("交稿", CDateTime(2024, 11, 28, 0, 0, 0), CDateTime(2024, 12, 31, 23, 59, 0)));
    once->GetPeriodText(text);
    EXPECT_EQ(Text(text), "2024-11-28 00:00");
    once->GetEndText(text);
    EXPECT_EQ(Text(text), "2024-12-31 23:59");

    // CompareName orders by start first, so 乙 at 08:00 comes before 甲 at 09:00 despite the names.
    // Undated events come before dated ones, and two undated ones fall back to the name.
    std::unique_ptr<_CEvent> early(MakeEvent("乙", CDateTime(2024, 1, 1, 8, 0, 0), CDateTime()));
    std::unique_ptr<_CEvent> late(MakeEvent("甲", CDateTime(2024, 1, 1, 9, 0, 0), CDateTime()));
    std::unique_ptr<_CEvent> undated(MakeEvent("丙", CDateTime(), CDateTime()));
    std::unique_ptr<_CEvent> undated2(MakeEvent("丁", CDateTime(), CDateTime()));
    EXPECT_LT(early->CompareName(late.get()), 0);
    EXPECT_GT(early->CompareName(undated.get()), 0);
    EXPECT_LT(undated->CompareName(early.get()), 0);
    EXPECT_LT(undated->CompareName(undated2.get()), 0); // 丙 before 丁 by pinyin
    EXPECT_EQ(Text(_CEvent::GetStateName(2)), "已完成");
    // A state number outside the named ones gives an empty name.
    EXPECT_EQ(Text(_CEvent::GetStateName(5)), "");
}

// CopySettings takes the name, the rule and the whole reminder, including the sound file and the
// extra list, but leaves the target's show mode at 0 and its last reminder unset.
TEST_F(EventDatesTest, CopySettingsLeavesDisplayAndLastReminderAlone) {
    std::unique_ptr<_CEvent> a(MakeRule("甲", 3, 2, 7, CDate(2024, 1, 1)));
    a->m_remind.m_strSoundFile = "a.wav";
    a->m_remind.m_extra.AddTail("x");
    a->m_display.m_nShowMode = 3;
    a->SetLastReminded(CDateTime(2024, 1, 1, 1, 1, 1));
    _CEvent b;
    b.CopySettings(*a);
    EXPECT_EQ(Text(b.GetTitle()), "甲");
    EXPECT_EQ(b.m_period.m_nEvery, 2);
    EXPECT_EQ(Text(b.m_remind.m_strSoundFile), "a.wav");
    EXPECT_EQ(b.m_remind.m_extra.GetCount(), 1);
    EXPECT_EQ(b.m_display.m_nShowMode, 0);
    CDateTime last;
    EXPECT_FALSE(b.GetLastReminded(last));
}
