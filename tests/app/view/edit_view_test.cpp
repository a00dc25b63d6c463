#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>

#include <gtest/gtest.h>

#include "app/shell/app_engine_host.h"
#include "app/view/mode_indicator.h"
#include "app/view/plix_view.h"
#include "base/message/qk_message.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/insert_text_params.h"
#include "engine/layer/base/mesh_file_source.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/render/render_to_image.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/panel_shape.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gfx/image/alpha_math.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_wnd.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/depth_ties.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gfx/support/test_images.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"

namespace {

constexpr QK_Point kCenter(400, 250);
/// What the program's own view draws, which shows transparency.
constexpr int kProgramQuality =
    LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES_HQ | LDQ_MASKING | LDQ_TRANSPARENCY | LDQ_BRUSHES | LDQ_SHAPE_EFFECTS;

class EditViewTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        QK_ImageIo::InitImageLoader();
        VexoGlobals::InitializeGlobals();
        StartAgain();
    }

    /// A new story, its first panel in the middle of the page, on a grey background.
    void StartAgain() {
        fDoc = NewStory();
        VexoGlobals::CurrentDocument = fDoc.get();
        fPanel = PlixUtils::GetPanel(PlixUtils::CurrentPage(fDoc.get()), 0);
        fPanel->fTranslation.SetValue(0, {});
        fDoc->SetBackCol({122, 119, 112, 255});
        fDoc->Refresh();
    }

    void TearDown() override {
        GuiTest::TearDown();
        VexoGlobals::InitializeGlobals();
    }

    void Show(bool openGL) {
        VexoGlobals::OpenGLEnabled = openGL;
        fView = new PlixView({0, 0, 799, 499}, fDoc.get(), FOLLOW_ALL, false);
        ShowInWindow(fView);
    }

    void SwitchTo(int mode) {
        VexoGlobals::PlixViewMode = mode;
        fView->ResetView(kFrameView);
    }

    /// A group's mask made by two layers of art side by side: the group's mode, each layer's masking mode and opacity.
    struct GroupMaskRow {
        int fGroupMask, fFirst;
        float fFirstOpacity;
        int fSecond;
        float fSecondOpacity;
    };
    /// For each row, the view of a masked group of side-by-side art (with a masked picture between the two layers
    /// where `interleaved`) against the export, along the middle row at each of `points` across the frame.
    void ExpectGroupMaskRowsAlike(bool interleaved, const std::string& prefix, std::span<const GroupMaskRow> rows,
                                  std::span<const float> points);

    /// What a view of either renderer shows through the camera, zoomed out `zoomOuts` times, kept as a screenshot;
    /// and the exported frame of the view's size.
    void SeenAndExported(bool openGL, const std::string& name, QK_BaseImage& seen, QK_BaseImage& exported,
                         int zoomOuts = 0) {
        Show(openGL);
        SwitchTo(PLIX_VIEW_CAMERA);
        for (int zoom = 0; zoom < zoomOuts; ++zoom)
            fView->ZoomOut();
        SaveScreenshot(fView->Window(), name);
        ASSERT_EQ(fView->IsGLViewValid(), openGL);
        fView->CapturePixels(seen, true);
        fView->Window()->CloseWindow();
        ASSERT_EQ(RenderSingleFrameToImage(fDoc.get(), 0, &exported, std::max(seen.Width(), seen.Height()), false), 0);
    }

    /// Calls `check` with what the view shows in each renderer and the export, kept as screenshots named after `name`
    /// and the renderer, which it is given.
    template <class Check>
    void SeenAndExportedByBoth(const std::string& name, Check check) {
        for (const bool openGL : {false, true}) {
            const std::string shot = name + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, shot, seen, exported));
            check(seen, exported, shot);
        }
    }

    /// What a view of either renderer shows in `mode`, zoomed in `zoomIns` times, kept as a screenshot named after
    /// `name` and the renderer.
    void PanelSeen(bool openGL, int mode, int zoomIns, const std::string& name, QK_BaseImage& seen) {
        fDoc->Refresh();
        Show(openGL);
        SwitchTo(mode);
        for (int zoom = 0; zoom < zoomIns; ++zoom)
            fView->ZoomIn();
        SaveScreenshot(fView->Window(), name + (openGL ? "_gl" : "_software"));
        ASSERT_EQ(fView->IsGLViewValid(), openGL);
        fView->CapturePixels(seen, false);
        fView->Window()->CloseWindow();
    }

    /// A selected box in the panel, in a software view through the camera.
    VexoLayer* ShowSelectedBoxThroughTheCamera() {
        VexoLayer* art = NewBoxLayer(*fDoc, "Art", 0.8f, 0.8f, fPanel);
        Show(false);
        fDoc->SetSelLayer(art);
        SwitchTo(PLIX_VIEW_CAMERA);
        return art;
    }

    void RightDrag(QK_Point to, unsigned modifiers) {
        fView->OnMouseDown(kCenter, BUTTON_RIGHT, modifiers, nullptr);
        fView->OnMouseMove(to, modifiers, nullptr);
        fView->OnMouseUp(to, BUTTON_RIGHT, modifiers, nullptr);
    }

    QK_Point Seen(VexoLayer& layer, QK_Vector2 point) {
        QK_Matrix transform;
        layer.GetFullTransform(0, &transform, fDoc.get());
        QK_Point pixel;
        fView->Graphics()->WorldToScreen(transform.Transformed(point), pixel);
        return pixel;
    }

    /// Shows the panel in a view through either renderer, keeps a screenshot, and gives for the middle of each half of
    /// the panel the letter that `classify` gives its pixel.
    template <class Classify>
    std::string SeenInHalves(bool openGL, const std::string& name, Classify classify) {
        Show(openGL);
        SwitchTo(PLIX_VIEW_DIRECTOR);
        SaveScreenshot(fView->Window(), name + (openGL ? "_gl" : "_software"));
        EXPECT_EQ(fView->IsGLViewValid(), openGL);
        QK_BaseImage picture;
        fView->CapturePixels(picture, false);
        const float half = PlixUtils::PanelBounds(fPanel).fMax.x / 2;
        std::string seen;
        for (const float x : {-half, half}) {
            const QK_Point at = Seen(*fPanel, {x, 0});
            seen += classify(picture.Row32(at.y)[at.x]);
        }
        fView->Window()->CloseWindow();
        return seen;
    }

    /// A masked group in `parent`, inside the panel: the picture that makes its mask reaches out of the panel, and the
    /// picture that it masks reaches out of that, over two masked groups nested in it that show nothing, the first with
    /// a dot that clears its mask and adds to it. Either
    /// renderer shows each only where both masks allow, as the export does; and nothing of either in each of
    /// `modes` but MM_MASKED, where the group is an invisible shape of the mask around it.
    void ExpectAMaskedGroupShowsOnlyWhereBothMasksAllow(VexoLayer* parent, const std::string& name,
                                                        std::initializer_list<int> modes = {MM_MASKED}) {
        MediaFiles files;
        auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", parent));
        const auto addPicture = [&](const char* name, rgb_color color, QK_Vector3 scale, VexoLayer* in = nullptr) {
            auto* layer = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, name, in ? in : group));
            layer->SetSourceImage(files.Picture(name, SolidImage(64, 64, color)).c_str());
            layer->fScale.SetValue(0, scale);
            return layer;
        };
        ImageLayer* strip = addPicture("strip.png", {0, 192, 0, 255}, {20, 1, 1});
        auto* empty = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Empty", group));
        static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Emptier", empty))->SetGroupMask(GROUP_MASK_HIDE_ALL);
        addPicture("dot.png", {192, 0, 0, 255}, {0.1f, 0.1f, 1}, empty)->SetMaskingMode(MM_CLEAR_ADD_MASK_INVIS);
        empty->SetGroupMask(GROUP_MASK_HIDE_ALL);
        empty->SetMaskingMode(MM_MASKED);
        addPicture("bar.png", {0, 0, 255, 255}, {1, 20, 1});
        group->SetGroupMask(GROUP_MASK_HIDE_ALL);
        ASSERT_EQ(strip->MaskingMode(), MM_ADD_MASK);
        fDoc->Refresh();

        const QK_BBox panel = PlixUtils::PanelBounds(fPanel);
        const float stripTop = strip->Bounds(0).fMax.y;
        ASSERT_LT(stripTop, panel.fMax.y / 2);
        const struct {
            const char* fWhere;
            QK_Vector2 fAt;
            bool fGreen, fBlue;
        } places[] = {
            {"the strip in the panel", {panel.fMax.x * 0.7f, 0}, true, false},
            {"the strip out of the panel", {panel.fMax.x * 1.1f, 0}, false, false},
            {"the bar in the strip", {stripTop / 2, stripTop / 2}, false, true},
            {"the bar out of the strip", {0, (stripTop + panel.fMax.y) / 2}, false, false},
        };
        for (const int mode : modes) {
            group->SetMaskingMode(mode);
            const bool shown = mode == MM_MASKED;
            for (const bool openGL : {false, true}) {
                Show(openGL);
                SwitchTo(PLIX_VIEW_DIRECTOR);
                SaveScreenshot(fView->Window(),
                               "edit_view_" + name + (shown ? "" : "_unseen") + (openGL ? "_gl" : "_software"));
                ASSERT_EQ(fView->IsGLViewValid(), openGL);
                QK_BaseImage picture;
                fView->CapturePixels(picture, false);
                for (const auto& place : places) {
                    const QK_Point at = Seen(*fPanel, place.fAt);
                    const Pixel32 pixel = picture.Row32(at.y)[at.x];
                    EXPECT_EQ(pixel.g > 150 && pixel.r < 60 && pixel.b < 60, place.fGreen && shown)
                        << place.fWhere << ", " << openGL << ", " << mode;
                    EXPECT_EQ(pixel.b > 200 && pixel.r < 60 && pixel.g < 60, place.fBlue && shown)
                        << place.fWhere << ", " << openGL << ", " << mode;
                }
                fView->Window()->CloseWindow();
            }
        }
    }

    /// The letters that `classify` gives across the middle of what a view of either renderer shows through the
    /// camera, which are to be the export's, but where the export's are '?', which either letter matches. Where
    /// `showsBlue`, the export is to show 'B' at least twice.
    template <class Classify>
    std::string SeenAcrossTheMiddleAsExported(bool openGL, const std::string& name, Classify classify, bool showsBlue);

    /// A blue picture of `side` across the panel, at `x` from its middle, masked by the panel's shape, and the panel's
    /// shape layer, whose first shape's style each test gives its looks.
    VexoLayer* BlueMaskedByThePanelsShape(MediaFiles& files, float x, float side);
    /// In a fresh story, the panel's shape layer, its first shape light with a thick line, over a blue picture that
    /// it masks and that reaches past the panel; unless `allMasked`, with a red picture of `redSide` across that it
    /// does not mask in the panel's middle.
    VexoLayer* PanelShapeOverBlue(MediaFiles& files, bool allMasked, float redSide);

    std::unique_ptr<VexoDoc> fDoc;
    VexoLayer* fPanel = nullptr;
    PlixView* fView = nullptr;
};

/// The smallest rectangle around the pixels that `matches`, leaving out a border of `inset` pixels, where the view
/// marks frame zero.
template <class Matches>
QK_Rect BoundsOf(const QK_BaseImage& picture, int inset, Matches matches) {
    QK_Rect bounds{picture.Width(), picture.Height(), -1, -1};
    for (int y = inset; y < picture.Height() - inset; ++y) {
        for (int x = inset; x < picture.Width() - inset; ++x) {
            if (matches(picture.Row32(y)[x]))
                bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                          std::max(bounds.bottom, y)};
        }
    }
    return bounds;
}

/// The red of a model, lit or in shade.
QK_Rect RedBounds(const QK_BaseImage& picture, int inset) {
    return BoundsOf(picture, inset, [](Pixel32 pixel) { return pixel.r > 90 && pixel.g < 40 && pixel.b < 40; });
}

double DifferingShare(const QK_BaseImage& a, const QK_BaseImage& b) {
    int count = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x)
            count += std::abs(a.Row32(y)[x].g - b.Row32(y)[x].g) > 16;
    }
    return double(count) / (a.Width() * a.Height());
}

/// A frame of the pen tablet's touches, each finger at a fraction of the view's width and height.
void Touch(PlixView& view, bool fingerChange, std::initializer_list<QK_Vector2> fingers) {
    QK_Message frame(MSG_INPUT_DEVICE);
    frame.Set("DeviceType", "Wacom Multitouch");
    frame.Set("FingerChange", fingerChange);
    frame.Set("FingerCount", int(fingers.size()));
    frame.Set("FingersTouching", int(fingers.size()));
    int finger = 0;
    for (const QK_Vector2& at : fingers) {
        const std::string number = std::to_string(finger++);
        frame.Set(("X_" + number).c_str(), at.x);
        frame.Set(("Y_" + number).c_str(), at.y);
        frame.Set(("TouchState_" + number).c_str(), 1);
    }
    view.HandleMessage(&frame);
}

TEST_F(EditViewTest, OpenGLAndSoftwareAgreeInEveryViewMode) {
    VexoGlobals::PageGuidesOn = true;
    VexoGlobals::ThirdsGrid = true;
    QK_BaseImage pictures[2][PLIX_VIEW_PANEL + 1];
    for (const bool openGL : {false, true}) {
        Show(openGL);
        for (const int mode : {PLIX_VIEW_DIRECTOR, PLIX_VIEW_CAMERA, PLIX_VIEW_PANEL}) {
            SwitchTo(mode);
            SaveScreenshot(fView->Window(), "edit_view_" + std::to_string(mode) + (openGL ? "_gl" : "_software"));
            ASSERT_EQ(fView->IsGLViewValid(), openGL);
            fView->CapturePixels(pictures[openGL][mode], false);
        }
        fView->Window()->CloseWindow();
    }
    for (const int mode : {PLIX_VIEW_DIRECTOR, PLIX_VIEW_CAMERA, PLIX_VIEW_PANEL})
        EXPECT_LT(DifferingShare(pictures[0][mode], pictures[1][mode]), 0.04) << mode;
    EXPECT_GT(DifferingShare(pictures[0][PLIX_VIEW_DIRECTOR], pictures[0][PLIX_VIEW_PANEL]), 0.2);
}

TEST_F(EditViewTest, AMaskedGroupInAPanelShowsOnlyWhereBothMasksAllow) {
    ExpectAMaskedGroupShowsOnlyWhereBothMasksAllow(fPanel, "nested_masks", {MM_MASKED, MM_ADD_MASK_INVIS});
}

/// The same, with the group as deep as the mask has levels: the empty groups inside it find none left, and must not
/// take the group's own level, nor the panel's, from the bar, nor clear the group's.
TEST_F(EditViewTest, GroupsNestedBeyondTheDeepestMaskLevelLeaveTheOuterMasksAlone) {
    VexoLayer* parent = fPanel;
    for (int level = 2; level < 8; ++level) {
        auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Around", parent));
        group->SetGroupMask(GROUP_MASK_SHOW_ALL);
        group->SetMaskingMode(MM_MASKED);
        parent = group;
    }
    ExpectAMaskedGroupShowsOnlyWhereBothMasksAllow(parent, "too_deep_masks");
}

/// Pictures in the panel: a masked group whose own mask opens the left half holds a masked group whose mask opens the
/// right half over green, and a red picture that it masks follows. By the inner group's mode its whole picture adds
/// to or takes from the outer mask, and either renderer shows red where the export does.
TEST_F(EditViewTest, AnInnerMaskedGroupChangesTheMaskOfItsParent) {
    MediaFiles files;
    const QK_BBox panel = PlixUtils::PanelBounds(fPanel);
    const float half = panel.fMax.x / 2;
    const auto addPicture = [&](const char* name, rgb_color color, float x, float side, VexoLayer* in) {
        auto* layer = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, name, in));
        layer->SetSourceImage(files.Picture(name, SolidImage(64, 64, color)).c_str());
        const QK_BBox bounds = layer->Bounds(0);
        const float scale = side / (bounds.fMax.x - bounds.fMin.x);
        layer->fScale.SetValue(0, {scale, scale, 1});
        layer->fTranslation.SetValue(0, {x, 0, 0});
        return layer;
    };
    auto* outer = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Outer", fPanel));
    ImageLayer* left = addPicture("left.png", {90, 90, 90, 255}, -half, half * 1.6f, outer);
    auto* inner = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Inner", outer));
    addPicture("right.png", {90, 90, 90, 255}, half, half * 1.6f, inner)->SetMaskingMode(MM_ADD_MASK_INVIS);
    addPicture("green.png", {0, 192, 0, 255}, 0, half * 6, inner)->SetMaskingMode(MM_MASKED);
    inner->SetGroupMask(GROUP_MASK_HIDE_ALL);
    addPicture("red.png", {220, 0, 0, 255}, 0, half * 6, outer)->SetMaskingMode(MM_MASKED);
    outer->SetMaskingMode(MM_MASKED);
    const struct {
        int fOuterMask, fLeft, fInner;
        const char* fSeen;  ///< at the middle of each half: Red, Green or neither
    } cases[] = {
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_ADD_MASK, "RR"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_ADD_MASK_INVIS, "RR"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_CLEAR_ADD_MASK, "-R"},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, MM_SUB_MASK, "-G"},
    };
    for (const auto& test : cases) {
        outer->SetGroupMask(test.fOuterMask);
        left->SetMaskingMode(test.fLeft);
        inner->SetMaskingMode(test.fInner);
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            const std::string name = "edit_view_changes_parent_" + std::to_string(&test - cases);
            const std::string seen = SeenInHalves(openGL, name, [](Pixel32 pixel) {
                return pixel.r > 180 && pixel.g < 60 ? 'R' : pixel.g > 150 && pixel.r < 60 ? 'G' : '-';
            });
            EXPECT_EQ(seen, test.fSeen) << name << ", " << openGL;
        }
    }
}

/// A red square model over the panel, in a masked group whose picture opens the left half. In the group it shows only
/// there, and with the group an invisible shape of the panel's mask not at all, in either renderer, as in the export.
TEST_F(EditViewTest, AModelShowsOnlyWhereTheMasksAroundItAllow) {
    MediaFiles files;
    files.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string square =
        files.Write("square.obj", "mtllib red.mtl\nusemtl red\nv -3 -3 0\nv 3 -3 0\nv 3 3 0\nv -3 3 0\nf 1 2 3 4\n");
    const float half = PlixUtils::PanelBounds(fPanel).fMax.x / 2;
    auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", fPanel));
    auto* left = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "left.png", group));
    left->SetSourceImage(files.Picture("left.png", SolidImage(64, 64, {90, 90, 90, 255})).c_str());
    const float scale = half * 1.6f / (left->Bounds(0).fMax.x - left->Bounds(0).fMin.x);
    left->fScale.SetValue(0, {scale, scale, 1});
    left->fTranslation.SetValue(0, {-half, 0, 0});
    auto* model = dynamic_cast<MeshFileSource*>(NewLayer(*fDoc, LT_3D, "Square", group));
    ASSERT_TRUE(model);
    model->SetSourceMesh(square.c_str(), false);
    group->SetGroupMask(GROUP_MASK_HIDE_ALL);
    left->SetMaskingMode(MM_ADD_MASK_INVIS);
    fDoc->Refresh();
    for (const int mode : {MM_MASKED, MM_ADD_MASK_INVIS}) {
        group->SetMaskingMode(mode);
        for (const bool openGL : {false, true}) {
            const std::string name = std::string("edit_view_model_") + (mode == MM_MASKED ? "masked" : "unseen");
            const std::string seen = SeenInHalves(
                openGL, name, [](Pixel32 pixel) { return pixel.r > 100 && pixel.g < 60 && pixel.b < 60 ? 'R' : '-'; });
            EXPECT_EQ(seen, mode == MM_MASKED ? "R-" : "--") << name << ", " << openGL;
        }
    }
}

/// A red textured square over the panel whose opacity map is black on its left half and white on its right, over a
/// green picture: either renderer leaves the left half of the square out, so that the picture shows there, as the
/// export does.
TEST_F(EditViewTest, AModelsOpacityMapCutsItsFacesInEitherRenderer) {
    MediaFiles files;
    files.Picture("red.png", SolidImage(8, 8, {220, 0, 0, 255}));
    QK_BaseImage map = SolidImage(8, 8, {255, 255, 255, 255});
    for (int y = 0; y < map.Height(); ++y)
        std::fill_n(map.Row32(y), map.Width() / 2, Pixel32{255, 0, 0, 0});
    files.Picture("cut.png", map);
    files.Write("cut.mtl", "newmtl cut\nKd 1 1 1\nmap_Kd red.png\nmap_D cut.png\n");
    const std::string square = files.Write("square.obj",
                                           "mtllib cut.mtl\nusemtl cut\nv -3 -3 0\nv 3 -3 0\nv 3 3 0\nv -3 3 0\n"
                                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
    auto* behind = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "green.png", fPanel));
    behind->SetSourceImage(files.Picture("green.png", SolidImage(64, 64, {0, 200, 0, 255})).c_str());
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    const float scale = width * 1.2f / (behind->Bounds(0).fMax.x - behind->Bounds(0).fMin.x);
    behind->fScale.SetValue(0, {scale, scale, 1});
    auto* model = dynamic_cast<MeshFileSource*>(NewLayer(*fDoc, LT_3D, "Square", fPanel));
    ASSERT_TRUE(model);
    model->SetSourceMesh(square.c_str(), false);
    fDoc->Refresh();
    const auto classify = [](Pixel32 pixel) {
        return pixel.r > 150 && pixel.g < 60 ? 'R' : pixel.g > 150 && pixel.r < 60 ? 'G' : '-';
    };
    for (const bool openGL : {false, true})
        EXPECT_EQ(SeenInHalves(openGL, "edit_view_model_opacity_map", classify), "GR") << openGL;
    for (const bool openGL : {false, true}) {
        QK_BaseImage seen;
        QK_BaseImage exported;
        ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, "edit_view_model_opacity_map_camera", seen, exported));
        for (const QK_BaseImage* picture : {&seen, &exported}) {
            std::string halves;
            for (const int x : {picture->Width() / 4, picture->Width() * 3 / 4})
                halves += classify(picture->Row32(picture->Height() / 2)[x]);
            EXPECT_EQ(halves, "GR") << openGL << (picture == &seen ? ", seen" : ", exported");
        }
    }
}

/// A model, flat or deep, near the camera or far from it, turned, in the panel or on the page outside it, shows in the
/// camera view of either renderer at any zoom as large and where the exported frame of the view's size shows it.
TEST_F(EditViewTest, AModelShowsInTheCameraViewAsInTheExport) {
    MediaFiles files;
    files.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string flat = files.Write(
        "flat.obj", "mtllib red.mtl\nusemtl red\nv -.5 -.5 0\nv .5 -.5 0\nv .5 .5 0\nv -.5 .5 0\nf 1 2 3 4\n");
    const std::string cube = files.Write("cube.obj",
                                         "mtllib red.mtl\nusemtl red\n"
                                         "v -.4 -.4 -.4\nv .4 -.4 -.4\nv .4 .4 -.4\nv -.4 .4 -.4\n"
                                         "v -.4 -.4 .4\nv .4 -.4 .4\nv .4 .4 .4\nv -.4 .4 .4\n"
                                         "f 5 6 7 8\nf 2 1 4 3\nf 1 5 8 4\nf 6 2 3 7\nf 8 7 3 4\nf 1 2 6 5\n");
    const struct {
        const char* fName;
        const std::string& fModel;
        QK_Vector3 fAt;
        QK_Vector2 fTurn;  // About x and y, in radians.
        bool fOnThePage;
        int fZoomOuts;
    } cases[] = {
        {"flat", flat, {}, {}, false, 0},
        {"flat_zoomed_out", flat, {0.3f, 0, 0}, {}, false, 1},
        {"deep_near", cube, {0, 0, 0.6f}, {0.5f, 0.6f}, false, 0},
        {"flat_far_turned", flat, {-0.4f, 0.2f, -2}, {0, 0.9f}, false, 1},
        {"deep_on_the_page", cube, {0.5f, -0.2f, 0.5f}, {0.3f, 0}, true, 0},
    };
    VexoLayer* page = PlixUtils::CurrentPage(fDoc.get());
    for (const auto& test : cases) {
        auto* model =
            dynamic_cast<MeshFileSource*>(NewLayer(*fDoc, LT_3D, test.fName, test.fOnThePage ? page : fPanel));
        ASSERT_TRUE(model) << test.fName;
        model->SetSourceMesh(test.fModel.c_str(), false);
        auto* layer = dynamic_cast<VexoLayer*>(model);
        layer->fTranslation.SetValue(0, test.fAt);
        layer->fRotationX.SetValue(0, test.fTurn.x);
        layer->fRotationY.SetValue(0, test.fTurn.y);
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            const std::string name = std::string("edit_view_model_") + test.fName + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported, test.fZoomOuts));
            // The crop and the frame may differ by a row in their rounding.
            ASSERT_NEAR(seen.Width(), exported.Width(), 1) << name;
            ASSERT_NEAR(seen.Height(), exported.Height(), 1) << name;
            const QK_Rect inView = RedBounds(seen, 4);
            const QK_Rect inExport = RedBounds(exported, 4);
            ASSERT_GT(inExport.Width(), 20) << name;
            // The renderers draw the outline edges a pixel apart, over the faces' edge.
            const int slack = 2 + inExport.Width() / 50;
            EXPECT_NEAR(inView.Width(), inExport.Width(), slack) << name;
            EXPECT_NEAR(inView.Height(), inExport.Height(), slack) << name;
            EXPECT_NEAR(inView.left + inView.right, inExport.left + inExport.right, slack) << name;
            EXPECT_NEAR(inView.top + inView.bottom, inExport.top + inExport.bottom, slack) << name;
        }
        layer->SetVisible(false);
    }
}

/// The director view lays the scene out without the camera's perspective, for a model as for a picture: at the same
/// depth in front of the panel, both show smaller than in the export, and by the same factor, in either renderer.
TEST_F(EditViewTest, TheDirectorViewShowsAModelAtDepthAsItShowsAPicture) {
    MediaFiles files;
    files.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string flat = files.Write(
        "flat.obj", "mtllib red.mtl\nusemtl red\nv -.3 -.3 0\nv .3 -.3 0\nv .3 .3 0\nv -.3 .3 0\nf 1 2 3 4\n");
    constexpr float kDepth = 0.3f;
    auto* model = dynamic_cast<MeshFileSource*>(NewLayer(*fDoc, LT_3D, "Square", fPanel));
    ASSERT_TRUE(model);
    model->SetSourceMesh(flat.c_str(), false);
    dynamic_cast<VexoLayer*>(model)->fTranslation.SetValue(0, {-0.4f, 0, kDepth});
    auto* picture = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "green.png", fPanel));
    picture->SetSourceImage(files.Picture("green.png", SolidImage(64, 64, {0, 200, 0, 255})).c_str());
    const float scale = 0.6f / (picture->Bounds(0).fMax.x - picture->Bounds(0).fMin.x);
    picture->fScale.SetValue(0, {scale, scale, 1});
    picture->fTranslation.SetValue(0, {0.4f, 0, kDepth});
    fDoc->Refresh();
    const auto green = [](Pixel32 pixel) { return pixel.g > 150 && pixel.r < 60 && pixel.b < 60; };
    for (const bool openGL : {false, true}) {
        Show(openGL);
        SwitchTo(PLIX_VIEW_DIRECTOR);
        SaveScreenshot(fView->Window(), std::string("edit_view_director_depth") + (openGL ? "_gl" : "_software"));
        ASSERT_EQ(fView->IsGLViewValid(), openGL);
        QK_BaseImage seen;
        fView->CapturePixels(seen, true);
        fView->Window()->CloseWindow();
        QK_BaseImage exported;
        ASSERT_EQ(RenderSingleFrameToImage(fDoc.get(), 0, &exported, std::max(seen.Width(), seen.Height()), false), 0);
        ASSERT_NEAR(seen.Width(), exported.Width(), 1);
        const double modelShare = double(RedBounds(seen, 4).Width()) / RedBounds(exported, 4).Width();
        const double pictureShare = double(BoundsOf(seen, 4, green).Width()) / BoundsOf(exported, 4, green).Width();
        EXPECT_LT(modelShare, 0.95) << openGL;
        EXPECT_NEAR(modelShare, pictureShare, 0.02) << openGL;
    }
}

TEST_F(EditViewTest, VectorArtSwitchesToSoftwareAndBack) {
    Show(true);
    VexoLayer* art = NewBoxLayer(*fDoc, "Art", 0.5f, 0.5f, fPanel);
    fView->DrawMe();
    EXPECT_TRUE(WaitFor([&] { return !fView->IsGLViewValid(); }));
    SaveScreenshot(fView->Window(), "edit_view_fallback");
    art->SetVisible(false);
    fView->DrawMe();
    EXPECT_TRUE(WaitFor([&] { return fView->IsGLViewValid(); }));
}

TEST_F(EditViewTest, DragsMoveTheViewAndEachModeRemembersIt) {
    Show(false);
    const QK_Vector2 grabbed = fView->Point2Vec(kCenter);
    RightDrag({450, 200}, 0);
    EXPECT_LT((fView->Point2Vec({450, 200}) - grabbed).Mag(), 0.001f);

    const float zoom = fView->Graphics()->ViewZoom();
    RightDrag({480, 250}, MODIFIER_SHIFT);
    EXPECT_NEAR(fView->Graphics()->ViewZoom(), zoom * 1.3f, 0.001f);

    VexoGlobals::PlixViewMode = PLIX_VIEW_CAMERA;
    fView->DrawMe();
    EXPECT_EQ(fView->Graphics()->ViewOffset(), QK_Vector2());
    QK_BaseImage frame;
    fView->CapturePixels(frame, true);
    EXPECT_NEAR(float(frame.Width()) / frame.Height(), fDoc->AspectRatio(), 0.01f);
    VexoGlobals::PlixViewMode = PLIX_VIEW_DIRECTOR;
    fView->DrawMe();
    EXPECT_NEAR(fView->Graphics()->ViewZoom(), zoom * 1.3f, 0.001f);
}

TEST_F(EditViewTest, TracingStereoAndTheOutsideViewChangeThePicture) {
    QK_BaseImage sketch(40, 30);
    sketch.Clear({0, 0, 255, 255});
    const std::string path = fHome.Path("sketch.png");
    ASSERT_EQ(QK_ImageIo::SaveImage(path.c_str(), &sketch, QK_ImageIo::Format_PNG, 100), 0);
    fPanel->fTranslation.SetValue(0, {0, 0, 1});
    fDoc->SetStereoSeparation(0.5f);
    fDoc->Refresh();
    Show(false);
    SwitchTo(PLIX_VIEW_CAMERA);
    QK_BaseImage plain;
    fView->CapturePixels(plain, false);
    const auto changesPicture = [&](const std::string& name) {
        QK_BaseImage picture;
        fView->CapturePixels(picture, false);
        SaveScreenshot(fView->Window(), "edit_view_" + name);
        return DifferingShare(plain, picture) > 0.005;
    };

    fView->SetTracingImage(path.c_str());
    EXPECT_TRUE(fView->IsTracingEnabled());
    EXPECT_TRUE(changesPicture("tracing"));
    fView->TurnTracingOn(false);
    fView->TurnStereoOn(true);
    EXPECT_TRUE(changesPicture("stereo"));
    fView->TurnStereoOn(false);
    fView->SetOutsideView(-0.4f, 0.8f);
    EXPECT_TRUE(changesPicture("outside"));
    fView->ResetView(kFrameView);
    EXPECT_FALSE(changesPicture("reset"));

    fView->OnMouseDown({600, 250}, BUTTON_RIGHT, MODIFIER_COMMAND, nullptr);
    fView->OnMouseMove({580, 100}, MODIFIER_SHIFT, nullptr);
    EXPECT_NEAR(fView->Graphics()->ViewRotation(), kPi / 4, 0.001);
    EXPECT_TRUE(changesPicture("turned"));
}

// Seen from outside, layers sorted by depth are sorted from where the view looks; back at the camera, those that meet
// at the frame stack as a render of the story stacks them again, not as the outside view left them: here "Near",
// beside the panel and nearer the view that looks from its side, came in front of it there. Two views that look from
// outside each sort them from their own side as they take turns, where the second kept the order of the first.
TEST_F(EditViewTest, LeavingTheOutsideViewStacksLayersSortedByDepthAsARender) {
    VexoLayer* near = SinkingLayer(*fDoc);
    for (const int frame : {0, 5, 10, 40})
        near->fTranslation.SetValue(frame, near->fTranslation.GetValue(frame) + QK_Vector3(-0.5f, 0, 0));
    Show(false);
    VexoRenderMgr::ShowFrameForEditing(*fDoc, 20, false);
    ASSERT_EQ(First(DepthOrder(*fDoc)), "Near");
    fView->OrbitDown({400, 250});
    fView->OrbitMoved({600, 250});
    ASSERT_EQ(Last(DepthOrder(*fDoc)), "Near") << "in front, seen from its side";
    fView->ResetView(kFrameView);
    ASSERT_FALSE(fDoc->IsOutsideViewEnabled());
    EXPECT_EQ(DepthOrder(*fDoc), RenderedDepthOrder(*fDoc));

    // So do they when another view, which looks through the camera, becomes the current one.
    fView->OrbitDown({400, 250});
    fView->OrbitMoved({600, 250});
    ASSERT_EQ(Last(DepthOrder(*fDoc)), "Near");
    int otherView = 0;
    fDoc->SetCurView(&otherView);
    ASSERT_FALSE(fDoc->IsOutsideViewEnabled());
    EXPECT_EQ(DepthOrder(*fDoc), RenderedDepthOrder(*fDoc)) << "another view";
    fDoc->SetCurView(fView);
    ASSERT_TRUE(fDoc->IsOutsideViewEnabled());
    EXPECT_EQ(Last(DepthOrder(*fDoc)), "Near") << "back in the view that looks from outside";

    // And from view to view where both look from outside, each from its own side.
    fDoc->SetCurView(&otherView);
    fDoc->EnableOutsideView(true);
    const std::vector<std::string> otherSide = DepthOrder(*fDoc);
    ASSERT_NE(otherSide.back(), "Near");
    fDoc->SetCurView(fView);
    EXPECT_EQ(Last(DepthOrder(*fDoc)), "Near") << "from the view's side";
    fDoc->SetCurView(&otherView);
    EXPECT_EQ(DepthOrder(*fDoc), otherSide) << "from the other view's side";
}

TEST_F(EditViewTest, PicksFindWhatIsDrawnAtThePoint) {
    VexoLayer* art = ShowSelectedBoxThroughTheCamera();
    M_Mesh& mesh = *art->VectorMesh();
    const QK_Point middle = Seen(*art, {});
    const QK_Point onEdge = Seen(*art, mesh.GetCurve(0)->PointOnSegment(1, 0.5f));

    EXPECT_LT((fView->Point2Vec(Seen(*art, {0.3f, 0.2f})) - QK_Vector2(0.3f, 0.2f)).Mag(), 0.01f);
    EXPECT_EQ(fView->PickPoint(Seen(*art, mesh.GetPoint(2)->fPos), 3), 2);
    EXPECT_EQ(fView->PickPoint(middle, 3), -1);
    EXPECT_EQ(fView->PickShape(middle, -1, 3), 0);
    EXPECT_EQ(fView->PickShape({5, 5}, -1, 3), -1);
    EXPECT_EQ(fView->PickGlobalShape(middle, -1, 3), mesh.GetShape(0));

    int curve = -1;
    int segment = -1;
    EXPECT_EQ(fView->PickGlobalEdge(onEdge, &curve, &segment, 3), art);
    EXPECT_EQ(segment, 1);
    fView->PickEdge(onEdge, &curve, &segment, 3);
    EXPECT_EQ(curve, -1) << "the segment passed in is left out";
    fView->PickEdgeAlongLine(middle, onEdge + onEdge - middle, &curve, &segment, -1, -1);
    EXPECT_EQ(segment, 1);

    fView->FloodSelect({5, 5}, 3);
    EXPECT_FALSE(mesh.GetCurve(0)->IsPartiallySelected());
    fView->FloodSelect(middle, 3);
    EXPECT_TRUE(mesh.GetCurve(0)->IsSelected());

    EXPECT_EQ(fView->PickGlobalLayer(middle, 3), fPanel);
    SwitchTo(PLIX_VIEW_PANEL);
    EXPECT_EQ(fView->PickGlobalLayer(Seen(*art, {}), 3), art);
    EXPECT_EQ(fView->PickGlobalLayer(Seen(*art, {0.8f, 0}), 3), fPanel);
}

TEST_F(EditViewTest, OverlapsGiveTheTopShapeAndTheFirstEdgeAndTheViewSaysWhatAClickSelects) {
    VexoLayer* lower = NewBoxLayer(*fDoc, "Lower", 0.8f, 0.8f, fPanel);
    VexoLayer* upper = NewBoxLayer(*fDoc, "Upper", 0.8f, 0.8f, fPanel);
    VexoLayer* floater = NewBoxLayer(*fDoc, "Floater", 0.2f, 0.2f, fPanel->Parent());
    floater->fTranslation.SetValue(0, {0.85f, 0.6f, 0});
    Show(false);
    SwitchTo(PLIX_VIEW_CAMERA);
    const LayerSpan children = fPanel->Children();
    const auto byIndex = [&](VexoLayer* layer) {
        return std::ranges::find_if(children, [&](const auto& child) { return child.get() == layer; });
    };
    VexoLayer* first = byIndex(lower) < byIndex(upper) ? lower : upper;
    VexoLayer* last = first == lower ? upper : lower;
    const QK_Point middle = Seen(*lower, {});
    const QK_Point onEdge = Seen(*lower, lower->VectorMesh()->GetCurve(0)->PointOnSegment(1, 0.5f));

    EXPECT_EQ(fView->PickGlobalShape(middle, -1, 3), last->VectorMesh()->GetShape(0));
    int curve = -1;
    int segment = -1;
    EXPECT_EQ(fView->PickGlobalEdge(onEdge, &curve, &segment, 3), first);

    const QK_Point onFloater = Seen(*floater, {});
    ASSERT_TRUE(fView->Bounds().Contains(onFloater));
    EXPECT_EQ(fView->PickGlobalLayer(onFloater, 3), floater);
    EXPECT_EQ(fView->PickGlobalLayer(middle, 3), fPanel);
    SwitchTo(PLIX_VIEW_PANEL);
    EXPECT_EQ(fView->PickGlobalLayer(Seen(*floater, {}), 3), nullptr) << "the panel view selects no floater";
    EXPECT_EQ(fView->PickGlobalLayer(Seen(*lower, {}), 3), last);
}

TEST_F(EditViewTest, TheModeCaptionHasRoomForItsLongestLine) {
    ModeIndicator indicator;
    const QK_image* caption = indicator.IndicatorDisplay(PLIX_VIEW_PANEL, 1);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->width % 4, 0);
    EXPECT_EQ(caption->height % 4, 0);
    int inked = 0;
    int inMargins = 0;
    for (int y = 0; y < caption->height; ++y) {
        for (int x = 0; x < caption->width; ++x) {
            const bool ink = caption->Row32(y)[x].a > 0;
            inked += ink;
            inMargins += ink && (x < 8 || x >= caption->width - 8);
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(inMargins, 0);

    EXPECT_EQ(ModeIndicator::ViewCaption(0), "View: ");
    EXPECT_EQ(ModeIndicator::ModeCaption(2), "Mode: Standard");
}

TEST_F(EditViewTest, FramingTheZoomBoxAndTouchesSetTheView) {
    VexoLayer* art = ShowSelectedBoxThroughTheCamera();
    XGraphics& g = *fView->Graphics();
    const auto view = [&g] { return std::pair(g.ViewOffset(), g.ViewZoom()); };
    const auto framed = view();
    fView->ResetView(kFrameAllPoints);
    const auto allPoints = view();
    EXPECT_GT(allPoints.second, framed.second * 2);
    // One selected point makes no box, so all of them are framed.
    art->VectorMesh()->SelectNone();
    art->VectorMesh()->GetPoint(2)->fSelected = true;
    fView->ResetView(kFrameSelectedPoints);
    EXPECT_EQ(view(), allPoints);

    {
        const ScopedValue zoomBox(VexoGlobals::ZoomBox, true);
        fView->OnMouseDown(kCenter, BUTTON_RIGHT, MODIFIER_SHIFT, nullptr);
        fView->OnMouseUp(kCenter, BUTTON_RIGHT, MODIFIER_SHIFT, nullptr);
        EXPECT_EQ(g.ViewZoom(), 10000);
    }

    // A new set of fingers only takes its start; spreading them zooms, and a frame without fingers changes nothing.
    fView->ResetView(kFrameView);
    Touch(*fView, true, {{0.4f, 0.5f}, {0.6f, 0.5f}});
    EXPECT_EQ(view(), framed);
    Touch(*fView, false, {{0.3f, 0.5f}, {0.7f, 0.5f}});
    EXPECT_NEAR(g.ViewZoom(), framed.second * 2, 0.01f);
    EXPECT_LT((g.ViewOffset() - framed.first).Mag(), 0.001f);
    const auto spread = view();
    Touch(*fView, false, {});
    EXPECT_EQ(view(), spread);
}

TEST_F(EditViewTest, FrameZeroIsMarkedWithARedBorder) {
    const ScopedValue markZero(VexoGlobals::MarkZero, true);
    Show(false);
    for (const int frame : {0, 5}) {
        fDoc->SetCurFrame(frame);
        fView->DrawMe();
        QK_BaseImage picture;
        fView->CapturePixels(picture, false);
        for (const QK_Point at : {QK_Point(100, 1), QK_Point(0, 200), QK_Point(798, 498)}) {
            const Pixel32 pixel = picture.Row32(at.y)[at.x];
            EXPECT_EQ(pixel.r == 220 && pixel.g == 64 && pixel.b == 64, frame == 0) << frame << " " << at.x;
        }
    }
}

}  // namespace

/// A floor that runs from far ahead of the camera to behind it shows its outline in the camera view of either renderer
/// up to the eye, as the exported frame does: the sides, which reach behind the eye, were lost whole in OpenGL.
TEST_F(EditViewTest, AModelReachingBehindTheEyeShowsItsOutlineAsInTheExport) {
    MediaFiles files;
    files.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    // Seen from above and below, so that every side is an outline; the camera stands at a depth of 3.7.
    const std::string floor = files.Write("floor.obj",
                                          "mtllib red.mtl\nusemtl red\n"
                                          "v -.5 -.5 -5\nv .5 -.5 -5\nv .5 -.5 5\nv -.5 -.5 5\nf 4 3 2 1\nf 1 2 3 4\n");
    auto* model = dynamic_cast<MeshFileSource*>(NewLayer(*fDoc, LT_3D, "Floor", PlixUtils::CurrentPage(fDoc.get())));
    ASSERT_TRUE(model);
    model->SetSourceMesh(floor.c_str(), false);
    auto* layer = dynamic_cast<VexoLayer*>(model);
    layer->fTranslation.SetValue(0, {0.3f, -0.3f, 0});
    layer->fRotationY.SetValue(0, 0.1f);
    fDoc->Refresh();
    // The dark of the outline in the band between the panel and the foot of the frame, where only the sides pass.
    const auto outlineBelowThePanel = [](const QK_BaseImage& picture) {
        int count = 0;
        for (int y = picture.Height() * 9 / 10; y < picture.Height() - 6; ++y) {
            for (int x = 6; x < picture.Width() - 6; ++x) {
                const Pixel32 pixel = picture.Row32(y)[x];
                count += pixel.r < 60 && pixel.g < 60 && pixel.b < 60;
            }
        }
        return count;
    };
    for (const bool openGL : {false, true}) {
        const std::string name = std::string("edit_view_behind_the_eye") + (openGL ? "_gl" : "_software");
        QK_BaseImage seen;
        QK_BaseImage exported;
        ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
        ASSERT_GT(RedBounds(exported, 4).Width(), 100) << name;
        EXPECT_GT(RedBounds(seen, 4).Width(), 100) << name;
        const int inExport = outlineBelowThePanel(exported);
        ASSERT_GT(inExport, 40) << name;
        // OpenGL draws a wide line a little thinner across than the export's squares of pixels.
        EXPECT_NEAR(outlineBelowThePanel(seen), inExport, inExport / 2) << name;
    }
}

namespace {

/// The darkest pixel of the middle row of a picture, which crosses the panel's sides, leaving out `inset` pixels at
/// either end.
Pixel32 DarkestAcross(const QK_BaseImage& picture, int inset) {
    Pixel32 darkest{255, 255, 255, 255};
    const Pixel32* row = picture.Row32(picture.Height() / 2);
    for (int x = inset; x < picture.Width() - inset; ++x) {
        if (row[x].r + row[x].g + row[x].b < darkest.r + darkest.g + darkest.b)
            darkest = row[x];
    }
    return darkest;
}

}  // namespace

/// A panel at part opacity shows its border in the camera view of either renderer as dark as the export does.
TEST_F(EditViewTest, APanelAtPartOpacityShowsItsBorderAsTheExportDoes) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    for (const float opacity : {0.1f, 0.5f, 0.9f}) {
        fPanel->fAlpha.SetValue(0, opacity);
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            const std::string name =
                "edit_view_panel_opacity_" + std::to_string(int(opacity * 10)) + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            const Pixel32 inView = DarkestAcross(seen, 6);
            const Pixel32 inExport = DarkestAcross(exported, 6);
            EXPECT_NEAR(inView.r, inExport.r, 6) << name;
            EXPECT_NEAR(inView.g, inExport.g, 6) << name;
            EXPECT_NEAR(inView.b, inExport.b, 6) << name;
        }
    }
}

namespace {

/// Adds to the mesh a rectangle about `middle`, with a filled and outlined shape of its own, filled in `fill`.
void AddRectangleShape(M_Mesh& mesh, float width, float height, rgb_color fill, QK_Vector2 middle = {0, 0}) {
    const int curve = mesh.GetNumCurves();
    const int first = mesh.GetNumPoints();
    mesh.AddLonePoint(middle + QK_Vector2(-width / 2, height / 2), 0);
    for (const QK_Vector2 corner : {QK_Vector2(width / 2, height / 2),
                                    {width / 2, -height / 2},
                                    {-width / 2, -height / 2},
                                    {-width / 2, height / 2}})
        mesh.AppendPoint(middle + corner, 0);
    mesh.WeldPoints(mesh.GetNumPoints() - 1, first, 0);
    std::vector<ShapeEdge> edges;
    for (int segment = 0; segment < mesh.GetCurve(curve)->GetNumSegments(); ++segment)
        edges.push_back({curve, segment});
    std::unique_ptr<M_Shape> shape = NewPanelShape();
    shape->fMesh = &mesh;
    shape->fMyStyle.fFillCol.SetValue(0, fill);
    mesh.SelectAll();
    shape->AddEdges(edges);
    mesh.AddShape(std::move(shape));
}

/// Large green words in the panel; `outlined` in red.
TextLayer* NewGreenWords(VexoDoc& doc, VexoLayer* panel, bool outlined) {
    auto* text = static_cast<TextLayer*>(NewLayer(doc, LT_TEXT, "Words", panel));
    InsertTextParams params = text->TextParams();
    params.fText = "HH";
    params.fFontName = "DejaVu Sans Bold";
    params.fFillCol = {0, 200, 0, 255};
    params.fStroke = outlined;
    params.fLineWidth = 0.03f;
    params.fLineCol = {200, 0, 0, 255};
    text->SetTextParams(&params);
    text->fScale.SetValue(0, {3, 3, 1});
    return text;
}

}  // namespace

/// Art in a panel at part opacity, its own or the panel's, shows in the camera view of either renderer as in the
/// export: a picture, a model, a group of two pictures, the one hiding the other, or a vector layer of two shapes, the
/// one over the other, over the panel's fill; with nothing of the fill or of what is hidden showing through.
TEST_F(EditViewTest, ArtAtPartOpacityInAPanelShowsAsInTheExport) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const std::string red = files.Picture("red.png", SolidImage(64, 64, {200, 0, 0, 255}));
    const auto picture = [&](VexoLayer* parent) {
        auto* layer = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Picture", parent));
        layer->SetSourceImage(red.c_str());
        layer->fScale.SetValue(0, {4, 4, 1});
        return layer;
    };
    VexoLayer* box = NewBoxLayer(*fDoc, "Box", 0.6f, 0.6f, fPanel);
    VexoLayer* image = picture(fPanel);
    auto* group = NewLayer(*fDoc, LT_GROUP, "Group", fPanel);
    // Under the group's red picture, which hides it in the export at any opacity of the group.
    picture(group)->SetSourceImage(files.Picture("blue.png", SolidImage(64, 64, {0, 0, 200, 255})).c_str());
    picture(group);
    files.Write("red.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string square = files.Write(
        "flat.obj", "mtllib red.mtl\nusemtl red\nv -.5 -.5 0\nv .5 -.5 0\nv .5 .5 0\nv -.5 .5 0\nf 1 2 3 4\n");
    auto* model = dynamic_cast<MeshFileSource*>(NewLayer(*fDoc, LT_3D, "Model", fPanel));
    ASSERT_TRUE(model);
    model->SetSourceMesh(square.c_str(), false);
    auto* modelLayer = dynamic_cast<VexoLayer*>(model);
    VexoLayer* shapes = NewLayer(*fDoc, LT_VECTOR, "Shapes", fPanel);
    AddRectangleShape(*shapes->VectorMesh(), 0.6f, 0.6f, {0, 0, 200, 255});
    AddRectangleShape(*shapes->VectorMesh(), 0.4f, 0.4f, {200, 0, 0, 255});
    const struct {
        const char* fName;
        VexoLayer* fLayer;
        float fOwn, fPanel;
    } cases[] = {
        {"vector", box, 0.5f, 1},       {"vector_in_faint_panel", box, 1, 0.5f},
        {"picture", image, 0.5f, 1},    {"picture_in_faint_panel", image, 1, 0.5f},
        {"group", group, 0.5f, 1},      {"group_in_faint_panel", group, 1, 0.5f},
        {"model", modelLayer, 0.5f, 1}, {"model_in_faint_panel", modelLayer, 1, 0.5f},
        {"shapes", shapes, 0.5f, 1},    {"shapes_in_faint_panel", shapes, 1, 0.5f},
    };
    for (const auto& test : cases) {
        for (VexoLayer* layer : {box, image, group, modelLayer, shapes})
            layer->SetVisible(layer == test.fLayer);
        test.fLayer->fAlpha.SetValue(0, test.fOwn);
        fPanel->fAlpha.SetValue(0, test.fPanel);
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            // Vector art switches the view to software.
            if (openGL && (test.fLayer == box || test.fLayer == shapes))
                continue;
            const std::string name = std::string("edit_view_faint_") + test.fName + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            const Pixel32 inView = seen.Row32(seen.Height() / 2)[seen.Width() / 2 + 40];
            const Pixel32 inExport = exported.Row32(exported.Height() / 2)[exported.Width() / 2 + 40];
            EXPECT_NEAR(inView.r, inExport.r, 6) << name;
            EXPECT_NEAR(inView.g, inExport.g, 6) << name;
            EXPECT_NEAR(inView.b, inExport.b, 6) << name;
        }
        test.fLayer->fAlpha.SetValue(0, 1);
    }
}

// Playing and dragging draw pictures faster, but still at their opacity: a picture at part opacity, or a faint one,
// shows as at rest and in the export, where the software view showed it whole or not at all. A group at part opacity
// draws its layers into a clear picture of its own first, where a texel whose alpha times its opacity came to a half
// left that picture opaque, and the picture showed dark in either renderer.
TEST_F(EditViewTest, APictureKeepsItsOpacityWhileTheViewPlaysOrIsDragged) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Group", fPanel));
    auto* picture = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Picture", group));
    picture->fScale.SetValue(0, {4, 4, 1});
    const struct {
        const char* fName;
        rgb_color fTexel;
        float fOpacity;
        float fGroupOpacity = 1;
    } cases[] = {
        {"half_opacity.png", {200, 0, 0, 255}, 0.5f},
        {"faint_picture.png", {200, 0, 0, 96}, 1},
        {"half_opacity_in_faded_group.png", {200, 0, 0, 255}, 0.5f, 0.6f},
        {"half_texel_in_faded_group.png", {200, 0, 0, 128}, 1, 0.6f},
    };
    FakeAppHost host(fDoc.get());
    for (const auto& test : cases) {
        picture->SetSourceImage(files.Picture(test.fName, SolidImage(64, 64, test.fTexel)).c_str());
        picture->fAlpha.SetValue(0, test.fOpacity);
        group->fAlpha.SetValue(0, test.fGroupOpacity);
        fDoc->Refresh();
        QK_BaseImage exported;
        for (const bool openGL : {false, true}) {
            Show(openGL);
            SwitchTo(PLIX_VIEW_CAMERA);
            const std::string name = std::string("edit_view_hurried_") + test.fName + (openGL ? "_gl" : "_software");
            const auto seen = [&](const char* state) {
                SaveScreenshot(fView->Window(), name + "_" + state);
                EXPECT_EQ(fView->IsGLViewValid(), openGL) << name;
                QK_BaseImage picture;
                fView->CapturePixels(picture, true);
                return picture;
            };
            const QK_BaseImage still = seen("still");
            host.fPlaying = true;
            fView->DrawMe();
            const QK_BaseImage playing = seen("playing");
            host.fPlaying = false;
            fView->OnMouseDown(kCenter, BUTTON_RIGHT, 0, nullptr);
            fView->OnMouseMove(kCenter, 0, nullptr);
            const QK_BaseImage dragged = seen("dragged");
            fView->OnMouseUp(kCenter, BUTTON_RIGHT, 0, nullptr);
            fView->Window()->CloseWindow();

            if (!exported.IsValid()) {
                const int side = std::max(still.Width(), still.Height());
                ASSERT_EQ(RenderSingleFrameToImage(fDoc.get(), 0, &exported, side, false), 0);
            }
            const Pixel32 inExport = exported.Row32(exported.Height() / 2)[exported.Width() / 2 + 40];
            for (const auto& [state, image] :
                 {std::pair("still", &still), std::pair("playing", &playing), std::pair("dragged", &dragged)}) {
                const Pixel32 inView = image->Row32(image->Height() / 2)[image->Width() / 2 + 40];
                EXPECT_NEAR(inView.r, inExport.r, 6) << name << ", " << state;
                EXPECT_NEAR(inView.g, inExport.g, 6) << name << ", " << state;
                EXPECT_NEAR(inView.b, inExport.b, 6) << name << ", " << state;
            }
        }
    }
}

namespace {

/// How many pixels of black ink a line crosses, from its darkness summed down column `x` of the picture (by default the
/// middle one) between rows `from` and `to`, over the panel's fill as it is at `from`.
float InkDown(const QK_BaseImage& picture, int from, int to, int x = -1) {
    x = x < 0 ? picture.Width() / 2 : x;
    const float fill = picture.Row32(from)[x].g;
    float ink = 0;
    for (int y = from; y < to; ++y)
        ink += std::max(0.0f, fill - float(picture.Row32(y)[x].g)) / fill;
    return ink;
}

}  // namespace

/// A shape's line is as wide in the software view, which draws it without smoothing, as in the export: the view took
/// off the width of an anti-aliased rim that it did not draw, so that a line of a few pixels, as a speech balloon has,
/// lost a pixel of its width and showed as a hairline.
TEST_F(EditViewTest, LinesAreAsWideInTheSoftwareViewAsInTheExport) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    VexoLayer* box = NewLayer(*fDoc, LT_VECTOR, "Box", fPanel);
    AddRectangleShape(*box->VectorMesh(), 1.0f, 0.6f, {255, 255, 255, 255});
    M_Shape& shape = *box->VectorMesh()->GetShape(0);
    shape.fHasFill = false;
    shape.fMyStyle.fLineCol.SetValue(0, rgb_color{0, 0, 0, 255});
    // Of the frame's height: a speech balloon's, then wider.
    for (const float width : {1.0f / 243, 0.006f, 0.01f, 0.02f}) {
        shape.fMyStyle.fLineWidth = width;
        fDoc->Refresh();
        const std::string name = "edit_view_line_" + std::to_string(width);
        QK_BaseImage seen;
        QK_BaseImage exported;
        ASSERT_NO_FATAL_FAILURE(SeenAndExported(false, name, seen, exported));
        // The top side of the box, between the panel's border and the mark of the camera's centre.
        const int top = seen.Height() * 3 / 16;
        const int middle = seen.Height() * 3 / 8;
        const float inView = InkDown(seen, top, middle);
        const float inExport = InkDown(exported, top, middle);
        EXPECT_GT(inExport, width * float(exported.Height()) * 0.8f) << name;
        EXPECT_NEAR(inView, inExport, 0.75f) << name << " in a frame " << exported.Height() << " high";
    }
}

/// Text in a panel at part opacity shows in the panel view, which shows the panel as opaque, as it shows in an opaque
/// panel, in either renderer: the OpenGL view draws text from a picture of it, which took the panel's opacity.
TEST_F(EditViewTest, TextInAFaintPanelShowsInThePanelViewAsInAnOpaqueOne) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    NewGreenWords(*fDoc, fPanel, false);
    for (const bool openGL : {false, true}) {
        QK_BaseImage pictures[2];
        for (const int faint : {0, 1}) {
            fPanel->fAlpha.SetValue(0, faint ? 0.5f : 1);
            ASSERT_NO_FATAL_FAILURE(PanelSeen(openGL, PLIX_VIEW_PANEL, 0,
                                              std::string("edit_view_text_in_panel_") + (faint ? "faint" : "opaque"),
                                              pictures[faint]));
        }
        int green = 0;
        for (int y = 0; y < pictures[0].Height(); ++y) {
            for (int x = 0; x < pictures[0].Width(); ++x)
                green += pictures[0].Row32(y)[x].g > 150 && pictures[0].Row32(y)[x].r < 100;
        }
        EXPECT_GT(green, 1000) << openGL;
        EXPECT_LT(DifferingShare(pictures[0], pictures[1]), 0.001) << openGL;
    }
}

/// Outlined text at part opacity shows in either renderer as in the export, its fill not showing through its outline.
TEST_F(EditViewTest, OutlinedTextAtPartOpacityShowsAsInTheExport) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    TextLayer* text = NewGreenWords(*fDoc, fPanel, true);
    text->fAlpha.SetValue(0, 0.5f);
    fDoc->Refresh();
    for (const bool openGL : {false, true}) {
        const std::string name = std::string("edit_view_faint_outlined_text") + (openGL ? "_gl" : "_software");
        QK_BaseImage seen;
        QK_BaseImage exported;
        ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
        int differing = 0;
        for (int y = 0; y < std::min(seen.Height(), exported.Height()); ++y) {
            for (int x = 0; x < std::min(seen.Width(), exported.Width()); ++x) {
                const Pixel32 inView = seen.Row32(y)[x];
                const Pixel32 inExport = exported.Row32(y)[x];
                differing += std::abs(inView.r - inExport.r) > 30 || std::abs(inView.g - inExport.g) > 30;
            }
        }
        // The glyphs' edges differ by a row; the fill showing through the outline, by a tenth of the picture.
        EXPECT_LT(differing, seen.Width() * seen.Height() / 20) << name;
    }
}

/// A panel at part opacity is drawn apart, in either renderer, into a picture of the view's own pixels, which is laid
/// on the view texel for pixel: zoomed in, its art is as sharp as the same renderer draws it in an opaque panel, not
/// blurred by the picture laid on the view, and its pictures are sampled as there: OpenGL smooths them, where the
/// picture drawn apart showed their nearest pixels, in steps. A hair under full opacity, the panel is drawn apart but
/// looks opaque.
TEST_F(EditViewTest, APanelDrawnApartIsAsSharpAsAnOpaqueOne) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    QK_BaseImage stripes(64, 64);
    for (int y = 0; y < stripes.Height(); ++y) {
        for (int x = 0; x < stripes.Width(); ++x)
            stripes.Row32(y)[x] =
                Pixel32::FromColor(x / 2 % 2 ? rgb_color{0, 200, 0, 255} : rgb_color{200, 0, 200, 255});
    }
    auto* layer = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Stripes", fPanel));
    layer->SetSourceImage(files.Picture("stripes.png", stripes).c_str());
    layer->fScale.SetValue(0, {4, 4, 1});
    for (const bool openGL : {false, true}) {
        fPanel->fAlpha.SetValue(0, 1);
        QK_BaseImage straight;
        ASSERT_NO_FATAL_FAILURE(PanelSeen(openGL, PLIX_VIEW_CAMERA, 1, "edit_view_sharp_straight", straight));
        fPanel->fAlpha.SetValue(0, 0.998f);
        QK_BaseImage apart;
        ASSERT_NO_FATAL_FAILURE(PanelSeen(openGL, PLIX_VIEW_CAMERA, 1, "edit_view_sharp_apart", apart));
        // The whole view in software; OpenGL's stencil and the one-bit mask apart may cut the panel's edge a pixel
        // apart, so there the middle of the picture, where its stripes turn 40 times.
        const QK_Rect looked = openGL ? QK_Rect{straight.Width() / 4, straight.Height() / 4, straight.Width() * 3 / 4,
                                                straight.Height() * 3 / 4}
                                      : QK_Rect{0, 0, straight.Width() - 1, straight.Height() - 1};
        int edges = 0;
        int differing = 0;
        for (int y = looked.top; y <= looked.bottom; ++y) {
            for (int x = looked.left; x <= looked.right; ++x) {
                const Pixel32 a = straight.Row32(y)[x];
                const Pixel32 b = apart.Row32(y)[x];
                edges += x > looked.left && std::abs(a.g - straight.Row32(y)[x - 1].g) > 60;
                differing += std::abs(a.r - b.r) > 12 || std::abs(a.g - b.g) > 12 || std::abs(a.b - b.b) > 12;
            }
        }
        if (!openGL) {
            EXPECT_GT(edges, 5000);
        }
        EXPECT_LT(differing, openGL ? looked.Width() * looked.Height() / 100 : edges / 20)
            << openGL << ": " << differing << " of " << edges;
    }
}

namespace {

/// A picture of `side` units across the panel, at `x` from its middle, in `color` but for its transparent left half
/// when `cut`.
ImageLayer* AddSquarePicture(VexoDoc& doc, const MediaFiles& files, const char* name, rgb_color color, float x,
                             float side, VexoLayer* in, bool cut = false) {
    QK_BaseImage pixels = SolidImage(64, 64, color);
    for (int y = 0; cut && y < pixels.Height(); ++y)
        std::fill_n(pixels.Row32(y), pixels.Width() / 2, Pixel32{0, 0, 0, 0});
    auto* layer = static_cast<ImageLayer*>(NewLayer(doc, LT_IMAGE, name, in));
    layer->SetSourceImage(files.Picture(name, pixels).c_str());
    const QK_BBox bounds = layer->Bounds(0);
    const float scale = side / (bounds.fMax.x - bounds.fMin.x);
    layer->fScale.SetValue(0, {scale, scale, 1});
    layer->fTranslation.SetValue(0, {x, 0, 0});
    return layer;
}

VexoLayer* EditViewTest::BlueMaskedByThePanelsShape(MediaFiles& files, float x, float side) {
    AddSquarePicture(*fDoc, files, "blue.png", {0, 0, 200, 255}, x, side, fPanel)->SetMaskingMode(MM_MASKED);
    return static_cast<GroupLayer*>(fPanel)->Layer(0);
}

/// The letters that `classify` gives the pixels across the middle row of a picture, at each twentieth of its width
/// but the middle one, where the view marks the camera's centre.
template <class Classify>
std::string AcrossTheMiddle(const QK_BaseImage& picture, Classify classify) {
    std::string seen;
    for (int step = 1; step < 20; ++step) {
        if (step != 10)
            seen += classify(picture.Row32(picture.Height() / 2)[picture.Width() * step / 20]);
    }
    return seen;
}

/// A group in `panel` that hides all but its mask, made by a green picture whose left half is transparent, 1.2
/// panels wide, which a blue picture `blueWidth` panels wide over it shows.
std::pair<GroupLayer*, ImageLayer*> AddCutOverBlue(VexoDoc& doc, const MediaFiles& files, VexoLayer* panel,
                                                   float blueWidth) {
    const float width = PlixUtils::PanelBounds(panel).fMax.x;
    auto* group = static_cast<GroupLayer*>(NewLayer(doc, LT_GROUP, "Masked", panel));
    ImageLayer* cut = AddSquarePicture(doc, files, "cut.png", {0, 200, 0, 255}, 0, width * 1.2f, group, true);
    AddSquarePicture(doc, files, "blue.png", {0, 0, 200, 255}, 0, width * blueWidth, group)->SetMaskingMode(MM_MASKED);
    group->SetGroupMask(GROUP_MASK_HIDE_ALL);
    return {group, cut};
}

template <class Classify>
std::string EditViewTest::SeenAcrossTheMiddleAsExported(bool openGL, const std::string& name, Classify classify,
                                                        bool showsBlue) {
    QK_BaseImage seen;
    QK_BaseImage exported;
    SeenAndExported(openGL, name, seen, exported);
    if (HasFatalFailure())
        return {};
    const std::string inExport = AcrossTheMiddle(exported, classify);
    const std::string inView = AcrossTheMiddle(seen, classify);
    if (showsBlue) {
        EXPECT_GE(std::ranges::count(inExport, 'B'), 2) << name << " " << inExport;
    }
    // Where the export's mask is about half open, the view may show it so too, through the art's coverage.
    for (size_t at = 0; at < inView.size(); ++at)
        EXPECT_TRUE(inExport[at] == '?' || inView[at] == inExport[at])
            << name << " " << at << ": " << inView << " against " << inExport;
    return inView;
}

}  // namespace

/// A picture whose left half is transparent makes a mask of its right half alone, seen or unseen, in either renderer
/// as in the export: OpenGL wrote the mask over the whole picture, so that what it masks showed over the transparent
/// half too.
TEST_F(EditViewTest, APictureMasksOnlyWithItsOpaquePart) {
    MediaFiles files;
    ImageLayer* cut = AddCutOverBlue(*fDoc, files, fPanel, 1.8f).second;
    const auto classify = [](Pixel32 pixel) {
        return pixel.b > 150 && pixel.r < 60 ? 'B' : pixel.g > 150 && pixel.r < 60 ? 'G' : '-';
    };
    for (const int mode : {MM_ADD_MASK_INVIS, MM_ADD_MASK}) {
        cut->SetMaskingMode(mode);
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            const std::string name = "edit_view_cut_mask_" + std::to_string(mode) + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            const std::string inExport = AcrossTheMiddle(exported, classify);
            ASSERT_GE(std::ranges::count(inExport, 'B'), 2) << name << " " << inExport;
            EXPECT_EQ(AcrossTheMiddle(seen, classify), inExport) << name;
        }
    }
}

namespace {

/// The view's and the export's red and blue at a share of the width along the middle row, or the row at a share
/// `down` of the height, agree within 8 levels.
void ExpectMiddleRowAlike(const QK_BaseImage& seen, const QK_BaseImage& exported, float at, const std::string& name,
                          float down = 0.5f) {
    const int x = int(float(seen.Width()) * at);
    const Pixel32 inView = seen.Row32(int(float(seen.Height()) * down))[x];
    const Pixel32 inExport = exported.Row32(int(float(exported.Height()) * down))[x];
    EXPECT_NEAR(inView.b, inExport.b, 8) << name << " at " << at;
    EXPECT_NEAR(inView.r, inExport.r, 8) << name << " at " << at;
}

/// What makes the mask in ArtAtPartOpacityMasksWhereTheExportMasksMostly.
enum class MaskArt { kPicture, kFill, kLine, kText, kFillInGroup, kMovie, kSoftPicture, kFillAndLine };

/// Green art in `group` over the middle of the panel, `width` across: a picture whose left half is transparent, a
/// box's fill, with its thick line or without, or a movie's frame over the right half, the thick line of a box about
/// the middle, or large letters. The layer whose masking mode and opacity the test sets.
VexoLayer* AddMaskArt(VexoDoc& doc, const MediaFiles& files, GroupLayer* group, MaskArt art, float width) {
    constexpr rgb_color kGreen = {0, 200, 0, 255};
    if (art == MaskArt::kPicture)
        return AddSquarePicture(doc, files, "cut.png", kGreen, 0, width * 0.6f, group, true);
    if (art == MaskArt::kSoftPicture)
        return AddSquarePicture(doc, files, "soft.png", {0, 200, 0, 90}, 0, width * 0.6f, group, true);
    if (art == MaskArt::kMovie) {
        auto* movie = static_cast<ImageLayer*>(NewLayer(doc, LT_IMAGE, "Movie", group));
        movie->SetSourceImage(files.Movie("green.mov", "color=c=0x00c800:s=32x32:r=24,trim=end_frame=24").c_str());
        const QK_BBox bounds = movie->Bounds(0);
        const float scale = width * 0.5f / (bounds.fMax.x - bounds.fMin.x);
        movie->fScale.SetValue(0, {scale, scale, 1});
        movie->fTranslation.SetValue(0, {width * 0.25f, 0, 0});
        return movie;
    }
    if (art == MaskArt::kText) {
        auto* text = static_cast<TextLayer*>(NewLayer(doc, LT_TEXT, "Words", group));
        InsertTextParams params = text->TextParams();
        params.fText = "HH";
        params.fFontName = "DejaVu Sans Bold";
        params.fFillCol = kGreen;
        params.fStroke = false;
        text->SetTextParams(&params);
        text->fScale.SetValue(0, {3, 3, 1});
        return text;
    }
    VexoLayer* holder = group;
    if (art == MaskArt::kFillInGroup)
        holder = NewLayer(doc, LT_GROUP, "Holder", group);
    VexoLayer* shapes = NewLayer(doc, LT_VECTOR, "Shapes", holder);
    const bool line = art == MaskArt::kLine;
    AddRectangleShape(*shapes->VectorMesh(), width * (line ? 0.7f : 0.5f), width * (line ? 0.7f : 0.5f), kGreen);
    M_Shape& shape = *shapes->VectorMesh()->GetShape(0);
    shape.fHasFill = !line;
    shape.fHasOutline = line || art == MaskArt::kFillAndLine;
    shape.fMyStyle.fLineCol.SetValue(0, kGreen);
    shape.fMyStyle.fLineWidth = 0.15f;
    if (!line)
        shapes->fTranslation.SetValue(0, {width * 0.25f, 0, 0});
    return holder == group ? shapes : holder;
}

}  // namespace

/// Art that adds to a mask or cuts it, seen or unseen, sets or clears the mask's bit in either renderer where its
/// alpha times its opacity, and those of the groups between it and the masked group, is at least half, as the
/// export's mask is more than half there: a picture, a shape's fill, a shape's line, text and a movie's frame. The
/// view tested a picture's alpha alone, and wrote the mask under the whole of a shape at any opacity, so that at 0.3
/// it showed in full what the export showed faintly. Shapes make the view draw in software, but for text, which the
/// OpenGL view draws from a picture of it.
TEST_F(EditViewTest, ArtAtPartOpacityMasksWhereTheExportMasksMostly) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    // The blue reaches past the frame, so that only the mask's edges are compared. The blue's share of a pixel, from
    // its blue over its red (grey and green have as much of each) and the group's opacity. Where the export's mask
    // is half open, either way is right for a one-bit mask.
    float groupOpacity = 1;
    const auto classify = [&](Pixel32 pixel) {
        const float blue = float(pixel.b - pixel.r) / groupOpacity;
        return blue > 101.5f ? 'B' : blue < 98.5f ? '-' : '?';
    };
    // The masked group's own opacity fades the mask's art and what it masks alike, and decides nothing.
    const struct {
        int fGroupMask, fMode;
        float fGroupOpacity;
    } modes[] = {
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, 1},          {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 1},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.4f}, {GROUP_MASK_SHOW_ALL, MM_SUB_MASK, 1},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, 1},
    };
    for (const MaskArt art :
         {MaskArt::kPicture, MaskArt::kFill, MaskArt::kLine, MaskArt::kText, MaskArt::kFillInGroup, MaskArt::kMovie}) {
        auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", fPanel));
        VexoLayer* maker = AddMaskArt(*fDoc, files, group, art, width);
        AddSquarePicture(*fDoc, files, "blue.png", {0, 0, 200, 255}, 0, width * 2.5f, group)->SetMaskingMode(MM_MASKED);
        for (const auto& test : modes) {
            for (const float opacity : {0.3f, 0.5f, 0.51f, 1.0f}) {
                group->SetGroupMask(test.fGroupMask);
                maker->SetMaskingMode(test.fMode);
                maker->fAlpha.SetValue(0, opacity);
                groupOpacity = test.fGroupOpacity;
                group->fAlpha.SetValue(0, groupOpacity);
                fDoc->Refresh();
                std::string inRenderers[2];
                for (const bool openGL : {false, true}) {
                    // Shapes make the view draw in software. A faint group is drawn into a picture in software, and
                    // text in it as shapes.
                    const bool drawnAsPicture = art == MaskArt::kPicture || art == MaskArt::kMovie ||
                                                (art == MaskArt::kText && groupOpacity == 1);
                    if (openGL && !drawnAsPicture)
                        continue;
                    const std::string name = "edit_view_faint_mask_art_" + std::to_string(int(art)) + "_" +
                                             std::to_string(test.fMode) + "_" + std::to_string(groupOpacity) + "_" +
                                             std::to_string(opacity) + (openGL ? "_gl" : "_software");
                    // Just over half, the mask shows the blue about as faint as the threshold; opaque, clearly.
                    const bool showsBlue = opacity == 1 || test.fGroupMask == GROUP_MASK_SHOW_ALL;
                    ASSERT_NO_FATAL_FAILURE(inRenderers[openGL] =
                                                SeenAcrossTheMiddleAsExported(openGL, name, classify, showsBlue));
                }
                if (!inRenderers[true].empty()) {
                    EXPECT_EQ(inRenderers[0], inRenderers[1]) << test.fMode << " " << opacity;
                }
            }
        }
        group->SetVisible(false);
    }
}

/// Art at part opacity that makes the mask of a masked group, seen or unseen, shows what the group masks in either
/// renderer as faintly as the export does, across the art and beside it: under half, the view's one-bit mask stayed
/// shut under it and showed none of it; from half on, it showed all of it. Art that cuts a mask that shows all showed
/// all under it below half, and nothing from half on; and so did a picture at full opacity whose own pixels are part
/// opaque. The group's own opacity fades the art and what it masks alike. Seen art whose line crosses its fill shows
/// them as one at its opacity, as the export does: the view showed the line over the fill, each at that opacity.
TEST_F(EditViewTest, FaintArtThatMakesAGroupsMaskShowsWhatItMasksAsTheExportDoes) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    for (const MaskArt art : {MaskArt::kPicture, MaskArt::kFill, MaskArt::kText, MaskArt::kFillInGroup,
                              MaskArt::kSoftPicture, MaskArt::kFillAndLine}) {
        auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", fPanel));
        VexoLayer* maker = AddMaskArt(*fDoc, files, group, art, width);
        AddSquarePicture(*fDoc, files, "blue.png", {0, 0, 200, 255}, 0, width * 2.5f, group)->SetMaskingMode(MM_MASKED);
        const struct {
            int fGroupMask, fMode;
            float fOpacity, fGroupOpacity;
        } looks[] = {{GROUP_MASK_HIDE_ALL, MM_ADD_MASK, 0.3f, 1},
                     {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.3f, 1},
                     {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.45f, 0.6f},
                     {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.7f, 1},
                     {GROUP_MASK_SHOW_ALL, MM_SUB_MASK, 0.3f, 1},
                     {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, 0.7f, 1},
                     {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, 1, 1}};
        for (const auto& look : looks) {
            // Opaque, only a picture's own alphas are faint.
            if (look.fOpacity == 1 && art != MaskArt::kSoftPicture)
                continue;
            group->SetGroupMask(look.fGroupMask);
            maker->SetMaskingMode(look.fMode);
            maker->fAlpha.SetValue(0, look.fOpacity);
            group->fAlpha.SetValue(0, look.fGroupOpacity);
            fDoc->Refresh();
            for (const bool openGL : {false, true}) {
                // Shapes make the view draw in software, and text in a faint group is drawn as shapes.
                const bool drawnAsPicture = art == MaskArt::kPicture || art == MaskArt::kSoftPicture ||
                                            (art == MaskArt::kText && look.fGroupOpacity == 1);
                if (openGL && !drawnAsPicture)
                    continue;
                const std::string name = "edit_view_faint_group_mask_" + std::to_string(int(art)) + "_" +
                                         std::to_string(look.fMode) + "_" + std::to_string(look.fOpacity) + "_" +
                                         std::to_string(look.fGroupOpacity) + (openGL ? "_gl" : "_software");
                QK_BaseImage seen;
                QK_BaseImage exported;
                ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
                // Beside the art, and over it.
                for (const float at : {0.4f, 0.62f, 0.7f})
                    ExpectMiddleRowAlike(seen, exported, at, name);
                // Where the line's inner half crosses the fill, below the view's mark of the camera's centre.
                if (art == MaskArt::kFillAndLine)
                    ExpectMiddleRowAlike(seen, exported, 0.48f, name, 0.6f);
            }
        }
        group->SetVisible(false);
    }
}

namespace {

/// Two vector layers of green boxes in `group`, side by side, overlapping about the middle of the right half, and a
/// blue picture after them that the group masks, reaching past the frame; with `interleaved`, a red one such as that
/// between them.
std::array<VexoLayer*, 2> AddSideBySideArt(VexoDoc& doc, const MediaFiles& files, GroupLayer* group, float width,
                                           bool interleaved) {
    std::array<VexoLayer*, 2> layers{};
    for (int index = 0; index < 2; ++index) {
        layers[index] = NewLayer(doc, LT_VECTOR, index == 0 ? "First" : "Second", group);
        AddRectangleShape(*layers[index]->VectorMesh(), width * 0.3f, width * 0.5f, {0, 200, 0, 255});
        layers[index]->fTranslation.SetValue(0, {width * (index == 0 ? 0.05f : 0.25f), 0, 0});
        if (index == 0 && interleaved)
            AddSquarePicture(doc, files, "red.png", {200, 0, 0, 255}, 0, width * 2.5f, group)
                ->SetMaskingMode(MM_MASKED);
    }
    AddSquarePicture(doc, files, "blue.png", {0, 0, 200, 255}, 0, width * 2.5f, group)->SetMaskingMode(MM_MASKED);
    return layers;
}

}  // namespace

void EditViewTest::ExpectGroupMaskRowsAlike(bool interleaved, const std::string& prefix,
                                            std::span<const GroupMaskRow> rows, std::span<const float> points) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", fPanel));
    const std::array<VexoLayer*, 2> layers = AddSideBySideArt(*fDoc, files, group, width, interleaved);
    for (const GroupMaskRow& row : rows) {
        group->SetGroupMask(row.fGroupMask);
        layers[0]->SetMaskingMode(row.fFirst);
        layers[0]->fAlpha.SetValue(0, row.fFirstOpacity);
        layers[1]->SetMaskingMode(row.fSecond);
        layers[1]->fAlpha.SetValue(0, row.fSecondOpacity);
        fDoc->Refresh();
        // Shapes make the view draw in software.
        const std::string name = prefix + std::to_string(row.fGroupMask) + "_" + std::to_string(row.fFirst) + "_" +
                                 std::to_string(row.fFirstOpacity) + "_" + std::to_string(row.fSecond) + "_" +
                                 std::to_string(row.fSecondOpacity);
        QK_BaseImage seen;
        QK_BaseImage exported;
        ASSERT_NO_FATAL_FAILURE(SeenAndExported(false, name, seen, exported));
        for (const float at : points)
            ExpectMiddleRowAlike(seen, exported, at, name);
    }
}

/// Two faint layers that make a masked group's mask, one after the other, show what the group masks in either
/// renderer as the export does, their coverages summed where the second adds to the mask and taken away where it cuts
/// it: the view's one-bit mask stayed shut under both. A layer that clears the mask before it adds to it leaves only
/// its own coverage, over a mask that hid all or showed all: the view took the one-bit mask there, which stayed shut
/// under a faint layer, and open under the first layer that the second one cleared away.
TEST_F(EditViewTest, TwoLayersThatMakeAGroupsMaskShowWhatItMasksAsTheExportDoes) {
    const GroupMaskRow rows[] = {
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_ADD_MASK_INVIS, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_ADD_MASK, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_SUB_MASK_INVIS, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 1, MM_CLEAR_ADD_MASK_INVIS, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_CLEAR_ADD_MASK, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_CLEAR_ADD_MASK_INVIS, 0.35f, MM_SUB_MASK_INVIS, 0.35f},
        {GROUP_MASK_SHOW_ALL, MM_CLEAR_ADD_MASK_INVIS, 0.35f, MM_ADD_MASK_INVIS, 0.35f},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, 1, MM_CLEAR_ADD_MASK_INVIS, 0.35f},
    };
    const float points[] = {0.4f, 0.55f, 0.62f, 0.7f, 0.8f};
    ExpectGroupMaskRowsAlike(false, "edit_view_two_layer_mask_", rows, points);
}

/// Art that makes a masked group's mask after layers that it masks shows what comes after it in either renderer as the
/// export does, through the mask as it stands there, and what came before through the mask as it stood then: a red
/// picture masked by the first layer, then the second layer, then a blue picture masked by both. The view took the
/// one-bit mask, shut under a faint layer, and so also where an opaque layer clears the mask after a faint one.
TEST_F(EditViewTest, ArtThatMakesAGroupsMaskAfterWhatItMasksShowsTheLaterLayersAsTheExportDoes) {
    const GroupMaskRow rows[] = {
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_ADD_MASK_INVIS, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 1, MM_ADD_MASK_INVIS, 0.35f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_SUB_MASK_INVIS, 1},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, 0.35f, MM_ADD_MASK, 0.5f},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_CLEAR_ADD_MASK_INVIS, 1},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, 0.35f, MM_CLEAR_ADD_MASK, 1},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, 0.35f, MM_CLEAR_ADD_MASK_INVIS, 1},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, 0.35f, MM_SUB_MASK_INVIS, 0.35f},
    };
    const float points[] = {0.3f, 0.4f, 0.55f, 0.62f, 0.7f, 0.8f};
    ExpectGroupMaskRowsAlike(true, "edit_view_interleaved_mask_", rows, points);
}

namespace {

/// A green round 64 pixels across whose edge goes from opaque to clear over two of its pixels, as a cut-out's
/// smoothed edge does.
QK_BaseImage SmoothedRound() {
    QK_BaseImage round = SolidImage(64, 64, {0, 200, 0, 255});
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float alpha = std::clamp((30 - std::hypot(float(x) - 31.5f, float(y) - 31.5f)) / 2, 0.0f, 1.0f);
            Pixel32& pixel = round.Row32(y)[x];
            pixel = Pixel32::FromWord(MulAlphaWord(uint8_t(alpha * 255), pixel.Word()));
        }
    }
    return round;
}

/// The blue's share of each pixel along a row just below the middle, 0 to about 200, from its blue over its red: the
/// view marks the camera's centre with a cross, whose upright line is left out.
std::vector<int> BlueBelowTheMiddle(const QK_BaseImage& picture) {
    constexpr int kBelow = 6;
    constexpr int kCrossHalfWidth = 2;
    std::vector<int> blue;
    const Pixel32* row = picture.Row32(picture.Height() / 2 + kBelow);
    for (int x = 0; x < picture.Width(); ++x) {
        if (std::abs(x - picture.Width() / 2) > kCrossHalfWidth)
            blue.push_back(row[x].b - row[x].r);
    }
    return blue;
}

}  // namespace

/// A picture whose edge is smoothed over two of its pixels, making a masked group's mask, takes the view's one-bit
/// mask where it is shown about a view pixel to each of its own, as an opaque shape's smoothed edge does, and shows
/// what it masks through its coverage, blended as in the export, where it is shown five times as large: any part
/// opaque pixel sent it through its coverage, drawn in software, which made the OpenGL view three times slower. There
/// the coverage mixes the picture's pixels as the export does, unless the picture is sampled at its nearest: the view
/// took each view pixel's nearest, and showed the ramp in two steps.
TEST_F(EditViewTest, APictureMaskSmoothedAtTheEdgeBlendsWhereTheViewShowsItsEdgeWide) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", fPanel));
    group->SetGroupMask(GROUP_MASK_HIDE_ALL);
    auto* round = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "round.png", group));
    round->SetSourceImage(files.Picture("round.png", SmoothedRound()).c_str());
    round->SetMaskingMode(MM_ADD_MASK_INVIS);
    AddSquarePicture(*fDoc, files, "blue.png", {0, 0, 200, 255}, 0, width * 2.5f, group)->SetMaskingMode(MM_MASKED);
    // About a view pixel to each of the picture's.
    constexpr float kRoundScale = 1.3f;
    // A picture that the export samples at its nearest pixels shows its steps in both.
    const struct {
        float fEnlarged;
        int fSampling;
    } looks[] = {{1, SM_BILINEAR}, {5, SM_BILINEAR}, {5, SM_NEAREST}};
    for (const auto& [enlarged, sampling] : looks) {
        round->fScale.SetValue(0, {kRoundScale * enlarged, kRoundScale * enlarged, 1});
        round->SetSamplingMode(sampling);
        fDoc->Refresh();
        SeenAndExportedByBoth(
            "edit_view_smoothed_round_" + std::to_string(int(enlarged)) + "_" + std::to_string(sampling),
            [&](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& name) {
                const std::vector<int> inView = BlueBelowTheMiddle(seen);
                const std::vector<int> inExport = BlueBelowTheMiddle(exported);
                const auto opened = [](const std::vector<int>& blue) {
                    return std::ranges::count_if(blue, [](int share) { return share > 100; });
                };
                const auto blended = [](const std::vector<int>& blue) {
                    return std::ranges::count_if(blue, [](int share) { return share > 20 && share < 180; });
                };
                EXPECT_NEAR(opened(inView), opened(inExport), 3) << name;
                if (enlarged == 1) {
                    EXPECT_EQ(blended(inView), 0) << name;
                    return;
                }
                // Ten view pixels of ramp at each side.
                EXPECT_GE(blended(inExport), 16) << name;
                EXPECT_GE(blended(inView), blended(inExport) - 4) << name;
                const auto total = [](const std::vector<int>& blue) {
                    return std::accumulate(blue.begin(), blue.end(), 0);
                };
                EXPECT_NEAR(total(inView), total(inExport), total(inExport) / 50) << name;
                // Steps of the picture's nearest pixels may start a view pixel apart.
                int off = 0;
                for (size_t x = 0; x < std::min(inView.size(), inExport.size()); ++x)
                    off += inExport[x] > 20 && inExport[x] < 180 && std::abs(inView[x] - inExport[x]) > 24;
                EXPECT_LE(off, sampling == SM_NEAREST ? 4 : 0) << name;
            });
    }
}

/// A panel's shape at part opacity masks what the panel holds in either renderer as the export does, and both
/// renderers alike: the OpenGL view wrote the stencil under the whole shape at any opacity, as the software view wrote
/// its mask.
TEST_F(EditViewTest, APanelsShapeAtPartOpacityMasksWhereTheExportMasksMostly) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    VexoLayer* shape = BlueMaskedByThePanelsShape(files, 0, width * 2.5f);
    // The blue's share of a pixel, as above; the panel's faint fill under it takes a few levels off.
    const auto classify = [](Pixel32 pixel) {
        const int blue = pixel.b - pixel.r;
        return blue > 110 ? 'B' : blue < 90 ? '-' : '?';
    };
    for (const float opacity : {0.3f, 0.5f, 0.51f, 1.0f}) {
        shape->fAlpha.SetValue(0, opacity);
        fDoc->Refresh();
        std::string inRenderers[2];
        for (const bool openGL : {false, true}) {
            const std::string name =
                "edit_view_faint_panel_shape_" + std::to_string(opacity) + (openGL ? "_gl" : "_software");
            ASSERT_NO_FATAL_FAILURE(inRenderers[openGL] =
                                        SeenAcrossTheMiddleAsExported(openGL, name, classify, opacity == 1));
        }
        EXPECT_EQ(inRenderers[0], inRenderers[1]) << opacity;
    }
}

/// What a panel holds shows in either renderer at the opacity of the panel's shape, as the export shows it, where the
/// shape is part opaque by its layer's opacity or by its fill's alpha: under half, the view's one-bit mask stayed shut
/// there, and the panel showed its fill and none of its contents; from half on, it showed them whole.
TEST_F(EditViewTest, APanelAtPartOpacityShowsWhatItHoldsAsTheExportDoes) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x;
    VexoLayer* shape = BlueMaskedByThePanelsShape(files, width * 0.3f, width * 0.8f);
    M_Style& style = shape->VectorMesh()->GetShape(0)->fMyStyle;
    style.fDefineFillCol = true;
    const rgb_color fill = style.fFillCol.value;
    // The panel's own opacity draws it apart as one picture, in which the faint shape's picture lies.
    const struct {
        float fLayerOpacity;
        uint8_t fFillAlpha;
        float fPanelOpacity;
    } looks[] = {{0.3f, 255, 1},    {0.1f, 255, 1}, {0.45f, 255, 1}, {1, 90, 1},        {0.6f, 100, 1},
                 {0.3f, 255, 0.6f}, {0.6f, 255, 1}, {1, 200, 1},     {0.85f, 255, 0.6f}};
    for (const auto& look : looks) {
        shape->fAlpha.SetValue(0, look.fLayerOpacity);
        fPanel->fAlpha.SetValue(0, look.fPanelOpacity);
        style.fFillCol.SetValue(0, rgb_color{fill.r, fill.g, fill.b, look.fFillAlpha});
        fDoc->Refresh();
        const std::string name = "edit_view_faint_panel_" + std::to_string(look.fLayerOpacity) + "_" +
                                 std::to_string(look.fFillAlpha) + "_" + std::to_string(look.fPanelOpacity);
        SeenAndExportedByBoth(name,
                              [](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                                  // The blue's share of the middle of the picture, and of the panel's fill beside it.
                                  for (const float at : {0.35f, 0.65f, 0.85f})
                                      ExpectMiddleRowAlike(seen, exported, at, shot);
                              });
    }
}

/// A panel's shape followed by a layer that adds to its mask shows what the panel holds in either renderer as the
/// export does, where the shape or that layer is part opaque: the view took the one-bit mask there, which showed the
/// part under a faint layer not at all, and that under a faint shape whole. The layer reaches out of the panel's shape.
TEST_F(EditViewTest, APanelsShapeAndALayerAddingToItsMaskShowWhatThePanelHoldsAsTheExportDoes) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    VexoLayer* shape = static_cast<GroupLayer*>(fPanel)->Layer(0);
    ImageLayer* adding =
        AddSquarePicture(*fDoc, files, "cut.png", {0, 200, 0, 255}, width * 0.3f, width * 0.8f, fPanel, true);
    AddSquarePicture(*fDoc, files, "blue.png", {0, 0, 200, 255}, 0, width * 2.5f, fPanel)->SetMaskingMode(MM_MASKED);
    const struct {
        float fShapeOpacity, fAddingOpacity;
        int fMode;
    } looks[] = {{1, 0.35f, MM_ADD_MASK_INVIS},
                 {0.6f, 1, MM_ADD_MASK_INVIS},
                 {1, 0.35f, MM_ADD_MASK},
                 {0.6f, 0.35f, MM_CLEAR_ADD_MASK_INVIS}};
    for (const auto& look : looks) {
        shape->fAlpha.SetValue(0, look.fShapeOpacity);
        adding->fAlpha.SetValue(0, look.fAddingOpacity);
        adding->SetMaskingMode(look.fMode);
        fDoc->Refresh();
        const std::string name = "edit_view_panel_adding_" + std::to_string(look.fShapeOpacity) + "_" +
                                 std::to_string(look.fAddingOpacity) + "_" + std::to_string(look.fMode);
        SeenAndExportedByBoth(name,
                              [](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                                  // In the panel beside the layer, in both, and out of the panel under the layer.
                                  for (const float at : {0.3f, 0.45f, 0.62f, 0.8f, 0.9f})
                                      ExpectMiddleRowAlike(seen, exported, at, shot);
                              });
    }
}

/// A panel whose border is part opaque shows what it holds through the border's outer half in either renderer, as the
/// export does, whose mask takes the border's line with the shape's fill: the view left the line out of the mask and
/// showed the page's background there, under the line.
TEST_F(EditViewTest, APanelShowsWhatItHoldsThroughItsBorderAtPartOpacity) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x * 2;
    VexoLayer* shape = BlueMaskedByThePanelsShape(files, 0, width * 2.5f);
    M_Style& style = shape->VectorMesh()->GetShape(0)->fMyStyle;
    style.fDefineLineCol = true;
    const rgb_color line = style.fLineCol.value;
    // By the shape layer's opacity, or by the line's own alpha over an opaque fill.
    const struct {
        float fLayerOpacity;
        uint8_t fLineAlpha;
    } looks[] = {{0.3f, 255}, {0.6f, 255}, {1, 128}};
    const rgb_color background = fDoc->BackCol();
    for (const auto& look : looks) {
        shape->fAlpha.SetValue(0, look.fLayerOpacity);
        style.fLineCol.SetValue(0, rgb_color{line.r, line.g, line.b, look.fLineAlpha});
        fDoc->Refresh();
        const std::string name =
            "edit_view_part_border_" + std::to_string(look.fLayerOpacity) + "_" + std::to_string(look.fLineAlpha);
        SeenAndExportedByBoth(
            name, [&](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                // The border's outer half: a pixel in from where the export's middle row first darkens, on either side.
                const Pixel32* row = exported.Row32(exported.Height() / 2);
                const auto darker = [&](int x) { return row[x].r + 20 < background.r; };
                int left = 0;
                while (left < exported.Width() / 2 && !darker(left))
                    ++left;
                int right = exported.Width() - 1;
                while (right > exported.Width() / 2 && !darker(right))
                    --right;
                ASSERT_LT(left, exported.Width() / 3) << shot;
                ASSERT_GT(right, exported.Width() * 2 / 3) << shot;
                for (const int x : {left + 1, right - 1}) {
                    const Pixel32 inView = seen.Row32(seen.Height() / 2)[x];
                    EXPECT_GT(row[x].b, row[x].r + 15) << shot << " at " << x;  // The blue shows through.
                    EXPECT_NEAR(inView.r, row[x].r, 8) << shot << " at " << x;
                    EXPECT_NEAR(inView.b, row[x].b, 8) << shot << " at " << x;
                }
            });
    }
}

namespace {

/// A fill near white and a black line a twentieth of a unit wide, as a panel's shape looks in the tests of its line.
void GiveLightFillAndThickLine(M_Style& style) {
    style.fDefineFillCol = true;
    style.fFillCol.SetValue(0, rgb_color{250, 250, 250, 255});
    style.fDefineLineCol = true;
    style.fLineCol.SetValue(0, rgb_color{0, 0, 0, 255});
    style.fDefineLineWidth = true;
    style.fLineWidth = 0.05f;
}

}  // namespace

VexoLayer* EditViewTest::PanelShapeOverBlue(MediaFiles& files, bool allMasked, float redSide) {
    StartAgain();
    const QK_BBox bounds = PlixUtils::PanelBounds(fPanel);
    VexoLayer* shape = BlueMaskedByThePanelsShape(files, 0, (bounds.fMax.x - bounds.fMin.x) * 2.5f);
    if (!allMasked)
        AddSquarePicture(*fDoc, files, "red.png", {200, 0, 0, 255}, 0, redSide, fPanel)->SetMaskingMode(MM_NOTMASKED);
    GiveLightFillAndThickLine(shape->VectorMesh()->GetShape(0)->fMyStyle);
    return shape;
}

/// A panel's shape at part opacity with a fill and a thick line, in a panel that also holds a layer not masked, shows
/// its line over its fill in either renderer as the export does, the two as one picture at the shape's opacity: the
/// view laid the line on the fill, each at that opacity, and its inner half showed the fill through it. What the panel
/// holds, where it reaches over the border, stays under the line, which the mask leaves out: the view laid it over the
/// line's inner half.
TEST_F(EditViewTest, APanelsShapeAtPartOpacityShowsItsLineOverItsFillAsOnePictureInAPanelNotAllMasked) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x;
    const rgb_color background = fDoc->BackCol();
    // The masked picture's width, in panels: inside the panel, or reaching over its border.
    for (const float across : {0.25f, 2.5f}) {
        StartAgain();
        MediaFiles files;
        VexoLayer* shape = BlueMaskedByThePanelsShape(files, 0, width * 2 * across);
        AddSquarePicture(*fDoc, files, "red.png", {200, 0, 0, 255}, 0, width * 0.2f, fPanel)
            ->SetMaskingMode(MM_NOTMASKED);
        GiveLightFillAndThickLine(shape->VectorMesh()->GetShape(0)->fMyStyle);
        for (const float opacity : {0.3f, 0.6f}) {
            shape->fAlpha.SetValue(0, opacity);
            fDoc->Refresh();
            const std::string name =
                "edit_view_panel_line_over_fill_" + std::to_string(opacity) + "_" + std::to_string(across);
            SeenAndExportedByBoth(
                name, [&](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                    // Across the line on the left, from where the export's middle row first darkens to where it is
                    // lightest inside, over the fill, and on past the line's inner edge over the masked picture that
                    // reaches under it, leaving out the pixels at the edge.
                    const Pixel32* row = exported.Row32(exported.Height() / 2);
                    int left = 0;
                    while (left < exported.Width() / 2 && row[left].r + 10 >= background.r)
                        ++left;
                    int edge = left + 2;
                    while (edge < exported.Width() / 2 && std::abs(row[edge].r - row[left + 2].r) <= 10)
                        ++edge;
                    int inside = edge;
                    while (inside < edge + 12 && row[inside].r <= background.r)
                        ++inside;
                    ASSERT_LT(left, exported.Width() / 3) << shot;
                    ASSERT_GT(edge - left, 6) << shot;
                    for (int x = left + 2; x < inside - 2; ++x) {
                        const Pixel32 inView = seen.Row32(seen.Height() / 2)[x];
                        if (std::abs(x - edge) < 2)
                            continue;
                        EXPECT_NEAR(inView.r, row[x].r, 8) << shot << " at " << x;
                        EXPECT_NEAR(inView.b, row[x].b, 8) << shot << " at " << x;
                    }
                });
        }
    }
}

/// A panel's shape at part opacity whose second shape's fill lies over the first shape's line shows what the panel
/// holds under that fill in either renderer, as the export does, whose mask takes each shape's fill and line in drawing
/// order: the view cut every line out of all the fills, which left the panel shut there. In a panel not all masked the
/// lines stay out of the mask; in one all masked they are in it. The second fill opaque, or itself half transparent.
TEST_F(EditViewTest, APanelShowsWhatItHoldsUnderAFillOverAnEarlierShapesLine) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    const QK_BBox bounds = PlixUtils::PanelBounds(fPanel);
    const float width = bounds.fMax.x - bounds.fMin.x;
    const float height = bounds.fMax.y - bounds.fMin.y;
    const struct {
        bool fAllMasked;
        uint8_t fSecondAlpha;
    } looks[] = {{false, 255}, {true, 255}, {false, 128}, {true, 128}};
    for (const auto& [allMasked, secondAlpha] : looks) {
        MediaFiles files;
        VexoLayer* shape = PanelShapeOverBlue(files, allMasked, width * 0.1f);
        M_Mesh& mesh = *shape->VectorMesh();
        // Across the first shape's left line, its own line well out of the way of the first's.
        AddRectangleShape(mesh, width * 0.3f, height * 0.3f, {192, 192, 192, secondAlpha},
                          {bounds.fMin.x, (bounds.fMin.y + bounds.fMax.y) / 2});
        for (const float opacity : {0.3f, 0.6f}) {
            shape->fAlpha.SetValue(0, opacity);
            fDoc->Refresh();
            const std::string name = std::string("edit_view_fill_over_line_") +
                                     (allMasked ? "all_masked_" : "not_all_masked_") + std::to_string(secondAlpha) +
                                     "_" + std::to_string(opacity);
            SeenAndExportedByBoth(
                name, [&](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                    // Along the middle row over the left part of the panel, across both shapes' lines and fills,
                    // leaving out the pixels at an edge, which the view draws without smoothing.
                    const Pixel32* row = exported.Row32(exported.Height() / 2);
                    const Pixel32* inView = seen.Row32(seen.Height() / 2);
                    int compared = 0;
                    for (int x = 1; x < exported.Width() / 3; ++x) {
                        if (std::abs(row[x].r - row[x - 1].r) > 4 || std::abs(row[x].r - row[x + 1].r) > 4)
                            continue;
                        ++compared;
                        EXPECT_NEAR(inView[x].r, row[x].r, 8) << shot << " at " << x;
                        EXPECT_NEAR(inView[x].b, row[x].b, 8) << shot << " at " << x;
                    }
                    EXPECT_GT(compared, exported.Width() / 4) << shot;
                });
        }
    }
}

/// A panel's shape at part opacity with smaller shapes in it, drawn after it and each outlined and filled, or only
/// outlined, or only filled, one of them over the panel's edge, or many that overlap one another, shows what it holds
/// as the export does in either renderer, in a panel all masked or not: the view takes the shapes in runs, each
/// ending at a line that a later fill may cover.
TEST_F(EditViewTest, APanelWithShapesInItsShapeLayerShowsWhatItHoldsAsTheExport) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    const QK_BBox bounds = PlixUtils::PanelBounds(fPanel);
    const float width = bounds.fMax.x - bounds.fMin.x;
    const float height = bounds.fMax.y - bounds.fMin.y;
    const struct {
        const char* fName;
        int fCount;
        bool fFilled, fOutlined, fLastOverTheEdge;
    } looks[] = {{"outlined", 3, false, true, false},
                 {"filled", 3, true, false, false},
                 {"over_the_edge", 3, true, true, true},
                 {"many", 12, true, true, false}};
    for (const auto& look : looks) {
        for (const bool allMasked : {false, true}) {
            MediaFiles files;
            VexoLayer* shape = PanelShapeOverBlue(files, allMasked, width * 0.05f);
            M_Mesh& mesh = *shape->VectorMesh();
            for (int i = 0; i < look.fCount; ++i) {
                const bool overTheEdge = look.fLastOverTheEdge && i == look.fCount - 1;
                const float x = overTheEdge ? bounds.fMax.x : bounds.fMin.x + width * (0.15f + 0.6f * i / look.fCount);
                AddRectangleShape(mesh, width * 0.08f, height * 0.3f, {160, 160, 160, 255},
                                  {x, (bounds.fMin.y + bounds.fMax.y) / 2});
                M_Shape& added = *mesh.GetShape(mesh.GetNumShapes() - 1);
                added.fMyStyle.fDefineLineWidth = true;
                added.fMyStyle.fLineWidth = 0.03f;
                added.fHasFill = look.fFilled;
                added.fHasOutline = look.fOutlined;
            }
            shape->fAlpha.SetValue(0, 0.3f);
            fDoc->Refresh();
            const std::string name =
                std::string("edit_view_shapes_in_panel_") + look.fName + (allMasked ? "_all_masked" : "_not_all");
            SeenAndExportedByBoth(
                name, [&](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                    // Across the panel and its shapes, below the current layer's axis cross and short of the
                    // frame's last column, leaving out the pixels at an edge, which the view draws without
                    // smoothing.
                    const int y = exported.Height() / 2 + 20;
                    const int axis = seen.Width() / 2;
                    const Pixel32* row = exported.Row32(y);
                    const Pixel32* inView = seen.Row32(y);
                    const auto edge = [&](int x) {
                        return std::abs(row[x].r - row[x - 1].r) > 4 || std::abs(row[x].r - row[x + 1].r) > 4 ||
                               std::abs(row[x].b - row[x - 1].b) > 4 || std::abs(row[x].b - row[x + 1].b) > 4;
                    };
                    int compared = 0;
                    for (int x = 1; x + 2 < exported.Width(); ++x) {
                        if (edge(x) || std::abs(x - axis) < 3)
                            continue;
                        ++compared;
                        EXPECT_NEAR(inView[x].r, row[x].r, 8) << shot << " at " << x;
                        EXPECT_NEAR(inView[x].b, row[x].b, 8) << shot << " at " << x;
                    }
                    EXPECT_GT(compared, exported.Width() / 2) << shot;
                });
        }
    }
}

/// While the layers outside the selection are greyed, a picture is greyed in either renderer, whether the panel masks
/// it or not, at part opacity too, and the selected one keeps its colours: the masked picture fill kept the picture's
/// colours in the software view, and the OpenGL view greyed no picture at all.
TEST_F(EditViewTest, PicturesOutsideTheSelectionAreGreyedInEitherRendererMaskedOrNot) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality | LDQ_GRAY_UNSELECTED);
    MediaFiles files;
    const float width = PlixUtils::PanelBounds(fPanel).fMax.x;
    const float side = width / 4;
    const auto add = [&](const char* name, float x, int masking) {
        VexoLayer* layer = AddSquarePicture(*fDoc, files, name, {200, 0, 0, 255}, x, side, fPanel);
        layer->SetMaskingMode(masking);
        return layer;
    };
    VexoLayer* masked = add("masked.png", -width / 2, MM_MASKED);
    VexoLayer* free = add("free.png", width / 2, MM_NOTMASKED);
    VexoLayer* faded = add("faded.png", width / 6, MM_NOTMASKED);
    faded->fAlpha.SetValue(0, 0.5f);
    VexoLayer* selected = add("selected.png", -width / 6, MM_MASKED);
    fDoc->SetSelLayer(selected);
    fDoc->Refresh();
    // The grey of the picture's red, three quarters of the way to the view's background colour.
    const Pixel32 greyed = MixColors(192, Pixel32::FromColor(VexoGlobals::BackCol), {255, 66, 66, 66});
    // Clear of the selected layer's axis cross.
    const std::pair<VexoLayer*, QK_Vector2> places[] = {
        {masked, {-width / 2, 0}}, {free, {width / 2, 0}}, {faded, {width / 6, 0}}, {selected, {-width / 6, side / 4}}};
    std::array<std::vector<Pixel32>, 2> seen;
    for (const bool openGL : {false, true}) {
        const std::string shot = std::string("edit_view_greyed_pictures") + (openGL ? "_gl" : "_software");
        Show(openGL);
        SwitchTo(PLIX_VIEW_DIRECTOR);
        SaveScreenshot(fView->Window(), shot);
        ASSERT_EQ(fView->IsGLViewValid(), openGL);
        QK_BaseImage picture;
        fView->CapturePixels(picture, false);
        for (const auto& [layer, point] : places) {
            const QK_Point place = Seen(*fPanel, point);
            seen[openGL].push_back(picture.Row32(place.y)[place.x]);
        }
        fView->Window()->CloseWindow();
    }
    for (const bool openGL : {false, true}) {
        for (size_t i = 0; i < std::size(places); ++i) {
            const VexoLayer* layer = places[i].first;
            const Pixel32 pixel = seen[openGL][i];
            const Pixel32 expected = layer == selected ? Pixel32{255, 200, 0, 0} : layer == faded ? seen[0][i] : greyed;
            const std::string what = std::string(layer->Name()) + (openGL ? ", OpenGL" : ", software");
            EXPECT_NEAR(pixel.r, expected.r, 3) << what;
            EXPECT_NEAR(pixel.g, expected.g, 3) << what;
            EXPECT_NEAR(pixel.b, expected.b, 3) << what;
        }
    }
    // Half way between the grey and the panel's fill.
    EXPECT_LT(std::abs(seen[0][2].r - seen[0][2].b), 15);
    EXPECT_LT(seen[0][2].r, (greyed.r + 255) / 2);
}

/// A panel whose shape layer holds a second shape shows what it holds under that shape in either renderer, as the
/// export does: the view drew the second shape's fill again on top with the border and covered the panel's contents,
/// and where the first shape is faint it laid all of them on at the first shape's opacity. Where one of the shapes is
/// fainter than half, what the panel holds shows through each shape's own coverage, summed where they overlap, as the
/// export's mask takes them: the view showed it fainter where two faint shapes overlap, and left a faint shape beside
/// an opaque one shut.
TEST_F(EditViewTest, APanelShowsWhatItHoldsUnderEachShapeOfItsShapeLayer) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const QK_BBox bounds = PlixUtils::PanelBounds(fPanel);
    const float width = bounds.fMax.x - bounds.fMin.x;
    const float height = bounds.fMax.y - bounds.fMin.y;
    VexoLayer* shape = BlueMaskedByThePanelsShape(files, 0, width * 2.5f);
    M_Mesh& mesh = *shape->VectorMesh();
    M_Style& style = mesh.GetShape(0)->fMyStyle;
    style.fDefineFillCol = true;
    const rgb_color fill = style.fFillCol.value;
    // The second shape lies over the first in the right half of the panel, opaque or as faint as the first.
    const QK_Vector2 middle((bounds.fMin.x + bounds.fMax.x) / 2, (bounds.fMin.y + bounds.fMax.y) / 2);
    AddRectangleShape(mesh, width * 0.4f, height * 0.6f, {192, 192, 192, 255}, middle + QK_Vector2(width / 4, 0));
    M_Shape& second = *mesh.GetShape(1);
    // A second shape filled clear masks nothing, nor one hidden in the view, and either leaves a faint first shape
    // its faint mask there. The export's mask still takes a hidden shape, as hiding is for editing only.
    const struct {
        uint8_t fFirstAlpha, fSecondAlpha;
        bool fSecondHidden;
    } looks[] = {{255, 255, false}, {60, 255, false}, {200, 60, false},
                 {60, 60, false},   {60, 0, false},   {60, 255, true}};
    for (const auto& look : looks) {
        style.fFillCol.SetValue(0, rgb_color{fill.r, fill.g, fill.b, look.fFirstAlpha});
        second.fMyStyle.fFillCol.SetValue(0, rgb_color{192, 192, 192, look.fSecondAlpha});
        second.fHidden = look.fSecondHidden;
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            const std::string name = "edit_view_two_shape_panel_" + std::to_string(look.fFirstAlpha) + "_" +
                                     std::to_string(look.fSecondAlpha) + (look.fSecondHidden ? "_hidden" : "") +
                                     (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            // Under the first shape alone, and under both, where the export's mask is more open than either.
            for (const float at : {0.3f, 0.64f}) {
                if (at > 0.5f && look.fSecondHidden)
                    continue;
                ExpectMiddleRowAlike(seen, exported, at, name);
            }
        }
    }
}

/// A group at part opacity that adds to the mask of the masked group around it, cuts it, or clears it first, shows in
/// either renderer as one faint picture, as in the export: a green picture over a red one in it, and the red not
/// showing through the green, where the view drew each faint.
TEST_F(EditViewTest, AGroupAtPartOpacityThatShapesTheMaskShowsAsOnePicture) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float half = PlixUtils::PanelBounds(fPanel).fMax.x / 2;
    auto* masked = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Masked", fPanel));
    auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Group", masked));
    AddSquarePicture(*fDoc, files, "red.png", {200, 0, 0, 255}, -half, half * 1.6f, group);
    AddSquarePicture(*fDoc, files, "green.png", {0, 200, 0, 255}, -half, half * 0.8f, group);
    // Beside the group, so that only its own picture is compared.
    AddSquarePicture(*fDoc, files, "blue.png", {0, 0, 200, 255}, half, half * 1.2f, masked)->SetMaskingMode(MM_MASKED);
    group->fAlpha.SetValue(0, 0.5f);
    const struct {
        int fMask, fMode;
    } cases[] = {
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK},
        {GROUP_MASK_HIDE_ALL, MM_CLEAR_ADD_MASK},
    };
    for (const auto& test : cases) {
        masked->SetGroupMask(test.fMask);
        group->SetMaskingMode(test.fMode);
        fDoc->Refresh();
        for (const bool openGL : {false, true}) {
            const std::string name =
                "edit_view_faint_mask_group_" + std::to_string(test.fMode) + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            int green = 0;
            for (int step = 1; step < 20; ++step) {
                if (step == 10)
                    continue;
                const Pixel32 inView = seen.Row32(seen.Height() / 2)[seen.Width() * step / 20];
                const Pixel32 inExport = exported.Row32(exported.Height() / 2)[exported.Width() * step / 20];
                green += inExport.g > 150 && inExport.r < 120;
                EXPECT_NEAR(inView.r, inExport.r, 6) << name << " " << step;
                EXPECT_NEAR(inView.g, inExport.g, 6) << name << " " << step;
                EXPECT_NEAR(inView.b, inExport.b, 6) << name << " " << step;
            }
            EXPECT_GE(green, 2) << name;
        }
    }
}

/// The picture that a group at part opacity is drawn into is kept from one frame to the next and cleared only where
/// it was drawn: a group whose pictures shrink and part shows in either renderer where they are now, as in the export,
/// with nothing left between them of where they were.
TEST_F(EditViewTest, AFaintGroupThatShrinksOrPartsLeavesNothingWhereItWas) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    const float half = PlixUtils::PanelBounds(fPanel).fMax.x / 2;
    auto* group = static_cast<GroupLayer*>(NewLayer(*fDoc, LT_GROUP, "Group", fPanel));
    ImageLayer* red = AddSquarePicture(*fDoc, files, "red.png", {200, 0, 0, 255}, 0, half * 1.8f, group);
    ImageLayer* green = AddSquarePicture(*fDoc, files, "green.png", {0, 200, 0, 255}, 0, half * 0.6f, group);
    const QK_Vector3 redScale = red->fScale.GetValue(0);
    const QK_Vector3 greenScale = green->fScale.GetValue(0);
    group->fAlpha.SetValue(0, 0.5f);
    const struct {
        const char* fName;
        float fScale, fApart;
    } steps[] = {
        {"whole", 1, 0},
        {"apart", 0.3f, half * 0.7f},
        {"whole_again", 1, 0},
        {"apart_again", 0.2f, half * 0.9f},
    };
    for (const bool openGL : {false, true}) {
        for (const auto& step : steps) {
            red->fScale.SetValue(0, redScale * step.fScale);
            red->fTranslation.SetValue(0, {-step.fApart, 0, 0});
            green->fScale.SetValue(0, greenScale * step.fScale);
            green->fTranslation.SetValue(0, {step.fApart, 0, 0});
            fDoc->Refresh();
            const std::string name =
                std::string("edit_view_faint_group_") + step.fName + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            int differing = 0;
            for (const int y : {seen.Height() / 2, seen.Height() * 3 / 7}) {
                // Inside the panel, but for the mark of the camera's centre.
                for (int x = seen.Width() / 4 + 8; x < seen.Width() * 3 / 4 - 8; x += 2) {
                    if (std::abs(x - seen.Width() / 2) < 24)
                        continue;
                    const Pixel32 inView = seen.Row32(y)[x];
                    const Pixel32 inExport = exported.Row32(y)[x];
                    differing += std::abs(inView.r - inExport.r) > 12 || std::abs(inView.g - inExport.g) > 12;
                }
            }
            // The pictures' edges may fall a pixel apart; what is left of the whole group covers half a row.
            EXPECT_LT(differing, 8) << name;
        }
    }
}

/// A page whose camera glides on past its end leans into the move toward that key, in either renderer's camera view as
/// in the story's exported frames: the timeline's keys that keep the page's curve once the pages lie end to end left
/// the export without the lean.
TEST_F(EditViewTest, APageCameraKeyedPastItsEndLeansAsInTheExport) {
    constexpr int kDuration = 24;
    VexoLayer* page = PlixUtils::CurrentPage(fDoc.get());
    PlixUtils::SetPageDuration(page, kDuration);
    // A picture, which either renderer draws: a vector layer would have the view draw in software.
    MediaFiles files;
    auto* red = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Red", fPanel));
    red->SetSourceImage(files.Picture("red.png", SolidImage(64, 48, {220, 0, 0, 255})).c_str());
    red->fScale.SetValue(0, {1.5f, 1.5f, 1});
    const QK_Vector3 eye = fDoc->fCameraTrack.GetValue(0);
    fDoc->fCameraTrack.SetValue(40, eye + QK_Vector3(1.6f, 0.8f, 0));
    fDoc->fCameraZoom.SetValue(0, 2);
    fDoc->fCameraZoom.SetValue(40, 3);
    fDoc->Refresh();
    for (const bool openGL : {false, true}) {
        for (const int frame : {1, 9, 17, kDuration - 1}) {
            const std::string name =
                "edit_view_lean_past_the_end_" + std::to_string(frame) + (openGL ? "_gl" : "_software");
            Show(openGL);
            SwitchTo(PLIX_VIEW_CAMERA);
            VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
            fView->DrawMe();
            SaveScreenshot(fView->Window(), name);
            ASSERT_EQ(fView->IsGLViewValid(), openGL);
            QK_BaseImage seen;
            fView->CapturePixels(seen, true);
            fView->Window()->CloseWindow();
            QK_BaseImage exported;
            {
                // As a movie export sees the story: through the camera, with the pages laid end to end.
                const ScopedValue cameraView(VexoGlobals::PlixViewMode, PLIX_VIEW_CAMERA);
                const ScopedValue apart(VexoGlobals::CurrentDocument, static_cast<VexoDoc*>(nullptr));
                const PlaybackTiming timing(*fDoc);
                ASSERT_EQ(RenderSingleFrameToImage(fDoc.get(), 1 + frame, &exported,
                                                   std::max(seen.Width(), seen.Height()), false),
                          0);
            }
            const QK_Rect inView = RedBounds(seen, 4);
            const QK_Rect inExport = RedBounds(exported, 4);
            ASSERT_GT(inExport.Width(), 40) << name;
            constexpr int kSlack = 2;
            EXPECT_NEAR(inView.left, inExport.left, kSlack) << name;
            EXPECT_NEAR(inView.right, inExport.right, kSlack) << name;
            EXPECT_NEAR(inView.top, inExport.top, kSlack) << name;
            EXPECT_NEAR(inView.bottom, inExport.bottom, kSlack) << name;
        }
    }
}

namespace {

/// Upright stripes of red and blue, two of its pixels wide each, opaque.
QK_BaseImage Stripes(int width, int height) {
    QK_BaseImage stripes = SolidImage(width, height, {200, 0, 0, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 2; x < width; x += 4)
            std::fill_n(stripes.Row32(y) + x, std::min(2, width - x), Pixel32::FromColor({0, 0, 200, 255}));
    }
    return stripes;
}

/// The blue's share of each pixel across the middle fifth of a picture's row, a little below its middle.
std::vector<int> BlueAcrossTheMiddleFifth(const QK_BaseImage& picture) {
    const Pixel32* row = picture.Row32(picture.Height() / 2 + 6);
    std::vector<int> blue;
    for (int x = picture.Width() / 5; x < picture.Width() * 4 / 5; ++x)
        blue.push_back(row[x].b - row[x].r);
    return blue;
}

/// Where the stripes turn from red to blue or back: the first pixel past each turn, not counting the pixels of about
/// even shares between.
std::vector<int> StripesTurnAt(const std::vector<int>& blue) {
    constexpr int kEven = 30;
    std::vector<int> turns;
    int last = 0;
    for (size_t x = 0; x < blue.size(); ++x) {
        if (std::abs(blue[x]) < kEven)
            continue;
        if (last != 0 && (blue[x] > 0) != (last > 0))
            turns.push_back(int(x));
        last = blue[x];
    }
    return turns;
}

/// How many pixels between the stripes' first turn and their last lie between their red and their blue.
int Blended(const std::vector<int>& blue) {
    const std::vector<int> turns = StripesTurnAt(blue);
    if (turns.empty())
        return 0;
    const auto inside = std::span(blue).subspan(turns.front(), turns.back() - turns.front());
    const int most = std::ranges::max(inside, {}, [](int share) { return std::abs(share); });
    return int(std::ranges::count_if(inside, [&](int share) { return std::abs(share) * 4 < std::abs(most) * 3; }));
}

}  // namespace

/// A picture of sharp stripes shows each stripe in the software view where the OpenGL view and the export show it,
/// in a panel whose shape is opaque or faint, or which is part opaque: the software view took its pixels at the left
/// edge of each span and spread the picture's pixels but its last over the span, so that the stripes drifted right,
/// four view pixels by the picture's right side at five view pixels to each of its own. Enlarged in a faint panel, the
/// OpenGL view smooths the picture as it does elsewhere, where it showed the software view's nearest pixels, in steps;
/// so too in a panel at part opacity, which the view draws apart. Mirrored or turned, the stripes stand alike in all
/// three; set to its nearest pixels, the picture steps in the OpenGL view too, drawn apart or not.
TEST_F(EditViewTest, APicturesStripesShowWhereTheOpenGLViewAndTheExportShowThem) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    MediaFiles files;
    VexoLayer* shape = static_cast<GroupLayer*>(fPanel)->Layer(0);
    auto* stripes = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "stripes.png", fPanel));
    stripes->SetMaskingMode(MM_MASKED);
    // About two and five view pixels to each of the picture's.
    const struct {
        int fWidth;
        float fScale;
        bool fMirrored;
        float fTurn;
        int fSampling;
    } looks[] = {{64, 4.84f, false, 0, SM_BILINEAR},
                 {16, 6.5f, false, 0, SM_BILINEAR},
                 {16, 6.5f, true, 0, SM_BILINEAR},
                 {16, 6.5f, false, 0.15f, SM_BILINEAR},
                 {16, 6.5f, false, 0, SM_NEAREST}};
    for (const auto& [width, scale, mirrored, turn, sampling] : looks) {
        stripes->SetSamplingMode(sampling);
        stripes->SetSourceImage(
            files.Picture(("stripes" + std::to_string(width) + ".png").c_str(), Stripes(width, 8)).c_str());
        stripes->fScale.SetValue(0, {mirrored ? -scale : scale, scale, 1});
        stripes->fRotationZ.SetValue(0, turn);
        int blendedInOpaque = 0;
        // Opaque; through the faint shape's coverage; drawn apart at the panel's opacity.
        for (const auto& [shapeOpacity, panelOpacity] : {std::pair(1.0f, 1.0f), {0.6f, 1.0f}, {1.0f, 0.6f}}) {
            shape->fAlpha.SetValue(0, shapeOpacity);
            fPanel->fAlpha.SetValue(0, panelOpacity);
            fDoc->Refresh();
            const bool opaque = shapeOpacity == 1 && panelOpacity == 1;
            const std::string name = "edit_view_stripes_" + std::to_string(width) + (mirrored ? "_mirrored" : "") +
                                     (turn != 0 ? "_turned" : "") + (sampling == SM_NEAREST ? "_nearest" : "") + "_" +
                                     std::to_string(shapeOpacity) + "_" + std::to_string(panelOpacity);
            for (const int mode : {PLIX_VIEW_DIRECTOR, PLIX_VIEW_CAMERA}) {
                std::vector<int> blue[2];
                QK_BaseImage exported;
                for (const bool openGL : {false, true}) {
                    QK_BaseImage seen;
                    const std::string shot = name + "_" + std::to_string(mode);
                    if (mode == PLIX_VIEW_CAMERA)
                        ASSERT_NO_FATAL_FAILURE(
                            SeenAndExported(openGL, shot + (openGL ? "_gl" : "_software"), seen, exported));
                    else
                        ASSERT_NO_FATAL_FAILURE(PanelSeen(openGL, mode, 0, shot, seen));
                    blue[openGL] = BlueAcrossTheMiddleFifth(seen);
                }
                const std::vector<int> inSoftware = StripesTurnAt(blue[false]);
                const std::vector<int> inOpenGL = StripesTurnAt(blue[true]);
                ASSERT_GE(inOpenGL.size(), 6u) << name << " " << mode;
                const auto expectAlike = [&](const std::vector<int>& turns, const std::vector<int>& model,
                                             const char* what) {
                    ASSERT_EQ(turns.size(), model.size()) << name << " " << mode << " " << what;
                    for (size_t i = 0; i < turns.size(); ++i)
                        EXPECT_NEAR(turns[i], model[i], 1) << name << " " << mode << " " << what << " turn " << i;
                };
                expectAlike(inSoftware, inOpenGL, "software against OpenGL");
                if (mode == PLIX_VIEW_CAMERA)
                    expectAlike(inOpenGL, StripesTurnAt(BlueAcrossTheMiddleFifth(exported)),
                                "OpenGL against the export");
                if (width != 16 || mode != PLIX_VIEW_CAMERA || mirrored || turn != 0)
                    continue;
                // Set to its nearest pixels, a picture steps in both views, drawn apart or not.
                if (sampling == SM_NEAREST) {
                    EXPECT_LE(Blended(blue[false]), 4) << name;
                    EXPECT_LE(Blended(blue[true]), 4) << name;
                    continue;
                }
                // Enlarged, OpenGL ramps over about four view pixels at each turn; the software view steps.
                EXPECT_LE(Blended(blue[false]), 4) << name;
                if (opaque)
                    blendedInOpaque = Blended(blue[true]);
                EXPECT_GE(blendedInOpaque, 20) << name;
                EXPECT_GE(Blended(blue[true]), blendedInOpaque - 3) << name;
            }
        }
    }
}

namespace {

/// How many pixels of ink the first line below row `from` lays down a column a little left of the middle, clear of the
/// mark of the camera's centre, over the fill it crosses.
float InkOfFirstLineDown(const QK_BaseImage& picture, int from) {
    const int x = picture.Width() / 2 - picture.Width() / 64;
    const float fill = picture.Row32(from)[x].g;
    int y = from;
    while (y < picture.Height() && float(picture.Row32(y)[x].g) > fill - 8)
        ++y;
    constexpr int kWidestLine = 5;
    return InkDown(picture, from, std::min(y + kWidestLine, picture.Height()), x);
}

}  // namespace

/// A balloon's outline in a text scaled down to a small part of the frame, thinner than a pixel, lays down in either
/// renderer as much ink as the export does: the software view, which draws without smoothing, drew it two pixels
/// black, where the export draws a pixel of light grey; the OpenGL view, which draws the text from a picture, mixed
/// the picture's edge with the transparent black around it as it filtered it, and showed about twice the ink.
TEST_F(EditViewTest, AHairlineOfABalloonScaledDownShowsAsFaintAsInTheExport) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    AppEngineHost host;
    const ScopedEngineHost installed(host);
    InsertTextParams params = VexoGlobals::InsertText;
    params.fText = "Gut gemacht";
    params.fBalloonStyle = "speech";
    // Filled as the panel is, so that the ink of its outline is counted over one fill.
    params.fBalloonFillCol = {192, 192, 192, 255};
    TextLayer* text = PlixUtils::AddTextLayer(fDoc.get(), &params, false);
    ASSERT_NE(text, nullptr);
    for (const float scale : {0.0964f, 0.15f}) {
        text->fScale.SetValue(0, {scale, scale, 1});
        fDoc->Refresh();
        SeenAndExportedByBoth("edit_view_balloon_hairline_" + std::to_string(scale),
                              [&](const QK_BaseImage& seen, const QK_BaseImage& exported, const std::string& shot) {
                                  // In the panel, above the balloon.
                                  const auto ink = [](const QK_BaseImage& picture) {
                                      return InkOfFirstLineDown(picture, picture.Height() * 3 / 10);
                                  };
                                  EXPECT_GT(ink(exported), 0.1f) << shot;
                                  // The software view draws without smoothing, and widens a hairline to a pixel
                                  // and a half, which gives its ink less exactly.
                                  const bool openGL = shot.ends_with("_gl");
                                  EXPECT_NEAR(ink(seen), ink(exported), openGL ? 0.05f : 0.3f) << shot;
                              });
    }
}

/// A panel's border thinner than a pixel, as when its line is thin or the panel is far from the camera, shows in the
/// OpenGL view as faint as in the software view, which fades it by its share of a pixel; one of a pixel or more as
/// wide: OpenGL drew every thinner line a pixel wide in full colour.
TEST_F(EditViewTest, APanelsBorderThinnerThanAPixelShowsAsFaintInOpenGL) {
    const ScopedValue quality(VexoGlobals::QualityFlags, kProgramQuality);
    // The background and the panel in one colour, so that the ink of the border is counted over it alone.
    constexpr rgb_color kGrey = {192, 192, 192, 255};
    fDoc->SetBackCol(kGrey);
    M_Style& style = static_cast<GroupLayer*>(fPanel)->Layer(0)->VectorMesh()->GetShape(0)->fMyStyle;
    style.fDefineFillCol = style.fDefineLineCol = style.fDefineLineWidth = true;
    style.fFillCol.SetValue(0, kGrey);
    style.fLineCol.SetValue(0, rgb_color{0, 0, 0, 255});
    // Of the frame's height: a third of a pixel, two thirds, a pixel and a fifth, two pixels.
    for (const float width : {0.0008f, 0.0015f, 0.003f, 0.005f}) {
        style.fLineWidth = width;
        fDoc->Refresh();
        std::array<float, 2> ink{};
        float pixels = 0;
        for (const bool openGL : {false, true}) {
            const std::string name = "edit_view_thin_border_" + std::to_string(width) + (openGL ? "_gl" : "_software");
            QK_BaseImage seen;
            QK_BaseImage exported;
            ASSERT_NO_FATAL_FAILURE(SeenAndExported(openGL, name, seen, exported));
            // Below the frame's edge.
            ink[openGL] = InkOfFirstLineDown(seen, 2);
            pixels = width * float(seen.Height());
        }
        EXPECT_NEAR(ink[1], ink[0], 0.05f) << width;
        // Without smoothing a line is whole pixels wide.
        EXPECT_NEAR(ink[1], pixels < 1 ? pixels : std::round(pixels), 0.05f) << width;
    }
}
