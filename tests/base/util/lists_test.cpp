/*
 * Checks the order, searches and bounds of QK_ArrayList, which holds bare pointers, and of
 * QK_StringList, which holds text.
 */
#include <gmock/gmock.h>

#include "base/text/qk_string_list.h"
#include "base/util/qk_array_list.h"

namespace {

// The list passes pointers to its items, which are pointers themselves, hence the double
// dereference.
int CompareLetters(const void* first, const void* second) {
    return **static_cast<char* const*>(first) - **static_cast<char* const*>(second);
}

std::string Letters(const QK_ArrayList& list) {
    std::string letters;
    for (void* item : list)
        letters += *static_cast<char*>(item);
    return letters;
}

TEST(ArrayList, KeepsItsOrderUntilASearchSortsIt) {
    char letters[] = "cadba";
    QK_ArrayList list;
    list.Add(&letters[0]);
    EXPECT_EQ(list.Add(&letters[1], 7), 2);
    EXPECT_EQ(list.Add(&letters[2], 1), 1);
    EXPECT_EQ(list.AddIfUnique(&letters[2]), 3);
    list.Add(&letters[3]);
    // Turns c, d, a, b into d, a, b, c: the items between shift down by one.
    list.Move(0, 3);
    EXPECT_EQ(Letters(list), "dabc");

    // This is the second "a", at another address, so only the comparison finds it a duplicate.
    EXPECT_FALSE(list.AddIfUnique(&letters[4], CompareLetters, true));
    EXPECT_EQ(Letters(list), "abcd");
    // Breaks the sorted order again, so the next search has to restore it to find "a" at 0.
    list.Move(0, 3);
    EXPECT_EQ(list.IndexOf(&letters[4], CompareLetters), 0);

    EXPECT_EQ(list[4], nullptr);
    EXPECT_EQ(list.RemoveAt(-1), nullptr);
    list.RemoveRange(2, 99);
    EXPECT_EQ(list.Pop(), &letters[3]);
    EXPECT_EQ(Letters(list), "a");
}

TEST(StringList, FindsItemsSortedOrNot) {
    QK_StringList list = {"c", "b"};
    list.Add("a");
    EXPECT_EQ(list.IndexOf("a"), 2);
    list.Sort();
    EXPECT_EQ(list.IndexOf("a"), 0);
    list.ReplaceAt(0, "z");
    EXPECT_FALSE(list.AddIfUnique("z"));
    // Doubles z, b, c to six items; removing three from index 1 leaves z, b, c.
    list.Add(list);
    list.RemoveRange(1, 3);
    list.Add(nullptr, 1);
    EXPECT_EQ(QK_String::Join(list, ",").Std(), "z,,b,c");
    EXPECT_STREQ(list[9], "");
}

}  // namespace
