#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

#include "base/util/page_memory.h"
#include "engine/engine_host.h"
#include "engine/layer/base/layer_image.h"
#include "engine/layer/group/coverage_mask.h"
#include "engine/layer/note/note_layer.h"
#include "engine/layer/patch/patch_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/alpha_math.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_scene.h"
#include "tests/gfx/support/test_images.h"

namespace {

constexpr rgb_color W = kSceneWhite, R = kSceneRed, G = kSceneGreen, B = kSceneBlue;

class MaskingTest : public testing::Test {
protected:
    /// The letters of the colours at four places on the x axis.
    std::string Strip() const {
        std::string letters;
        for (const float x : {-0.8f, -0.4f, 0.4f, 0.8f}) {
            const rgb_color color = fScene.At(x, 0);
            letters += color == W ? 'W' : color == R ? 'R' : color == G ? 'G' : color == B ? 'B' : '?';
        }
        return letters;
    }

    std::string Rendered(const std::string& name = "") {
        fScene.Render();
        if (!name.empty())
            DumpImage(fScene.fPicture, "mask_" + name);
        return Strip();
    }

    /// The letters of the output, and of the edit view drawing `top`, are `seen`.
    void ExpectSeenBothWays(VexoLayer& top, const std::string& name, const char* seen) {
        EXPECT_EQ(Rendered(name), seen) << name;
        DumpImage(fScene.Draw(top, kDrawShapesOnly), "mask_" + name + "_drawn");
        EXPECT_EQ(Strip(), seen) << name << ", the edit view";
    }

    VectorScene fScene;
};

/// Two small squares shape the mask, and a large blue one is masked.
TEST_F(MaskingTest, EachMaskingModePlaysItsPart) {
    GroupLayer& group = fScene.AddLayer<GroupLayer>();
    MeshLayer& left = AddSquareLayer(group, {-0.4f, 0}, 0.4f, R);
    MeshLayer& right = AddSquareLayer(group, {0.4f, 0}, 0.4f, G);
    MeshLayer& content = AddSquareLayer(group, {}, 1.8f, B);
    const struct {
        int fMask, fLeft, fRight, fContent;
        const char* fSeen;
    } cases[] = {
        {GROUP_MASK_NONE, MM_ADD_MASK, MM_SUB_MASK, MM_MASKED, "BBBB"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, MM_ADD_MASK_INVIS, MM_MASKED, "WBBW"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, MM_MASKED, MM_MASKED, "WBWW"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, MM_NOTMASKED, MM_MASKED, "WBGW"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, MM_CLEAR_ADD_MASK, MM_MASKED, "WRBW"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_CLEAR_ADD_MASK_INVIS, MM_MASKED, "WWBW"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, MM_ADD_MASK, MM_NOTMASKED, "BBBB"},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK, MM_SUB_MASK_INVIS, MM_MASKED, "BRWB"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK, MM_SUB_MASK, MM_MASKED, "WBGW"},
    };
    for (const auto& test : cases) {
        group.SetGroupMask(test.fMask);
        left.SetMaskingMode(test.fLeft);
        right.SetMaskingMode(test.fRight);
        content.SetMaskingMode(test.fContent);
        ExpectSeenBothWays(group, std::to_string(&test - cases), test.fSeen);
    }
}

/// A mask whose first shape does not show is as it starts, in the output as in the edit view, and no mask is left over
/// from the frame before.
TEST_F(MaskingTest, AShapeThatDoesNotShowLeavesTheMaskAsItStarts) {
    const struct {
        const char* fName;
        int fGroupMask;
        void (*fHide)(MeshLayer&);
        const char* fSeen;
    } cases[] = {
        {"hidden", GROUP_MASK_HIDE_ALL, [](MeshLayer& l) { l.SetVisible(false); }, "WWWW"},
        {"faded out", GROUP_MASK_HIDE_ALL, [](MeshLayer& l) { l.fAlpha.SetValue(0, 0); }, "WWWW"},
        {"hidden on this frame", GROUP_MASK_HIDE_ALL, [](MeshLayer& l) { l.fVisibility.SetValue(0, false); }, "WWWW"},
        {"hidden from an open mask", GROUP_MASK_SHOW_ALL, [](MeshLayer& l) { l.SetVisible(false); }, "BBBB"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.fName);
        GroupLayer& group = fScene.AddLayer<GroupLayer>();
        MeshLayer& shape = AddSquareLayer(group, {-0.4f, 0}, 0.4f, R);
        AddSquareLayer(group, {}, 1.8f, B);
        AddSquareLayer(group, {}, 0.1f).SetVisible(false);
        group.SetGroupMask(test.fGroupMask);
        shape.SetMaskingMode(test.fGroupMask == GROUP_MASK_SHOW_ALL ? MM_SUB_MASK : MM_ADD_MASK);
        EXPECT_EQ(Rendered(), test.fGroupMask == GROUP_MASK_SHOW_ALL ? "BRBB" : "WBWW");
        test.fHide(shape);
        EXPECT_EQ(Rendered(), test.fSeen);
        fScene.Draw(group, kDrawShapesOnly);
        EXPECT_EQ(Strip(), test.fSeen) << "the edit view";
        fScene.fDoc.RemoveLayer(&group);
    }
}

/// A masked group inside a masked group: the outer mask opens only the left half, and whatever the inner group shows,
/// its visible mask shapes among it, stays inside that half, in the output as in the edit view; unless the inner group
/// is not masked there.
TEST_F(MaskingTest, AnInnerMaskedGroupStaysInsideTheOuterMask) {
    GroupLayer& outer = fScene.AddLayer<GroupLayer>();
    outer.SetGroupMask(GROUP_MASK_HIDE_ALL);
    AddSquareLayer(outer, {-0.6f, 0}, 0.8f).SetMaskingMode(MM_ADD_MASK_INVIS);
    GroupLayer& inner = AddChild<GroupLayer>(outer);
    VexoLayer* const layers[] = {&inner, &AddSquareLayer(inner, {}, 1.2f, G), &AddSquareLayer(inner, {}, 1.8f, B)};
    // The modes of the inner group, of its mask's shape and of what it masks.
    const struct {
        int fInnerMask;
        std::array<int, 3> fModes;
        const char* fSeen;
    } cases[] = {
        {GROUP_MASK_HIDE_ALL, {MM_MASKED, MM_ADD_MASK, MM_MASKED}, "WBWW"},
        {GROUP_MASK_HIDE_ALL, {MM_MASKED, MM_ADD_MASK, MM_NOTMASKED}, "BBWW"},
        {GROUP_MASK_HIDE_ALL, {MM_MASKED, MM_CLEAR_ADD_MASK, MM_MASKED}, "WBWW"},
        {GROUP_MASK_HIDE_ALL, {MM_MASKED, MM_ADD_MASK_INVIS, MM_MASKED}, "WBWW"},
        {GROUP_MASK_HIDE_ALL, {MM_MASKED, MM_SUB_MASK, MM_MASKED}, "WGWW"},
        {GROUP_MASK_SHOW_ALL, {MM_MASKED, MM_SUB_MASK, MM_MASKED}, "BGWW"},
        {GROUP_MASK_SHOW_ALL, {MM_MASKED, MM_SUB_MASK_INVIS, MM_MASKED}, "BWWW"},
        {GROUP_MASK_HIDE_ALL, {MM_NOTMASKED, MM_ADD_MASK, MM_MASKED}, "WBBW"},
        {GROUP_MASK_HIDE_ALL, {MM_NOTMASKED, MM_ADD_MASK, MM_NOTMASKED}, "BBBB"},
        {GROUP_MASK_HIDE_ALL, {MM_ADD_MASK, MM_ADD_MASK, MM_MASKED}, "WBBW"},
    };
    for (const auto& test : cases) {
        inner.SetGroupMask(test.fInnerMask);
        for (size_t i = 0; i < test.fModes.size(); ++i)
            layers[i]->SetMaskingMode(test.fModes[i]);
        ExpectSeenBothWays(outer, "nested_" + std::to_string(&test - cases), test.fSeen);
    }
}

/// Three groups: the outer mask opens only the left half, and the inner group has a mask. What the inner group shows
/// whole in a masked middle group is still inside the outer mask, as the middle group's whole picture is, unless the
/// middle group is not masked either; in a middle group without a mask, the middle group's mode alone places both,
/// and so it does for what lies in an inner group without a mask.
TEST_F(MaskingTest, AGroupShownWholeInItsParentIsStillMaskedByTheGroupsAroundThat) {
    GroupLayer& outer = fScene.AddLayer<GroupLayer>();
    outer.SetGroupMask(GROUP_MASK_HIDE_ALL);
    AddSquareLayer(outer, {-0.6f, 0}, 0.8f).SetMaskingMode(MM_ADD_MASK_INVIS);
    GroupLayer& middle = AddChild<GroupLayer>(outer);
    GroupLayer& inner = AddChild<GroupLayer>(middle);
    AddSquareLayer(inner, {}, 1.8f, B);
    const struct {
        int fMiddleMask, fMiddle, fInnerMask, fInner;
        const char* fSeen;
    } cases[] = {
        {GROUP_MASK_SHOW_ALL, MM_MASKED, GROUP_MASK_SHOW_ALL, MM_NOTMASKED, "BBWW"},
        {GROUP_MASK_SHOW_ALL, MM_MASKED, GROUP_MASK_SHOW_ALL, MM_ADD_MASK, "BBWW"},
        {GROUP_MASK_SHOW_ALL, MM_NOTMASKED, GROUP_MASK_SHOW_ALL, MM_NOTMASKED, "BBBB"},
        {GROUP_MASK_SHOW_ALL, MM_NOTMASKED, GROUP_MASK_SHOW_ALL, MM_MASKED, "BBBB"},
        {GROUP_MASK_NONE, MM_NOTMASKED, GROUP_MASK_SHOW_ALL, MM_MASKED, "BBBB"},
        {GROUP_MASK_NONE, MM_MASKED, GROUP_MASK_SHOW_ALL, MM_NOTMASKED, "BBWW"},
        {GROUP_MASK_NONE, MM_ADD_MASK_INVIS, GROUP_MASK_SHOW_ALL, MM_MASKED, "WWWW"},
        {GROUP_MASK_NONE, MM_MASKED, GROUP_MASK_NONE, MM_NOTMASKED, "BBWW"},
        {GROUP_MASK_NONE, MM_NOTMASKED, GROUP_MASK_NONE, MM_MASKED, "BBBB"},
        {GROUP_MASK_NONE, MM_ADD_MASK_INVIS, GROUP_MASK_NONE, MM_NOTMASKED, "WWWW"},
    };
    for (const auto& test : cases) {
        middle.SetGroupMask(test.fMiddleMask);
        middle.SetMaskingMode(test.fMiddle);
        inner.SetGroupMask(test.fInnerMask);
        inner.SetMaskingMode(test.fInner);
        ExpectSeenBothWays(outer, "whole_inside_" + std::to_string(&test - cases), test.fSeen);
    }
}

/// An inner masked group that shapes the mask of its masked parent: its whole picture, inside its own mask,
/// adds to or subtracts from the parent's mask, which then masks the red square that follows it there.
TEST_F(MaskingTest, AnInnerMaskedGroupChangesTheMaskOfItsParent) {
    GroupLayer& outer = fScene.AddLayer<GroupLayer>();
    MeshLayer& outerShape = AddSquareLayer(outer, {-0.6f, 0}, 0.8f);
    GroupLayer& inner = AddChild<GroupLayer>(outer);
    inner.SetGroupMask(GROUP_MASK_HIDE_ALL);
    AddSquareLayer(inner, {0.6f, 0}, 0.8f).SetMaskingMode(MM_ADD_MASK_INVIS);
    AddSquareLayer(inner, {}, 1.8f, G);
    AddSquareLayer(outer, {}, 1.8f, R);
    const struct {
        int fOuterMask, fOuterShape, fInner;
        const char* fSeen;
    } cases[] = {
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_ADD_MASK, "RRRR"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_ADD_MASK_INVIS, "RRRR"},
        {GROUP_MASK_HIDE_ALL, MM_ADD_MASK_INVIS, MM_CLEAR_ADD_MASK, "WWRR"},
        {GROUP_MASK_SHOW_ALL, MM_SUB_MASK_INVIS, MM_SUB_MASK, "WWGG"},
    };
    for (const auto& test : cases) {
        outer.SetGroupMask(test.fOuterMask);
        outerShape.SetMaskingMode(test.fOuterShape);
        inner.SetMaskingMode(test.fInner);
        ExpectSeenBothWays(outer, "changes_parent_" + std::to_string(&test - cases), test.fSeen);
    }
}

/// The same a level deeper: what the inner group shows is in the picture of the middle one, and so adds to the outer
/// mask with the middle group's whole picture; what it only writes into the middle group's mask, where the middle group
/// masks nothing, adds nothing.
TEST_F(MaskingTest, WhatAGroupShowsWritesTheMasksOfEveryGroupItIsShownIn) {
    GroupLayer& outer = fScene.AddLayer<GroupLayer>();
    outer.SetGroupMask(GROUP_MASK_HIDE_ALL);
    AddSquareLayer(outer, {-0.6f, 0}, 0.8f).SetMaskingMode(MM_ADD_MASK_INVIS);
    GroupLayer& middle = AddChild<GroupLayer>(outer);
    middle.SetGroupMask(GROUP_MASK_HIDE_ALL);
    GroupLayer& inner = AddChild<GroupLayer>(middle);
    inner.SetGroupMask(GROUP_MASK_HIDE_ALL);
    AddSquareLayer(inner, {0.6f, 0}, 0.8f).SetMaskingMode(MM_ADD_MASK_INVIS);
    AddSquareLayer(inner, {}, 1.8f, G);
    AddSquareLayer(middle, {-0.6f, 0}, 0.8f, B);
    AddSquareLayer(outer, {}, 1.8f, R);
    const struct {
        int fMiddle, fInner;
        const char* fSeen;
    } cases[] = {
        {MM_ADD_MASK, MM_ADD_MASK, "RRRR"}, {MM_ADD_MASK, MM_ADD_MASK_INVIS, "RRWW"},
        {MM_ADD_MASK, MM_MASKED, "RRWW"},   {MM_ADD_MASK_INVIS, MM_ADD_MASK, "RRRR"},
        {MM_MASKED, MM_ADD_MASK, "RRWW"},   {MM_NOTMASKED, MM_ADD_MASK, "RRGG"},
    };
    for (const auto& test : cases) {
        middle.SetMaskingMode(test.fMiddle);
        inner.SetMaskingMode(test.fInner);
        ExpectSeenBothWays(outer, "shown_in_" + std::to_string(&test - cases), test.fSeen);
    }
}

/// Seven open masks around a closed one that opens only the right half. What a group or a patch one level deeper does
/// with a mask of its own, for which the edit view has no level left, must not reach the closed mask there: what
/// follows in its group shows in the right half alone, as in the output. A deeper group shown whole is not kept to the
/// closed mask.
TEST_F(MaskingTest, WhatLiesDeeperThanTheMaskHasLevelsLeavesTheLevelAroundItAlone) {
    const struct {
        const char* fName;
        int fDeepShape;  ///< the masking mode of the deeper group's shape; -1 for a patch in its place
        int fDeepGroup;
        const char* fSeen;
    } cases[] = {{"adds", MM_ADD_MASK_INVIS, MM_MASKED, "WWBB"},
                 {"clears and adds", MM_CLEAR_ADD_MASK_INVIS, MM_MASKED, "WWBB"},
                 {"patch", -1, MM_MASKED, "WWBB"},
                 {"shown whole", MM_ADD_MASK_INVIS, MM_NOTMASKED, "GGBB"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.fName);
        GroupLayer& top = fScene.AddLayer<GroupLayer>();
        GroupLayer* around = &top;
        for (int level = 1; level < 8; ++level) {
            around->SetGroupMask(GROUP_MASK_SHOW_ALL);
            around = &AddChild<GroupLayer>(*around);
        }
        around->SetGroupMask(GROUP_MASK_HIDE_ALL);
        AddSquareLayer(*around, {0.6f, 0}, 0.8f).SetMaskingMode(MM_ADD_MASK_INVIS);
        if (test.fDeepShape >= 0) {
            GroupLayer& deep = AddChild<GroupLayer>(*around);
            deep.SetGroupMask(GROUP_MASK_HIDE_ALL);
            deep.SetMaskingMode(test.fDeepGroup);
            AddSquareLayer(deep, {-0.6f, 0}, 0.8f).SetMaskingMode(test.fDeepShape);
            AddSquareLayer(deep, {}, 1.8f, G);
        } else {
            MeshLayer& target = AddChild<MeshLayer>(*around, "Arm");
            AddDisc(target, {-0.5f, 0}, 0.5f, R, 0.12f);
            AddChild<PatchLayer>(*around).SetTargetLayer(&target);
        }
        AddSquareLayer(*around, {}, 1.8f, B);
        ExpectSeenBothWays(top, std::string("too_deep_") + test.fName, test.fSeen);
        fScene.fDoc.RemoveLayer(&top);
    }
}

/// A group without a mask that clears the mask around it and adds to it clears it once, for all its layers, those of a
/// group without a mask in it too: the blue square shows where either of its two squares lies.
TEST_F(MaskingTest, AGroupWithoutAMaskClearsTheMaskAroundOnceForAllItsLayers) {
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested);
        GroupLayer& outer = fScene.AddLayer<GroupLayer>();
        outer.SetGroupMask(GROUP_MASK_HIDE_ALL);
        GroupLayer& middle = AddChild<GroupLayer>(outer);
        AddSquareLayer(middle, {-0.6f, 0}, 0.8f);
        AddSquareLayer(nested ? AddChild<GroupLayer>(middle) : middle, {0.6f, 0}, 0.8f);
        AddSquareLayer(outer, {}, 1.8f, B).SetMaskingMode(MM_MASKED);
        middle.SetMaskingMode(MM_CLEAR_ADD_MASK_INVIS);
        ExpectSeenBothWays(outer, nested ? "clears_once_nested" : "clears_once", "BBBB");
        fScene.fDoc.RemoveLayer(&outer);
    }
}

TEST_F(MaskingTest, ABlendedLayerTintsOnlyWhatTheGroupShows) {
    GroupLayer& group = fScene.AddLayer<GroupLayer>();
    AddSquareLayer(group, {-0.4f, 0}, 0.4f, {255, 255, 0, 255});
    AddSquareLayer(group, {0.4f, 0}, 0.4f).SetMaskingMode(MM_ADD_MASK_INVIS);
    AddSquareLayer(group, {}, 1.8f, {0, 255, 255, 255}).SetBlendingMode(BM_MULTIPLY);
    group.SetGroupMask(GROUP_MASK_HIDE_ALL);
    EXPECT_EQ(Rendered("blend"), "WGWW");
}

TEST_F(MaskingTest, ExcludedLinesStayVisibleAndExpansionCoversTheEdge) {
    GroupLayer& group = fScene.AddLayer<GroupLayer>();
    MeshLayer& shape = AddChild<MeshLayer>(group);
    AddDisc(shape, {}, 0.5f, R, 0.07f);
    AddSquareLayer(group, {}, 1.8f, B);
    group.SetGroupMask(GROUP_MASK_HIDE_ALL);
    Rendered();
    EXPECT_EQ(fScene.At(0.55f, 0), B);
    const int inked = fScene.CountInked();
    shape.SetMaskExpansion(true);
    Rendered();
    EXPECT_NEAR(fScene.CountInked() - inked, 400, 150) << "a ring one pixel wide";

    shape.fExcludeLinesFromMask = true;
    shape.SetMaskingMode(MM_ADD_MASK_INVIS);
    EXPECT_EQ(Rendered("lines"), "WBBW");
    EXPECT_EQ(fScene.At(0.55f, 0), kSceneBlack);
}

/// The images are laid down and cleared in one pass, and the part of a translucent group's image that lies beyond the
/// frame is cleared on its own.
TEST_F(MaskingTest, LayerImagesGoBackToThePoolEmpty) {
    GroupLayer& group = fScene.AddLayer<GroupLayer>();
    group.fAlpha.SetValue(0, 0.5f);
    // Both reach past the frame's right edge into the margin.
    AddSquareLayer(group, {0.9f, 0}, 0.6f, R).SetMaskingMode(MM_ADD_MASK);
    AddSquareLayer(group, {0.5f, 0}, 1.4f, B);
    group.SetGroupMask(GROUP_MASK_HIDE_ALL);
    QK_BaseImage first;
    first.CopyFrom(fScene.Render());
    EXPECT_EQ(Strip(), "WWW?");
    EXPECT_EQ(MaxDifference(fScene.Render().Image(), first.Image()), 0) << "the second frame, from the pool";

    const int margin = fScene.fOptions.fImageMargin;
    ASSERT_GT(margin, 0);
    std::vector<std::unique_ptr<LayerImage>> pooled;
    for (int taken = 0; taken < 8; ++taken) {
        pooled.push_back(
            std::make_unique<LayerImage>(fScene.fPicture.Width() + 2 * margin, fScene.fPicture.Height() + 2 * margin));
        const LayerImage& image = *pooled.back();
        for (int y = 0; y < image.Height(); ++y) {
            const Pixel32* row = image.Row32(y);
            ASSERT_TRUE(std::all_of(row, row + image.Width(), [](Pixel32 pixel) { return pixel == Pixel32{}; }))
                << "image " << taken << ", row " << y;
        }
    }
}

TEST_F(MaskingTest, APanelClipsItsContentUnderItsBorder) {
    GroupLayer& page = AddChild<GroupLayer>(fScene.AddLayer<SwitchLayer>());
    GroupLayer& panel = AddSquarePanel(page, {}, 1);
    MeshLayer& content = AddSquareLayer(panel, {0.9f, 0}, 1.8f, B);
    const std::string before = SavedText(panel);

    EXPECT_EQ(Rendered("panel"), "WWBW");
    EXPECT_EQ(fScene.At(0.49f, 0), kSceneBlack);
    fScene.Draw(*fScene.fDoc.Layer(0), kDrawShapesOnly);
    DumpImage(fScene.fPicture, "mask_panel_drawn");
    EXPECT_EQ(Strip(), "WWBW");
    EXPECT_EQ(fScene.At(0.49f, 0), kSceneBlack);
    EXPECT_EQ(SavedText(panel), before);

    content.SetMaskingMode(MM_NOTMASKED);
    EXPECT_EQ(Rendered(), "WWBB");
    EXPECT_EQ(fScene.At(0.49f, 0), B);
    panel.fTranslation.SetValue(0, {-2.5f, 0, 0});
    EXPECT_EQ(Rendered(), "WWWW") << "what reaches out of an off-screen panel is skipped with it";
}

TEST_F(MaskingTest, APatchBringsOutlinesBackInsideItsCircle) {
    GroupLayer& group = fScene.AddLayer<GroupLayer>();
    MeshLayer& target = AddChild<MeshLayer>(group, "Arm");
    AddDisc(target, {-0.5f, 0}, 0.5f, R, 0.12f);
    AddSquareLayer(group, {}, 0.8f, B);
    PatchLayer& patch = AddChild<PatchLayer>(group);
    EXPECT_STREQ(patch.Name(), "(Unlinked Patch)");
    patch.SetTargetLayer(&target);

    for (const bool rendered : {true, false}) {
        DumpImage(rendered ? fScene.Render() : fScene.Draw(group, kDrawShapesOnly), rendered ? "patch" : "patch_drawn");
        EXPECT_EQ(fScene.At(0.03f, 0), kSceneBlack) << rendered;
        EXPECT_EQ(fScene.At(-0.03f, 0), B) << "under the target's fill";
        EXPECT_EQ(fScene.At(-0.02f, 0.25f), B) << "outside the circle";
    }

    EXPECT_NE(LayerNamed(*Reloaded(fScene.fDoc), "Arm-Patch"), nullptr);
    group.RemoveLayer(&target, true);
    EXPECT_EQ(patch.TargetLayer(), nullptr);
}

TEST_F(MaskingTest, ANoteIsRenderedOnlyOnRequestAsATranslucentLabel) {
    struct FontHost : EngineHost {
        QK_Font* BoldLargeFont() override { return fFont.get(); }
        std::unique_ptr<QK_Font> fFont = QK_Font::GetBitmapFontEmbedded(QK_Font::kBoldLarge);
    } host;
    const ScopedEngineHost installed(host);
    NoteLayer& note = fScene.AddLayer<NoteLayer>();
    note.SetNoteText("Say \"hi\"");
    note.Metadata()->Set("label_col", 5);
    EXPECT_STREQ(note.Name(), "Say hi");
    fScene.Render();
    EXPECT_EQ(fScene.CountInked(), 0);

    note.SetEditOnly(false);
    for (const bool rendered : {true, false}) {
        DumpImage(rendered ? fScene.Render() : fScene.Draw(note, kDrawCurrent), rendered ? "note" : "note_drawn");
        EXPECT_NEAR(fScene.At(0.035f, -0.035f).r, (87 + 255) / 2, 2) << rendered;
        EXPECT_EQ(fScene.At(0.1f, -0.005f), kSceneBlack) << rendered;
    }
}

/// A mask is made for every frame: the next plane takes the bytes of the last, and they are zero again, up to a plane
/// over a whole 720p frame and its margin. On a thread of its own, whose spare planes are only those of this test.
TEST(MaskPlane, TakesTheBytesOfTheLastPlaneAndZeroesThem) {
    struct Sizes {
        int firstWidth, firstHeight, width, height, rowBytes;
    };
    for (const Sizes sizes : {Sizes{120, 50, 90, 40, 92}, Sizes{1408, 848, 1408, 840, 1408}}) {
        SCOPED_TRACE(sizes.firstWidth);
        std::thread([sizes] {
            MaskPlane first;
            ASSERT_EQ(first.Initialize(sizes.firstWidth, sizes.firstHeight, 8), kResultOk);
            std::fill_n(first.Bits(), first.RowBytes() * first.Height(), uint8_t{0xAB});
            const uint8_t* bytes = first.Bits();
            first.Free();

            MaskPlane second;
            ASSERT_EQ(second.Initialize(sizes.width, sizes.height, 8), kResultOk);
            EXPECT_EQ(second.Bits(), bytes);
            EXPECT_EQ(second.RowBytes(), sizes.rowBytes);
            EXPECT_TRUE(std::all_of(second.Bits(), second.Bits() + second.RowBytes() * second.Height(),
                                    [](uint8_t byte) { return byte == 0; }));
            MaskPlane moved = std::move(second);
            EXPECT_FALSE(second.IsValid());
            EXPECT_EQ(moved.Bits(), bytes);
        }).join();
    }
    EXPECT_EQ(MaskPlane().Initialize(0, 10, 8), kResultBadArgument);
}

/// A one-frame run's first layer image of a size brings a second one, which begins on the page after its last byte,
/// so that the huge page between them serves both. Both are transparent, and an image given back is lent again
/// before that untouched one. On a thread of its own, whose pool holds only the images of this test.
TEST(LayerImage, ASingleFramesFirstImageOfASizeBringsItsNeighbour) {
    struct Restored {
        ~Restored() { PageMemory::EndBlocksOnHugePages(false); }
    } restored;
    PageMemory::EndBlocksOnHugePages(true);
    static constexpr int kWidth = 1408, kHeight = 848;  // a 720p frame and its margin: 1,166 pages exactly
    if (!PageMemory::MapsOnItsOwn(size_t{kWidth} * kHeight * 4))
        GTEST_SKIP() << "the heap holds every block now";
    std::thread([] {
        const auto transparent = [](const LayerImage& image) {
            return std::all_of(image.Bits(), image.Bits() + size_t(image.RowBytes()) * size_t(image.Height()),
                               [](uint8_t byte) { return byte == 0; });
        };
        auto first = std::make_unique<LayerImage>(kWidth, kHeight);
        const uint8_t* const firstBits = first->Bits();
        first->Row32(kHeight - 1)[kWidth - 1] = Pixel32{1, 2, 3, 4};
        first->Touch({kWidth - 1, kHeight - 1, kWidth - 1, kHeight - 1});
        first.reset();
        const LayerImage again(kWidth, kHeight);
        const LayerImage second(kWidth, kHeight);
        EXPECT_EQ(again.Bits(), firstBits);
        EXPECT_EQ(second.Bits(), firstBits + size_t{kWidth} * kHeight * 4);
        EXPECT_TRUE(transparent(again));
        EXPECT_TRUE(transparent(second));
        LayerImage::TrimPool();
    }).join();
}

/// Every coverage against every alpha, in rows long enough for the loops that take many pixels at once and for
/// those that take the rest.
TEST(CoverageMask, AddsSubtractsAndAppliesEachPairOfBytesExactly) {
    static constexpr int kWidth = 256 + 13;
    static constexpr int kHeight = 256;
    const auto image = [](auto alphaAt) {
        auto pixels = std::make_unique<LayerImage>(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                pixels->Row32(y)[x] = {uint8_t(alphaAt(x % 256, y)), 10, 20, 30};
        }
        pixels->TouchAll();
        return pixels;
    };
    const auto across = [](int x, int) { return x; };
    const auto down = [](int, int y) { return y; };
    const auto expectAlphas = [&](const LayerImage& pixels, auto alphaAt) {
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Pixel32 pixel = pixels.Row32(y)[x];
                wrong += pixel != Pixel32{uint8_t(alphaAt(x % 256, y)), 10, 20, 30};
            }
        }
        EXPECT_EQ(wrong, 0);
    };

    CoverageMask mask(kWidth, kHeight, false);
    mask.Add(*image(across));
    const std::unique_ptr<LayerImage> masked = image(down);
    mask.Apply(*masked);
    expectAlphas(*masked, [](int x, int y) { return MulAlpha(x, y); });

    mask.Add(*image(across));
    mask.Subtract(*image(down));
    const std::unique_ptr<LayerImage> opaque = image([](int, int) { return 255; });
    mask.Apply(*opaque);
    expectAlphas(*opaque, [](int x, int y) { return std::max(std::min(2 * x, 255) - y, 0); });
}

}  // namespace
