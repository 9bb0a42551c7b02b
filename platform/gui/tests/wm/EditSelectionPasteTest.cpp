// The selection a middle click pastes (X11 keeps it apart from the clipboard) is one more way
// into an edit: what GBK lacks is left out before the text goes in, the user is told, and one
// undo takes the paste back.
#include "WmTestSupport.h"

#include "platform/gui/Controls.h"
#include "platform/gui/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace {

class EditSelectionPasteTest : public WmTest {};

TEST_F(EditSelectionPasteTest, AMiddleClickPastesTheSelectionShapedAsOneUndoStep) {
    std::vector<MessageBoxCall> boxes;
    MessageBoxHook old = AfxSetMessageBoxHook([&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return IDOK;
    });
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "编辑", WS_OVERLAPPEDWINDOW, 100, 100, 400, 120, nullptr,
                             nullptr));
    top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFramed(&top));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                            CRect(10, 10, 380, 40), &top, 1));
    auto* line = static_cast<QLineEdit*>(edit.GetWidget());
    line->setFocus();
    QTest::keyClicks(line, "ab");
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    const QString emoji = QStringLiteral(u"\U0001F600");
    QGuiApplication::clipboard()->setText(QStringLiteral(u"X") + emoji + QStringLiteral(u"Y"),
                                          QClipboard::Selection);
    // The user's middle button, at the right end of the text.
    const QPoint at = line->mapToGlobal(QPoint(line->width() - 8, line->height() / 2));
    WmSession::Run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                   " click 2");
    ASSERT_TRUE(WaitFor([&] { return line->text() != QStringLiteral("ab"); }))
        << "the middle click did not paste";
    EXPECT_EQ(line->text().toStdString(), "abXY");
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    EXPECT_TRUE(QString::fromStdU16String(boxes.back().shown).contains(emoji));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line->text().toStdString(), "ab") << "one undo takes back the paste";
    AfxSetMessageBoxHook(old);
}

} // namespace
