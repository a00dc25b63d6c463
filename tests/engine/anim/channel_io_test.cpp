#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "base/message/qk_message.h"
#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"
#include "engine/io/vexo_doc_writer.h"
#include "tests/engine/anim/channel_fixtures.h"
#include "tests/engine/support/text_stream.h"

namespace {

template <class Channel>
Channel Loaded(const std::string& text, Medium medium = Medium::Disk, int version = gProjFileVersion) {
    TextStream stream(text, medium, version);
    Channel channel;
    EXPECT_TRUE(channel.Load(&stream)) << stream.ErrorMessage();
    return channel;
}

template <class Channel>
void ExpectRewritten(const std::string& handles, const std::string& first, const std::string& second) {
    const std::string text = "[\n\tkeys 2\n\t\t0 1 0.1 0.5 1 0 0 0 " + first + "\n\t\t24 9 0.1 0.5 " + handles +
                             " 2 3 1 260 " + second + "\n\tactions 1\n\t\t\"Say \\\"hi\\\"\"\n\t\t[\n\t\t\tkeys 2\n" +
                             "\t\t\t\t0 1 0.1 0.5 1 0 0 0 " + first + "\n\t\t\t\t4 6 0 -1 1 0 0 0 " + second +
                             "\n\t\t]\n]\n";
    Channel channel = Loaded<Channel>(text);
    EXPECT_EQ(SavedText(channel), text);
}

std::string Exported(const AnimChannel& channel) {
    TextStream stream;
    QK_Message options;
    channel.ExportHTML5(&stream, options);
    return stream.Contents();
}

TEST(ChannelText, EveryTypeIsRewrittenByteForByte) {
    const std::string handles = "0.3 -0.2 0.333333 0.333333";
    ExpectRewritten<AnimVal>(handles, "0", "1.5");
    ExpectRewritten<AnimBool>(handles, "true", "false");
    ExpectRewritten<AnimString>(handles, "\"\"", R"("a \\ \"b\" ]")");
    ExpectRewritten<AnimColor>(handles, "0 0 0 1", "1.2 -0.1 0.5 0.25");
    ExpectRewritten<AnimVec2>(handles + " 1 -1 0.5 0.6", "1 2", "-3.25 4");
    ExpectRewritten<AnimVec3>(handles + " 1 -1 0.5 0.6 0 0.1 0.2 1", "1 2 3", "-3.25 4 0");
}

TEST(ChannelText, AnOnlyKeyKeepsItsRecord) {
    // Records that channels share and records of their own, read into a new channel and into one that had more keys
    // and an action.
    const std::pair<Medium, const char*> records[] = {
        {Medium::Disk, "0 1 0.1 0.5 1 0 0 0"},
        {Medium::Disk, "0 3 0.2 0.7 2 4 1 9"},
        {Medium::Disk, "7 0 0.1 0.5 1 0 0 0"},
        {Medium::Disk, "0 9 0.1 0.5 0.3 -0.2 0.333333 0.333333 1 0 0 0"},
        {Medium::Memory, "0 2 0.1 0.5 1 0 0 0 1"},
        // The record of nearly every key, which is passed over whole, and records that differ from it only at the end.
        {Medium::Memory, "0 1 0.1 0.5 1 0 0 0 0"},
        {Medium::Memory, "0 1 0.1 0.5 1 0 0 0 1"},
        {Medium::Disk, "0 1 0.1 0.5 1 0 0 4"},
        {Medium::Disk, "0 1 0.1 0.5 1 0 1 0"},
    };
    for (const auto& [medium, record] : records) {
        SCOPED_TRACE(record);
        const std::string text = std::string("[\n\tkeys 1\n\t\t") + record + " 8\n]\n";
        AnimVal fresh;
        AnimVal used = Keyed({{4, 1}, {9, 2}});
        AddAction(used, "Hop", {{2, 1}});
        for (AnimVal* channel : {&fresh, &used}) {
            TextStream stream(text, medium);
            ASSERT_TRUE(channel->Load(&stream)) << stream.ErrorMessage();
            EXPECT_EQ(channel->CountKeys(), 1);
            EXPECT_EQ(channel->PoseCount(), 0);
            EXPECT_EQ(channel->GetValue(100), 8);
            EXPECT_EQ(SavedText(*channel, medium), text);
        }
    }

    // What that record holds, which a text that ends it early or goes on from its last value does not.
    InterpSetting interp;
    Loaded<AnimVal>("[ keys 1 0 1 0.1 0.5 1 0 0 0 8 ]").GetKeyInterp(0, interp);
    EXPECT_EQ(std::tie(interp.interpMode, interp.val1, interp.val2, interp.interval, interp.hold, interp.stagger,
                       interp.tags, interp.flags),
              std::make_tuple(INTERP_SMOOTH, 0.1f, 0.5f, 1, 0, false, 0, std::uint8_t{0}));
    const AnimVal goesOn = Loaded<AnimVal>("[ keys 1 0 1 0.1 0.5 1 0 0 05 8 ]");
    goesOn.GetKeyInterp(0, interp);
    EXPECT_EQ(interp.tags, 5);
    EXPECT_EQ(goesOn.value, 8);
    TextStream cut("[ keys 1 0 1 0.1 0.5 1 0 0 0");
    EXPECT_FALSE(AnimVal().Load(&cut));
}

/// A key's record is written as it is written alone, on a thread that has written nothing, whatever record was
/// written before it: the writer keeps the text of the last one to write it again.
TEST(ChannelText, ARecordIsWrittenAsAloneAfterAnyOther) {
    const std::pair<Medium, const char*> texts[] = {
        {Medium::Disk, "[ keys 1 0 1 0.1 0.5 1 0 0 0 8 ]"},
        {Medium::Disk, "[ keys 1 0 1 -0 0.5 1 0 0 0 8 ]"},
        {Medium::Disk, "[ keys 1 0 9 0.1 0.5 0.3 -0.2 0.333333 0.333333 1 0 0 0 8 ]"},
        {Medium::Disk, "[ keys 1 0 9 0.1 0.5 0.3 -0.2 0.333333 0.333333 0 0 0.25 0.25 1 0 0 0 1 2 ]"},
        {Medium::Disk, "[ keys 1 0 1 1e-30 123456.7 1 0 0 0 8 ]"},
        {Medium::Memory, "[ keys 1 0 1 0.1 0.5 1 0 0 0 1 8 ]"},
        {Medium::Disk,
         "[ keys 2 0 1 0.1 0.5 1 0 0 0 8 24 6 0 -1 2 3 1 260 9 actions 1 \"A\" [ keys 2 0 1 0.1 0.5 1 "
         "0 0 0 3 5 1 0.1 0.5 1 0 0 0 4 ] ]"},
    };
    std::vector<std::unique_ptr<AnimChannel>> channels;
    for (const auto& [medium, text] : texts) {
        TextStream stream(text, medium);
        // The same Bezier record as the one before, in two dimensions.
        channels.push_back(std::string_view(text).find(" 0 0 0 1 2 ]") != std::string_view::npos
                               ? std::unique_ptr<AnimChannel>(std::make_unique<AnimVec2>())
                               : std::make_unique<AnimVal>());
        ASSERT_TRUE(channels.back()->Load(&stream)) << text << ": " << stream.ErrorMessage();
    }
    // Each channel in each of the ways it can be written: to a file or to memory, at versions with fewer fields.
    struct Writing {
        AnimChannel* channel;
        Medium medium;
        int version;
    };
    std::vector<Writing> writings;
    for (const auto& channel : channels) {
        for (const Medium medium : {Medium::Disk, Medium::Memory}) {
            for (const int version : {gProjFileVersion, 39, 36, 34})
                writings.push_back({channel.get(), medium, version});
        }
    }
    const auto written = [](const Writing& writing) {
        TextStream stream(writing.medium, writing.version);
        stream.OpenWrite(4096);  // Room for a record's text, which the writer keeps only where it fits.
        writing.channel->Save(&stream);
        return stream.Contents();
    };
    std::vector<std::string> alone;
    for (const Writing& writing : writings)
        std::jthread([&] { alone.push_back(written(writing)); }).join();
    for (const Writing& before : writings) {
        for (size_t index = 0; index < writings.size(); ++index) {
            written(before);
            ASSERT_EQ(written(writings[index]), alone[index]) << written(before);
        }
    }
}

// A block of one usual key, as the program writes it at any depth, is passed over up to its value in one comparison.
// Whatever it holds, and wherever it stops, it must read as the same text with other white space does, value by value.
TEST(ChannelText, TheUsualHeadReadsAsValueByValueAtEveryDepth) {
    const auto tabs = [](int count) { return std::string(size_t(count), '\t'); };
    const std::pair<const char*, const char*> keys[] = {
        {"1 0.1 0.5 1 0 0 0", "8"},   {"1 0.1 0.5 1 0 0 0", "-2.5"}, {"1 0.1 0.5 1 0 0 0", "x"},
        {"1 0.1 0.5 1 0 0 4", "8"},   {"1 0.1 0.5 1 0 0 0", ""},     {"1 0.1 0.5 1 0 0 0 0", "8"},
        {"1 0.1 0.5 1 0 0 0 1", "8"}, {"1 0.1 0.5 1 0 0 05", "8"},
    };
    for (const int depth : {0, 1, 6, 15, 16}) {
        for (const auto& [record, value] : keys) {
            for (const Medium medium : {Medium::Disk, Medium::Memory}) {
                const std::string text = "\n" + tabs(depth) + "[\n" + tabs(depth + 1) + "keys 1\n" + tabs(depth + 2) +
                                         "0 " + record + " " + value + "\n" + tabs(depth) + "]\nafter\n";
                // Blanks for the tabs, and a second one after the frame, where nothing can be passed over at once.
                std::string spaced = text;
                std::replace(spaced.begin(), spaced.end(), '\t', ' ');
                spaced.insert(spaced.find(std::string("0 ") + record) + 1, " ");
                SCOPED_TRACE(text);
                const auto read = [&](const std::string& source) {
                    TextStream stream(source, medium);
                    AnimVal channel = Keyed({{4, 1}, {9, 2}});
                    const bool loaded = channel.Load(&stream);
                    InterpSetting interp;
                    channel.GetKeyInterp(0, interp);
                    const char* next = stream.Read();
                    return std::tuple(loaded, std::string(stream.ErrorMessage()), channel.CountKeys(), channel.value,
                                      interp.interpMode, interp.tags, interp.flags, SavedText(channel, medium),
                                      std::string(next ? next : ""));
                };
                EXPECT_EQ(read(text), read(spaced));
            }
        }
    }
    TextStream usual("\n\t[\n\t\tkeys 1\n\t\t\t0 1 0.1 0.5 1 0 0 0 8\n\t]\n");
    AnimVal channel;
    ASSERT_TRUE(channel.Load(&usual));
    EXPECT_EQ(channel.value, 8);
}

TEST(ChannelText, OldVersionsHaveFewerFields) {
    const std::pair<int, const char*> records[] = {
        {33, "9 0.1 0.5"},
        {34, "9 0.1 0.5 3"},
        {35, "9 0.1 0.5 2 3"},
        {36, "9 0.1 0.5 2 3 7"},
        {37, "9 0.1 0.5 1 0 0 0 2 3 7"},
        {39, "9 0.1 0.5 1 0 0 0 2 3 7"},
        {40, "9 0.1 0.5 1 0 0 0 2 3 1 7"},
    };
    for (const auto& [version, record] : records) {
        SCOPED_TRACE(version);
        const std::string text = std::string("[\n\tkeys 1\n\t\t0 ") + record + " 8\n]\n";
        AnimVal channel = Loaded<AnimVal>(text, Medium::Disk, version);
        InterpSetting interp;
        channel.GetKeyInterp(0, interp);
        EXPECT_EQ(channel.value, 8);
        EXPECT_EQ(interp.hold, version >= 34 ? 3 : 0);
        EXPECT_EQ(interp.interval, version >= 35 ? 2 : 1);
        EXPECT_EQ(interp.stagger, version >= 40);
        EXPECT_EQ(SavedText(channel, Medium::Disk, version), text);
    }

    AnimVal cycles = Loaded<AnimVal>("[ keys 2 5 5 0 2 0 9 5 3 -1 0 ]", Medium::Disk, 15);
    EXPECT_THAT(SavedText(cycles), testing::HasSubstr("5 5 0 3 1 0 0 0 0\n\t\t9 5 2 -1 "));
}

TEST(ChannelText, EditorStateStaysOutOfFiles) {
    AnimVal channel = Keyed({{10, 0}, {20, 0}});
    AddAction(channel, "Empty", {});
    AddAction(channel, "Hop", {{2, 1}});
    channel.SetKeyInterp(10, INTERP_POSE, 0, -1);
    channel.SetKeyInterp(20, INTERP_POSE, 1, -1);
    channel.SetKeySelected(20, true);

    const AnimVal undone = Loaded<AnimVal>(SavedText(channel, Medium::Memory), Medium::Memory);
    EXPECT_EQ(undone.PoseCount(), 2);
    EXPECT_TRUE(undone.IsKeySelected(20));
    EXPECT_EQ(undone.GetKeyInterpMode(10), INTERP_POSE);

    const AnimVal reopened = Loaded<AnimVal>(SavedText(channel));
    EXPECT_EQ(reopened.PoseCount(), 1);
    EXPECT_FALSE(reopened.HasSelectedKeys());
    EXPECT_EQ(reopened.GetValue(21), 1);
    EXPECT_EQ(reopened.GetKeyInterpMode(10), INTERP_SMOOTH);
    EXPECT_EQ(channel.GetKeyInterpMode(10), INTERP_POSE);
}

TEST(ChannelText, OnlyFilesHaveTheirKeysPutInOrder) {
    const std::string disk = "[ keys 3 9 0 0 0 1 4 0 0 0 2 9 0 0 0 3 ]";
    const std::string memory = "[ keys 3 9 0 0 0 0 1 4 0 0 0 0 2 9 0 0 0 0 3 ]";
    EXPECT_EQ(KeyFrames(Loaded<AnimVal>(disk, Medium::Disk, 33)), (Frames{4, 9}));
    EXPECT_EQ(KeyFrames(Loaded<AnimVal>(memory, Medium::Memory, 33)), (Frames{9, 4, 9}));
    EXPECT_EQ(Loaded<AnimVal>("[ keys 0 ]").CountKeys(), 0);
}

TEST(ChannelText, DamageGivesAnErrorWithItsLine) {
    std::string nested;
    for (int depth = 0; depth < 50'000; ++depth)
        nested += "[ actions 1 \"a\" ";
    const std::pair<std::string, const char*> cases[] = {
        {"[\nkeys 1\n0 1 0.1 0.5 1 0 0 0 5\nbogus ]", "Unknown keyword: bogus at line 4"},
        {"[\nkeys -1 ]", "Read error at line 2. In code file "},
        {"[\nkeys 2000000000\n0 1 0.1 0.5 1 0 0 0 5 ]", "Read error at line 2."},
        {"[\nkeys 2\n0 1 0.1 0.5 1 0 0 0 5\n3 1 0.1 x ]", "Read error at line 4."},
        {"[\nactions 2 \"a\" [ ]\n]", "Read error at line 3."},
        {"[\nactions 40000\n\"a\" [ ]\n]", "Read error at line 2."},  // More than a channel can hold.
        {nested, "Read error at line 1."},
    };
    for (const auto& [text, message] : cases) {
        TextStream stream(text);
        AnimVal channel = Keyed({{4, 1}});
        EXPECT_FALSE(channel.Load(&stream));
        EXPECT_THAT(stream.ErrorMessage(), testing::StartsWith(message));
        EXPECT_EQ(channel.CountKeys(), 1);
        EXPECT_EQ(channel.PoseCount(), 0);
    }

    EXPECT_EQ(Loaded<AnimVec3>("[ bogus keys 1 0 1 0.1 0.5 1 0 0 0 1 2 3 ]").value, QK_Vector3(1, 2, 3));
    TextStream unclosed("[ keys 0");
    EXPECT_FALSE(AnimVec3().Load(&unclosed));
}

TEST(ChannelText, ExportsForTheWebPlayerAndAsJson) {
    AnimVal number = Keyed({{24, 1.5f}});
    number.SetActivePose("Ignored");
    EXPECT_EQ(Exported(number),
              "{\"_qkType_\":\"AnimVal\",\\\n\"when\":[0,24],\\\n\"val\":[0,1.5],\\\n\"interp\":["
              R"({"mode":1,"hold":0,"val1":0.1,"val2":0.5},{"mode":0,"hold":0,"val1":0.1,"val2":0.5}]})");
    EXPECT_THAT(Exported(AnimVec3({1, 2, 3})), testing::HasSubstr(R"("val":[{"x":1,"y":2,"z":3}])"));
    EXPECT_THAT(Exported(AnimString("it's")), testing::HasSubstr(R"("val":["it\'s"])"));
    EXPECT_EQ(Exported(AnimColor()), "");

    // Steps of two frames, which the player does not take, reach it as keys where the value changes. A channel that
    // would need a key a frame over far more frames than a story plays is written as it is.
    const std::pair<int, const char*> steps[] = {
        {4, R"("when":[0,2,4],\
"val":[0,2,4],\
"interp":[{"mode":3,"hold":0,"val1":0.1,"val2":0.5},{"mode":3,"hold":0,"val1":0.1,"val2":0.5},{"mode":0,)"},
        {2'000'000'000, R"("when":[0,2000000000],\
"val":[0,4],\
"interp":[{"mode":0,)"},
    };
    for (const auto& [last, keys] : steps) {
        AnimVal stepped = Keyed({{0, 0}, {last, 4}});
        InterpSetting interp;
        stepped.GetKeyInterp(0, interp);
        interp.interval = 2;
        stepped.SetKeyInterp(0, interp);
        stepped.SetActivePose("Ignored");
        EXPECT_THAT(Exported(stepped), testing::HasSubstr(keys)) << last;
    }

    AnimVec2 position({1, 2.5f});
    position.SetKeyInterp(0, INTERP_BOUNCE, 2, 0.5f);
    VexoDocWriter writer;
    position.Save(writer);
    TextStream json;
    writer.WriteStream(&json, false);
    EXPECT_EQ(json.Contents(), R"({"_qkType_":"AnimVec2","when":[0],"val":[{"x":1.0,"y":2.5}],)"
                               R"("interp":[{"mode":10,"hold":0,"val1":2.0,"val2":0.5}]})");
}

}  // namespace
