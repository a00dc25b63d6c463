/*
 * Checks how a VexoDoc becomes text and comes back. Most tests build a document in memory, write
 * it with DocumentText, read it with ReadDocument or Reloaded, and compare texts or single values;
 * the later ones go through real files with Save and OpenDocument. The medium matters:
 * Medium::Disk refuses texts that are very old or cut short, while Medium::Memory takes them. A
 * refused text still yields a document, marked corrupt, with the reason in the error string.
 * Comparing whole texts stands in for comparing documents, so a change to the written format shows
 * up in several tests at once.
 */
#include <gmock/gmock.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/io/chunked_text.h"
#include "engine/document/document_stream.h"
#include "engine/layer/patch/patch_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"
#include "sample_document.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temporary_folder.h"

using testing::HasSubstr;

namespace {

// First line of every text made by hand here; tests append keywords to it to get the smallest
// input that reaches one check of the reader.
const std::string kHeader = "application/x-vnd.qk_vexodoc\n";

/// What the program writes today of a text that it wrote before it marked the end of its files.
std::string WithEndMarks(std::string text) {
    // The text must hold this line, since the place of the new mark is counted from where it is
    // found. The mark goes directly below it and the end goes last, as DocumentText writes them.
    const std::string quotes = "#escaped_quotes\n";
    return text.insert(text.find(quotes) + quotes.size(), "#ends_with_end_mark\n") + "#end\n";
}

std::vector<std::pair<int, std::string>> Markers(const AnimString& channel) {
    std::vector<std::pair<int, std::string>> markers;
    // Counting from 1 passes over record 0, which a channel has without any key being set: after
    // SetValue(10, "Ten") on a new document the list is just {10, "Ten"}.
    for (int id = 1; id < channel.CountKeys(); ++id)
        markers.emplace_back(channel.GetKeyWhen(id), channel.GetValueByID(id));
    return markers;
}

TEST(DocumentFile, ANewDocumentWritesItsDefaults) {
    VexoDoc doc;
    // Compares the opening of the text up to camera_track; what follows it is left unpinned. A new
    // default, keyword or section before that point has to be added here in its written order.
    EXPECT_THAT(DocumentText(doc), testing::StartsWith(kHeader + R"(version 46
#escaped_quotes
#ends_with_end_mark

### static values
dimensions 872 486
frame_range 1 240
fps 30
back_color 255 255 255 255
noise_grain 0
allow_3d true
depth_sort false
distance_sort false
depth_of_field false 2 1 0.024691
global_render_style 0 0 0 true
stereo_mode 0
stereo_separation -1
extra_swf_frame false
color_palette ""
soundtrack ""

### styles

### layer comps

### document metadata

### animated values
camera_track
)"));
}

/// Read once the text is written, and begun before, while it is written in many chunks.
TEST(DocumentFile, CopiesReadOnSeveralThreadsAtOnceAreWholeAndAlike) {
    const auto original = SampleDocument();
    // The extra boxes make the text longer than four chunks, which the ASSERT_GT below confirms.
    // With a shorter text the readers that start early would hardly meet a half-written one.
    for (int box = 0; box < 400; ++box)
        NewBoxLayer(*original, ("More " + std::to_string(box)).c_str(), 0.5f, 0.25f);
    const std::string expected = DocumentText(*CopyDocument(*original), Medium::Memory);
    ASSERT_GT(expected.size(), 4 * ChunkedText::kChunkBytes);
    for (const bool before : {false, true}) {
        std::optional<DocumentCopier> copier;
        // With WriteLater the copier starts without a text, and Write() fills it in on this thread
        // after the readers have been started. The plain constructor needs no such call.
        if (before)
            copier.emplace(*original, DocumentCopier::WriteLater());
        else
            copier.emplace(*original);
        // Sized before the threads start and never resized, so the references that the readers
        // hold to its elements stay good. Each reader stores into its own element, and so no lock
        // is needed.
        std::vector<std::unique_ptr<VexoDoc>> copies(4);
        {
            std::vector<std::jthread> readers;
            // Capturing the reference by reference binds to the vector element itself, not to the
            // loop variable, so the lambda may outlive its turn of the loop.
            for (std::unique_ptr<VexoDoc>& copy : copies)
                readers.emplace_back([&] { copy = copier->Copy(); });
            // Belongs inside the block: the closing brace joins the jthreads, and by then the text
            // must be on its way. After that brace the four copies are complete and can be looked
            // at without further waiting.
            if (before)
                copier->Write();
        }
        for (const std::unique_ptr<VexoDoc>& copy : copies) {
            ASSERT_TRUE(copy) << before;
            EXPECT_EQ(DocumentText(*copy, Medium::Memory), expected) << before;
        }
    }
}

TEST(DocumentFile, EveryKindOfLayerSettlesAfterOneReload) {
    for (const Medium medium : {Medium::Disk, Medium::Memory}) {
        const auto first = SampleDocument();
        first->SetCurFrame(15);
        const auto second = Reloaded(*first, medium);
        const auto third = Reloaded(*second, medium);
        // The second document is compared with the third, not with the first, because one reload
        // may still bring values into their settled form. From then on, writing and reading must
        // change nothing.
        EXPECT_EQ(DocumentText(*second, medium), DocumentText(*third, medium));
        // Writing must leave the current frame of the source where it was.
        EXPECT_EQ(first->CurFrame(), 15);

        // The first layer of the sample is a group with one child for each layer type. Types count
        // from 1 and children from 0, hence CreateLayer(index + 1) and LT_TEXT as the number of
        // children.
        GroupLayer* kinds = AsGroup(third->Layer(0));
        ASSERT_EQ(kinds->CountLayers(), LT_TEXT);
        for (int index = 0; index < kinds->CountLayers(); ++index)
            EXPECT_EQ(kinds->Layer(index)->LayerType(), VexoLayer::CreateLayer(index + 1)->LayerType());
        // Here the depth order differs from the stored order: the last child comes first. A reload
        // that lost the sorting would give child 0.
        EXPECT_EQ(kinds->LayerByDepth(0), kinds->Layer(LT_TEXT - 1));
        EXPECT_EQ(kinds->PoseDuration("Wave"), 6);
        // A top-level layer reports no parent, although the document has a root group that can be
        // asked for by ID.
        EXPECT_EQ(kinds->Parent(), nullptr);
        // This line and the next two check that links are rebuilt inside the new document. A
        // pointer left over from the source would compare unequal to the third document's own
        // layer or style.
        EXPECT_EQ(LayerNamed(*third, "Follower")->GetFollowingLayer(), LayerNamed(*third, "Path"));
        EXPECT_EQ(LayerNamed(*third, "Box")->VectorMesh()->GetShape(0)->fInheritedStyle, third->Style(0));
        EXPECT_TRUE(third->GetLayerComp(0)->ContainsLayer(*LayerNamed(*third, "Box")));
        EXPECT_STREQ(third->Metadata()->GetString("author"), "A \"quoted\" name");
        EXPECT_FALSE(third->IsDirty());
    }
}

// The texts were saved from SampleDocument(LT_VECTOR), with a Bezier key on "Box" at frame 8 and one at frame 0 of its
// rotation, which also has a key at frame 30, by the program as it was before channels shared their first records.
TEST(DocumentFile, SavedTextsStayByteForByteWhatTheyWere) {
    const std::pair<Medium, const char*> saved[] = {
        {Medium::Disk, "animated_layers.txt"},
        {Medium::Memory, "animated_layers_undo.txt"},
    };
    for (const auto& [medium, name] : saved) {
        const std::string text = ReadWholeFile(SourcePath("tests/engine/support/saved/" + std::string(name)));
        // Makes sure the saved file really contains actions; without them the comparison below
        // would prove much less.
        ASSERT_THAT(text, HasSubstr("actions"));
        std::string error;
        const auto doc = ReadDocument(text, medium, &error);
        ASSERT_FALSE(doc->IsCorrupt()) << error;
        EXPECT_EQ(DocumentText(*doc, medium), WithEndMarks(text)) << name;
        // Moving to frame 20 evaluates the channels at another time. The text must come out the
        // same, so neither the current frame nor values computed for it may leak into what is
        // written.
        doc->SetCurFrame(20);
        EXPECT_EQ(DocumentText(*Reloaded(*doc, medium), medium), WithEndMarks(text)) << name;
    }
}

TEST(DocumentFile, MarkersRideInTheBottomLayerWithoutDisturbingItsOwn) {
    VexoDoc doc;
    doc.fTimelineMarkers.SetValue(10, "Ten");
    // With no layer to carry them, the markers of the document still survive a reload.
    EXPECT_THAT(Markers(Reloaded(doc)->fTimelineMarkers), testing::ElementsAre(std::pair(10, "Ten")));

    // Frame 0 is tried as well as 5 because a channel already has a record before any key is set,
    // and a marker of the layer at frame 0 must still be kept as its own.
    for (const int ownFrame : {0, 5}) {
        // Clears away the layer of the previous round, so that the new "Bottom" is again the
        // single layer and thus the one that carries the markers.
        doc.RemoveLayer(doc.LayerByName("Bottom"));
        NewLayer(doc, LT_VECTOR, "Bottom")->fTimelineMarkers.SetValue(ownFrame, "Own");
        // The in-memory text is taken before and after writing for disk. If the two are equal, the
        // markers that were put into the layer for writing have been taken out of it again.
        const std::string inMemory = DocumentText(doc, Medium::Memory);
        EXPECT_THAT(DocumentText(doc), HasSubstr("__VexoDoc_Timeline_Markers__"));
        EXPECT_EQ(DocumentText(doc, Medium::Memory), inMemory);

        // Two reloads, so that markers unpacked by the first are packed again by the second. The
        // document's list then has an empty marker at frame -1 in front of "Ten", and the layer
        // has its own marker and no action left over.
        const auto copy = Reloaded(*Reloaded(doc));
        EXPECT_THAT(Markers(copy->fTimelineMarkers), testing::ElementsAre(std::pair(-1, ""), std::pair(10, "Ten")));
        EXPECT_THAT(Markers(copy->Layer(0)->fTimelineMarkers), testing::ElementsAre(std::pair(ownFrame, "Own")));
        EXPECT_EQ(copy->Layer(0)->fTimelineMarkers.PoseCount(), 0);
    }
}

TEST(DocumentFile, BadTextsAreRefusedWithTheirReasons) {
    const std::pair<std::string, const char*> cases[] = {
        {"hello", "Bad file header: hello"},
        {" ", ", line 193."},
        {kHeader + "version 47", "This file is from a newer version of Panelvia, and cannot be opened"},
        {kHeader + "version 10", "very old version"},
        {kHeader + "version 46\nversion 46", "Unknown keyword: version at line 3"},
        {kHeader + "version 46\ndimensions 5 x", ", line 245."},
        {kHeader + "version 29\nglobal_render_style 1 1 1\nfps 3", ", line 291."},
        {kHeader + "version 46\nlayercomp name \"a\" { oops }", "Unknown keyword: oops"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_TRUE(ReadDocument(text, Medium::Disk, &error)->IsCorrupt()) << text;
        EXPECT_THAT(error, HasSubstr(reason));
    }
    // The age limit holds for files alone; the same version 10 is taken from memory.
    EXPECT_FALSE(ReadDocument(kHeader + "version 10", Medium::Memory)->IsCorrupt());
    // Without a version keyword the version stays at -1.
    EXPECT_EQ(ReadDocument(kHeader)->Version(), -1);
}

TEST(DocumentFile, AFileCutBetweenTwoLinesIsRefusedUnlessItWasWrittenBeforeItsEndWasMarked) {
    VexoDoc doc;
    for (const char* name : {"A", "B", "C"})
        NewBoxLayer(doc, name, 1, 1);
    const std::string whole = DocumentText(doc);
    ASSERT_EQ(ReadDocument(whole)->CountLayers(), 3);
    // The inner search finds the first layer, and starting one character later finds the second.
    // The final + 1 steps over the newline, so the cut text ends with the complete last line of
    // layer "A".
    const size_t afterFirstLayer = whole.find("\nlayer_type", whole.find("\nlayer_type") + 1) + 1;
    // All three cuts fall between lines, where nothing in the syntax is broken: after one layer,
    // right before the static values, and right before the end mark. The announced but absent #end
    // is what gives them away.
    for (const size_t cut : {afterFirstLayer, whole.find("### static values"), whole.rfind("#end")}) {
        std::string error;
        EXPECT_TRUE(ReadDocument(whole.substr(0, cut), Medium::Disk, &error)->IsCorrupt()) << cut;
        EXPECT_THAT(error, HasSubstr("cut short"));
    }

    // An older file is imitated by removing both the end and the line that promises it. Removing
    // the end alone would make it a cut file.
    std::string older = whole.substr(0, whole.rfind("#end"));
    older.erase(older.find("#ends_with_end_mark\n"), std::string_view("#ends_with_end_mark\n").size());
    EXPECT_EQ(ReadDocument(older)->CountLayers(), 3);
    EXPECT_EQ(ReadDocument(older.substr(0, older.find("\nlayer_type", older.find("\nlayer_type") + 1)))->CountLayers(),
              1)
        << "an older file ends wherever it ends";
}

TEST(DocumentFile, AFileOfThePresentVersionWithoutItsEndMarkIsRefusedWhereverItIsCutButAfterAWholeLayer) {
    VexoDoc doc;
    for (const char* name : {"A", "B", "C", "D"})
        NewBoxLayer(doc, name, 1, 1);
    // The long note spreads one quoted value over some thirty of the cuts made at every 1000
    // characters below, so the middle of a string is tried too.
    doc.Metadata()->Set("Notes", std::string(30000, 'n').c_str());
    std::string older = DocumentText(doc);
    older.erase(older.rfind("#end"));
    older.erase(older.find("#ends_with_end_mark\n"), std::string_view("#ends_with_end_mark\n").size());
    ASSERT_EQ(ReadDocument(older)->CountLayers(), 4);

    std::vector<size_t> cuts;
    // Collects the start of each line but the first. The loop stops at the newline that ends the
    // text and depends on there being one: npos + 1 is 0, which would begin the search again.
    for (size_t end = older.find('\n'); end + 1 < older.size(); end = older.find('\n', end + 1))
        cuts.push_back(end + 1);
    for (size_t cut = 1000; cut < older.size(); cut += 1000)
        cuts.push_back(cut);
    int whole = 0;
    for (const size_t cut : cuts) {
        // Nothing tells a file cut just before a top-level layer from one that had no more layers.
        const bool afterWholeLayer = older.compare(cut, 11, "layer_type ") == 0;
        std::string error;
        const auto read = ReadDocument(older.substr(0, cut), Medium::Disk, &error);
        ASSERT_EQ(read->IsCorrupt(), !afterWholeLayer) << older.substr(0, cut);
        // Counts the layer starts met so far. A cut at the first leaves 0 layers and one at the
        // fourth leaves 3, so the number read is one less than the count.
        whole += afterWholeLayer;
        if (afterWholeLayer)
            EXPECT_EQ(read->CountLayers(), whole - 1);
        else
            EXPECT_FALSE(error.empty());
    }
    // Shows that the accepted case was reached for each of the four layers and that the loop did
    // not pass by refusing everything.
    EXPECT_EQ(whole, 4);
    std::string error;
    // The header alone is a cut file on disk, yet a valid text in memory.
    ReadDocument(kHeader, Medium::Disk, &error);
    EXPECT_THAT(error, HasSubstr("cut short"));
    EXPECT_FALSE(ReadDocument(kHeader, Medium::Memory)->IsCorrupt());
}

TEST(DocumentFile, OldAndOddValuesAreBroughtUpToDate) {
    // Several keywords share a line here, since the reader needs no line breaks between them. The
    // text has no #escaped_quotes line, so the backslash in "a\" is an ordinary character and the
    // quote after it ends the string.
    const auto doc = ReadDocument(kHeader + R"(version 28 dimensions 0 100 fps -2 frame_range 11 50 render_scale 2
        depth_of_field true 2 1 0.5 global_render_style 1 2 1 stereo_separation 0.1 color_palette "a\"
        soundtrack "/nowhere/tune.wav")");
    ASSERT_FALSE(doc->IsCorrupt());
    // The width of 0 and the rate of -2 give way to the defaults 872 and 30, while the good height
    // of 100 on the same line is kept.
    EXPECT_EQ(doc->Width(), 872);
    EXPECT_EQ(doc->Height(), 100);
    EXPECT_EQ(doc->Fps(), 30);
    float unused = 0;
    float blur = 0;
    EXPECT_TRUE(doc->GetDepthOfField(&unused, &unused, &blur));
    EXPECT_EQ(blur, VexoGlobals::ConvertOldBlurToNew(0.5f));
    EXPECT_EQ(doc->GlobalRenderStyle()->fLineStyle, RS_LINE_BLACK);
    // The text names no stereo mode; an old separation of 0.1 by itself turns the anaglyph mode
    // on.
    EXPECT_EQ(doc->StereoMode(), kStereoModeAnaglyph);
    EXPECT_STREQ(doc->ColorPalette(), "a\\");
    // The old soundtrack has become an audio layer named after its file. Its offset is -10 because
    // the frame range starts at 11, ten frames after frame 1.
    ASSERT_EQ(doc->CountLayers(), 1);
    EXPECT_STREQ(doc->Layer(0)->Name(), "tune.wav");
    EXPECT_EQ(doc->Layer(0)->TimingOffset(), -10);
}

TEST(DocumentFile, ASizeOrRateThatIsNotFiniteIsIgnored) {
    VexoDoc blank;
    // A height other than the default 486 shows that the rest of the dimensions line is still read
    // after its width has been ignored.
    blank.SetShape(872, 100);
    const std::string text = DocumentText(blank);
    // 1e99 is an ordinary number in the text but is too large for a float, so it must be caught
    // like the two others.
    for (const char* rate : {"inf", "nan", "1e99"}) {
        std::string odd = text;
        odd.replace(odd.find("fps 30"), 6, std::string("fps ") + rate);
        odd.replace(odd.find("dimensions 872"), 14, std::string("dimensions ") + rate);
        const auto doc = ReadDocument(odd);
        EXPECT_FALSE(doc->IsCorrupt()) << rate;
        EXPECT_EQ(std::tuple(doc->Fps(), doc->Width(), doc->Height()), std::tuple(30, 872, 100)) << rate;
    }
}

TEST(DocumentFile, ALinkToADeletedLayerDoesNotPassToItsSuccessor) {
    VexoDoc doc;
    VexoLayer* path = NewBoxLayer(doc, "Path", 1, 1);
    NewBoxLayer(doc, "Successor", 1, 1);
    NewBoxLayer(doc, "Follower", 1, 1)->SetFollowingCurve(path, path->VectorMesh()->GetCurve(0), 0, false);
    NewLayer<PatchLayer>(doc, "Patch")->SetTargetLayer(path);
    doc.PrepUndo(nullptr);
    // Successor now has the index that Path had, so a link written as a bare number would land on
    // it. Holding the removed layer keeps the pointers to it valid while the document is written.
    const auto deleted = doc.RemoveLayer(path);

    const auto reloaded = Reloaded(doc);
    EXPECT_EQ(LayerNamed(*reloaded, "Follower")->GetFollowingLayer(), nullptr);
    // After the removal the order is Successor, Follower, Patch, which makes the patch number 2.
    EXPECT_EQ(static_cast<PatchLayer*>(reloaded->Layer(2))->TargetLayer(), nullptr);
}

TEST(DocumentFile, AnOlderVersionCanBeWrittenAndReadAgain) {
    const auto doc = SampleDocument();
    // Taken from a copy before any older version is written. The last line compares it with the
    // original, which shows that writing for an older version does not convert the document
    // itself.
    const std::string before = DocumentText(*Reloaded(*doc, Medium::Memory));
    for (const int version : {37, 38, 45}) {
        std::string error;
        const auto old = ReadDocument(DocumentText(*doc, Medium::Disk, version), Medium::Disk, &error);
        ASSERT_EQ(error, "") << version;
        EXPECT_EQ(old->Version(), version);
        EXPECT_EQ(old->CountLayers(), doc->CountLayers());
        // Compared within 1e-3 rather than exactly, so a width may pick up a small rounding error
        // on its way through an older version.
        EXPECT_NEAR(LayerNamed(*old, "Box")->VectorMesh()->GetPoint(0)->fWidth.GetValue(0), 1, 1e-3) << version;
    }
    EXPECT_EQ(DocumentText(*doc), before);
}

TEST(DocumentFile, TheSelectedLayerIsTheOneNamedOrTheTopmostVisible) {
    VexoDoc doc;
    for (const char* name : {"A", "B", "C"})
        NewLayer(doc, LT_VECTOR, name)->SetVisible(*name == 'B');
    EXPECT_STREQ(Reloaded(doc)->SelLayer()->Name(), "B");
    // An index past the end selects the last layer, C, even though it is hidden. The answer
    // differs from B above, so a keyword that follows the end mark is still read.
    EXPECT_STREQ(ReadDocument(DocumentText(doc) + "selected_layer 9")->SelLayer()->Name(), "C");
    doc.Layer(1)->SetVisible(false);
    // With all three layers hidden, a reload shows the first one, whereas an in-memory copy keeps
    // them as they are.
    EXPECT_TRUE(Reloaded(doc)->Layer(0)->IsVisible());
    EXPECT_FALSE(CopyDocument(doc)->Layer(0)->IsVisible());
}

// PANELVIA_TRUNCATION_STEP=1 tries every length, which takes minutes.
TEST(DocumentFile, ATruncatedFileLoadsOrSaysWhyNot) {
    const char* step = std::getenv("PANELVIA_TRUNCATION_STEP");
    const char* first = std::getenv("PANELVIA_TRUNCATION_FIRST");  // Lets several runs share the lengths.
    const std::string text = DocumentText(*SampleDocument());
    // By default the stride grows with the length, 7 characters at first and 17 at length 400, so
    // a long text needs few more reads than a short one. A step from the environment must be above
    // 0 or the loop would not advance.
    for (size_t length = first ? std::stoul(first) : 1; length < text.size();
         length += step ? std::stoul(step) : 7 + length / 40) {
        std::string error;
        const auto doc = ReadDocument(text.substr(0, length), Medium::Disk, &error);
        ASSERT_TRUE(!doc->IsCorrupt() || !error.empty()) << length;
        // A shortened document that does load must also stand being evaluated at another frame,
        // not merely being read.
        if (!doc->IsCorrupt())
            doc->SetCurFrame(12);
    }
}

TEST(DocumentFile, AFailedSaveKeepsTheOldFileAndTheDirtyFlag) {
    const TempDir dir;
    const std::string path = dir.Write("story.plix", "yesterday's work");
    const auto doc = SampleDocument();
    doc->SetPath(path.c_str());
    {
        // Holds until the closing brace, so the sample must need more than 5000 bytes for the save
        // to fail. The checks and the second save below run without the limit.
        const FileSizeLimit fullDisk(5000);
        EXPECT_EQ(doc->Save("Test"), kResultWriteFailed);
    }
    EXPECT_EQ(ReadWholeFile(path), "yesterday's work");
    EXPECT_TRUE(doc->IsDirty());

    ASSERT_EQ(doc->Save("Two\nlines"), kResultOk);
    EXPECT_FALSE(doc->IsDirty());
    // The newline in the comment became a space. Left as it was, "lines" would start a line of its
    // own and be read as a keyword.
    EXPECT_THAT(ReadWholeFile(path), HasSubstr("version 46\n### Two lines\n### Created: "));
    const auto opened = OpenDocument(path.c_str());
    ASSERT_TRUE(opened);
    EXPECT_STREQ(opened->Name(), "story.plix");

    // Save does not create a missing folder; it reports that the write failed.
    doc->SetPath(dir.Path("missing/story.plix").c_str());
    EXPECT_EQ(doc->Save("Test"), kResultWriteFailed);
}

// A file holds no empty action, so a key that plays one that the user has emptied is written as a smooth key; the key
// in the open story goes on naming the action, which plays from it again in the next file once it has keys again.
TEST(DocumentFile, ASaveLeavesAKeyOfAnEmptiedActionAsItWas) {
    const TempDir dir;
    VexoDoc doc;
    doc.SetPath(dir.Path("story.plix").c_str());
    VexoLayer* box = NewBoxLayer(doc, "Box", 1, 1);
    const auto keyTheAction = [&](bool keyed) {
        // While the action is active, the calls on fRotationZ edit its keys and not those of the
        // main timeline. ActivatePose(nullptr, true) has to follow, or the key at frame 30 set
        // later would land in the action.
        box->ActivatePose("Hop", true);
        if (keyed)
            box->fRotationZ.SetValue(4, 1);
        else
            box->fRotationZ.DeleteKey(4);
        box->ActivatePose(nullptr, true);
    };
    const auto playing = [](VexoLayer& layer) {
        std::vector<float> turns;
        // Samples from one frame before the key at 10 to frame 14, where the action of 4 frames
        // that starts there ends.
        for (int frame = 9; frame <= 14; ++frame)
            turns.push_back(layer.fRotationZ.GetValue(frame));
        return turns;
    };
    keyTheAction(true);
    box->fRotationZ.SetValue(30, 0);
    box->InsertPose("Hop", 10, true);
    ASSERT_EQ(box->fRotationZ.GetKeyInterpMode(10), INTERP_POSE);
    const std::vector<float> played = playing(*box);
    keyTheAction(false);

    ASSERT_EQ(doc.Save("Test"), kResultOk);
    // The smooth key exists in the file alone; the key in the open document still plays the
    // action, so the open document and the reopened one differ here on purpose.
    EXPECT_EQ(box->fRotationZ.GetKeyInterpMode(10), INTERP_POSE);
    const auto emptied = OpenDocument(doc.Path());
    ASSERT_TRUE(emptied);
    EXPECT_EQ(LayerNamed(*emptied, "Box")->fRotationZ.GetKeyInterpMode(10), INTERP_SMOOTH);
    EXPECT_EQ(LayerNamed(*emptied, "Box")->PoseDuration("Hop"), 0);

    keyTheAction(true);
    // Refilling the action is enough to get the same motion back, without inserting it at frame 10
    // again.
    EXPECT_EQ(playing(*box), played);
    ASSERT_EQ(doc.Save("Test"), kResultOk);
    const auto keyed = OpenDocument(doc.Path());
    ASSERT_TRUE(keyed);
    VexoLayer* reopened = LayerNamed(*keyed, "Box");
    EXPECT_EQ(reopened->fRotationZ.GetKeyInterpMode(10), INTERP_POSE);
    EXPECT_EQ(reopened->PoseDuration("Hop"), 4);
    EXPECT_EQ(playing(*reopened), played);
}

TEST(DocumentFile, TheThumbnailLivesInTheFileOnly) {
    QK_ImageIo::InitImageLoader();
    const TempDir dir;
    VexoDoc doc;
    NewBoxLayer(doc, "Box", 1, 1);
    doc.SetPath(dir.Path("story.plix").c_str());
    QK_BaseImage view(100, 100);
    // The size is taken from RowBytes and not from the width, so any padding at the end of the
    // rows is filled too.
    std::memset(view.PixelPtr(0, 0), 255, size_t(view.RowBytes()) * 100);
    ASSERT_EQ(doc.Save(nullptr, true, &view), kResultOk);
    EXPECT_THAT(ReadWholeFile(doc.Path()), HasSubstr("\"/9j/"));  // How a JPEG begins, in Base64.
    // Save adds the thumbnail to the text without leaving it in the metadata of the open document,
    // and opening the file drops it again.
    EXPECT_FALSE(doc.Metadata()->HasKey(kDocumentThumbnailKey));
    EXPECT_FALSE(OpenDocument(doc.Path())->Metadata()->HasKey(kDocumentThumbnailKey));

    const std::string file = dir.Path("thumbnail.png");
    ASSERT_EQ(doc.WriteThumbnail(file.c_str(), &view, 512, 512, QK_ImageIo::Format_PNG, 0), kResultOk);
    ASSERT_EQ(QK_ImageIo::LoadImage(file.c_str(), &view), kResultOk);
    // The picture is fitted into 512 by 512 with the proportions of the document, not those of the
    // square view: 512 * 486 / 872 is 285.4, cut to 285.
    EXPECT_EQ(std::pair(view.Width(), view.Height()), std::pair(512, 285));
    ASSERT_EQ(doc.WriteThumbnail(file.c_str(), 0, 64, 64, QK_ImageIo::Format_PNG, 0), kResultOk);
    ASSERT_EQ(QK_ImageIo::LoadImage(file.c_str(), &view), kResultOk);
    EXPECT_EQ(view.Width(), 64);
    QK_ImageIo::ExitImageLoader();
}

// A save that is killed leaves behind only what it has named, so the thumbnail is made without a file of its own.
TEST(DocumentFile, TheThumbnailIsMadeWithoutATemporaryFile) {
    QK_ImageIo::InitImageLoader();
    // Two folders, so that the file made by the save itself does not appear in the one being
    // watched.
    const TempDir dir, temporary;
    const TemporaryFolderIn scope(temporary.Path());
    VexoDoc doc;
    NewBoxLayer(doc, "Box", 1, 1);
    doc.SetPath(dir.Path("story.plix").c_str());
    QK_BaseImage view(100, 100);
    std::memset(view.PixelPtr(0, 0), 255, size_t(view.RowBytes()) * 100);
    // Without IN_NONBLOCK the read below would wait forever when nothing was created. The watch
    // has to be in place before Save, and it reports even files that are gone again by the time of
    // the check.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, temporary.Path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    ASSERT_EQ(doc.Save(nullptr, true, &view), kResultOk);
    std::vector<std::string> made;
    // Aligned because the bytes are read through inotify_event pointers. The buffer has to hold at
    // least one event with the longest file name, or read fails.
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
        // One read can return several events of different lengths. The next starts after the fixed
        // part plus len, which counts the name and its padding; len is 0 for an event without a
        // name, which is recorded as an empty string.
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            made.emplace_back(event->len ? event->name : "");
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    EXPECT_THAT(made, testing::IsEmpty());
    // Proves that a thumbnail was really made, as the folder would also stay empty if that step
    // had been skipped.
    EXPECT_THAT(ReadWholeFile(doc.Path()), HasSubstr("\"/9j/"));
    QK_ImageIo::ExitImageLoader();
}

}  // namespace
