/*
 * Tests that the controls built on Qt widgets behave as their Windows counterparts do. Edits count
 * GBK bytes, honour a digit-only style and take out characters GBK lacks, and buttons, lists,
 * spins, progress bars and scroll bars keep their states. Input messages sent by code work the
 * widgets, and labels and message boxes show markup as plain text. CParent is the parent of every
 * control: its OnCommand records "id:code" for each WM_COMMAND, OnNotify records spin requests and
 * answers them with refuseSpin, and OnMeasureItem supplies owner-drawn row heights. g_notes is
 * cleared in SetUp, so each test compares only its own notifications, in the order they arrived.
 */
#include "GuiTestSupport.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Dc.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShellServices.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

namespace {

// Entries are "id:code" for WM_COMMAND, "notifyID:delta" for WM_NOTIFY and "vscrollCODE@POS" for
// WM_VSCROLL, so a test can check both which notifications came and their order.
std::vector<std::string> g_notes;

// Records every notification its controls send, and answers the spin button's request.
class CParent : public CWnd {
public:
    BOOL refuseSpin = FALSE;
    int drawn = 0;
    UINT measuredHeight = 0;
    // Records the notification before the base class routes it, so even one no handler takes still
    // shows up.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        g_notes.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        return CWnd::OnCommand(wParam, lParam);
    }
    // Reads every notification as NMUPDOWN and answers with refuseSpin; the spin test shows that a
    // nonzero answer leaves the position where it was.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
        g_notes.push_back("notify" + std::to_string(nm->hdr.idFrom) + ":" +
                          std::to_string(nm->iDelta));
        *pResult = refuseSpin;
        return TRUE;
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar*) {
        g_notes.push_back("vscroll" + std::to_string(code) + "@" + std::to_string(pos));
    }
    // Called when the owner-drawn list is created, so measuredHeight must be set before Create, as
    // the owner-drawn test does with 40.
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) { mis->itemHeight = measuredHeight; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_WM_VSCROLL()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

// An owner-drawn list box draws its own rows from their item data.
class COwnerList : public CListBox {
public:
    std::vector<std::pair<UINT, ULONG_PTR>> rows;
    // Records each row's index and data in the order the rows were drawn. A selected row is filled
    // with navy (0, 0, 128), the colour the screenshot check reads back.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        rows.push_back({dis->itemID, dis->itemData});
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem,
                          (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 255));
    }
};

class ControlsTest : public GuiTest {
protected:
    CParent parent;
    void SetUp() override {
        g_notes.clear();
        // A visible 300 by 300 popup, so the controls are shown and can take clicks and keys.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "controls", WS_POPUP | WS_VISIBLE,
                                    CRect(0, 0, 300, 300), nullptr, 0));
    }
};

} // namespace

// "中文ab" is 2 + 2 + 1 + 1 = 6 GBK bytes. SetSel(2, -1) selects from after 中 to the end (bytes 2 to
// 6), and ReplaceSel leaves "中字", which is 4 bytes.
TEST_F(ControlsTest, EditCountsBytesAndRefusesTextBeyondItsLimit) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 20), &parent, 10));
    edit.SetWindowText("中文ab");
    EXPECT_EQ(edit.GetWindowTextLength(), 6);                            // GBK bytes
    EXPECT_EQ(g_notes, (std::vector<std::string>{"10:1024", "10:768"})); // EN_UPDATE, EN_CHANGE
    edit.SetSel(2, -1);
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 6);
    edit.ReplaceSel("字");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "中字");
    // Typing stops at the limit, counted in bytes: one more Chinese character does not fit.
    edit.LimitText(5);
    g_notes.clear();
    QLineEdit* line = static_cast<QLineEdit*>(edit.GetWidget());
    // Cursor positions here are Qt characters, not bytes: position 2 is the end of "中字". The 好 key
    // would make 4 + 2 = 6 bytes, one more than the limit of 5, so it is refused.
    line->setCursorPosition(2);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(u8"好"));
    QCoreApplication::sendEvent(line, &typed);
    edit.GetWindowText(text);
    EXPECT_EQ(text, "中字");
    // 1281 is 0x501; a refused key still makes itself heard as a notification.
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "10:1281"), g_notes.end()); // EN_MAXTEXT
    // One ASCII byte brings the text to exactly 5 bytes, which still fits.
    QTest::keyClicks(line, "x");
    edit.GetWindowText(text);
    EXPECT_EQ(text, "中字x");
}

// The rule is the edit's, whether it stands alone or is the edit part of a combo box that code
// gave the style.
TEST_F(ControlsTest, DigitOnlyEditRefusesOtherCharactersTypedOrPasted) {
    CEdit alone;
    ASSERT_TRUE(alone.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_AUTOHSCROLL,
                             CRect(0, 0, 100, 20), &parent, 13));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                             CRect(0, 30, 100, 130), &parent, 15));
    // The combo box's edit part is its first child window. ES_NUMBER is added after creation, so
    // the rule follows the style as it stands when keys arrive.
    auto* part = static_cast<CEdit*>(combo.GetWindow(GW_CHILD));
    ASSERT_NE(part, nullptr);
    part->ModifyStyle(0, ES_NUMBER);
    // The same sequence runs on the standalone edit and on the combo's edit, and must leave the
    // same text in both.
    for (CEdit* edit : {&alone, part}) {
        SCOPED_TRACE(edit == part ? "combo box's edit" : "edit");
        QLineEdit* line = static_cast<QLineEdit*>(edit->GetWidget());
        line->setFocus();
        auto paste = [&](const char* clip) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(clip));
            QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        };
        CString text;
        // From "ab12x3" only 1, 2 and 3 go in; each letter is refused on its own key without
        // affecting the digits around it.
        QTest::keyClicks(line, "ab12x3");
        edit->GetWindowText(text);
        EXPECT_EQ(text, "123") << "the letters typed are refused, the digits go in";
        paste("12a3");
        edit->GetWindowText(text);
        EXPECT_EQ(text, "123") << "a paste holding a letter is refused whole";
        // "45" is all digits and is appended; the 中 key and the "-" that follow are both refused,
        // leaving "12345".
        paste("45");
        QKeyEvent chinese(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                          QString::fromUtf8(u8"中"));
        QCoreApplication::sendEvent(line, &chinese);
        QTest::keyClicks(line, "-");
        edit->GetWindowText(text);
        EXPECT_EQ(text, "12345");
        // Selected digits replaced by a letter stay as they were.
        line->selectAll();
        QTest::keyClicks(line, "x");
        edit->GetWindowText(text);
        EXPECT_EQ(text, "12345");
        // Code sets what it likes; the user may still type digits around it.
        edit->SetWindowText("12ab");
        // end(false) moves the cursor to the end without selecting. Of "9z", 9 goes in and z is
        // refused, while ReplaceSel from code inserts the letter c anyway.
        line->end(false);
        QTest::keyClicks(line, "9z");
        edit->ReplaceSel("c");
        edit->GetWindowText(text);
        EXPECT_EQ(text, "12ab9c");
    }
    // What the combo box itself puts into its edit, a chosen row or its own text, is kept as
    // well, and a refused key is no change its parent hears of.
    combo.AddString("k7");
    combo.SetCurSel(0);
    QLineEdit* line = static_cast<QLineEdit*>(part->GetWidget());
    line->end(false);
    g_notes.clear();
    QTest::keyClicks(line, "x8");
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, "k78");
    // Exactly one pair of notifications for "x8": the refused x produces none, and the 8 produces
    // an edit update followed by a change.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"15:6", "15:5"})); // CBN_EDITUPDATE, CHANGE
    combo.SetWindowText("7b");
    line->end(false);
    QTest::keyClicks(line, "y6");
    combo.GetWindowText(text);
    EXPECT_EQ(text, "7b6");
    // Without the style any character goes in.
    CEdit plain;
    // A plain edit and a combo without ES_NUMBER, given the same keys, keep the letter, which
    // shows the refusals above come from the style.
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 140, 100, 160), &parent, 14));
    QTest::keyClicks(plain.GetWidget(), "a1");
    plain.GetWindowText(text);
    EXPECT_EQ(text, "a1");
    CComboBox free;
    ASSERT_TRUE(free.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 170, 100, 270),
                            &parent, 16));
    QTest::keyClicks(free.GetWindow(GW_CHILD)->GetWidget(), "a1");
    free.GetWindowText(text);
    EXPECT_EQ(text, "a1");
}

// A character GBK lacks never stays in an edit to be kept as "?": typed or pasted, it is taken
// out at once, so the edit shows what will be kept, and the user is told which characters went.
TEST_F(ControlsTest, EditsTakeOutAndNameTheCharactersGbkLacks) {
    std::vector<MessageBoxCall> boxes;
    // Every message box is recorded and answered with IDOK at once, so none waits for a user.
    MessageBoxHookScope answered([&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return IDOK;
    });
    struct Row {
        const char* name;
        DWORD style;
    } rows[] = {
        {"one line", ES_AUTOHSCROLL},
        {"several lines", ES_MULTILINE | ES_WANTRETURN},
        {"password", ES_AUTOHSCROLL | ES_PASSWORD},
    };
    // 㐀 is an ideograph of the first extension, 😀 lies beyond the basic plane; 镕 and 喆 are
    // rare but GBK has them.
    const QString pasted = QStringLiteral(u"罕见字：朱镕基 陶喆 㐀字😀");
    // Each row's edit gets its own id, starting at 20.
    int id = 20;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | r.style,
                                CRect(0, 0, 280, 60), &parent, id++));
        QWidget* w = edit.GetWidget();
        w->setFocus();
        boxes.clear();
        QGuiApplication::clipboard()->setText(pasted);
        // The paste carries 㐀 and 😀, which are taken out, and then a typed 😀 arrives as one key
        // whose text is a surrogate pair: two separate removals, so two boxes.
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QStringLiteral(u"\U0001F600"));
        QCoreApplication::sendEvent(w, &typed);
        QTest::keyClicks(w, "x");
        CString text;
        edit.GetWindowText(text);
        // After both removals only the kept characters and the typed x remain, in GBK form as
        // GetWindowText returns them.
        EXPECT_EQ(text, "罕见字：朱镕基 陶喆 字x") << "what is kept is what was shown";
        // The widget's own text is checked as well, so the display matches what is kept; a
        // multi-line edit is a QPlainTextEdit, the others are QLineEdit.
        const QString shown = (r.style & ES_MULTILINE)
                                  ? static_cast<QPlainTextEdit*>(w)->toPlainText()
                                  : static_cast<QLineEdit*>(w)->text();
        EXPECT_EQ(shown, QStringLiteral(u"罕见字：朱镕基 陶喆 字x"));
        // Waits, because the boxes may come after the key events return. The first box is the
        // paste's and the second is the typed key's.
        ASSERT_TRUE(WaitFor([&] { return boxes.size() >= 2; })) << "the paste and the key";
        const QString first = QString::fromStdU16String(boxes[0].shown);
        if (r.style & ES_PASSWORD) {
            EXPECT_FALSE(first.contains(QStringLiteral(u"㐀"))) << "a password is not shown";
        } else {
            // In the order they came (no font here may draw 㐀: its code then follows it).
            EXPECT_LT(first.indexOf(u"㐀"), first.indexOf(u"😀")) << first.toStdString();
            EXPECT_GE(first.indexOf(u"㐀"), 0) << first.toStdString();
            EXPECT_FALSE(first.contains(QStringLiteral(u"镕")));
            EXPECT_TRUE(QString::fromStdU16String(boxes[1].shown).contains(u"😀"));
        }
        // Only the icon bits of the box type are compared, so the other flags may vary.
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
    }
}

TEST_F(ControlsTest, MultiLineEditUsesCrLfAndPasswordHidesText) {
    CEdit multi, password;
    ASSERT_TRUE(
        multi.Create(WS_CHILD | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 100, 60), &parent, 11));
    ASSERT_TRUE(password.Create(WS_CHILD | ES_PASSWORD, CRect(0, 70, 100, 90), &parent, 12));
    // Bytes: 一 is 0 to 2, CR LF is 2 to 4, and 二 is 4 to 6, so SetSel(4, 6) replaces exactly 二 and
    // the line ends survive.
    multi.SetWindowText("一\r\n二\r\n三");
    EXPECT_EQ(multi.GetLineCount(), 3);
    CString text;
    multi.GetWindowText(text);
    EXPECT_EQ(text, "一\r\n二\r\n三");
    multi.SetSel(4, 6); // the second line, after the CR LF
    multi.ReplaceSel("贰");
    multi.GetWindowText(text);
    EXPECT_EQ(text, "一\r\n贰\r\n三");
    password.SetWindowText("秘密");
    EXPECT_EQ(static_cast<QLineEdit*>(password.GetWidget())->echoMode(), QLineEdit::Password);
    password.GetWindowText(text);
    EXPECT_EQ(text, "秘密");
    // DLGC_WANTMESSAGE asks for every key, as a multi-line edit with ES_WANTRETURN needs in order
    // to keep Enter for itself.
    EXPECT_TRUE(multi.SendMessage(WM_GETDLGCODE) & DLGC_WANTMESSAGE);
}

TEST_F(ControlsTest, ButtonsFollowTheirKindWhenClicked) {
    struct Row {
        DWORD style;
        std::vector<int> checks; // after each of three clicks
    } rows[] = {
        {BS_AUTOCHECKBOX, {1, 0, 1}},
        {BS_CHECKBOX, {0, 0, 0}}, // the program sets the state itself
        {BS_AUTO3STATE, {1, 2, 0}},
        {BS_AUTORADIOBUTTON, {1, 1, 1}},
    };
    int id = 20;
    for (const Row& r : rows) {
        CButton b;
        ASSERT_TRUE(
            b.Create("选项", WS_CHILD | WS_VISIBLE | r.style, CRect(0, 0, 80, 20), &parent, ++id));
        // Three clicks for each style: an auto check box toggles, an auto three-state cycles 1, 2,
        // 0, BS_CHECKBOX never changes on a click, and an auto radio button stays checked. Each
        // click sends exactly one BN_CLICKED.
        for (int expected : r.checks) {
            g_notes.clear();
            QTest::mouseClick(b.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_EQ(b.GetCheck(), expected) << r.style;
            EXPECT_EQ(g_notes, (std::vector<std::string>{std::to_string(id) + ":0"})) << r.style;
        }
    }
}

TEST_F(ControlsTest, AutoRadioButtonsClearTheOthersOfTheirGroupOnly) {
    CButton a, b, c, d;
    DWORD s = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    // WS_GROUP starts a group, so a and b form one group and c and d another; clicking b clears a
    // but leaves c checked.
    ASSERT_TRUE(a.Create("a", s | WS_GROUP, CRect(0, 0, 40, 20), &parent, 31));
    ASSERT_TRUE(b.Create("b", s, CRect(0, 20, 40, 40), &parent, 32));
    ASSERT_TRUE(c.Create("c", s | WS_GROUP, CRect(0, 40, 40, 60), &parent, 33));
    ASSERT_TRUE(d.Create("d", s, CRect(0, 60, 40, 80), &parent, 34));
    a.SetCheck(1);
    c.SetCheck(1);
    b.SendMessage(BM_CLICK);
    EXPECT_EQ(a.GetCheck(), 0);
    EXPECT_EQ(b.GetCheck(), 1);
    EXPECT_EQ(c.GetCheck(), 1); // another group
}

TEST_F(ControlsTest, ComboAndListKeepTextsDataAndSelection) {
    CComboBox combo;
    CListBox list;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT,
                             CRect(0, 0, 100, 200), &parent, 40));
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 30, 100, 130), &parent, 41));
    for (const char* s : {"王", "李", "张", "阿"}) {
        combo.AddString(s);
        list.AddString(s);
    }
    // The sorted combo is in pinyin order; the plain list keeps the order of adding.
    CString first;
    combo.GetLBText(0, first);
    // Sorted by pinyin, the order is 阿 (a), 李 (li), 王 (wang), 张 (zhang), so 王 is index 2, which
    // SelectString returns.
    EXPECT_EQ(first, "阿");
    combo.GetLBText(3, first);
    EXPECT_EQ(first, "张");
    list.GetText(0, first);
    EXPECT_EQ(first, "王");
    EXPECT_EQ(combo.FindString(-1, "李"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, "无"), CB_ERR);
    combo.SetItemData(2, (DWORD_PTR)&parent);
    EXPECT_EQ(combo.GetItemData(2), (DWORD_PTR)&parent);
    // No row is selected until SelectString, and the window text of a drop-down list follows the
    // selected row.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SelectString(-1, "王"), 2);
    combo.GetWindowText(first);
    EXPECT_EQ(first, "王");
    EXPECT_TRUE(g_notes.empty()); // changes made by the program are not notified
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_TRUE(g_notes.empty());
    // A click on a row is the user's: LBN_SELCHANGE.
    auto* qlist = static_cast<QListWidget*>(list.GetWidget());
    // The click goes to the list's viewport at the centre of row 2. LBN_SELCHANGE is 1, so "41:1"
    // is expected.
    QRect row = qlist->visualItemRect(qlist->item(2));
    QTest::mouseClick(qlist->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "41:1"), g_notes.end());
    // 9 is out of range and gives LB_ERR; deleting row 0 returns the number of rows left, 3.
    EXPECT_EQ(list.DeleteString(9), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), 3);
}

TEST_F(ControlsTest, OwnerDrawnListAsksItsParentForTheHeightAndDrawsItsRows) {
    // Set before Create, because the list asks its parent for the row height while it is being
    // created.
    parent.measuredHeight = 40;
    COwnerList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 120, 130),
                            &parent, 50));
    EXPECT_EQ(list.GetItemHeight(0), 40);
    list.AddString((LPCTSTR)(ULONG_PTR)0x1234); // without strings the row's value is its data
    list.AddString((LPCTSTR)(ULONG_PTR)0x5678);
    EXPECT_EQ(list.GetItemData(1), (DWORD_PTR)0x5678);
    list.SetCurSel(1);
    // Taking the screenshot paints the list, which runs DrawItem for each row; the test expects
    // rows to hold at least the two rows afterwards.
    std::string path = ScreenPath("owner-drawn-list");
    ASSERT_TRUE(list.SaveScreenshot(path.c_str()));
    ASSERT_GE(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].second, (ULONG_PTR)0x1234);
    QImage shot(QString::fromStdString(path));
    CRect second;
    list.GetItemRect(1, &second);
    EXPECT_EQ(second.Height(), 40);
    // 5 pixels inside the second row lands in its selected fill, whatever the rows' height.
    EXPECT_EQ(QColor(shot.pixel(second.left + 5, second.top + 5)), QColor(0, 0, 128));
}

TEST_F(ControlsTest, SpinButtonStepsWrapsAndCanBeRefused) {
    CEdit buddy;
    CSpinButtonCtrl spin;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 60));
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_WRAP,
                            CRect(60, 0, 76, 20), &parent, 61));
    // UDS_SETBUDDYINT writes each position into the buddy as text, so SetPos(1) shows "1".
    spin.SetBuddy(&buddy);
    spin.SetRange(0, 2);
    spin.SetPos(1);
    CString text;
    buddy.GetWindowText(text);
    EXPECT_EQ(text, "1");
    g_notes.clear();
    // y 3 of a control 20 pixels high is the upper arrow: 1 goes to 2, and the next click goes
    // past the top of the range 0 to 2 and UDS_WRAP takes it to 0.
    QTest::mouseClick(spin.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 3)); // upper half
    EXPECT_EQ(spin.GetPos(), 2);
    QTest::mouseClick(spin.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 3));
    EXPECT_EQ(spin.GetPos(), 0); // wrapped round
    buddy.GetWindowText(text);
    EXPECT_EQ(text, "0");
    // The request first, then the buddy's new text, then the position (SB_THUMBPOSITION).
    ASSERT_GE(g_notes.size(), 3u);
    EXPECT_EQ(g_notes[0], "notify61:1");
    // find locates the first occurrences, both from the first click (SB_THUMBPOSITION is 4,
    // position 2), so the buddy's change has to come before the scroll notification.
    auto pos = std::find(g_notes.begin(), g_notes.end(), "vscroll4@2");
    auto change = std::find(g_notes.begin(), g_notes.end(), "60:768");
    EXPECT_NE(pos, g_notes.end());
    EXPECT_LT(change - g_notes.begin(), pos - g_notes.begin());
    // With refusal set, the lower-arrow click that would step down from 0 is answered nonzero and
    // the position stays 0.
    parent.refuseSpin = TRUE;
    QTest::mouseClick(spin.GetWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, 17)); // lower half
    EXPECT_EQ(spin.GetPos(), 0);
}

TEST_F(ControlsTest, ProgressStepsAndStartsAgainPastTheEnd) {
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 70));
    // StepIt returns the position before the step: 0 goes to 10, then 10 goes to 20. The third
    // step reaches 30, past the 25 maximum, and the position comes out as 5. SetPos(99) returns
    // the old 5 and keeps 25.
    bar.SetRange32(0, 25);
    bar.SetStep(10);
    EXPECT_EQ(bar.StepIt(), 0);
    EXPECT_EQ(bar.StepIt(), 10);
    EXPECT_EQ(bar.GetPos(), 20);
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 5);
    EXPECT_EQ(bar.SetPos(99), 5);
    EXPECT_EQ(bar.GetPos(), 25);
    int lo = 0, hi = 0;
    bar.GetRange(lo, hi);
    EXPECT_EQ(hi, 25);
}

TEST(ScrollInfo, PageAndPositionStayWithinTheRangeForWindowsAndBars) {
    // A plain TEST, not the fixture, so it starts the application itself.
    AfxEnsureGuiApp();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, "v", WS_CHILD, CRect(0, 0, 100, 100), &parent, 1));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | SBS_HORZ, CRect(0, 150, 200, 166), &parent, 2));
    // Cases build on one another: only the first sets the range 0 to 99 and a page of 10, so
    // positions stop at 99 - 10 + 1 = 90. 95 becomes 90, -5 becomes 0, and a page of 500 shrinks
    // to the range's 100.
    struct Case {
        SCROLLINFO in;
        int page, pos; // what the bar keeps
    } cases[] = {
        {{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 50, 0}, 10, 50},
        {{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 95, 0}, 10, 90}, // the page leaves 0..90
        {{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -5, 0}, 10, 0},
        {{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 500, 0, 0}, 100, 0}, // no larger than the range
    };
    // The same cases run for a window's vertical bar and for a scroll bar control (SB_CTL), which
    // must clamp alike.
    for (int nBar : {SB_VERT, SB_CTL}) {
        CWnd& w = nBar == SB_CTL ? static_cast<CWnd&>(bar) : view;
        for (const Case& c : cases) {
            SCROLLINFO in = c.in;
            w.SetScrollInfo(nBar, &in);
            // Fields start at -1, so a value the getter left unset would show up as a mismatch.
            SCROLLINFO out{sizeof out, 0, -1, -1, 0, -1, -1};
            ASSERT_TRUE(w.GetScrollInfo(nBar, &out));
            EXPECT_EQ(out.nMin, 0) << nBar;
            EXPECT_EQ(out.nMax, 99) << nBar;
            EXPECT_EQ((int)out.nPage, c.page) << nBar << " " << c.in.nPos;
            EXPECT_EQ(out.nPos, c.pos) << nBar << " " << c.in.nPos;
        }
    }
    // Range 0 to 99 with a page of 50 gives the Qt bar a maximum of 99 - 50 + 1 = 50 and a page
    // step of 50.
    SCROLLINFO half{sizeof half, SIF_ALL, 0, 99, 50, 0, 0};
    bar.SetScrollInfo(&half);
    auto* q = qobject_cast<QScrollBar*>(bar.GetWidget());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->maximum(), 50) << "the thumb's last position";
    EXPECT_EQ(q->pageStep(), 50) << "the thumb is half the track";

    // ShowScrollBar turns on or off the matching WS_HSCROLL and WS_VSCROLL style bits, each bar
    // separately.
    view.ShowScrollBar(SB_BOTH, TRUE);
    EXPECT_EQ(view.GetStyle() & (WS_HSCROLL | WS_VSCROLL), (DWORD)(WS_HSCROLL | WS_VSCROLL));
    view.ShowScrollBar(SB_HORZ, FALSE);
    EXPECT_EQ(view.GetStyle() & (WS_HSCROLL | WS_VSCROLL), (DWORD)WS_VSCROLL);
}

TEST_F(ControlsTest, InputMessagesSentByCodeWorkTheQtControls) {
    CButton check;
    ASSERT_TRUE(check.Create("保存", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20),
                             &parent, 31));
    // A button down and up at (5, 5) sent as messages checks the box just as a real click would,
    // with a single BN_CLICKED.
    check.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    check.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(g_notes, std::vector<std::string>{"31:0"}) << "BN_CLICKED, and nothing else";

    CEdit edit;
    ASSERT_TRUE(
        edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 30, 150, 54), &parent, 32));
    edit.SetWindowText("ab");
    edit.SetSel(0, 0);
    // VK_END moves the caret past "ab" before the characters are sent.
    edit.SendMessage(WM_KEYDOWN, VK_END, 1);
    // A Chinese character arrives as its two GBK bytes, one WM_CHAR each.
    const char* zhong = "中";
    for (const char* c : {"x", zhong})
        for (const char* p = c; *p; ++p)
            edit.SendMessage(WM_CHAR, (BYTE)*p, 1);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("abx中"));
}

namespace {

// Markup that would make a link to a local program and restyle the text if it were read as rich.
const char kMarkup[] = "<b>x</b><a href=\"file:///bin/sh\">y</a>";

// Clicks all over a label, as a user hunting for a link would.
void ClickAllOver(QLabel* label) {
    // Clicks every 4 pixels, starting 2 in from each edge, so any link in the label would be hit.
    for (int y = 2; y < label->height(); y += 4)
        for (int x = 2; x < label->width(); x += 4)
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
}

// Catches whatever asks the desktop to open a local address, whichever way it asks.
struct OpenRecorder {
    // QDesktopServices hands file addresses to sink's setSource, so a non-empty source means
    // something asked the desktop to open a file.
    QTextBrowser sink; // its setSource(QUrl) slot takes the desktop's requests
    std::vector<std::string> shellOpened;
    ShellOpenHook old;
    OpenRecorder() {
        QDesktopServices::setUrlHandler("file", &sink, "setSource");
        // Records each address and reports it as opened, so nothing is actually launched.
        old = AfxSetShellOpenHook([this](const std::string& url) {
            shellOpened.push_back(url);
            return true;
        });
    }
    // Restores both the desktop handler and the previous shell hook, so later tests see them as
    // before.
    ~OpenRecorder() {
        QDesktopServices::unsetUrlHandler("file");
        AfxSetShellOpenHook(old);
    }
    bool NothingOpened() const { return sink.source().isEmpty() && shellOpened.empty(); }
};

} // namespace

// Texts the system shows come from data (a contact's home page, a message): they are shown as
// they are, never read as markup, and a click on them opens nothing.
TEST_F(ControlsTest, MessageBoxesAndStaticsShowMarkupAsPlainTextAndOpenNothing) {
    OpenRecorder opens;
    CStatic text;
    ASSERT_TRUE(text.Create(kMarkup, WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_NOPREFIX,
                            CRect(0, 0, 200, 40), &parent, 50));
    auto* label = qobject_cast<QLabel*>(text.GetWidget());
    ASSERT_NE(nullptr, label);
    Pump();
    // Checked both after creation and after SetWindowText, since either could set rich text.
    EXPECT_EQ(Qt::PlainText, label->textFormat());
    EXPECT_EQ(QString::fromUtf8(kMarkup), label->text());
    ClickAllOver(label);
    text.SetWindowText(kMarkup);
    EXPECT_EQ(Qt::PlainText, label->textFormat());

    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // AfxShowMessageBox runs modally, so a zero-delay timer inspects the box from inside its loop:
    // it reads the label, clicks all over it and closes it with done(0) so the call returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        auto* boxLabel = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(nullptr, boxLabel);
        shown = boxLabel->text();
        format = boxLabel->textFormat();
        ClickAllOver(boxLabel);
        box->done(0);
    });
    AfxShowMessageBox(parent.m_hWnd, kMarkup, "提示", MB_OK);
    EXPECT_EQ(Qt::PlainText, format);
    EXPECT_EQ(QString::fromUtf8(kMarkup), shown);
    // Neither the label's clicks nor the box's opened anything.
    EXPECT_TRUE(opens.NothingOpened()) << opens.sink.source().toString().toStdString();
}
