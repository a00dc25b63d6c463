#include "base/message/settings_merge.h"

#include <gtest/gtest.h>

#include "base/io/qk_mem_stream.h"
#include "base/message/qk_message.h"

namespace {

QK_Message Read(const std::string& text) {
    QK_Message message;
    const std::string whole = text + "\"QK_Message_end\"\t\"TRUE\"\n";
    QK_MemStream stream;
    stream.OpenRead(whole);
    EXPECT_TRUE(message.Load(&stream)) << text;
    return message;
}

std::string Saved(const QK_Message& message) {
    QK_MemStream stream;
    stream.OpenWrite();
    message.Save(&stream);
    std::string text(stream.Text());
    text.erase(text.rfind("\"QK_Message_end\""));
    return text;
}

// Two copies of the program run side by side: each writes what it changed, and leaves what only the other changed.
// A tool's options, kept together as one group.
constexpr const char* kToolOfSize1 =
    "\"QK_Message_submessage\"\t\"Tool\"\n\"size\"\t\"1\"\n\"QK_Message_end\"\t\"TRUE\"\n";
constexpr const char* kToolOfSize4 =
    "\"QK_Message_submessage\"\t\"Tool\"\n\"size\"\t\"4\"\n\"QK_Message_end\"\t\"TRUE\"\n";

TEST(SettingsMerge, KeepsWhatAnotherCopyChangedAndWritesWhatThisOneChanged) {
    struct Case {
        const char* what;
        const char* base;    // as this copy read or last wrote the file
        const char* ours;    // as it holds them now
        const char* onDisk;  // as the file is now
        const char* merged;
    };
    const Case cases[] = {
        {"nobody changed anything", "\"A\"\t\"1\"\n", "\"A\"\t\"1\"\n", "\"A\"\t\"1\"\n", "\"A\"\t\"1\"\n"},
        {"this copy changed one", "\"A\"\t\"1\"\n", "\"A\"\t\"2\"\n", "\"A\"\t\"1\"\n", "\"A\"\t\"2\"\n"},
        {"the other changed one", "\"A\"\t\"1\"\n", "\"A\"\t\"1\"\n", "\"A\"\t\"3\"\n", "\"A\"\t\"3\"\n"},
        {"both changed it: this copy writes last", "\"A\"\t\"1\"\n", "\"A\"\t\"2\"\n", "\"A\"\t\"3\"\n",
         "\"A\"\t\"2\"\n"},
        {"each changed another", "\"A\"\t\"1\"\n\"B\"\t\"1\"\n", "\"A\"\t\"2\"\n\"B\"\t\"1\"\n",
         "\"A\"\t\"1\"\n\"B\"\t\"3\"\n", "\"A\"\t\"2\"\n\"B\"\t\"3\"\n"},
        {"the other added one", "", "", "\"New\"\t\"1\"\n", "\"New\"\t\"1\"\n"},
        {"the other took one away", "\"Old\"\t\"1\"\n", "\"Old\"\t\"1\"\n", "", ""},
        {"this copy took one away", "\"Old\"\t\"1\"\n", "", "\"Old\"\t\"1\"\n", ""},
        {"a group of settings the other changed", kToolOfSize1, kToolOfSize1, kToolOfSize4, kToolOfSize4},
        {"a group of settings this copy changed", kToolOfSize1, kToolOfSize4, kToolOfSize1, kToolOfSize4},
        // A list is one setting: the other's list whole, where this copy kept its own as it was.
        {"the other's list", "\"RecentFile1\"\t\"/a\"\n", "\"RecentFile1\"\t\"/a\"\n",
         "\"RecentFile1\"\t\"/b\"\n\"RecentFile2\"\t\"/a\"\n", "\"RecentFile1\"\t\"/b\"\n\"RecentFile2\"\t\"/a\"\n"},
        // ... and this copy's list whole where it changed its own, never a mixture of the two.
        {"this copy's list", "\"RecentFile1\"\t\"/a\"\n\"RecentFile2\"\t\"/z\"\n",
         "\"RecentFile1\"\t\"/c\"\n\"RecentFile2\"\t\"/a\"\n\"RecentFile3\"\t\"/z\"\n",
         "\"RecentFile1\"\t\"/a\"\n\"RecentFile2\"\t\"/y\"\n\"RecentFile2_sec\"\t\"\"\n",
         "\"RecentFile1\"\t\"/c\"\n\"RecentFile2\"\t\"/a\"\n\"RecentFile3\"\t\"/z\"\n"},
    };
    for (const Case& c : cases) {
        const QK_Message merged = MergeSettings(Read(c.ours), Read(c.base), Read(c.onDisk));
        EXPECT_EQ(Saved(merged), c.merged) << c.what;
    }
}

}  // namespace
