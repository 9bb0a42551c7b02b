// The event sheet, the task filter dialog and the events manager, driven as a user would: the
// sheet opens modally and the test's stand-in user reads and sets its controls.
#include "calendar/tests/RecurrenceOracle.h"
#include "calendar/ui/DlgTaskFilter.h"
#include "calendar/ui/ScheduleUI.h"
#include "calendar/ui/SheetEvent.h"
#include "calendar/ui/tests/CalendarUiTestSupport.h"
#include "platform/gui/DateTimeCtrl.h"
#include "testsupport/EmptyPoint.h"

#include <functional>

using namespace calendar_ui_test;
using calendar_test::AskOracle;
using calendar_test::MatchingDays;
using calendar_test::OracleRule;

namespace {

// Runs CSheetEvent modally. The base fixture's onDialog hook hands the open sheet to the test's
// body, and `ended` records whether the body already closed it.
class SheetEventTest : public CalendarWindowTest {
protected:
    // Runs the sheet over the event (or a new one preset to date); body acts on it open.
    INT_PTR RunSheet(_CEvent* pEvent, const CDate* pDate, std::function<void(CSheetEvent&)> body) {
        // The hook captures body by reference; this is sound because it only runs inside DoModal
        // below, while RunSheet is still on the stack.
        onDialog = [&](CDialog& d) {
            auto* sheet = dynamic_cast<CSheetEvent*>(&d);
            ASSERT_NE(sheet, nullptr);
            body(*sheet);
            // If the body left the sheet open, it is cancelled here so that DoModal returns;
            // `ended` stops a second close after PressOk, or after a body that ended the sheet
            // itself.
            if (sheet->GetSafeHwnd() != nullptr && ::IsWindow(sheet->GetSafeHwnd()) && !ended)
                sheet->EndDialog(IDCANCEL);
        };
        CSheetEvent sheet;
        if (pEvent != nullptr)
            sheet.SetEvent(pEvent);
        if (pDate != nullptr)
            sheet.PresetDates(*pDate, nullptr);
        // Reset for every run, since the fixture is reused across the loops of one test.
        ended = false;
        INT_PTR r = sheet.DoModal();
        // The sheet's values reach the event only on IDOK and only when there is an event, so a
        // cancelled sheet leaves the event as it was.
        if (r == IDOK && pEvent != nullptr)
            sheet.SaveTo(pEvent, TRUE);
        return r;
    }
    // OK as the button does; whether the sheet closed.
    bool PressOk(CSheetEvent& s) {
        // Sends the command a click on OK would send. The Pump lets validation and any message box
        // run, and WasAccepted then tells whether the values passed.
        s.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        Pump();
        ended = s.WasAccepted() != FALSE;
        return ended;
    }
    // Returns the picker's date. If the control is missing or is not a date picker, the failure is
    // recorded and a date built from a zeroed SYSTEMTIME is returned.
    static CDate PickerDate(CWnd& page, UINT id) {
        auto* p = dynamic_cast<CDateTimeCtrl*>(page.GetDlgItem(id));
        EXPECT_NE(p, nullptr) << id;
        SYSTEMTIME st{};
        if (p != nullptr)
            p->GetTime(&st);
        return CDate(st.wYear, st.wMonth, st.wDay);
    }
    // Tests only the control's own WS_VISIBLE style bit, so a control on a page that is not
    // currently shown still counts as shown.
    static bool Shown(CWnd& page, UINT id) {
        CWnd* w = page.GetDlgItem(id);
        return w != nullptr && (w->GetStyle() & WS_VISIBLE) != 0;
    }
    // A real click on a check box or radio button of a page.
    static void ClickBox(CWnd& page, UINT id) {
        CWnd* w = page.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        // Clicks 6 pixels from the left edge at mid-height, where the box of a check box or radio
        // button sits, so the control toggles as it would for a person.
        QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, w->GetWidget()->height() / 2));
        Pump();
    }
    bool ended = false;
};

TEST_F(SheetEventTest, ANewEventPresetToADateShowsItEverywhere) {
    const CDate date(2024, 5, 20);
    RunSheet(nullptr, &date, [&](CSheetEvent& s) {
        // A new event's sheet opens with four tabs, on the general page.
        EXPECT_EQ(s.GetTab().GetItemCount(), 4);
        EXPECT_EQ(s.GetPageIndex(), CSheetEvent::PageGeneral);
        EXPECT_TRUE(PickerDate(s.GetGeneralPage(), CPageEventGeneral::IDC_START_DATE) == date);
        EXPECT_TRUE(PickerDate(s.GetGeneralPage(), CPageEventGeneral::IDC_END_DATE) == date);
        EXPECT_TRUE(PickerDate(s.GetPeriodPage(), CPageEventPeriod::IDC_FIRST) == date);
        EXPECT_TRUE(PickerDate(s.GetPeriodPage(), CPageEventPeriod::IDC_LAST) == date);
        // The include picker of the by-day mode page is preset to the same date as the four
        // pickers above.
        EXPECT_TRUE(PickerDate(*s.GetPeriodPage().GetModePage(CEventPeriodInfo::BY_DAY),
                               CPageEventPeriodModeBase::IDC_INCLUDE) == date);
        // The summary says no rule while the event does not recur.
        s.SelectPage(CSheetEvent::PagePeriod);
        CString summary;
        s.GetPeriodPage().GetDlgItemText(CPageEventPeriod::IDC_SUMMARY, summary);
        EXPECT_EQ(calendar_test::Text(summary), "未指定重复");
    });
}

TEST_F(SheetEventTest, CancelLeavesTheEventAsItWasAfterEditsOnEveryPage) {
    _CEvent event;
    event.SetName("周会");
    event.m_base.m_nPercentDone = 30;
    INT_PTR r = RunSheet(&event, nullptr, [&](CSheetEvent& s) {
        s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_TITLE, "改过的");
        // Every page is visited, so edits and page switches all happen before the cancel.
        for (int page = 0; page < 4; ++page)
            s.SelectPage(page);
        ClickBox(s.GetRemindPage(), CPageEventRemind::IDC_ENABLED);
        s.EndDialog(IDCANCEL);
        // The body closed the sheet itself, so `ended` keeps the hook from ending it again.
        ended = true;
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(calendar_test::Text(event.GetTitle()), "周会");
    // The reminder box was clicked on, but the cancel leaves the event's reminder off.
    EXPECT_FALSE(event.m_remind.m_bEnabled);
    EXPECT_EQ(event.m_base.m_nPercentDone, 30);
}

TEST_F(SheetEventTest, ARecurringEventShowsTimesOnlyAndItsSummaryAndAllDayHidesThePickers) {
    _CEvent event;
    event.SetName("晨跑");
    event.m_base.m_bRecurring = TRUE;
    event.m_base.m_start = CDateTime(2024, 3, 15, 9, 5, 0);
    event.m_base.m_end = CDateTime(2024, 3, 15, 17, 30, 0);
    RunSheet(&event, nullptr, [&](CSheetEvent& s) {
        CPageEventGeneral& g = s.GetGeneralPage();
        EXPECT_FALSE(Shown(g, CPageEventGeneral::IDC_SINGLEDAY));
        EXPECT_TRUE(Shown(g, CPageEventGeneral::IDC_PERIOD_BUTTON));
        EXPECT_FALSE(Shown(g, CPageEventGeneral::IDC_START_DATE));
        EXPECT_TRUE(Shown(g, CPageEventGeneral::IDC_START_TIME));
        EXPECT_FALSE(Shown(g, CPageEventGeneral::IDC_END_DATE));
        EXPECT_TRUE(Shown(g, CPageEventGeneral::IDC_END_TIME));
        // With a recurring event, the general page disables the end option.
        EXPECT_FALSE(g.GetDlgItem(CPageEventGeneral::IDC_HAS_END)->IsWindowEnabled());
        // The recurrence page's summary, taken when its tab is chosen.
        s.GetTab().SetCurSel(CSheetEvent::PagePeriod);
        NMHDR hdr{s.GetTab().GetSafeHwnd(), CSheetEvent::IDC_TAB, TCN_SELCHANGE};
        LRESULT result = 0;
        s.SendMessage(WM_NOTIFY, CSheetEvent::IDC_TAB, (LPARAM)&hdr);
        (void)result;
        EXPECT_EQ(s.GetPageIndex(), CSheetEvent::PagePeriod);
        CString summary;
        s.GetPeriodPage().GetDlgItemText(CPageEventPeriod::IDC_SUMMARY, summary);
        // The duration shown is 17:30 − 09:05 = 8 h 25 min.
        EXPECT_EQ(calendar_test::Text(summary), "执行时间为指定日的：09:05 - 17:30 （历时8小时25分）");
        // All day: no picker of the general page shows a time, the start no date either.
        s.SelectPage(CSheetEvent::PageGeneral);
        ClickBox(g, CPageEventGeneral::IDC_ALLDAY);
        for (UINT id : {CPageEventGeneral::IDC_START_DATE, CPageEventGeneral::IDC_START_TIME,
                        CPageEventGeneral::IDC_END_DATE, CPageEventGeneral::IDC_END_TIME})
            EXPECT_FALSE(Shown(g, id)) << id;
        // The reminder cannot count ahead of a start without a time.
        EXPECT_FALSE(s.GetRemindPage().GetDlgItem(CPageEventRemind::IDC_ADVANCE)->IsWindowEnabled());
        // OK must pass validation here, so that the all-day and recurring flags are saved to the
        // event below.
        EXPECT_TRUE(PressOk(s));
    });
    EXPECT_TRUE(event.m_base.m_bAllDay);
    EXPECT_TRUE(event.m_base.m_bRecurring);
}

TEST_F(SheetEventTest, BadInputIsRefusedWithAMessageAndTheSheetStaysOpen) {
    struct Case {
        const char* what;
        std::function<void(CSheetEvent&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"每 below 1",
         [](CSheetEvent& s) {
             // The recurring box is set without a click, and the kind is chosen through the page's
             // own call, so only the count field is left to spoil.
             s.GetGeneralPage().CheckDlgButton(CPageEventGeneral::IDC_RECURRING, BST_CHECKED);
             s.GetPeriodPage().SelectKind(CEventPeriodInfo::BY_WEEK);
             s.GetPeriodPage().GetModePage(CEventPeriodInfo::BY_WEEK)
                 ->SetDlgItemText(CPageEventPeriodModeBase::IDC_EVERY, "0");
         },
         "“每”后面必须是1到9999之间的数。"},
        {"完成率 above 100",
         [](CSheetEvent& s) { s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_PERCENT, "101"); },
         "完成率必须是0到100之间的数。"},
        {"完成率 below 0",
         [](CSheetEvent& s) { s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_PERCENT, "-1"); },
         "完成率必须是0到100之间的数。"},
        {"minutes 60",
         [](CSheetEvent& s) {
             s.GetRemindPage().CheckDlgButton(CPageEventRemind::IDC_ENABLED, BST_CHECKED);
             s.GetRemindPage().SetDlgItemText(CPageEventRemind::IDC_MINUTES, "60");
         },
         "提前的分钟数必须是0到59之间的数。"},
        {"end before start",
         [](CSheetEvent& s) {
             CPageEventGeneral& g = s.GetGeneralPage();
             g.CheckDlgButton(CPageEventGeneral::IDC_HAS_END, BST_CHECKED);
             auto* end = dynamic_cast<CDateTimeCtrl*>(g.GetDlgItem(CPageEventGeneral::IDC_END_DATE));
             // The SYSTEMTIME fields are year, month, weekday, day, and so on, so this sets 14
             // March 2024, the day before the event's start on the 15th.
             SYSTEMTIME st{2024, 3, 5, 14, 0, 0, 0, 0};
             end->SetTime(&st);
         },
         "结束时间不能早于开始时间。"},
    };
    for (const Case& c : cases) {
        _CEvent event;
        event.SetName("原样");
        event.m_base.m_start = CDateTime(2024, 3, 15, 9, 0, 0);
        event.m_base.m_end = CDateTime(2024, 3, 15, 10, 0, 0);
        // shown is cleared for each case, so the check below sees exactly the one message this
        // case raised.
        shown.clear();
        bool stayed = false;
        INT_PTR r = RunSheet(&event, nullptr, [&](CSheetEvent& s) {
            s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_TITLE, "改过的");
            c.spoil(s);
            // PressOk returning false means validation kept the sheet open; RunSheet's hook then
            // cancels it, which is why r is IDCANCEL.
            stayed = !PressOk(s);
        });
        EXPECT_TRUE(stayed) << c.what;
        EXPECT_EQ(r, IDCANCEL) << c.what;
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(calendar_test::Text(shown[0].text), c.message) << c.what;
        // The title edit made before the spoiled field is discarded with the cancel.
        EXPECT_EQ(calendar_test::Text(event.GetTitle()), "原样") << c.what;
    }
}

TEST_F(SheetEventTest, TheYearTreeOffersFebruaryTheTwentyNinthAndItsParentsFollowTheirDays) {
    RunSheet(nullptr, nullptr, [&](CSheetEvent& s) {
        CPageEventPeriodModeBase* year = s.GetPeriodPage().GetModePage(CEventPeriodInfo::BY_YEAR);
        CTreeEventSelectDays& tree = year->GetTree();
        ASSERT_TRUE(tree.IsTwoLevel());
        // Indexes are zero-based: top item 1 is February and child 28 is its 29th day.
        HTREEITEM feb29 = tree.ItemAt(1, 28);
        ASSERT_NE(feb29, nullptr);
        EXPECT_EQ(calendar_test::Text(tree.GetItemText(feb29)), " 2月29日");
        // February has no child at index 29, so the tree offers no 30 February.
        EXPECT_EQ(tree.ItemAt(1, 29), nullptr);
        // Ticking a parent ticks its days; inverting leaves it empty and its parent unticked.
        tree.SetCheck(tree.ItemAt(1), TRUE);
        // SetCheck alone does not reach the days; OnParentToggled is what carries the parent's
        // tick down to them.
        tree.OnParentToggled(tree.ItemAt(1));
        tree.SetCheck(tree.ItemAt(11, 30), TRUE);
        DWORD words[12] = {};
        tree.Store(words);
        // One bit per day from bit 0: February's 29 days give 0x1FFFFFFF, and December's 31st,
        // child 30, is bit 30.
        EXPECT_EQ(words[1], 0x1FFFFFFFu);
        EXPECT_EQ(words[11], 1u << 30);
        // Inverting clears February's 29 bits and unticks its parent. January, empty before,
        // becomes fully ticked, so its parent item is ticked.
        tree.Invert();
        tree.Store(words);
        EXPECT_EQ(words[1], 0u);
        EXPECT_FALSE(tree.GetCheck(tree.ItemAt(1)));
        EXPECT_TRUE(tree.GetCheck(tree.ItemAt(0)));
        // Loading ticks a parent when any of its days is.
        DWORD one[12] = {};
        // Bit 9 of words[4] is 10 May; loading it ticks that day and its parent May, but not
        // April.
        one[4] = 1u << 9;
        tree.Load(one);
        EXPECT_TRUE(tree.GetCheck(tree.ItemAt(4)));
        EXPECT_TRUE(tree.GetCheck(tree.ItemAt(4, 9)));
        EXPECT_FALSE(tree.GetCheck(tree.ItemAt(3)));
    });
}

// Each kind's tree ticked as a user would, OK, and the event's days over 2024-2027 against
// python-dateutil's rrule (ten-day periods against their own model).
TEST_F(SheetEventTest, RulesTickedInTheSheetGiveTheDaysOfTheOracle) {
    struct Pick {
        int kind;
        int every;
        // Pairs of top item and child index; a child of -1 ticks the top item itself.
        std::vector<std::pair<int, int>> items; // top item, child (-1 for none)
        bool fromEnd;
    };
    const Pick picks[] = {
        {CEventPeriodInfo::BY_WEEK, 2, {{0, -1}, {2, -1}}, false},           // Mon, Wed
        {CEventPeriodInfo::BY_WEEK, 1, {{6, -1}}, false},                    // Sun
        {CEventPeriodInfo::BY_MONTH, 1, {{0, -1}, {14, -1}, {30, -1}}, false}, // 1, 15, 31
        {CEventPeriodInfo::BY_MONTH, 3, {{0, -1}}, true},                    // the last day
        {CEventPeriodInfo::BY_SEASON, 1, {{0, 0}, {2, 30}}, false},
        {CEventPeriodInfo::BY_YEAR, 1, {{1, 28}, {11, 24}}, false},           // 2月29日, 12月25日
        {CEventPeriodInfo::BY_YEAR, 2, {{0, 0}}, false},
    };
    const CDate from(2024, 1, 1), to(2027, 12, 31);
    std::vector<OracleRule> rules;
    std::vector<std::set<int>> ours;
    for (const Pick& p : picks) {
        _CEvent event;
        event.SetName("规则");
        INT_PTR r = RunSheet(&event, nullptr, [&](CSheetEvent& s) {
            // Recurrence is switched on first, so that the period page's choices apply when OK
            // saves the event.
            ClickBox(s.GetGeneralPage(), CPageEventGeneral::IDC_RECURRING);
            s.SelectPage(CSheetEvent::PagePeriod);
            // The kind radio buttons have consecutive ids starting at IDC_KIND_FIRST, one per kind
            // value.
            ClickBox(s.GetPeriodPage(), CPageEventPeriod::IDC_KIND_FIRST + p.kind);
            EXPECT_EQ(s.GetPeriodPage().GetKind(), p.kind);
            CPageEventPeriodModeBase* mode = s.GetPeriodPage().GetModePage(p.kind);
            mode->SetDlgItemInt(CPageEventPeriodModeBase::IDC_EVERY, p.every, FALSE);
            for (auto [top, child] : p.items)
                mode->GetTree().SetCheck(mode->GetTree().ItemAt(top, child), TRUE);
            if (p.fromEnd)
                ClickBox(*mode, CPageEventPeriodModeBase::IDC_FROM_END);
            EXPECT_TRUE(PressOk(s));
        });
        ASSERT_EQ(r, IDOK);
        EXPECT_EQ(event.m_period.m_nKind, p.kind);
        EXPECT_EQ(event.m_period.m_nEvery, p.every);
        OracleRule rule;
        rule.rule = event.m_period;
        rules.push_back(rule);
        std::set<int> days;
        // Each day of 2024–2027 on which the saved event occurs is collected as a Ymd integer, in
        // the form the oracle's answers are compared in.
        for (CDate d = from; d <= to; d.NextDay())
            if (event.OccursOn(d))
                days.insert(calendar_test::Ymd(d));
        ours.push_back(days);
        // A non-empty set keeps a rule that never fires from passing merely because the oracle's
        // answer is also empty.
        EXPECT_FALSE(days.empty());
    }
    // The oracle is asked once for all the rules and returns one set per rule in the same order,
    // compared below by index.
    std::vector<std::set<int>> oracle = AskOracle(rules, from, to, ::testing::TempDir());
    ASSERT_EQ(oracle.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_TRUE(ours[i] == oracle[i]) << "rule " << i;
}

TEST_F(SheetEventTest, AWeeklyTaskWithAReminderComesOutOfTheSheet) {
    _CEvent event;
    const CDate date(2024, 3, 18);
    INT_PTR r = RunSheet(&event, &date, [&](CSheetEvent& s) {
        s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_TITLE, "周报");
        ClickBox(s.GetGeneralPage(), CPageEventGeneral::IDC_RECURRING);
        s.SelectPage(CSheetEvent::PageRemind);
        ClickBox(s.GetRemindPage(), CPageEventRemind::IDC_ENABLED);
        EXPECT_TRUE(Shown(s.GetRemindPage(), CPageEventRemind::IDC_MINUTES));
        s.GetRemindPage().SetDlgItemText(CPageEventRemind::IDC_HOURS, "0");
        s.GetRemindPage().SetDlgItemText(CPageEventRemind::IDC_MINUTES, "15");
        EXPECT_EQ(s.GetRemindPage().IsDlgButtonChecked(CPageEventRemind::IDC_POPUP), BST_CHECKED);
        s.SelectPage(CSheetEvent::PagePeriod);
        ClickBox(s.GetPeriodPage(), CPageEventPeriod::IDC_KIND_FIRST + (UINT)CEventPeriodInfo::BY_WEEK);
        CTreeEventSelectDays& tree =
            s.GetPeriodPage().GetModePage(CEventPeriodInfo::BY_WEEK)->GetTree();
        EXPECT_EQ(calendar_test::Text(tree.GetItemText(tree.ItemAt(0))), "星期一");
        // Item 0 is Monday, so item 4 is Friday, stored as bit 4 of the first value word.
        tree.SetCheck(tree.ItemAt(4), TRUE); // Friday
        EXPECT_TRUE(PressOk(s));
    });
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(calendar_test::Text(event.GetTitle()), "周报");
    EXPECT_TRUE(event.IsRecurring());
    EXPECT_EQ(event.m_period.m_nKind, CEventPeriodInfo::BY_WEEK);
    EXPECT_EQ(event.m_period.m_values[0], 1u << 4);
    // 22 March 2024 is a Friday and 21 March a Thursday.
    EXPECT_TRUE(event.OccursOn(CDate(2024, 3, 22)));
    EXPECT_FALSE(event.OccursOn(CDate(2024, 3, 21)));
    EXPECT_TRUE(event.m_remind.m_bEnabled);
    EXPECT_EQ(event.m_remind.m_nMode, CEventRemindInfo::MODE_ADVANCE);
    // For an advance reminder, m_when[1] holds the minutes; the hours went into m_when[0] as 0.
    EXPECT_EQ(event.m_remind.m_when[1], 15);
    EXPECT_EQ(event.m_remind.m_nPopup, 0);
}

// The start's date and time typed into their boxes with the keys, after a click on each: field
// by field with Right between the fields, or in one go.
TEST_F(SheetEventTest, TheStartIsTypedIntoItsBoxesWithTheKeys) {
    struct Case {
        const char* date;
        const char* time;
    } cases[] = {{"2001>03>28", "08>45"}, {"20010328", "0845"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        _CEvent event;
        event.SetName("复诊");
        event.m_base.m_start = CDateTime(2024, 3, 15, 9, 0, 0);
        event.m_base.m_end = CDateTime(2024, 3, 15, 10, 0, 0);
        INT_PTR r = RunSheet(&event, nullptr, [&](CSheetEvent& s) {
            s.SetForegroundWindow();
            for (UINT id : {CPageEventGeneral::IDC_START_DATE, CPageEventGeneral::IDC_START_TIME}) {
                QWidget* box = s.GetGeneralPage().GetDlgItem(id)->GetWidget();
                // The click goes to the child widget under a point 12 pixels in, so the box's
                // first field is the one active when the keys start.
                const QPoint at(12, box->height() / 2); // on the first field
                QWidget* under = box->childAt(at);
                ASSERT_NE(under, nullptr);
                QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(box, at));
                // The keys are sent only once the focus has reached the box itself, so none are
                // lost to a widget still taking the focus.
                ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == box; }));
                for (const char* k = id == CPageEventGeneral::IDC_START_DATE ? c.date : c.time; *k;
                     ++k)
                    QTest::keyClick(box, *k == '>' ? Qt::Key_Right : (Qt::Key)*k);
            }
            PressOk(s);
        });
        ASSERT_EQ(r, IDOK);
        EXPECT_TRUE(event.m_base.m_start == CDateTime(2001, 3, 28, 8, 45, 0));
    }
}

// A click on an empty point of a page or of the sheet leaves the keyboard in the field that had
// it: the letters typed next go on into it, and Enter takes the sheet.
TEST_F(SheetEventTest, AClickOnAnEmptyPointLeavesTheKeysInTheField) {
    _CEvent event;
    const CDate date(2024, 3, 18);
    INT_PTR r = RunSheet(&event, &date, [&](CSheetEvent& s) {
        s.SetForegroundWindow();
        CWnd* title = s.GetGeneralPage().GetDlgItem(CPageEventGeneral::IDC_TITLE);
        title->SetFocus();
        Pump();
        // "ab" goes into the title; each of the two clicks below is followed by a 'c', so the
        // title must end as "abcc".
        QTest::keyClicks(title->GetWidget(), "ab");
        for (CWnd* clicked : {(CWnd*)&s.GetGeneralPage(), (CWnd*)&s}) {
            const QPoint empty = test_gui::EmptyPointOf(clicked->GetWidget());
            // A negative x would mean no empty point was found on the widget.
            ASSERT_GE(empty.x(), 0);
            QTest::mouseClick(clicked->GetWidget(), Qt::LeftButton, Qt::NoModifier, empty);
            Pump();
            EXPECT_EQ(CWnd::GetFocus(), title) << (clicked == &s ? "the sheet" : "the page");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
        }
        // Return is pressed instead of calling PressOk, so `ended` is set below from WasAccepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Pump();
        ended = s.WasAccepted() != FALSE;
    });
    ASSERT_EQ(r, IDOK) << "Enter took the sheet";
    EXPECT_EQ(calendar_test::Text(event.GetTitle()), "abcc");
}

// Each kind of reminder, stored through the page and shown again by a second sheet: the advance
// as hours and minutes before the start, the fixed time as the picker's date, hour and minute.
TEST_F(SheetEventTest, EachKindOfReminderIsStoredAndShownAgain) {
    struct Case {
        bool fixed;
        int hour, minute; // fixed: the time of day; advance: the amount before the start
    };
    const Case cases[] = {{true, 14, 37}, {true, 9, 5}, {false, 2, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fixed ? "fixed " : "advance ") << c.hour << ":" << c.minute);
        _CEvent event;
        const CDate date(2024, 3, 18);
        // The radio button of the reminder kind; the second sheet checks that the same button
        // comes back checked.
        const UINT kind = c.fixed ? CPageEventRemind::IDC_FIXED : CPageEventRemind::IDC_ADVANCE;
        INT_PTR r = RunSheet(&event, &date, [&](CSheetEvent& s) {
            s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_TITLE, "复诊");
            s.SelectPage(CSheetEvent::PageRemind);
            CPageEventRemind& page = s.GetRemindPage();
            ClickBox(page, CPageEventRemind::IDC_ENABLED);
            ClickBox(page, kind);
            if (c.fixed) {
                auto* picker = dynamic_cast<CDateTimeCtrl*>(page.GetDlgItem(CPageEventRemind::IDC_WHEN));
                ASSERT_NE(picker, nullptr);
                ASSERT_TRUE(picker->IsWindowEnabled());
                SYSTEMTIME st{};
                // The fixed reminder is set to 17 March, the day before the event's preset date of
                // the 18th.
                st.wYear = 2024, st.wMonth = 3, st.wDay = 17, st.wHour = (WORD)c.hour, st.wMinute = (WORD)c.minute;
                ASSERT_TRUE(picker->SetTime(&st));
            } else {
                CString t;
                t.Format("%d", c.hour);
                page.SetDlgItemText(CPageEventRemind::IDC_HOURS, t);
                t.Format("%d", c.minute);
                page.SetDlgItemText(CPageEventRemind::IDC_MINUTES, t);
            }
            EXPECT_TRUE(PressOk(s));
        });
        ASSERT_EQ(r, IDOK);
        const CEventRemindInfo& stored = event.m_remind;
        EXPECT_TRUE(stored.m_bEnabled);
        if (c.fixed) {
            EXPECT_EQ(stored.m_nMode, CEventRemindInfo::MODE_FIXED);
            // A fixed reminder is stored as year, month, day, hour, minute and second.
            const int expected[6] = {2024, 3, 17, c.hour, c.minute, 0};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(stored.m_when[i], expected[i]) << "field " << i;
        } else {
            EXPECT_EQ(stored.m_nMode, CEventRemindInfo::MODE_ADVANCE);
            EXPECT_EQ(stored.m_when[0], c.hour);
            EXPECT_EQ(stored.m_when[1], c.minute);
        }

        // A second sheet opened on the stored event must show the same kind and values again.
        RunSheet(&event, nullptr, [&](CSheetEvent& s) {
            CPageEventRemind& page = s.GetRemindPage();
            EXPECT_EQ(page.IsDlgButtonChecked(kind), BST_CHECKED);
            if (c.fixed) {
                auto* picker = dynamic_cast<CDateTimeCtrl*>(page.GetDlgItem(CPageEventRemind::IDC_WHEN));
                ASSERT_NE(picker, nullptr);
                SYSTEMTIME st{};
                // GDT_VALID means the picker holds a date rather than no value.
                ASSERT_EQ(picker->GetTime(&st), (DWORD)GDT_VALID);
                EXPECT_EQ(st.wDay, 17);
                EXPECT_EQ(st.wHour, c.hour);
                EXPECT_EQ(st.wMinute, c.minute);
            } else {
                CString hours, minutes;
                page.GetDlgItemText(CPageEventRemind::IDC_HOURS, hours);
                page.GetDlgItemText(CPageEventRemind::IDC_MINUTES, minutes);
                EXPECT_EQ(atoi(hours), c.hour);
                EXPECT_EQ(atoi(minutes), c.minute);
            }
        });
    }
}

// ---- Filter dialog --------------------------------------------------------------------------

TEST_F(SheetEventTest, TheFilterDialogTurnsOffACriterionWithNoValueAndClearsAllButTheDate) {
    CTaskFilter filter;
    filter.SetCriteria(0x7F, CTaskFilter::BY_DATE | CTaskFilter::BY_STATUS);
    filter.SetChoice(CTaskFilter::BY_STATUS, 0x3);
    onDialog = [&](CDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(1024), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1207), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(1274), BST_UNCHECKED);
        EXPECT_FALSE(d.GetDlgItem(1277)->IsWindowEnabled());
        ClickBox(d, 1276); // 按重要性筛选, no value ticked
        EXPECT_TRUE(d.GetDlgItem(1277)->IsWindowEnabled());
        ClickBox(d, 1280); // 按紧急性筛选 with 高
        ClickBox(d, 1283);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    CDlgTaskFilter dlg(&filter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Importance was ticked with no value, so it is left out of the criteria; urgency comes in
    // with its one value.
    EXPECT_EQ(filter.GetCriteria(), CTaskFilter::BY_DATE | CTaskFilter::BY_STATUS | CTaskFilter::BY_URGENCY);
    EXPECT_EQ(filter.GetChoice(CTaskFilter::BY_URGENCY), 0x4);

    onDialog = [&](CDialog& d) {
        // Clear unticks the criteria and disables their values; only the date criterion survives
        // the OK.
        ClickBox(d, CDlgTaskFilter::IDC_CLEAR);
        EXPECT_EQ(d.IsDlgButtonChecked(1024), BST_UNCHECKED);
        EXPECT_FALSE(d.GetDlgItem(1207)->IsWindowEnabled());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    CDlgTaskFilter again(&filter);
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(filter.GetCriteria(), CTaskFilter::BY_DATE);
}

// ---- Events manager -------------------------------------------------------------------------

class RecordingSink : public CEventsManager::CSink {
public:
    // The sink returns the same document for any element or group, so the manager always works on
    // the test's document.
    CScheduleDoc* doc = nullptr;
    CScheduleDoc* GetDocumentOf(CScheduleElement*) override { return doc; }
    CScheduleDoc* GetDocumentOfGroup(CGroup*) override { return doc; }
};

TEST_F(SheetEventTest, TheEventsManagerCreatesNothingOnCancelAndMakesAnEditedReminderDueAgain) {
    CScheduleDoc doc;
    auto* group = new CScheduleGroup("工作");
    doc.GetRootGroup().AddSubgroup(group);
    RecordingSink sink;
    sink.doc = &doc;
    CEventsManager events;
    events.m_pSink = &sink;

    // Cancelling the sheet makes NewTask return nullptr and leaves the group's task holder empty.
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    EXPECT_EQ(events.NewTask(group, &doc, nullptr, nullptr), nullptr);
    EXPECT_EQ(group->GetTaskHolder().GetSubgroupCount(), 0);

    onDialog = [&](CDialog& d) {
        auto& s = dynamic_cast<CSheetEvent&>(d);
        s.GetGeneralPage().SetDlgItemText(CPageEventGeneral::IDC_TITLE, "写报告");
        EXPECT_TRUE(PressOk(s));
    };
    const CDate date(2024, 3, 20);
    CTask* task = events.NewTask(group, &doc, nullptr, &date);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(CEventsManager::GroupOf(task), group);
    // The new task, preset to 20 March, counts as one entry on that day of the document.
    EXPECT_EQ(doc.GetDayInfo(date, nullptr, TRUE), 1);
    // A sub-task under it, then the reminder given once and the task edited.
    CTask* sub = events.NewTask(task, &doc, task, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(CEventsManager::GroupOf(sub), group);
    // The reminder is marked as given; after the edit GetLastReminded returns false, so it is due
    // again.
    task->GetEvent()->SetLastReminded(CDateTime(2024, 3, 20, 8, 0, 0));
    onDialog = [&](CDialog& d) {
        auto& s = dynamic_cast<CSheetEvent&>(d);
        EXPECT_EQ(calendar_test::Text([&] {
                      CString t;
                      s.GetGeneralPage().GetDlgItemText(CPageEventGeneral::IDC_TITLE, t);
                      return t;
                  }()),
                  "写报告");
        EXPECT_TRUE(PressOk(s));
    };
    EXPECT_TRUE(events.EditTask(task));
    CDateTime last;
    EXPECT_FALSE(task->GetEvent()->GetLastReminded(last));
    // Editing leaves the day's count at one.
    EXPECT_EQ(doc.GetDayInfo(date, nullptr, TRUE), 1);
    // Deleting the task empties the group's holder and clears the count on its day.
    events.DeleteTask(task);
    EXPECT_EQ(group->GetTaskHolder().GetSubgroupCount(), 0);
    EXPECT_EQ(doc.GetDayInfo(date, nullptr, TRUE), 0);
}

TEST_F(SheetEventTest, ScreensOfEachPageTheYearTreeAndTheFilterDialog) {
    _CEvent event;
    event.SetName("每周例会");
    event.m_base.m_bRecurring = TRUE;
    event.m_remind.m_bEnabled = TRUE;
    event.m_period.m_nKind = CEventPeriodInfo::BY_WEEK;
    event.m_period.m_values[0] = 0x5;
    RunSheet(&event, nullptr, [&](CSheetEvent& s) {
        const char* names[] = {"event-sheet-general", "event-sheet-remind", "event-sheet-period",
                               "event-sheet-display"};
        for (int page = 0; page < 4; ++page) {
            s.SelectPage(page);
            Pump();
            EXPECT_TRUE(s.SaveScreenshot(ScreenPath(names[page]).c_str()));
        }
        // Indexed by kind; the second kind's entry is nullptr, so that kind is skipped and gets no
        // screenshot.
        const char* kinds[] = {"event-sheet-period-day", nullptr, "event-sheet-period-xun",
                               "event-sheet-period-month", "event-sheet-period-season",
                               "event-sheet-period-year"};
        for (int kind = 0; kind < 6; ++kind) {
            if (kinds[kind] == nullptr)
                continue;
            ClickBox(s.GetPeriodPage(), CPageEventPeriod::IDC_KIND_FIRST + kind);
            if (kind == CEventPeriodInfo::BY_YEAR) {
                CTreeEventSelectDays& tree = s.GetPeriodPage().GetModePage(kind)->GetTree();
                // February is expanded and scrolled to its 29th, so the screenshot shows that day.
                tree.Expand(tree.ItemAt(1), TVE_EXPAND);
                tree.EnsureVisible(tree.ItemAt(1, 28));
            }
            Pump();
            EXPECT_TRUE(s.SaveScreenshot(ScreenPath(kinds[kind]).c_str()));
        }
    });
    CTaskFilter filter;
    onDialog = [&](CDialog& d) {
        ClickBox(d, 1024);
        ClickBox(d, 1216);
        EXPECT_TRUE(d.SaveScreenshot(ScreenPath("task-filter").c_str()));
        d.EndDialog(IDCANCEL);
    };
    CDlgTaskFilter dlg(&filter);
    dlg.DoModal();
}

} // namespace
