// The guard of the tests that run the application's loop until the program ends itself.
#include "platform/base/tests/ChildProcess.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

class LoopDeadlineTest : public GuiTest {};

// A guard whose test is over never ends a later test, however long that one runs the loop.
TEST_F(LoopDeadlineTest, EndsWithItsScope) {
    { LoopDeadline deadline(20); }
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(WaitFor([] { return false; }, 300));
    EXPECT_GE(t.elapsed(), 300);
}

TEST_F(LoopDeadlineTest, ALoopThatRunsOnEndsTheProgramNamingTheTest) {
    if (child_process::Role())
        GTEST_SKIP() << "the child's own run";
    const std::string out =
        child_process::RunAndRead("LoopDeadlineTest.ALoopThatRunsOn", "loop", 120);
    EXPECT_NE(out.find("LoopDeadlineTest.ALoopThatRunsOn: the event loop was still running"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("exit 4"), std::string::npos) << out;
}

TEST_F(LoopDeadlineTest, ALoopThatRunsOn) {
    if (!child_process::Role())
        GTEST_SKIP() << "started by ALoopThatRunsOnEndsTheProgramNamingTheTest";
    LoopDeadline deadline(50);
    WaitFor([] { return false; }, 60000);
    ADD_FAILURE() << "the loop ran on past its deadline";
}

} // namespace
