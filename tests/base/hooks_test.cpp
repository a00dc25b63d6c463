/*
 * Index 2 of 3 passes silently, while 3 and -1 return false and each put one labelled line in the
 * captured reports.
 */
#include <gmock/gmock.h>

#include "tests/base/support/captured_reports.h"

TEST(Hooks, PrintsOnlyIndicesOutOfRange) {
    const CapturedReports console(SetScriptErrorHandler);
    EXPECT_TRUE(CheckIndex(2, 3, "A:Inside"));
    EXPECT_FALSE(CheckIndex(3, 3, "A:After"));
    EXPECT_FALSE(CheckIndex(-1, 3, "A:Before"));
    EXPECT_THAT(console.Lines(), testing::ElementsAre("A:After - out of range", "A:Before - out of range"));
}
