/*
 * Checks that one table of keywords, bound to an object's fields, both reads and writes that
 * object as text and also writes it as JSON. Lamp builds a fresh table for each load or save. The
 * table works on the lamp's own fields and captures its address, so it must not outlive the lamp.
 * Parts are lamps themselves, so reading or writing a list calls Load or Save again one level
 * deeper. The remaining tests bind plain integers to cover repeated names, entry order and large
 * tables, or feed broken text and compare the error message.
 */
#include "engine/io/keyword_table.h"

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "engine/anim/anim_bool.h"
#include "engine/io/vexo_doc_writer.h"
#include "tests/engine/support/text_stream.h"

namespace {

struct Lamp {
    enum class Shade { None, Paper };

    KeywordTable Keywords() {
        KeywordTable table;
        table.Comment("### lamp values");
        table.Add("selected", fSelected).MemoryOnly();
        table.Add("name", fName).AfterRead([this](QK_IoStream*) { ++fNamesRead; });
        table.Add("size", {fWidth, fHeight}).Site(244);
        table.Add("shade", fShade).Since(38);
        // The condition is worked out while the table is being built, so a table made before
        // fPicture changes would write by the old answer. It limits writing only: a new lamp has
        // no picture, yet still reads one.
        table.Add("picture", fPicture).WriteIf(!fPicture.IsEmpty());
        table.Add("on", fOn).ReadBefore(23, [this](QK_IoStream* stream) { return stream->Read(&fOn.value); });
        table.Heading("### parts");
        // The count is also taken at build time. Each part finishes loading before the next
        // emplace_back, so growth of the vector cannot move a part that is still being read.
        table.AddList(
            "parts", static_cast<int>(fParts.size()),
            [this](QK_IoStream* stream) { return fParts.emplace_back().Load(stream); },
            [this](QK_IoStream* stream, int index) { fParts[index].Save(stream); });
        return table;
    }
    bool Load(QK_IoStream* stream) { return Keywords().ReadBlock(stream, kBraces); }
    void Save(QK_IoStream* stream) { Keywords().WriteBlock(stream, kBraces); }

    bool fSelected = false;
    QK_String fName;
    // Not in the table, so it is never saved; it counts runs of the hook that follows reading a
    // name.
    int fNamesRead = 0;
    int fWidth = 0;
    float fHeight = 0;
    Shade fShade = Shade::None;
    QK_Path fPicture;
    AnimBool fOn;
    std::vector<Lamp> fParts;
};

constexpr const char* kLampText =
    "{\n\t### lamp values\n\tname \"Desk lamp\"\n\tsize 3 0.5\n\tshade 1\n"
    "\ton\n\t[\n\t\tkeys 1\n\t\t\t0 1 0.1 0.5 1 0 0 0 true\n\t]\n\n\t### parts\n\tparts 0\n}\n";

TEST(KeywordTable, OneTableReadsAndWrites) {
    Lamp lamp;
    TextStream stream(kLampText);
    ASSERT_TRUE(lamp.Load(&stream)) << stream.ErrorMessage();
    EXPECT_EQ(lamp.fNamesRead, 1);
    EXPECT_EQ(lamp.fShade, Lamp::Shade::Paper);
    // No picture line is expected, because the picture is empty.
    EXPECT_EQ(SavedText(lamp), kLampText);
    EXPECT_THAT(SavedText(lamp, Medium::Disk, gVersion9File), testing::Not(testing::HasSubstr("shade")));

    lamp.fSelected = true;
    lamp.fParts.resize(2);
    lamp.fParts[1].fPicture = "/pictures/a.png";
    Lamp copy;
    // The memory medium is what carries fSelected across to the copy.
    TextStream memory(SavedText(lamp, Medium::Memory), Medium::Memory);
    ASSERT_TRUE(copy.Load(&memory));
    EXPECT_TRUE(copy.fSelected);
    EXPECT_STREQ(copy.fParts.at(1).fPicture, "/pictures/a.png");

    // Version 22 is below 23, so "on" is read as a bare bool instead of a block. The shade is read
    // as well, though 22 is below 38: copy held Paper until now, so None shows that Since does not
    // hold back reading.
    TextStream old("{ on false shade 0 }", Medium::Disk, 22);
    ASSERT_TRUE(copy.Load(&old));
    EXPECT_FALSE(copy.fOn.value);
    EXPECT_EQ(copy.fShade, Lamp::Shade::None);
}

/// Reads `text` with a table of these entries, in this order.
bool ReadWith(std::initializer_list<std::pair<const char*, int*>> entries, const char* text) {
    KeywordTable table;
    for (const auto& [name, value] : entries)
        table.Add(name, *value);
    TextStream stream(text);
    return table.ReadBlock(&stream, kBraces);
}

/// Of two entries with one name the later is read, as a subclass's overrides its base's, in whatever order a block
/// has its keywords.
TEST(KeywordTable, ReadsTheLaterOfTwoEntriesWithOneName) {
    int first = 0;
    int base = 0;
    int second = 0;
    int override = 0;
    ASSERT_TRUE(ReadWith({{"first", &first}, {"width", &base}, {"second", &second}, {"width", &override}},
                         "{ first 1 second 2 first 3 width 4 }"));
    // The repeated "first" keeps its last value, 3. Both widths share a name, so 4 goes to the
    // later entry and base stays 0.
    EXPECT_EQ(std::tuple(first, second, base, override), std::tuple(3, 2, 0, 4));

    // A table of the same names in another order is told apart from the first, whose reading it follows.
    const auto reordered = {std::pair("width", &override), std::pair("second", &second), std::pair("first", &first),
                            std::pair("width", &base)};
    // Now base is the later width and takes 6, then 8, while override keeps the 4 of the first
    // reading.
    ASSERT_TRUE(ReadWith(reordered, "{ first 5 width 6 second 7 width 8 }"));
    EXPECT_EQ(std::tuple(first, second, base, override), std::tuple(5, 7, 8, 4));
    EXPECT_FALSE(ReadWith(reordered, "{ first 1 height 2 }"));

    // So too in a table of more entries than layers have, each read where it follows the last one read.
    std::vector<std::string> names;
    for (int index = 0; index < 200; ++index)
        names.push_back("k" + std::to_string(index));
    // One value more than there are names, for the second k7. The vectors are filled before the
    // table is, because growing them later would invalidate the references and c_str() pointers.
    std::vector<int> values(names.size() + 1);
    KeywordTable large;
    for (size_t index = 0; index < names.size(); ++index)
        large.Add(names[index].c_str(), values[index]);
    large.Add("k7", values.back());
    TextStream many("{ k0 1 k7 2 k150 3 k8 4 }");
    ASSERT_TRUE(large.ReadBlock(&many, kBraces)) << many.ErrorMessage();
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[7], 0);
    EXPECT_EQ(values.back(), 2);
    EXPECT_EQ(values[150], 3);
    EXPECT_EQ(values[8], 4);
}

TEST(KeywordTable, DamageGivesTheInnermostError) {
    std::string nested;
    // Each level makes Load call itself again and none is closed, so the load has to end in an
    // error, not in a stack overflow.
    for (int depth = 0; depth < 50'000; ++depth)
        nested += "{ parts 1 ";
    // In the first case the outer list fails too, but the message must still name the inner
    // keyword. In the second the 3 is read and the x is not, and the line named is 245, one past
    // the 244 given to Site. The fourth claims a billion parts and supplies one.
    const std::pair<std::string, const char*> cases[] = {
        {"{\nparts 1 {\nbogus } }", "Unknown keyword: bogus at line 3"},
        {"{\nsize 3 x }", "Read error at line 2. In code file keyword_table_test.cpp, line 245."},
        {"{\nparts -1 }", "Read error at line 2."},
        {"{\nparts 1000000000 { } }", "Read error at line 2."},
        {"{\nname \"a\"", "Read error at line 2."},
        {nested, "Read error at line 1"},
    };
    for (const auto& [text, message] : cases) {
        TextStream stream(text);
        EXPECT_FALSE(Lamp().Load(&stream));
        EXPECT_THAT(stream.ErrorMessage(), testing::StartsWith(message));
    }
}

TEST(KeywordTable, WritesTheSameValuesAsJson) {
    Lamp lamp;
    lamp.fName = "Desk";
    QK_Message metadata;
    metadata.GetOrAddMessage("inner")->Set("note", "\"hi\"");

    VexoDocWriter writer;
    writer.StartTypedObject("Lamp");
    // Writes the members without opening or closing an object, so that metadata can join them
    // before EndObject.
    lamp.Keywords().WriteMembers(writer);
    writer.WriteKey("metadata");
    writer.WriteMessage(metadata);
    writer.EndObject();
    TextStream json;
    writer.WriteStream(&json, false);
    EXPECT_THAT(json.Contents(),
                testing::StartsWith(R"({"_qkType_":"Lamp","name":"Desk","size":[0,0.0],"shade":0,"on":{"_qkType_":)"));
    // The quotes held in the note's value do not appear twice in the JSON. The three closing
    // braces end inner, metadata and the lamp.
    EXPECT_THAT(json.Contents(), testing::EndsWith(R"("inner":{"_qkType_":"QK_Message","note":"hi"}}})"));
}

}  // namespace
