/*
 * Pins down the edge cases of three small helpers: number text in both directions, splitting at a
 * separator, and shared ownership by counting. The expected values are the contract, including
 * results that differ from what the standard library would give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/basic/counted_ptr.h"
#include "archive/basic/number_text.h"
#include "archive/basic/tokenizer.h"

namespace {

TEST(NumberText, WriteInEveryBaseWithFillAndSign) {
    // The sign counts towards the width and stands before the fill: -5 in width 3 is "-", one "0"
    // and "5".
    EXPECT_EQ(basic::write<int>(-5, 10, 3, '0'), "-05");
    // Zero produces no digit of its own and shows only the fill, so a caller who wants to see "0"
    // must fill with '0'.
    EXPECT_EQ(basic::write<int>(0, 10, 1, ' '), " ");
    EXPECT_EQ(basic::write<int>(0, 10, 1, '0'), "0");
    EXPECT_EQ(basic::write<unsigned char>(255, 16, 2, '0'), "ff");
    EXPECT_EQ(basic::write<unsigned long>(5, 2, 1, '0'), "101");
    EXPECT_EQ(basic::write<unsigned long long>(18446744073709551615ull, 16, 1, '0'), "ffffffffffffffff");
    EXPECT_EQ(basic::write<int>(-2147483647 - 1, 10, 1, '0'), "-2147483648");
    EXPECT_EQ(basic::write<int>(123, 10, 2, '0'), "123");  // the width is a minimum
}

TEST(NumberText, ReadTakesLeadingDigitsOnly) {
    struct Case {
        const char* text;
        int base;
        // Letters count as digits whatever the base: "1a" in base 10 is 1 * 10 + 10 = 20. Reading
        // stops at the first other character, so a minus sign or a leading space gives 0.
        int value;
    } const cases[] = {{"12", 10, 12},  {"1a", 10, 20}, {"-1", 10, 0}, {"ff", 16, 255},
                       {"FF", 16, 255}, {"101,", 2, 5}, {"", 10, 0},   {" 7", 10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(basic::read<int>(c.text, c.base), c.value) << c.text;
}

std::vector<std::string> Fields(const std::string& text) {
    basic::tokenizer<char> fields(text, ',');
    std::vector<std::string> got;
    for (auto it = fields.begin(); it != fields.end();)
        got.push_back(*it++);
    return got;
}

TEST(Tokenizer, KeepsEmptyFieldsAndHasNoneForAnEmptyText) {
    EXPECT_EQ(Fields("15,6,0"), (std::vector<std::string>{"15", "6", "0"}));
    // Two separators make three fields, the outer two empty.
    EXPECT_EQ(Fields(",x,"), (std::vector<std::string>{"", "x", ""}));
    EXPECT_EQ(Fields("5"), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(Fields("").empty());
}

TEST(CountedPtr, TheLastReleaseDeletes) {
    struct Probe {
        // The count lives outside the probe, because it is read after the probe is gone.
        int* deleted;
        ~Probe() { ++*deleted; }
    };
    int deleted = 0;
    {
        basic::counted_ptr<Probe> a(new Probe{&deleted});
        basic::counted_ptr<Probe> b;
        b = a;
        b = a;  // sharing already: nothing changes
        EXPECT_EQ(a.use_count(), 2u);
        basic::counted_ptr<Probe> c(new Probe{&deleted});
        c = a;  // releases c's own object
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(a.use_count(), 3u);
    }
    // Leaving the scope drops three references to the one remaining probe, which adds a single
    // deletion to the earlier one.
    EXPECT_EQ(deleted, 2);
}

}  // namespace
