/*
 * Checks a store of named values that are kept as text: pairs are set, read back as other types,
 * saved and loaded again. The stream tests go through Saved and LoadText, while the file tests
 * write to a temporary folder and then overwrite the file to imitate damage or an edit by hand. A
 * stream load answers with a bool, a file load with a FileLoad value that tells a missing file
 * from a damaged one. Pairs read before the damage stay in the message, so several tests look at
 * its keys after a failed load.
 */
#include "base/message/qk_message.h"

#include <gtest/gtest.h>

#include "base/io/file_replacement.h"
#include "base/io/qk_mem_stream.h"
#include "base/math/qk_rect.h"
#include "base/math/qk_vector3.h"
#include "base/math/rgb_color.h"
#include "tests/base/support/captured_reports.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Saved(const QK_Message& message, bool escapes = true) {
    QK_MemStream stream;
    stream.OpenWrite();
    stream.SetUseEscapeChars(escapes);
    message.Save(&stream);
    return std::string(stream.Text());
}

bool LoadText(QK_Message& message, const std::string& text) {
    QK_MemStream stream;
    stream.OpenRead(text);
    return message.Load(&stream);
}

TEST(Message, WritesEachTypeAsTextAndReadsItBack) {
    QK_Message message;
    message.Set("flag", 5);
    message.Set("half", 0.5f);
    // Setting a name again replaces its value where it stands, even with another type: "flag"
    // stays the first line of the text below.
    message.Set("flag", true);
    message.GetOrAddMessage("sub")->Set("box", QK_Rect(1, 2, 3, -4));
    message.Set("at", QK_Vector3(1, 2, 3));
    // 2 to the power 40 does not fit in 32 bits, so a narrowing anywhere on the way would show.
    message.Set("big", 1LL << 40);
    const std::string text =
        "\"flag\"\t\"TRUE\"\n"
        "\"half\"\t\"0.500000\"\n"
        "\"QK_Message_submessage\"\t\"sub\"\n"
        "\"box\"\t\"1 2 3 -4\"\n"
        "\"QK_Message_end\"\t\"TRUE\"\n"
        "\"at\"\t\"1.000000 2.000000 3.000000\"\n"
        "\"big\"\t\"1099511627776\"\n"
        "\"QK_Message_end\"\t\"TRUE\"\n";
    EXPECT_EQ(Saved(message), text);

    // The text has no "what" pair, so the load must leave this 7 alone.
    QK_Message loaded(7);
    ASSERT_TRUE(LoadText(loaded, text));
    EXPECT_EQ(loaded.fWhat, 7);
    EXPECT_TRUE(loaded.GetBool("flag"));
    EXPECT_EQ(loaded.GetMessage("sub")->GetRect("box").bottom, -4);
    EXPECT_EQ(loaded.GetVector3("at").z, 3);
    EXPECT_EQ(loaded.GetInt64("big"), 1LL << 40);
}

TEST(Message, IsLenientAboutItsTexts) {
    QK_Message message;
    message.Set("word", "abc");
    message.Set("color", "300 -5 128");
    message.SetPtr("self", &message);
    EXPECT_EQ(message.GetOr("word", 9), 9);
    EXPECT_FALSE(message.GetBool("word"));
    EXPECT_EQ(message.GetMessage("word"), nullptr);
    EXPECT_EQ(message.GetPtr("self"), &message);
    // Parts are clamped to 0..255 and a missing fourth part means opaque: 300 becomes 255, -5
    // becomes 0, and alpha is 255.
    const rgb_color color = message.GetColor("color");
    EXPECT_EQ(std::tuple(color.r, color.g, color.b, color.a), std::tuple(255, 0, 128, 255));
}

TEST(Message, TakesArgumentsThatPointIntoItself) {
    QK_Message message;
    message.Set("a", "short");
    // Each value passed in points into the message that is growing. Set must have taken the text
    // before any storage that holds it moves.
    for (int i = 0; i < 20; ++i)
        message.Set(std::to_string(i).c_str(), message.GetString("a"));
    EXPECT_STREQ(message.GetString("19"), "short");

    QK_Message* sub = message.GetOrAddMessage("sub");
    sub->fWhat = 3;
    sub->Set("inner", "kept");
    // The pair is replaced by the very submessage it holds, which must not be destroyed on the
    // way. Copy then reads from a child that goes away with the old pairs, so `sub` must not be
    // used after it.
    message.Set("sub", sub);
    message.Copy(sub);
    EXPECT_EQ(message.fWhat, 3);
    EXPECT_EQ(message.CountKeys(), 1);
    EXPECT_STREQ(message.GetString("inner"), "kept");
}

TEST(Message, FindsKeysInLargeMessagesAfterEveryChange) {
    QK_Message message;
    for (int i = 0; i < 40; ++i)
        message.Set(("k" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(message.GetKeyId("k39"), 39);
    // Ids are positions, so a removal moves the later pairs down by one: k11 goes from 11 to 10,
    // and k31 to 30.
    message.Remove("k10");
    EXPECT_EQ(message.GetKeyId("k11"), 10);
    EXPECT_FALSE(message.HasKey("k10"));
    message.SetKeyName(30, "k5");  // The pair once named k31; a lookup finds the first of a name.
    EXPECT_EQ(message.GetKeyId("k5"), 5);
    EXPECT_FALSE(message.HasKey("k31"));
    // This removes just the first k5, at position 5. The renamed pair is then the one found, still
    // with its value 31.
    message.Remove("k5");
    EXPECT_EQ(message.GetInt("k5"), 31);
    message.Set("new", 1);
    EXPECT_EQ(message.GetKeyId("new"), message.CountKeys() - 1);

    // The copy needs a lookup of its own: emptying and refilling it must neither find old
    // positions there nor disturb the original.
    QK_Message copy(message);
    copy.ClearKeys();
    copy.Set("k39", 2);
    EXPECT_EQ(copy.GetKeyId("k39"), 0);
    EXPECT_EQ(message.GetInt("k39"), 39);
}

TEST(Message, FileCutShortIsReportedWithWhatCameBefore) {
    const TempDir folder;
    const std::string path = folder.Path("settings");
    QK_Message message;
    for (int i = 0; i < 20; ++i)
        message.Set(("key" + std::to_string(i)).c_str(), i);
    ASSERT_TRUE(message.Save(path.c_str()));
    const std::string whole = ReadWholeFile(path);

    QK_Message loaded;
    EXPECT_EQ(loaded.Load(path.c_str()), QK_Message::FileLoad::kRead);
    EXPECT_EQ(loaded.CountKeys(), 20);
    // The cut falls before key12, so key0 to key11 are whole and what is missing is the rest with
    // the end line. The count of 12 also shows that a load replaces the 20 pairs held before.
    const size_t cut = whole.find("\"key12\"");
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), whole.substr(0, cut)));
    EXPECT_EQ(loaded.Load(path.c_str()), QK_Message::FileLoad::kDamaged);
    EXPECT_EQ(loaded.CountKeys(), 12);
    EXPECT_EQ(loaded.GetInt("key11"), 11);
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), "junk"));
    EXPECT_EQ(loaded.Load(path.c_str()), QK_Message::FileLoad::kDamaged);
}

TEST(Message, FileKeepsPairsAppendedAfterItsEndLine) {
    const TempDir folder;
    QK_Message message;
    message.Set("Locale", "EN");
    message.Set("Recent", new QK_Message);
    message.GetMessage("Recent")->Set("File1", "a.plix");
    const std::string path = folder.Path("settings");
    ASSERT_TRUE(message.Save(path.c_str()));
    const std::string saved = ReadWholeFile(path);

    // What a user adds by hand at the end of the file, after the last end line.
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), saved + "\"supportServer\"\t\"https://support.example\"\n"
                                                          "  \"Locale\" \"DE\"\n\n"));
    QK_Message loaded;
    EXPECT_EQ(loaded.Load(path.c_str()), QK_Message::FileLoad::kRead);
    EXPECT_STREQ(loaded.GetString("supportServer"), "https://support.example");
    EXPECT_STREQ(loaded.GetString("Locale"), "DE") << "the later line wins";
    // The later line changed the value of the first pair instead of adding a second one.
    EXPECT_EQ(loaded.GetKeyId("Locale"), 0);
    EXPECT_STREQ(loaded.GetMessage("Recent")->GetString("File1"), "a.plix");
    // The submessage was closed by its own end line, so appended pairs belong to the outer
    // message.
    EXPECT_FALSE(loaded.GetMessage("Recent")->HasKey("supportServer"));

    // A second end line, and a line that is not two quoted fields, after the end.
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), saved + "\"a\" \"1\"\n\"QK_Message_end\" \"TRUE\"\n\"b\" \"2\"\n"));
    EXPECT_EQ(loaded.Load(path.c_str()), QK_Message::FileLoad::kRead);
    EXPECT_TRUE(loaded.HasKey("a") && loaded.HasKey("b"));
    // No quotes, one field alone, and a quote that is not closed. Each is damage, yet the saved
    // pairs and "a" before it stay.
    for (const char* damage : {"supportServer https://support.example\n", "\"supportServer\"\n",
                               "\"supportServer\" \"https://support.example\n"}) {
        SCOPED_TRACE(damage);
        ASSERT_TRUE(ReplaceFileContents(path.c_str(), saved + "\"a\" \"1\"\n" + damage));
        EXPECT_EQ(loaded.Load(path.c_str()), QK_Message::FileLoad::kDamaged);
        EXPECT_TRUE(loaded.HasKey("a") && loaded.HasKey("Recent"));
    }
}

TEST(Message, KeepsQuotesUnlessEscapesAreOff) {
    QK_Message message;
    message.Set("a\"b", "C:\\\"x\"");
    // A pair named like the end marker is left out when saving; written, it could end the load
    // before "last".
    message.Set("QK_Message_end", "early");
    message.Set("last", 1);
    // With escapes off, quotes are dropped from names and values, while the backslash stays.
    EXPECT_TRUE(Saved(message, false).starts_with("\"ab\"\t\"C:\\x\"\n\"last\""));

    QK_Message loaded;
    ASSERT_TRUE(LoadText(loaded, Saved(QK_Message(message))));
    EXPECT_STREQ(loaded.GetString("a\"b"), "C:\\\"x\"");
    EXPECT_EQ(loaded.GetInt("last"), 1);
}

TEST(Message, KeepsWhatComesBeforeDamage) {
    QK_Message message;
    // "what" sets fWhat and is not counted as a key. Reading stops at junk, so "a" is the one key
    // and "b" is not reached.
    EXPECT_FALSE(LoadText(message, R"("what" "5" "a" "1" junk "b" "2")"));
    EXPECT_EQ(message.fWhat, 5);
    EXPECT_EQ(message.CountKeys(), 1);

    std::string bottomless = R"("a" "1")";
    // Submessages that open 100,000 deep and never close: the load must give up with false instead
    // of exhausting the stack.
    for (int depth = 0; depth < 100'000; ++depth)
        bottomless += R"("QK_Message_submessage" "x")";
    EXPECT_FALSE(LoadText(message, bottomless));
    EXPECT_EQ(message.GetInt("a"), 1);
}

TEST(Message, NeverLosesItsFileToAFailedSave) {
    const TempDir folder;
    const std::string path = folder.Path("settings");
    QK_Message message;
    message.Set("kept", 1);
    // A file that can't be opened leaves the message as it was: "kept" is still there for the save
    // below.
    EXPECT_EQ(message.Load(path.c_str()), QK_Message::FileLoad::kNotOpened);
    ASSERT_TRUE(message.Save(path.c_str()));

    message.Set("lost", 2);
    {
        // Both guards end with this block, so that the saves after it can write again. Four bytes
        // are too few for even one pair.
        const CapturedReports alerts(SetWriteErrorHandler);
        const FileSizeLimit fullDisk(4);
        EXPECT_FALSE(message.Save(path.c_str()));
    }
    ASSERT_EQ(message.Load(path.c_str()), QK_Message::FileLoad::kRead);
    EXPECT_TRUE(message.HasKey("kept") && !message.HasKey("lost"));

    // An empty message writes no end line either, so an empty file counts as read, unlike one with
    // pairs and no end.
    ASSERT_TRUE(QK_Message().Save(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_EQ(message.Load(path.c_str()), QK_Message::FileLoad::kRead) << "what an empty message saves";
}

}  // namespace
