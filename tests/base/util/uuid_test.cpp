/*
 * Checks the form of generated identifiers and that they differ between calls, threads, and a
 * parent and its forked child.
 */
#include "base/util/uuid.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Each thread is joined before the next starts, so the set needs no lock.
    for (int round = 0; round < 8; ++round)
        std::thread([&first] { first.insert(generateUUID().Std()); }).join();
    EXPECT_EQ(first.size(), 8u);
}

TEST(Uuid, AChildProcessDoesNotRepeatItsParent) {
    generateUUID();  // the parent's generator is seeded before the fork
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::string id = generateUUID().Std();
        // _exit keeps the child from running the exit handlers it inherited from the test program.
        _exit(write(ends[1], id.data(), id.size()) == ssize_t(id.size()) ? 0 : 1);
    }
    // With the parent's write end closed, the read ends rather than waits forever if the child
    // dies without writing.
    close(ends[1]);
    std::string fromChild(36, '\0');
    EXPECT_EQ(read(ends[0], fromChild.data(), fromChild.size()), 36);
    close(ends[0]);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_NE(fromChild, generateUUID().Std());
}
