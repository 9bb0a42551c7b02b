// The task list over a schedule: what it lists for a group, how it follows changes made
// elsewhere and the day, week or month of a month grid, and its cut, copy, paste and delete.
#include "calendar/ui/ScheduleUI.h"
#include "calendar/ui/SheetEvent.h"
#include "calendar/ui/TaskListView.h"
#include "calendar/ui/tests/CalendarUiTestSupport.h"

using namespace calendar_ui_test;

namespace {

// Answers every lookup, by element or by group, with the one document in doc. doc starts null, so
// broadcasts made before SetUp fills it find no document.
class OneDocSink : public CEventsManager::CSink {
public:
    CScheduleDoc* doc = nullptr;
    CScheduleDoc* GetDocumentOf(CScheduleElement*) override { return doc; }
    CScheduleDoc* GetDocumentOfGroup(CGroup*) override { return doc; }
};

// A listener that records what goes out.
class Recorder : public CScheduleUI {
public:
    // Each broadcast the recorder receives, as its kind and element, in order of arrival. Tests
    // clear it just before the step they check, so only that step's broadcasts are counted.
    std::vector<std::pair<int, CScheduleElement*>> heard;
    void OnScheduleChanged(CScheduleUI*, int nKind, CScheduleElement* pElement, CGroup*, int,
                           CGroup*) override {
        heard.emplace_back(nKind, pElement);
    }
};

// A popup host holds a month grid on the left and the task list on the right. There is one
// document with two groups, and a manager whose listeners are the list and the recorder.
class TaskListViewTest : public CalendarWindowTest {
protected:
    CWnd host;
    CTaskListView* view = nullptr;
    CKovCalendar gridWnd;
    CKovCalendar* grid = &gridWnd;
    CScheduleDoc doc;
    CScheduleGroup* work = nullptr;
    CScheduleGroup* home = nullptr;
    CScheduleUIManager manager;
    OneDocSink sink;
    Recorder recorder;

    void SetUp() override {
        CalendarWindowTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE,
                                  CRect(0, 0, 1100, 400), nullptr, 0));
        ASSERT_TRUE(grid->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150),
                                 &host, 2, nullptr));
        // Weeks start on Monday and Friday 15 March 2024 is selected. Week mode therefore covers
        // 11 to 17 March, and day mode starts on the 15th.
        grid->SetFirstDayOfWeek(1, FALSE);
        grid->SelectDate(2024, 3, 15);
        view = new CTaskListView;
        ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 0, 1100, 400),
                                 &host, AFX_IDW_PANE_FIRST, nullptr));
        view->OnInitialUpdate();
        // The view and the grid point at each other. The test at 216 expects the grid's m_pOwner
        // to be null once the view is destroyed.
        view->m_pCalendar = grid;
        grid->m_pOwner = view;
        work = new CScheduleGroup("工作");
        home = new CScheduleGroup("家务");
        doc.GetRootGroup().AddSubgroup(work);
        doc.GetRootGroup().AddSubgroup(home);
        // The sink must point at doc before any broadcast, because the events manager looks
        // documents up through it.
        sink.doc = &doc;
        manager.GetEventsManager().m_pSink = &sink;
        manager.AddListener(view);
        manager.AddListener(&recorder);
    }
    void TearDown() override {
        // Listeners are removed first, so the manager holds no pointer to the view when destroying
        // the host takes the view with it.
        manager.RemoveAllListeners();
        host.DestroyWindow();
        CalendarWindowTest::TearDown();
    }
    // Builds a task running 9:00 to 10:00 on date, or with null start and end when date is not
    // valid. For example, 18 March gives the row times "2024- 3-18 09:00" and "10:00" checked at
    // 133. The document indexes the task in every case.
    CTask* AddTask(CGroup* parent, const char* title, const CDate& date = CDate()) {
        auto* t = new CAdvTask;
        t->GetEvent()->SetName(title);
        if (date.IsValid()) {
            t->GetEvent()->m_base.m_start = CDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0);
            t->GetEvent()->m_base.m_end = CDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 10, 0, 0);
        } else {
            t->GetEvent()->m_base.m_start.SetNull();
            t->GetEvent()->m_base.m_end.SetNull();
        }
        // A group parent takes the task directly. A task parent takes it as a sub-task, and its
        // event parent is set to the group that the parent task belongs to.
        if (auto* g = dynamic_cast<CScheduleGroup*>(parent)) {
            g->AddTask(t);
        } else {
            parent->AddSubgroup(t, TRUE);
            t->SetEventParent(CEventsManager::GroupOf(static_cast<CTask*>(parent)));
        }
        doc.IndexTask(t, TRUE, FALSE);
        return t;
    }
    // The labels of the list, depth-first, sub-tasks indented by two spaces.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        // Each sibling is followed at once by its children at depth + 1, so a sub-task's label
        // comes right after its parent's.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM h, int depth) {
            for (; h != nullptr; h = view->Tree().GetNextSiblingItem(h)) {
                out.push_back(std::string(2 * depth, ' ') +
                              (LPCTSTR)view->GetItemText(h, CTaskListView::ColTitle));
                walk(view->Tree().GetChildItem(h), depth + 1);
            }
        };
        walk(view->Tree().GetRootItem(), 0);
        return out;
    }
    void Choose(CScheduleGroup* g) {
        // The null sender makes this look like a group chosen in another window.
        manager.Broadcast(nullptr, ScheduleGroupChosen, nullptr, g, 0, nullptr);
    }
    void Command(UINT id) {
        // SendMessage runs the handler before returning. Pump then runs any work the handler
        // posted.
        view->SendMessage(WM_COMMAND, id);
        Pump();
    }
    void Select(CTask* t) {
        // The qualified call uses CTreeCtrl's own SelectItem, not a version of that name in the
        // tree's class.
        view->Tree().CTreeCtrl::SelectItem(view->FindItem(t));
    }
};

TEST_F(TaskListViewTest, AGroupListsItsTasksWithSubTasksTheirTextsAndFlags) {
    CTask* report = AddTask(work, "写报告", CDate(2024, 3, 18));
    AddTask(report, "查数据");
    CTask* meeting = AddTask(work, "开会");
    meeting->GetEvent()->m_base.m_nImportance = 2;
    meeting->GetEvent()->m_base.m_nUrgency = 0;
    meeting->GetEvent()->m_base.m_nState = 2;
    meeting->GetEvent()->m_base.m_nPercentDone = 100;
    meeting->GetEvent()->m_remind.m_bEnabled = TRUE;
    AddTask(home, "买菜");
    Choose(work);
    // 开会 comes before 写报告 although it was added later. 查数据 sits under its parent, and 买菜 of the
    // other group is absent.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"开会", "写报告", "  查数据"}));
    HTREEITEM h = view->FindItem(meeting);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(calendar_test::Text(view->GetItemText(h, CTaskListView::ColState)), "已完成");
    EXPECT_EQ(calendar_test::Text(view->GetItemText(h, CTaskListView::ColPercent)), "100%");
    // The whole row: title, the flags' column left empty, state, done, start and end.
    EXPECT_EQ(calendar_test::Text(view->Tree().GetItemText(view->FindItem(report))),
              "写报告\t\t未开始\t0%\t2024- 3-18 09:00\t2024- 3-18 10:00\t");
    int xs[4];
    CTaskColumnTreeCtrl::FlagPlaces(*meeting->GetEvent(), xs);
    // Meeting's flags give these four places. Report, with default flags, has -1 in every slot.
    EXPECT_EQ(std::vector<int>(xs, xs + 4), (std::vector<int>{0, 9, -1, 34}));
    CTaskColumnTreeCtrl::FlagPlaces(*report->GetEvent(), xs);
    EXPECT_EQ(std::vector<int>(xs, xs + 4), (std::vector<int>{-1, -1, -1, -1}));
    // Another group of the same file reloads the list.
    Choose(home);
    EXPECT_EQ(Listed(), std::vector<std::string>{"买菜"});
    // With all sub-levels, the tasks of groups below are listed too.
    auto* sub = new CScheduleGroup("子组");
    work->AddSubgroup(sub);
    AddTask(sub, "子组的任务");
    Choose(work);
    // Four rows: 开会, 写报告, its sub-task 查数据, and 子组的任务 from the subgroup.
    Command(CTaskListView::ID_ALL_LEVELS);
    EXPECT_TRUE(view->IsAllLevels());
    EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(TaskListViewTest, ChangesFromElsewhereReachTheListAndItsOwnAreNotAddedTwice) {
    Choose(work);
    CTask* t = AddTask(work, "外来的");
    // A null sender counts as another window, so the task is added. The same broadcast sent by the
    // view itself at 157 must not add a second row.
    manager.Broadcast(nullptr, ScheduleCreated, t, work, 0);
    EXPECT_EQ(Listed(), std::vector<std::string>{"外来的"});
    manager.Broadcast(view, ScheduleCreated, t, work, 0); // its own change
    EXPECT_EQ(Listed(), std::vector<std::string>{"外来的"});
    t->GetEvent()->SetName("改名了");
    manager.Broadcast(nullptr, ScheduleChanged, t, nullptr, 0);
    EXPECT_EQ(Listed(), std::vector<std::string>{"改名了"});
    // With 0 as the last argument, the move takes the row out and resets the task's tree item to
    // 0. With 1, at 165, the row comes back.
    manager.Broadcast(nullptr, ScheduleMoving, t, work, 0);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(t->GetTreeItem(), 0u);
    manager.Broadcast(nullptr, ScheduleMoving, t, work, 1);
    EXPECT_EQ(Listed(), std::vector<std::string>{"改名了"});
    manager.Broadcast(nullptr, ScheduleDeleting, t, nullptr, 0);
    EXPECT_TRUE(Listed().empty());
    // A task of another group is not listed; a closing file takes the list's group away.
    CTask* other = AddTask(home, "别的组");
    // The task belongs to home while work is shown, so nothing is listed.
    manager.Broadcast(nullptr, ScheduleCreated, other, home, 0);
    EXPECT_TRUE(Listed().empty());
    AddTask(work, "留下的");
    Choose(work);
    // A groups change on the root leaves no current group, even though work still has a task.
    manager.Broadcast(nullptr, ScheduleGroupsChanged, nullptr, &doc.GetRootGroup(), 0);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(view->GetCurrentGroup(), nullptr);
}

TEST_F(TaskListViewTest, DayWeekAndMonthModesFollowTheGrid) {
    AddTask(work, "周一", CDate(2024, 3, 11));
    AddTask(work, "周五", CDate(2024, 3, 15));
    AddTask(work, "下周三", CDate(2024, 3, 20));
    AddTask(work, "四月", CDate(2024, 4, 2));
    Choose(work);
    EXPECT_EQ(Listed().size(), 4u);
    // In day mode only the task of 15 March shows. Selecting the 11th on the grid refills the list
    // with 周一.
    Command(CTaskListView::ID_DAY_MODE);
    EXPECT_EQ(Listed(), std::vector<std::string>{"周五"});
    grid->SelectDate(2024, 3, 11);
    EXPECT_EQ(Listed(), std::vector<std::string>{"周一"});
    // Week mode (weeks from Monday): any day of the same week leaves the list as it is.
    Command(CTaskListView::ID_WEEK_MODE);
    EXPECT_EQ(view->GetViewMode(), CTaskListView::ModeWeek);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"周一", "周五"}));
    // The first row's handle is kept. Selecting Sunday the 17th, in the same Monday week, must
    // leave it unchanged. Monday the 18th starts a new week, leaving only 下周三 on the 20th.
    HTREEITEM before = view->Tree().GetRootItem();
    grid->SelectDate(2024, 3, 17);
    EXPECT_EQ(view->Tree().GetRootItem(), before); // no refill
    grid->SelectDate(2024, 3, 18);
    EXPECT_EQ(Listed(), std::vector<std::string>{"下周三"});
    Command(CTaskListView::ID_MONTH_MODE);
    // March holds three of the four tasks. The task of 2 April is left out.
    EXPECT_EQ(Listed().size(), 3u);
    // Choosing the mode shown again stops following the dates.
    Command(CTaskListView::ID_MONTH_MODE);
    EXPECT_EQ(view->GetViewMode(), CTaskListView::ModeNone);
    EXPECT_FALSE(view->GetFilter().GetCriteria() & CTaskFilter::BY_DATE);
    EXPECT_EQ(Listed().size(), 4u);
}

// The grid and the schedule windows outlive a list that goes: neither tells it anything after.
TEST_F(TaskListViewTest, AListThatGoesIsToldNothingByTheGridOrTheOtherWindows) {
    AddTask(work, "周五", CDate(2024, 3, 15));
    Choose(work);
    Command(CTaskListView::ID_DAY_MODE);
    // After destruction the grid has no owner and only the recorder is listening. The date change
    // and group choice that follow must reach no one but the recorder.
    view->DestroyWindow(); // the view deletes itself
    view = nullptr;
    EXPECT_EQ(grid->m_pOwner, nullptr);
    EXPECT_EQ(manager.GetListeners(), std::vector<CScheduleUI*>{&recorder});
    grid->SelectDate(2024, 3, 11);
    Choose(home);
    EXPECT_EQ(recorder.heard.back().first, (int)ScheduleGroupChosen);
}

TEST_F(TaskListViewTest, CutAndCopyThenPasteMoveOrCopyAndEmptyTheClipboard) {
    CTask* a = AddTask(work, "甲", CDate(2024, 3, 18));
    AddTask(a, "甲的子任务");
    AddTask(work, "乙");
    Choose(work);
    Select(a);
    // Cutting removes 甲 with its sub-task. Its day, 18 March, then counts no tasks, and the
    // document is marked modified.
    Command(CTaskListView::ID_CUT);
    // Gone from the list, the group and the document's indexes at once.
    EXPECT_EQ(Listed(), std::vector<std::string>{"乙"});
    EXPECT_EQ(work->GetTaskHolder().GetSubgroupCount(), 1);
    EXPECT_EQ(doc.GetDayInfo(CDate(2024, 3, 18), nullptr, TRUE), 0);
    EXPECT_TRUE(doc.IsModified());
    Choose(home);
    // With nothing selected, paste goes to the group's top level. At 251 it goes under the
    // selected task instead.
    view->Tree().CTreeCtrl::SelectItem(nullptr);
    recorder.heard.clear();
    Command(CTaskListView::ID_PASTE);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"甲", "  甲的子任务"}));
    EXPECT_EQ(home->GetTaskHolder().GetSubgroupCount(), 1);
    EXPECT_EQ(doc.GetDayInfo(CDate(2024, 3, 18), nullptr, TRUE), 1);
    // A single ScheduleCreated covers the pasted task and its sub-task.
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].first, ScheduleCreated);
    // Paste again: the clipboard is empty.
    Command(CTaskListView::ID_PASTE);
    EXPECT_EQ(home->GetTaskHolder().GetSubgroupCount(), 1);
    // Copy makes an independent task.
    CTask* pasted = static_cast<CTask*>(home->GetTaskHolder().GetHead());
    Select(pasted);
    Command(CTaskListView::ID_COPY);
    Command(CTaskListView::ID_PASTE); // under the selected task
    // The pasted task now holds its sub-task and the copy. Renaming the original to 原件 while
    // exactly one child is still titled 甲 shows that the copy has its own event.
    ASSERT_EQ(pasted->GetSubgroupCount(), 2);
    pasted->GetEvent()->SetName("原件");
    int copies = 0;
    for (POSITION pos = pasted->GetHeadPosition(); pos != nullptr;)
        copies += calendar_test::Text(pasted->GetNextSubTask(pos)->GetEvent()->GetTitle()) == "甲";
    EXPECT_EQ(copies, 1);
}

TEST_F(TaskListViewTest, DeleteAsksAndNoKeepsTheTask) {
    CTask* a = AddTask(work, "要删的", CDate(2024, 3, 18));
    Choose(work);
    Select(a);
    // answers feeds the message box replies in order, and shown records each box. IDNO must leave
    // the task listed.
    answers = {IDNO};
    Command(CTaskListView::ID_DELETE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(calendar_test::Text(shown[0].text), "您真的要删除该项吗？");
    EXPECT_EQ(Listed().size(), 1u);
    answers = {IDYES};
    recorder.heard.clear();
    Command(CTaskListView::ID_DELETE);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(work->GetTaskHolder().GetSubgroupCount(), 0);
    EXPECT_EQ(doc.GetDayInfo(CDate(2024, 3, 18), nullptr, TRUE), 0);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].first, ScheduleDeleting);
}

TEST_F(TaskListViewTest, StateCommandsSetEverySelectedTaskAndCheckTheFocusedOnesState) {
    CTask* a = AddTask(work, "一");
    CTask* b = AddTask(work, "二");
    Choose(work);
    // Select all, focus a, then select all again, so both tasks are selected with a focused.
    view->Tree().SelectAll(TRUE);
    Select(a);
    view->Tree().SelectAll(TRUE);
    // State command 1 applies to both selected tasks, and b's state column reads 进行中.
    Command(CTaskListView::ID_STATE_FIRST + 1);
    EXPECT_EQ(a->GetEvent()->m_base.m_nState, 1);
    EXPECT_EQ(b->GetEvent()->m_base.m_nState, 1);
    EXPECT_EQ(calendar_test::Text(view->GetItemText(view->FindItem(b), CTaskListView::ColState)), "进行中");
    Command(CTaskListView::ID_IMPORTANCE_FIRST + 2);
    EXPECT_EQ(b->GetEvent()->m_base.m_nImportance, 2);
}

// Two files: the sink knows each group's document by its root.
class TwoDocSink : public CEventsManager::CSink {
public:
    // Two documents, both null until the test sets them.
    CScheduleDoc* docs[2] = {};
    // Climbs to the root group, then matches it against each document's root. A group under
    // neither root gets null.
    CScheduleDoc* GetDocumentOfGroup(CGroup* g) override {
        while (g != nullptr && g->GetParent() != nullptr)
            g = g->GetParent();
        for (CScheduleDoc* d : docs)
            if (d != nullptr && &d->GetRootGroup() == g)
                return d;
        return nullptr;
    }
    CScheduleDoc* GetDocumentOf(CScheduleElement* e) override {
        // Elements that are not tasks have no document.
        CTask* t = AsTask(e);
        return t != nullptr ? GetDocumentOfGroup(CEventsManager::GroupOf(t)) : nullptr;
    }
};

TEST(ScheduleUIManagerTest, AMoveToAnotherFileMarksBothModifiedAndRefilesTheTask) {
    CScheduleDoc from, to;
    auto* a = new CScheduleGroup("甲");
    auto* b = new CScheduleGroup("乙");
    from.GetRootGroup().AddSubgroup(a);
    to.GetRootGroup().AddSubgroup(b);
    auto* task = new CAdvTask;
    task->GetEvent()->SetName("搬走的");
    task->GetEvent()->m_base.m_start = CDateTime(2024, 3, 15, 9, 0, 0);
    task->GetEvent()->m_base.m_end = CDateTime(2024, 3, 15, 10, 0, 0);
    a->AddTask(task);
    from.IndexTask(task, TRUE, TRUE);
    TwoDocSink sink;
    sink.docs[0] = &from;
    sink.docs[1] = &to;
    CScheduleUIManager manager;
    manager.GetEventsManager().m_pSink = &sink;
    Recorder recorder;
    manager.AddListener(&recorder);
    // The move takes task from group a in one document to group b in the other. Both documents
    // become modified, and the day index entry moves with the task.
    ASSERT_TRUE(manager.MoveToGroup(nullptr, task, b));
    EXPECT_TRUE(from.IsModified());
    EXPECT_TRUE(to.IsModified());
    EXPECT_EQ(a->GetTaskHolder().GetSubgroupCount(), 0);
    EXPECT_EQ(b->GetTaskHolder().GetSubgroupCount(), 1);
    EXPECT_EQ(from.GetDayInfo(CDate(2024, 3, 15), nullptr, TRUE), 0);
    EXPECT_EQ(to.GetDayInfo(CDate(2024, 3, 15), nullptr, TRUE), 1);
    // Before and after the move, in that order.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].first, ScheduleMoving);
    EXPECT_EQ(recorder.heard[1].first, ScheduleMoving);
    // recorder is declared after manager, so it is destroyed first. Removing the listeners now
    // leaves the manager no pointer to it.
    manager.RemoveAllListeners();
}

} // namespace
