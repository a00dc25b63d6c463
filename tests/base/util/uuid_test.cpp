#include "base/util/uuid.h"

#include <gmock/gmock.h>

TEST(Uuid, IsWellFormedAndNew) {
    EXPECT_THAT(generateUUID().Std(),
                testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_NE(generateUUID().Std(), generateUUID().Std());
    EXPECT_NE(generateShortUUID().Std(), generateShortUUID().Std());
}
