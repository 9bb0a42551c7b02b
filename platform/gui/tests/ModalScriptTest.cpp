// The scripted user of the tests that drive modal windows.
#include "platform/gui/tests/GuiTestSupport.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

class ModalScriptTest : public GuiTest {};

// A dialog that closes itself in the very pass of the event loop in which the script saw it and
// queued its step: the call returns before the step had its turn, and the script goes out of
// scope with the step still queued. The step is not done, and nothing queued by the script runs
// once it is gone (the sanitizer build sees any write into it).
TEST_F(ModalScriptTest, ADialogThatClosesItselfBeforeItsStepActsLeavesTheStepUndone) {
    bool acted = false;
    {
        CModalScript script({{"the dialog, which closes itself as it is seen",
                              [](QWidget* w) {
                                  auto* dlg = qobject_cast<QDialog*>(w);
                                  if (dlg != nullptr)
                                      dlg->reject();
                                  return dlg != nullptr;
                              },
                              [&acted](QWidget*) { acted = true; }}});
        EXPECT_EQ(script.Run([] {
                      QDialog dlg;
                      return dlg.exec();
                  }),
                  QDialog::Rejected);
        EXPECT_FALSE(script.Done());
        EXPECT_EQ(script.stuck, "");
    }
    Pump();
    EXPECT_FALSE(acted);
}

} // namespace
