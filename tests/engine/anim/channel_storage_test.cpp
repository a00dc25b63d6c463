/*
 * Checks how channels store their interpolation records, which several channels may share, so that
 * an edit through one never shows in another. States are compared as text, either the whole saved
 * channel or the few fields in RecordText. The tests go from edits of a shared first record,
 * through deep copies and moves, to reads that are counted for allocations and to threads that
 * load, build and read channels at once. The reference texts are taken before the edits they guard
 * against, so the order of those lines matters.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_vec2.h"
#include "tests/engine/anim/channel_fixtures.h"
#include "tests/engine/support/text_stream.h"
#include "tests/support/counting_allocator.h"

namespace {

/// How many times `read` allocates.
template <class Read>
int AllocationsOf(const Read& read) {
    return static_cast<int>(CountAllocations(read).allocations);
}

// Covers the mode, hold, tags and selection only. A change of the interval or of a key's frame
// does not show in this text and needs a check of its own.
std::string RecordText(const AnimChannel& channel, int id) {
    InterpSetting interp;
    channel.GetKeyInterpByID(id, interp);
    return std::to_string(interp.interpMode) + " " + std::to_string(interp.hold) + " " + std::to_string(interp.tags) +
           " " + std::to_string(interp.IsSelected());
}

/// One key at frame 0, with the record that new keys get, as a file holds it.
constexpr const char* kOneKeyText = "[ keys 1 0 1 0.1 0.5 1 0 0 0 2.5 ]";

// Nearly every channel starts with the same first record, which they share until one of them edits its own.
TEST(ChannelStorage, EditingASharedFirstRecordChangesNoOtherChannel) {
    AnimVal bystander;
    AnimBool otherType;
    // Taken before the first edit, as the later comparisons are made against it. The assertion
    // below makes sure that a channel of another type starts from an equal record.
    const std::string untouched = RecordText(bystander, 0);
    ASSERT_EQ(RecordText(otherType, 0), untouched);

    using Edit = void (*)(AnimVal&);
    const Edit edits[] = {
        [](AnimVal& c) { c.SetKeyInterp(0, INTERP_EASE, 1, 2); },
        [](AnimVal& c) { c.SetKeySelected(0, true); },
        [](AnimVal& c) { EditInterp(c, 0, [](InterpSetting& interp) { interp.hold = 4; }); },
        [](AnimVal& c) { c.SetKeyInterp(0, INTERP_BEZIER, 0, 0); },
        [](AnimVal& c) { c.SetKeyWhen(0, 7); },
        [](AnimVal& c) { c.StartAt(9, 1); },
        [](AnimVal& c) {
            // Frame 0 is the channel's first key for its actions too, so this edit reaches the
            // first record by way of an active action.
            c.SetActivePose("Nod");
            c.SetKeyInterp(0, INTERP_STEP, 0, 0);
        },
    };
    for (const Edit edit : edits) {
        AnimVal edited;
        edit(edited);
        // Without this check, an edit that did nothing would pass all the lines below.
        EXPECT_NE(SavedText(edited, Medium::Memory), SavedText(bystander, Medium::Memory));
        EXPECT_EQ(RecordText(bystander, 0), untouched);
        EXPECT_EQ(bystander.GetKeyWhen(0), 0);
        // A channel made after the edit shows whether the edit reached the record that new
        // channels start from.
        EXPECT_EQ(RecordText(AnimVal(), 0), untouched);
        EXPECT_EQ(RecordText(otherType, 0), untouched);
    }

    // A loaded channel shares its record too, and takes its own again when edited.
    TextStream stream(kOneKeyText);
    AnimVal loaded;
    ASSERT_TRUE(loaded.Load(&stream));
    // The copy has to be made before the edit, while both channels still hold what was loaded.
    AnimVal twin = loaded;
    loaded.SetKeyInterp(0, INTERP_LINEAR, 0, 0);
    EXPECT_EQ(twin.GetKeyInterpMode(0), INTERP_SMOOTH);
    EXPECT_EQ(RecordText(bystander, 0), untouched);
}

TEST(ChannelStorage, CopiesOfManyKeysAndActionsAreDeepAndEqual) {
    AnimVec2 original;
    for (int frame : {0, 6, 12, 30})
        original.SetValue(frame, {float(frame), -float(frame)});
    original.SetKeyInterp(6, INTERP_BEZIER, 0, 0);
    original.SetActivePose("Walk");
    original.SetValue(4, {1, 2});
    original.SetValue(8, {3, 4});
    original.SetActivePose("Run");
    original.SetValue(2, {5, 6});
    // Run is active at this point, so what is copied below includes an action that refers to
    // another action, not just plain keys.
    original.InsertPoseByReference("Walk", 40);

    AnimVec2 copy = original;
    AnimVec2 assigned;
    assigned = original;
    const std::string text = SavedText(original, Medium::Memory);
    EXPECT_EQ(SavedText(copy, Medium::Memory), text);
    EXPECT_EQ(SavedText(assigned, Medium::Memory), text);
    EXPECT_STREQ(copy.ActivePose(), "Run");

    // Edits of either reach neither the other nor the third.
    copy.SetValue(2, {7, 7});
    copy.SetKeyInterp(0, INTERP_STEP, 0, 0);
    // Goes back to the main timeline, because the key at 12 deleted next is there and not in Run.
    copy.SetActivePose(nullptr);
    copy.DeleteKey(12);
    copy.RenamePose("Walk", "Stroll");
    assigned.DeleteAllPoses();
    EXPECT_EQ(SavedText(original, Medium::Memory), text);

    // What a move leaves behind is a channel that works.
    AnimVec2 moved = std::move(original);
    EXPECT_EQ(SavedText(moved, Medium::Memory), text);
    // The moved-from channel is used on purpose: it must take a key at 3 and read it back, with
    // neither Walk nor Run left in it.
    original.SetValue(3, {1, 1});
    original.SetCurFrame(3);
    EXPECT_EQ(original.value, QK_Vector2(1, 1));
    EXPECT_EQ(original.PoseCount(), 0);
}

// Threads share channels only to read them, which must neither write nor allocate. Bezier handles live on the heap.
TEST(ChannelStorage, ReadingAllocatesNothing) {
    AnimVal channel = Keyed({{0, 1}, {10, 4}, {20, 2}});
    channel.SetKeyInterp(0, INTERP_BEZIER, 0, 0);
    channel.SetKeyInterp(10, INTERP_BEZIER, 0, 0);
    // Frame 10 ends up as a cycle that goes back to frame 2, after it has been a Bezier key.
    channel.SetKeyInterp(10, INTERP_CYCLE, 0, 2);
    channel.SetKeyInterp(20, INTERP_BEZIER, 0, 0);
    AddAction(channel, "Nod", {{3, 5}, {6, 1}});
    channel.SetKeySelected(10, true);
    const AnimVal& reader = channel;

    using Read = void (*)(const AnimVal&);
    // GetValue reads the Bezier segment at 5, the cycle at 14 and the time past the last key at
    // 33. The lambdas capture nothing and so convert to plain function pointers, which need no
    // heap of their own.
    const std::pair<const char*, Read> reads[] = {
        {"GetValue", [](const AnimVal& c) { c.GetValue(5), c.GetValue(14), c.GetValue(33); }},
        {"GetKeyInterpMode", [](const AnimVal& c) { c.GetKeyInterpMode(0), c.GetKeyInterpMode(10); }},
        {"GetKeyInterp",
         [](const AnimVal& c) {
             int mode;
             float val1, val2;
             c.GetKeyInterp(20, &mode, &val1, &val2);
         }},
        {"GetKeyInterpByID",
         [](const AnimVal& c) {
             int mode;
             float val1, val2;
             c.GetKeyInterpByID(1, &mode, &val1, &val2);
         }},
        {"GetKeyInterpModeByID", [](const AnimVal& c) { c.GetKeyInterpModeByID(2); }},
        {"VirtualTime", [](const AnimVal& c) { c.VirtualTime(15, 10, 2); }},
        {"IntervalTime",
         [](const AnimVal& c) {
             InterpSetting interp;
             c.IntervalTime(15, 10, interp);
         }},
        {"selection", [](const AnimVal& c) { c.IsKeySelected(10), c.IsKeySelectedByID(2), c.HasSelectedKeys(); }},
        {"keys",
         [](const AnimVal& c) { c.Duration(), c.GetClosestKeyID(12), c.GetPrevKeyID(12), c.PoseByName("Nod"); }},
    };
    for (const auto& [name, read] : reads)
        EXPECT_EQ(AllocationsOf([&, read = read] { read(reader); }), 0) << name;
    // The count itself counts.
    EXPECT_GT(AllocationsOf([&] { AnimVal copy = reader; }), 0);
}

// Render threads build and read channels at once; under ThreadSanitizer a race on the shared records shows here.
TEST(ChannelStorage, ThreadsMakeAndReadChannelsAtOnce) {
    constexpr int kThreads = 6;
    constexpr int kRecords = 24;  // Each thread loads the same records, so they race to add each one.
    // Has its full size before the threads start, so each thread appends only to its own element
    // and no lock is needed.
    std::vector<std::vector<std::string>> seen(kThreads);
    {
        // The end of this block joins the threads, and only then may their results be read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&seen, t] {
                // Keeps the loaded channels alive until the thread ends, 20 · 24 = 480 of them if
                // all rounds run, so their records stay in use while other threads load equal
                // ones.
                std::vector<AnimColor> made;
                for (int round = 0; round < 20; ++round) {
                    for (int r = 0; r < kRecords; ++r) {
                        // Each round goes through all 24 tags from a shifted start. In round 0,
                        // thread 0 begins at 1000, while thread 5 begins at 1005, reaches 1023 and
                        // wraps round to 1000.
                        const int tags = 1000 + (r + t + round) % kRecords;
                        TextStream stream("[ keys 1 0 1 0.1 0.5 1 0 0 " + std::to_string(tags) + " 0.1 0.2 0.3 1 ]");
                        // This reference holds only until the next emplace_back, which may move
                        // the elements.
                        AnimColor& channel = made.emplace_back();
                        if (channel.Load(&stream) && RecordText(channel, 0) != "1 0 " + std::to_string(tags) + " 0")
                            seen[t].push_back(RecordText(channel, 0));
                        // Made while other threads load records, a default channel must still
                        // start smooth and opaque black.
                        AnimColor fresh;
                        fresh.SetCurFrame(round);
                        if (fresh.GetKeyInterpMode(0) != INTERP_SMOOTH || fresh.value != rgb_color{0, 0, 0, 255})
                            seen[t].push_back("fresh " + RecordText(fresh, 0));
                    }
                }
            });
        }
    }
    for (const std::vector<std::string>& wrong : seen)
        EXPECT_THAT(wrong, testing::IsEmpty());
}

}  // namespace
