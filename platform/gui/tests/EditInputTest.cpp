// What the user brings into an edit (typed, pasted, dropped, from an input method) is shaped
// before it goes in: characters GBK lacks are left out and named in a box, the edit's own limit
// holds, and the undo history keeps what went in as one step.
#include "NotifyRecorder.h"

#include "platform/gui/Controls.h"
#include "platform/gui/TreeCtrl.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

namespace {

const QString kEmoji = QStringLiteral(u"\U0001F600");

// A text in UTF-8, as a failure shows it.
std::string U8(const char16_t* text) {
    return QString::fromUtf16(text).toStdString();
}

class EditInputTest : public GuiTest {
protected:
    // Keeps the WM_COMMAND notifications its controls send.
    class CParent : public CNotifyRecorder {
    public:
        std::vector<UINT> commands;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
            commands.push_back(HIWORD(wParam));
            return CNotifyRecorder::OnCommand(wParam, lParam);
        }
        bool Heard(UINT code) const {
            return std::find(commands.begin(), commands.end(), code) != commands.end();
        }
    };
    CParent parent;
    std::vector<MessageBoxCall> boxes;
    MessageBoxHook oldHook;

    void SetUp() override {
        ASSERT_TRUE(parent.CreateTop(320, 240));
        oldHook = AfxSetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    void TearDown() override {
        // A box still on its way is this test's.
        Pump();
        AfxSetMessageBoxHook(oldHook);
    }

    // Waits for the box that tells which characters were left out; whether it names `chars`.
    bool BoxNames(const QString& chars) {
        if (!WaitFor([&] { return !boxes.empty(); }))
            return false;
        return QString::fromStdU16String(boxes.back().shown).contains(chars);
    }
    // The window's text (in UTF-8, as a failure shows it).
    static std::string Text(CWnd& w) {
        CString s;
        w.GetWindowText(s);
        return AfxToQt(s).toStdString();
    }
    static void Type(QWidget* w, const QString& text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &key);
    }
    static void Paste(QWidget* w, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
    // Drags text in from elsewhere and lets it go at `at` of the widget.
    static bool Drop(QWidget* w, const QString& text, QPoint at) {
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        return drop.isAccepted();
    }
};

} // namespace

// Text dropped on a multi-line edit that the user has not clicked into is the user's all the
// same: what GBK lacks goes, the box says so, and one undo takes the drop back.
TEST_F(EditInputTest, TextDroppedOnAMultiLineEditWithoutTheFocusIsShapedToo) {
    CEdit other, multi;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 300, 24), &parent, 1));
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN,
                             CRect(0, 30, 300, 200), &parent, 2));
    multi.SetWindowText("前\r\n后");
    other.GetWidget()->setFocus();
    auto* edit = static_cast<QPlainTextEdit*>(multi.GetWidget());
    ASSERT_TRUE(Drop(edit->viewport(), QStringLiteral(u"A") + kEmoji + QStringLiteral(u"B"),
                     edit->viewport()->rect().bottomRight() - QPoint(4, 4)));
    ASSERT_FALSE(edit->hasFocus()) << "the case at hand: a drop without the focus";
    EXPECT_EQ(Text(multi), U8(u"前\r\n后AB")) << "the text as it is stored";
    EXPECT_TRUE(BoxNames(kEmoji));
    EXPECT_TRUE(multi.GetModify());
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(multi), U8(u"前\r\n后"));

    // Only what a change brought in is looked at, to its first and last character.
    multi.SetSel(2, 2);
    boxes.clear();
    Paste(edit, kEmoji + QStringLiteral(u"中\n") + kEmoji);
    Type(edit, kEmoji);
    Type(edit, QStringLiteral(u"文"));
    EXPECT_EQ(Text(multi), U8(u"前中\r\n文\r\n后"));
    EXPECT_TRUE(WaitFor([&] { return boxes.size() >= 2; })) << "the paste and the key";
}

// A paste that loses characters is still one step of the undo history, holding what went in,
// and the typing before it stays undoable; so with keys, an input method and a drop, in an edit
// and in a combo box's edit.
TEST_F(EditInputTest, WhatIsLeftOutOfAOneLineEditCostsNoStepOfItsUndoHistory) {
    CEdit alone;
    ASSERT_TRUE(alone.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                             CRect(0, 0, 300, 24), &parent, 3));
    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 300, 200), &parent, 4));
    CWnd* part = combo.GetWindow(GW_CHILD);
    ASSERT_NE(part, nullptr);
    for (CWnd* edit : {static_cast<CWnd*>(&alone), part}) {
        SCOPED_TRACE(edit == part ? "combo box's edit" : "edit");
        auto* line = static_cast<QLineEdit*>(edit->GetWidget());
        line->setFocus();
        boxes.clear();
        QTest::keyClicks(line, "abc");
        Paste(line, QStringLiteral(u"X") + kEmoji + QStringLiteral(u"Y"));
        EXPECT_EQ(line->text().toStdString(), "abcXY");
        EXPECT_EQ(line->cursorPosition(), 5) << "the caret right after what went in";
        EXPECT_TRUE(BoxNames(kEmoji));
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(line->text().toStdString(), "abc") << "one undo takes back the paste";
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(line->text().toStdString(), "") << "and the next the typing";

        // A typed character GBK lacks goes in no more than one from an input method does, and
        // all that went in around them stays undoable.
        boxes.clear();
        QTest::keyClicks(line, "ab");
        Type(line, QStringLiteral(u"\u3400"));
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral(u"\uAC00c"));
        QCoreApplication::sendEvent(line, &composed);
        QTest::keyClicks(line, "d");
        EXPECT_EQ(Text(*edit), "abcd");
        EXPECT_TRUE(BoxNames(QStringLiteral(u"\uAC00")));
        EXPECT_TRUE(QString::fromStdU16String(boxes.front().shown).contains(u'\u3400'));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(line->text().toStdString(), "");

        // Dropped text goes in where it was let go, and a single undo takes it out again.
        boxes.clear();
        QTest::keyClicks(line, "12");
        ASSERT_TRUE(Drop(line, kEmoji + QStringLiteral(u"34"), QPoint(1, line->height() / 2)));
        EXPECT_EQ(Text(*edit), "3412");
        EXPECT_TRUE(BoxNames(kEmoji));
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(line->text().toStdString(), "12");
        line->clear();
    }
}

// Renaming a tree's item in place is typing into a one-line edit: what GBK lacks does not reach
// the new name, the box names it, and the typing stays undoable around it.
TEST_F(EditInputTest, ATreeLabelEditorLeavesOutTypedCharactersGbkLacks) {
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 300, 200), &parent, 5));
    HTREEITEM item = tree.InsertItem("日程");
    parent.answers[TVN_ENDLABELEDIT] = TRUE;
    CEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    auto* line = static_cast<QLineEdit*>(edit->GetWidget());
    Type(line, QStringLiteral(u"行"));
    Type(line, kEmoji);
    Type(line, QStringLiteral(u"程"));
    EXPECT_EQ(line->text().toStdString(), U8(u"行程"));
    EXPECT_TRUE(BoxNames(kEmoji));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line->text().toStdString(), U8(u"日程")) << "the typing undone back to the old name";
    Type(line, QStringLiteral(u"行"));
    Type(line, QStringLiteral(u"程") + kEmoji);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(tree.GetItemText(item), CString("行程"));
}

// A one-line edit holds what its own limit (in bytes of GBK text) allows, not what Qt's default
// would: a long paste within the limit goes in whole, one beyond it is refused whole and the
// parent told, as a typed key beyond it is. A combo box's limit is its edit's.
TEST_F(EditInputTest, AOneLineEditTakesWhatItsOwnLimitAllows) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                            CRect(0, 0, 300, 24), &parent, 6));
    auto* line = static_cast<QLineEdit*>(edit.GetWidget());
    line->setFocus();
    EXPECT_EQ(edit.GetLimitText(), 30000u) << "the limit the program gives an edit";
    Paste(line, QString(30001, u'a'));
    EXPECT_EQ(edit.GetWindowTextLength(), 0);
    EXPECT_TRUE(parent.Heard(EN_MAXTEXT));
    Paste(line, QString(15000, u'中'));
    EXPECT_EQ(edit.GetWindowTextLength(), 30000);

    edit.SetWindowText("");
    edit.LimitText(100000);
    Paste(line, QString(40000, u'a'));
    EXPECT_EQ(edit.GetWindowTextLength(), 40000);
    Paste(line, QString(30000, u'中'));
    EXPECT_EQ(edit.GetWindowTextLength(), 100000);
    parent.commands.clear();
    QTest::keyClicks(line, "b");
    EXPECT_EQ(edit.GetWindowTextLength(), 100000);
    EXPECT_TRUE(parent.Heard(EN_MAXTEXT));

    edit.SetWindowText("");
    edit.LimitText(0); // no limit
    Paste(line, QString(50000, u'中'));
    EXPECT_EQ(edit.GetWindowTextLength(), 100000);

    // A multi-line edit keeps the limit the program sets it, from the text it has then.
    CEdit multi;
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN,
                             CRect(0, 30, 300, 200), &parent, 8));
    QWidget* area = multi.GetWidget();
    QTest::keyClicks(area, "ab");
    multi.LimitText(3);
    QTest::keyClick(area, Qt::Key_Return);
    EXPECT_EQ(Text(multi), "ab") << "a line end is two bytes, CR LF";
    QTest::keyClicks(area, "cd");
    EXPECT_EQ(Text(multi), "abc");

    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 300, 200), &parent, 7));
    combo.LimitText(4);
    QTest::keyClicks(combo.GetWindow(GW_CHILD)->GetWidget(), "abcde");
    EXPECT_EQ(Text(combo), "abcd");
}
