/*
 * Imports pictures, sounds, movies and Photoshop files into a story document and checks where the
 * new layers land and what the user is asked. AddMedia writes its media through fFiles and calls
 * PlixUtils::AddMedia through Add, while Answers takes the place of the user and records each
 * question. The Photoshop files are put together from Pixels and Marker records, listed from the
 * bottom of the picture up. A folder therefore starts with a kFolderBegins marker and ends with
 * the marker that carries its name.
 */
#include "engine/engine_host.h"
#include "engine/layer/switch/switch_layer.h"
#include "tests/engine/story/story_fixture.h"
#include "tests/engine/support/media_scene.h"
#include "tests/media/support/hand_made_psd.h"
#include "tests/support/run_program.h"

namespace {

using namespace std::string_literals;

// These numbers are written into the file as they are, as the folder type of a Photoshop section
// divider, so they cannot be renumbered.
enum Divider { kOpenFolder = 1, kClosedFolder = 2, kFolderBegins = 3 };

// Gives the layer one channel of 0xFF bytes, one for each pixel, after two bytes that mark the
// data as raw. The s suffix is needed: a plain literal would end at its first zero byte.
HandMadeLayer Pixels(const char* name, QK_Rect bounds, bool visible = true) {
    const size_t count = (bounds.right - bounds.left) * (bounds.bottom - bounds.top);
    return {
        .channels = {{0, "\0\0"s + std::string(count, '\xFF')}}, .bounds = bounds, .name = name, .visible = visible};
}

HandMadeLayer Marker(Divider divider, const char* name = "end", bool visible = true) {
    return {.bounds = {}, .moreBlocks = "8BIMlsct" + Block(BigEndian(divider, 4)), .name = name, .visible = visible};
}

/// Presses the given buttons in turn, with any check box checked.
struct Answers : EngineHost {
    // The n-th question gets the n-th button. A question with no button left makes at() throw, so
    // an unexpected one fails the test.
    int Alert(EngineAlert& alert) override {
        fAsked.push_back(alert.fLines[0]);
        alert.fChecked = true;
        return fButtons.at(fAsked.size() - 1);
    }

    std::vector<int> fButtons;
    std::vector<std::string> fAsked;
};

class AddMedia : public StoryTest {
protected:
    AddMedia() { fDoc->SetShape(200, 200); }

    VexoLayer* Add(const std::string& path, PSDImportMethod* method = nullptr) {
        return PlixUtils::AddMedia(fDoc, path.c_str(), true, method);
    }

    /// On a canvas of 100 by 50 pixels, which is 1 by 0.5 units, with a grey composite of three raw channels.
    std::string Psd(const std::vector<HandMadeLayer>& layers) {
        // Two bytes for raw data, then width times height bytes for each of the three channels.
        const std::string composite = "\0\0"s + std::string(3 * 100 * 50, '\x80');
        // The name is the same each time, so a later call replaces the file behind a path that a
        // test already holds.
        return fFiles.Write("cast.psd", HandMadeFile(layers, 8, 3, {100, 50}) + composite);
    }

    MediaFiles fFiles;
    Answers fUser;
    // Has to come after fUser, which it refers to: members are destroyed in reverse order, so the
    // host goes first.
    ScopedEngineHost fHost{fUser};
};

TEST_F(AddMedia, EachKindOfFileStartsNowInThePanelOrOnThePage) {
    fDoc->SetSelLayer(fPanel);
    fDoc->SetCurFrame(10);
    // Shifts the panel's outline but not its layer, so the picture is shown to go to the middle of
    // the outline and not to the layer's origin.
    for (const auto& point : PlixUtils::PanelMesh(fPanel)->Points())
        point->fAnimPos.SetValue(0, point->fAnimPos.GetValue(0) + QK_Vector2(0.5f, 0.25f));
    fDoc->Refresh();

    VexoLayer* picture = Add(fFiles.Quadrants("Sky.png"));
    ASSERT_TRUE(picture);
    EXPECT_STREQ(picture->Name(), "Sky");
    EXPECT_EQ(picture->Parent(), fPanel);
    EXPECT_THAT(picture->fTranslation.GetValue(0), IsAt(0.5, 0.25));
    // An offset of -10 makes the layer's own frame 0 fall on the current frame, 10.
    EXPECT_EQ(picture->TimingOffset(), -10);
    EXPECT_EQ(fDoc->SelLayer(), fPanel);
    EXPECT_TRUE(fDoc->IsDirty());
    fDoc->Undo();
    EXPECT_EQ(LayerNamed(*fDoc, "Sky"), nullptr);

    fDoc->SetSelLayer(fPage);
    VexoLayer* sound = Add(fFiles.Sound("Wind.wav", "0.5", 0.1f));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Parent(), fPage);
    EXPECT_EQ(sound->TimingOffset(), -11);
    // A layer added to the page becomes the selection, whereas one added to a panel leaves the
    // panel selected.
    EXPECT_EQ(fDoc->SelLayer(), sound);
    // The document is at frame 10, yet the movie shows its first frame, as it starts now.
    EXPECT_EQ(static_cast<ImageLayer*>(Add(fFiles.NumberedMovie("a.mov", 2, 30)))->CurMovieFrame(), 0);
    const std::string exr = fFiles.Path("Glow.exr");
    // Needs ffmpeg on the machine; it makes a red picture of 16 by 8 with floating point channels.
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "color=c=red:s=16x8", "-frames:v",
                          "1", "-pix_fmt", "gbrpf32le", exr})
                  .status,
              0);
    const auto* glow = static_cast<ImageLayer*>(Add(exr));
    ASSERT_TRUE(glow);
    EXPECT_STREQ(glow->Name(), "Glow");
    EXPECT_EQ(glow->PixelWidth(), 16) << "the picture itself, not the box of a missing one";

    const std::string before = DocumentText(*fDoc);
    // One button for two files: the text file must be turned down without a question, and the
    // broken sound with one.
    fUser.fButtons = {0};
    EXPECT_EQ(Add(fFiles.Write("notes.txt", "text")), nullptr);
    EXPECT_EQ(Add(fFiles.Write("junk.wav", "text")), nullptr);
    EXPECT_THAT(fUser.fAsked, testing::ElementsAre("The sound \"junk.wav\" could not be read."));
    EXPECT_EQ(DocumentText(*fDoc), before);
}

TEST_F(AddMedia, PhotoshopFoldersBecomePanelsAndSwitches) {
    HandMadeLayer shade = Pixels("Shade", {20, 10, 60, 40});
    shade.blendKey = "mul ";
    const std::string path = Psd({
        Marker(kFolderBegins),
        Pixels("Wall", {0, 0, 40, 20}),
        shade,
        Pixels("Sketch", {0, 0, 100, 50}, false),
        Marker(kFolderBegins),
        Pixels("Shut", {0, 0, 4, 4}, false),
        Pixels("Open", {0, 0, 4, 4}),
        Marker(kClosedFolder, "Mouth"),
        Marker(kOpenFolder, "Room"),
        Marker(kFolderBegins),
        Pixels("Draft", {0, 0, 4, 4}),
        Marker(kOpenFolder, "Old", false),
    });
    fDoc->SetSelLayer(fPage);
    // With the method given there is nothing to ask, and fUser has no buttons for it.
    PSDImportMethod method = kPSDIndividualLayers;
    VexoLayer* last = Add(path, &method);
    EXPECT_EQ(last, LayerNamed(*fDoc, "Open"));
    // Sketch is hidden. Draft is visible itself, but its folder is not, so both go.
    for (const char* name : {"Sketch", "Old", "Draft"})
        EXPECT_EQ(LayerNamed(*fDoc, name), nullptr) << name;
    EXPECT_TRUE(fDoc->IsLayerValid(fDoc->SelLayer()));

    VexoLayer* room = LayerNamed(*fDoc, "Room");
    ASSERT_TRUE(PlixUtils::IsPanel(room));
    // Wall and Shade together cover 0 to 60 by 0 to 40 pixels. From the middle of the canvas, at
    // 100 pixels a unit and with y upwards, that is -0.5 to 0.1 and -0.15 to 0.25. Sketch would
    // have widened it to the whole canvas.
    EXPECT_THAT(PlixUtils::PanelBounds(room), Spans(-0.5, -0.15, 0.1, 0.25));
    EXPECT_THAT(LayerNamed(*fDoc, "Shade")->fTranslation.GetValue(0), IsAt(-0.1, 0));
    EXPECT_EQ(LayerNamed(*fDoc, "Shade")->BlendingMode(), BM_MULTIPLY);
    ASSERT_EQ(last->Parent()->LayerType(), LT_SWITCH);
    // The switch shows the layer that was visible in the file.
    EXPECT_STREQ(static_cast<SwitchLayer*>(last->Parent())->GetValue(0), "Open");

    // The placing is not done again when the document is read.
    LayerNamed(*fDoc, "Wall")->fTranslation.SetValue(0, QK_Vector3(3, 4, 0));
    const auto copy = Reloaded(*fDoc);
    copy->LoadMedia();
    EXPECT_THAT(LayerNamed(*copy, "Wall")->fTranslation.GetValue(0), IsAt(3, 4));
}

TEST_F(AddMedia, TheUserChoosesBetweenLayersAndTheComposite) {
    const auto sourceOf = [](VexoLayer* layer) { return layer ? static_cast<ImageLayer*>(layer)->SourceImage() : ""s; };
    HandMadeLayer top = Pixels("Top", {0, 0, 100, 50});
    const std::string path = Psd({top, top});
    fDoc->SetSelLayer(fPanel);
    // Used in order: 2 imports nothing, 0 takes the layers and 1 the composite. The last two
    // answer the questions about masked layers further down.
    fUser.fButtons = {2, 0, 1, 1, 0};

    EXPECT_EQ(Add(path), nullptr);
    VexoLayer* layer = Add(path);
    // The number between the stars counts records from 0, so this is the upper of the two layers.
    EXPECT_EQ(sourceOf(layer), path + "*1*");
    EXPECT_NEAR(layer->fScale.GetValue(0).x, 3, 0.01) << "the canvas covers a panel of 2 by 1.5";
    PSDImportMethod method = kPSDAsk;
    EXPECT_EQ(sourceOf(Add(path, &method)), path);
    // No question this time: the checked box made the first answer stay in method. Four imports
    // therefore leave three questions.
    EXPECT_EQ(sourceOf(Add(path, &method)), path);
    EXPECT_EQ(fUser.fAsked, std::vector(3, "Import from file: cast"s));

    // A mask is something the import cannot carry over layer by layer, so even with the method
    // settled the user is asked: 1 gives up and 0 takes the composite.
    top.mask = std::string(20, '\0');
    top.channels.push_back({-2, "\0\0"s});
    Psd({top, top});
    method = kPSDIndividualLayers;
    EXPECT_EQ(Add(path, &method), nullptr);
    EXPECT_EQ(sourceOf(Add(path, &method)), path);
    EXPECT_THAT(fUser.fAsked.back(), testing::HasSubstr("\"cast.psd\" contains"));

    // Nor are layers whose pixels this program cannot read, zipped or of 16 bits: they would show a placeholder.
    HandMadeLayer zipped = Pixels("Zipped", {0, 0, 100, 50});
    zipped.channels = {{0, "\0\2"s + std::string(100, 'z')}};
    const HandMadeLayer deep = {.channels = {{0, "\0\0"s + std::string(2 * 100 * 50, '\xFF')}},
                                .bounds = {0, 0, 100, 50},
                                .name = "Deep",
                                .visible = true};
    for (const auto& [layers, depth] :
         {std::pair{std::vector{zipped, Pixels("Top", {0, 0, 100, 50})}, 8}, std::pair{std::vector{deep, deep}, 16}}) {
        // Written without a composite, which is not needed as the answer 1 imports nothing.
        fFiles.Write("cast.psd", HandMadeFile(layers, depth, 3, {100, 50}));
        fUser.fButtons.push_back(1);
        EXPECT_EQ(Add(path, &method), nullptr) << depth;
        EXPECT_THAT(fUser.fAsked.back(), testing::HasSubstr("\"cast.psd\" contains")) << depth;
    }

    // A hidden layer is left out, unless it is one of a folder's alternatives, and so is a hidden folder with all it
    // holds; only what is imported need be read.
    const size_t asked = fUser.fAsked.size();
    Psd({Marker(kFolderBegins), zipped, Marker(kOpenFolder, "Old", false), Pixels("Top", {0, 0, 100, 50})});
    fUser.fButtons.push_back(1);
    // Folder markers count as records too: the marker, Zipped and the folder's name are 0 to 2, so
    // Top is 3.
    EXPECT_EQ(sourceOf(Add(path, &method)), path + "*3*");
    zipped.visible = false;
    Psd({zipped, Pixels("Top", {0, 0, 100, 50})});
    EXPECT_EQ(sourceOf(Add(path, &method)), path + "*1*");
    EXPECT_EQ(fUser.fAsked.size(), asked);
    // The button added above was a spare that no question used. Dropping it lines the next one up
    // with the next question.
    fUser.fButtons.resize(fUser.fAsked.size());
    // Zipped is still hidden, but as one of the folder's alternatives it would be imported, so its
    // unreadable pixels matter again.
    Psd({Marker(kFolderBegins), zipped, Pixels("Top", {0, 0, 100, 50}), Marker(kOpenFolder, "Mouth")});
    fUser.fButtons.push_back(1);
    EXPECT_EQ(Add(path, &method), nullptr);
    EXPECT_THAT(fUser.fAsked.back(), testing::HasSubstr("\"cast.psd\" contains"));
}

}  // namespace
