#include "base/util/uuid.h"

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <thread>

TEST(Uuid, IsWellFormedAndNew) {
    EXPECT_THAT(generateUUID().Std(),
                testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_NE(generateUUID().Std(), generateUUID().Std());
    EXPECT_NE(generateShortUUID().Std(), generateShortUUID().Std());
}

TEST(Uuid, EachThreadDrawsItsOwn) {
    // Every thread seeds a generator of its own: no two may start alike.
    std::set<std::string> first;
    for (int round = 0; round < 8; ++round)
        std::thread([&first] { first.insert(generateUUID().Std()); }).join();
    EXPECT_EQ(first.size(), 8u);
}
