// The main of the test programs that run under a real window manager. Their tests are skipped
// only where the programs a session needs are not installed; such a run ends with the status
// CTest is told means "skipped" (SKIP_RETURN_CODE), so it is not counted as passed. A failure
// still ends with a failure.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    if (failed == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return 77;
    return failed;
}
