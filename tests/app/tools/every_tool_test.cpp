// Every tool of the tool list, driven by mouse events in the edit view on a story with art, a track and a rig, and
// the document looked at afterwards and after one undo.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string_view>

#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dialog.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/tool_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/screenshot.h"

namespace {

constexpr QK_Vector2 kBoxAt(-0.5f, 0.2f);
constexpr float kBoxSide = 0.4f;
constexpr QK_Vector2 kTrackAt(0.4f, -0.35f);
constexpr QK_Vector2 kBoneBase(0.1f, 0.4f);
constexpr float kBoneLength = 0.5f;
constexpr rgb_color kRed = {220, 30, 30, 255};

class EveryTool;

/// The first line where two document texts part, with its number, or empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t start = 0;
    int line = 1;
    while (start < a.size() || start < b.size()) {
        const size_t endA = std::min(a.find('\n', start), a.size());
        const size_t endB = std::min(b.find('\n', start), b.size());
        if (a.compare(start, endA - start, b, start, endB - start) != 0)
            return "line " + std::to_string(line) + ": " + a.substr(start, endA - start) + " | " +
                   b.substr(start, endB - start);
        start = endA + 1;
        ++line;
    }
    return {};
}

/// One tool: the layer to select, the frame, the gesture, and what the document must show after it.
struct ToolCase {
    const char* fTool;
    const char* fSelect;  ///< A layer's name; null selects the panel.
    std::function<void(EveryTool&)> fGesture;
    std::function<void(EveryTool&)> fCheck;
    int fFrame = 0;
    /// False for a tool that only selects, which is no undo step.
    bool fEdits = true;
    /// False where what the tool opens records a step of its own before the tool's.
    bool fOneStep = true;
    /// What must hold after one undo, where the saved document keeps more than the tool's change: what the layers
    /// note while they are drawn. Null: the document reads as it did before the gesture.
    std::function<void(EveryTool&)> fUndone = nullptr;
};

/// A failure names the tool, not the bytes of its case.
void PrintTo(const ToolCase& tool, std::ostream* out) {
    *out << tool.fTool;
}

class EveryTool : public ToolTest, public testing::WithParamInterface<ToolCase> {
public:
    using ToolTest::Doc;
    using ToolTest::DragThrough;
    using ToolTest::fHome;
    using ToolTest::fView;
    using ToolTest::Seen;
    using ToolTest::Send;
    using ToolTest::SetSwatch;

    /// What a gesture set up before the tool's own step, such as a selection: undo must come back to the document as
    /// it is now. With `priorSteps`, what it set up was a step of its own.
    void Rebase(bool priorSteps = false) {
        fBefore = DocumentText(*Doc());
        fPriorSteps = priorSteps;
    }

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }
    static VexoLayer* Panel() { return PlixUtils::GetPanel(Page(), 0); }
    static VexoLayer* Layer(const char* name) { return LayerNamed(*Doc(), name); }
    static M_Mesh& MeshOf(const char* name) { return *Layer(name)->VectorMesh(); }
    static M_Bone& Bone() { return *Layer("Rig")->Skeleton()->GetBone(0); }
    static GroupLayer& PanelGroup() { return *static_cast<GroupLayer*>(Panel()); }

    QK_Point At(const char* layer, QK_Vector2 point) const { return Seen(*Layer(layer), point); }
    /// A point along the bone, from 0 at its base to 1 at its tip.
    QK_Point OnBone(float along) const { return At("Rig", kBoneBase + QK_Vector2(kBoneLength * along, 0)); }
    QK_Point OnBoxEdge() const { return At("Box", {kBoxSide / 2, 0}); }

protected:
    void SetUp() override {
        ToolTest::SetUp();
        VexoLayer* panel = Panel();
        NewBoxLayer(*Doc(), "Box", kBoxSide, kBoxSide, panel)->fTranslation.SetValue(0, {kBoxAt.x, kBoxAt.y, 0});
        NewBoxLayer(*Doc(), "Track", 0.6f, 0.3f, panel)->fTranslation.SetValue(0, {kTrackAt.x, kTrackAt.y, 0});
        NewBoxLayer(*Doc(), "Rider", 0.1f, 0.1f, panel)->fTranslation.SetValue(0, {-0.6f, -0.4f, 0});
        VexoLayer* rig = NewLayer(*Doc(), LT_BONE, "Rig", panel);
        M_Bone& bone = *rig->Skeleton()->AddBone(0);
        bone.fLength = kBoneLength;
        bone.fPos = kBoneBase;
        bone.fAnimPos.SetValue(0, kBoneBase);
        // Along x, where a new bone points up.
        bone.fAngle = 0;
        bone.fAnimAngle.SetValue(0, 0);
        rig->Skeleton()->UpdateBoneMatrix();
        VexoLayer* arm = NewBoxLayer(*Doc(), "Arm", 0.2f, 0.1f, rig);
        arm->fTranslation.SetValue(0, {0.35f, 0.15f, 0});
        Doc()->Refresh();
        Settle();
    }

public:
    std::string fBefore;
    bool fPriorSteps = false;
    QK_Vector3 fStart;  ///< Where a gesture found what it moves.
};

TEST_P(EveryTool, ChangesTheDocumentAsOneUndoStep) {
    const ToolCase& tool = GetParam();
    Doc()->SetCurFrame(tool.fFrame);
    Doc()->SetSelLayer(tool.fSelect ? Layer(tool.fSelect) : Panel());
    Doc()->Refresh();
    Pick(tool.fTool);
    Settle();
    fBefore = DocumentText(*Doc());

    tool.fGesture(*this);
    SaveScreenshot(&Window(), std::string("every_tool_") + tool.fTool);
    tool.fCheck(*this);
    if (HasFatalFailure())
        return;
    if (!tool.fEdits) {
        EXPECT_FALSE(Doc()->IsUndoable());
        return;
    }
    EXPECT_FALSE(FirstDifference(DocumentText(*Doc()), fBefore).empty()) << "the tool changed nothing";
    ASSERT_TRUE(Doc()->IsUndoable());
    Doc()->Undo();
    // What the layers show of the selection is drawn into them.
    fView->RefreshNow();
    Settle();
    if (tool.fUndone)
        tool.fUndone(*this);
    else
        EXPECT_EQ(FirstDifference(DocumentText(*Doc()), fBefore), "");
    if (tool.fOneStep && !fPriorSteps) {
        EXPECT_FALSE(Doc()->IsUndoable()) << "the gesture was more than one step";
    }
}

/// The art that a drawing tool made: the layer in front of the panel's others.
M_Mesh& NewArt() {
    GroupLayer& panel = EveryTool::PanelGroup();
    VexoLayer* top = panel.Layer(panel.CountLayers() - 1);
    EXPECT_EQ(top->LayerType(), LT_VECTOR);
    EXPECT_EQ(top, AppHost::Current().Doc()->SelLayer());
    return *top->VectorMesh();
}

std::string VideoPicture(const std::string& folder) {
    QK_BaseImage picture(64, 48);
    picture.Clear({40, 80, 160, 255});
    const std::string path = folder + "/picture.png";
    EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &picture, QK_ImageIo::Format_PNG, 100), 0);
    return path;
}

const ToolCase kCases[] = {
    // In the director view, Move takes the whole panel.
    {"QK_Move", nullptr,
     [](EveryTool& t) {
         t.fStart = EveryTool::Panel()->fTranslation.GetValue(0);
         t.DragThrough({t.At("Box", {0, 0}), t.At("Box", {0.1f, 0}), t.At("Box", {0.2f, -0.1f})});
     },
     [](EveryTool& t) {
         const QK_Vector3 moved = EveryTool::Panel()->fTranslation.GetValue(0) - t.fStart;
         EXPECT_NEAR(moved.x, 0.2f, 0.02f);
         EXPECT_NEAR(moved.y, -0.1f, 0.02f);
     }},
    {"QK_Camera", nullptr,
     [](EveryTool& t) {
         const QK_Point middle(t.fView->Width() / 2, t.fView->Height() / 2);
         t.DragThrough({middle, middle + QK_Point(60, 0)});
     },
     [](EveryTool&) { EXPECT_TRUE(EveryTool::Doc()->fCameraTrack.HasKey(12)); }, 12},
    {"QK_VideoTracking", nullptr,
     [](EveryTool& t) {
         VexoLayer* image =
             PlixUtils::AddMedia(EveryTool::Doc(), VideoPicture(t.fHome.Path("")).c_str(), false, nullptr);
         ASSERT_NE(image, nullptr);
         image->SetName("Video");
         EveryTool::Doc()->SetSelLayer(image);
         EveryTool::Doc()->Refresh();
         Settle();
         // Adding the picture is a step of its own; the tool's is the one after it.
         t.Rebase(true);
         QK_Vector2 where;
         static_cast<ImageLayer*>(image)->ImageToLayer(QK_Vector2(16, 12), where);
         Click({t.fView, t.Seen(*image, where)});
         Settle();
     },
     [](EveryTool&) { EXPECT_EQ(static_cast<ImageLayer*>(EveryTool::Layer("Video"))->CountTrackingPoints(), 1); }, 0,
     true, true,
     // The picture notes its cropping in its metadata only when it is saved.
     [](EveryTool&) { EXPECT_EQ(static_cast<ImageLayer*>(EveryTool::Layer("Video"))->CountTrackingPoints(), 0); }},
    {"QK_TranslatePoints", "Box",
     [](EveryTool& t) {
         const QK_Vector2 corner = EveryTool::MeshOf("Box").GetPoint(0)->fPos;
         t.DragThrough({t.At("Box", corner), t.At("Box", corner + QK_Vector2(0.1f, 0.1f))});
     },
     [](EveryTool&) { EXPECT_EQ(EveryTool::MeshOf("Box").GetPoint(0)->fSelected, true); }},
    {"QK_AddPanel", nullptr,
     [](EveryTool& t) {
         t.DragThrough({t.Seen(*EveryTool::Page(), {-0.5f, 0.5f}), t.Seen(*EveryTool::Page(), {0.3f, -0.1f})});
     },
     [](EveryTool&) { EXPECT_EQ(PlixUtils::CountPanels(EveryTool::Page()), 2); }},
    {"QK_CutPanels", nullptr,
     [](EveryTool& t) {
         EveryTool::Doc()->SetSelLayer(nullptr);
         const QK_BBox box = PlixUtils::PanelBounds(EveryTool::Panel());
         const float x = box.fMin.x + 0.05f;
         t.DragThrough({t.Seen(*EveryTool::Panel(), {x, box.fMax.y + 0.2f}),
                        t.Seen(*EveryTool::Panel(), {x, box.fMin.y - 0.2f})});
     },
     [](EveryTool&) { EXPECT_EQ(PlixUtils::CountPanels(EveryTool::Page()), 2); }},
    {"QK_Text", nullptr,
     [](EveryTool& t) {
         VexoGlobals::InsertText.fText = "Hi";
         WhenModal([](QK_Wnd& dialog) {
             Click(dynamic_cast<QK_Dialog&>(*dialog.Layer(dialog.CountLayers() - 1)).DefaultButton());
         });
         Click({t.fView, t.Seen(*EveryTool::Panel(), {-0.2f, -0.5f})});
         Settle();
     },
     [](EveryTool&) { EXPECT_NE(EveryTool::Layer("Hi"), nullptr); }, 0, true, false},
    {"QK_Freehand", nullptr,
     [](EveryTool& t) {
         t.DragThrough({t.Seen(*EveryTool::Panel(), {-0.8f, -0.5f}), t.Seen(*EveryTool::Panel(), {-0.6f, -0.4f}),
                        t.Seen(*EveryTool::Panel(), {-0.4f, -0.5f})});
     },
     [](EveryTool&) {
         M_Mesh& art = NewArt();
         EXPECT_EQ(art.GetNumCurves(), 1);
         ASSERT_EQ(art.GetNumShapes(), 1);
         EXPECT_FALSE(art.GetShape(0)->fHasFill);
     }},
    {"QK_AddPoint", nullptr,
     [](EveryTool& t) {
         t.DragThrough({t.Seen(*EveryTool::Panel(), {-0.8f, -0.5f}), t.Seen(*EveryTool::Panel(), {-0.5f, -0.4f})});
     },
     [](EveryTool&) {
         M_Mesh& art = NewArt();
         EXPECT_EQ(art.GetNumPoints(), 2);
         EXPECT_EQ(art.GetNumCurves(), 1);
     }},
    {"QK_CreateShape", nullptr,
     [](EveryTool& t) {
         EveryTool::SetSwatch(0, kRed);
         t.DragThrough({t.Seen(*EveryTool::Panel(), {-0.8f, -0.3f}), t.Seen(*EveryTool::Panel(), {-0.5f, -0.6f})});
     },
     [](EveryTool&) {
         M_Mesh& art = NewArt();
         ASSERT_EQ(art.GetNumShapes(), 1);
         EXPECT_TRUE(art.GetShape(0)->fHasFill);
         EXPECT_EQ(art.GetShape(0)->fMyStyle.fFillCol.GetValue(0).AsColorStruct(), kRed)
             << "new shapes take the options' fill";
     }},
    {"QK_SelectShape", nullptr,
     [](EveryTool& t) {
         Click({t.fView, t.At("Box", {0, 0})});
         Settle();
         EXPECT_EQ(EveryTool::Doc()->SelLayer(), EveryTool::Layer("Box"));
         EXPECT_FALSE(EveryTool::Doc()->IsUndoable()) << "selecting is no step";
         t.Rebase();
         EveryTool::SetSwatch(0, kRed);
     },
     [](EveryTool&) {
         const M_Shape& shape = *EveryTool::MeshOf("Box").GetShape(0);
         EXPECT_TRUE(shape.fSelected);
         EXPECT_EQ(shape.fMyStyle.fFillCol.GetValue(0).AsColorStruct(), kRed);
     }},
    {"QK_Eyedropper", nullptr,
     [](EveryTool& t) {
         // A plain click takes the shape's fill for new shapes, and changes nothing in the document.
         const rgb_color boxFill = EveryTool::MeshOf("Box").GetShape(0)->fMyStyle.fFillCol.GetValue(0).AsColorStruct();
         EveryTool::SetSwatch(0, kRed);
         Click({t.fView, t.At("Box", {0, 0})});
         Settle();
         EXPECT_EQ(VexoGlobals::ToolFillCol, boxFill)
             << "without a template shape, the tools' own style is the template";
         EXPECT_FALSE(EveryTool::Doc()->IsUndoable());
         // With Alt, the shape takes the fill of new shapes.
         EveryTool::SetSwatch(0, kRed);
         Click({t.fView, t.At("Track", {0, 0})}, BUTTON_LEFT, MODIFIER_OPTION);
         Settle();
     },
     [](EveryTool&) {
         EXPECT_EQ(EveryTool::MeshOf("Track").GetShape(0)->fMyStyle.fFillCol.GetValue(0).AsColorStruct(), kRed);
     }},
    {"QK_FollowCurve", "Rider",
     [](EveryTool& t) {
         Click({t.fView, t.At("Track", {0.3f, 0})});
     },
     [](EveryTool& t) {
         VexoLayer* rider = EveryTool::Layer("Rider");
         EXPECT_EQ(rider->GetFollowingLayer(), EveryTool::Layer("Track"));
         EXPECT_EQ(rider->GetFollowingCurve(), EveryTool::MeshOf("Track").GetCurve(0));
         // The rider's art stands where the click was.
         const QK_Point middle = t.Seen(*rider, rider->Bounds(0).Center2D());
         const QK_Point clicked = t.At("Track", {0.3f, 0});
         EXPECT_LE(std::abs(middle.x - clicked.x) + std::abs(middle.y - clicked.y), 4);
     }},
    {"QK_CurveProfile", "Box",
     [](EveryTool& t) {
         const QK_Point edge = t.At("Box", {-kBoxSide / 2, 0});
         const rgb_color plain = ColorOnScreen({t.fView, edge});
         Click({t.fView, t.OnBoxEdge()});
         Settle();
         EXPECT_FALSE(EveryTool::Doc()->IsUndoable()) << "choosing the curve is no step";
         EXPECT_NE(ColorOnScreen({t.fView, edge}), plain) << "the chosen curve shows";
         Click({t.fView, t.At("Track", {0.3f, 0})});
         Settle();
     },
     [](EveryTool&) {
         const M_Curve& curve = *EveryTool::MeshOf("Box").GetCurve(0);
         EXPECT_EQ(curve.fProfileCurveID, 0);
         EXPECT_EQ(curve.fProfileLayerUUID, EveryTool::Layer("Track")->UUID());
     }},
    {"QK_SelectBone", "Rig",
     [](EveryTool& t) {
         Click({t.fView, t.OnBone(0.5f)});
         Settle();
     },
     [](EveryTool&) { EXPECT_TRUE(EveryTool::Bone().fSelected); }, 0, false},
    {"QK_ManipulateBones", "Rig",
     [](EveryTool& t) {
         const QK_Point tip = t.OnBone(1);
         // Round past the tip and up, where the bone ends pointing.
         t.DragThrough({t.OnBone(0.8f), tip, t.At("Rig", kBoneBase + QK_Vector2(0, kBoneLength))});
     },
     [](EveryTool&) {
         EXPECT_TRUE(EveryTool::Bone().fAnimAngle.HasKey(12));
         EXPECT_NEAR(EveryTool::Bone().fAnimAngle.GetValue(12), 1.5708f, 0.05f);
     },
     12},
    {"QK_OffsetBone", "Rig",
     [](EveryTool& t) {
         t.DragThrough({t.OnBone(0.5f), t.At("Rig", kBoneBase + QK_Vector2(0.25f, -0.2f))});
     },
     [](EveryTool&) {
         EXPECT_NEAR(EveryTool::Bone().fOffset.x, 0, 0.02f);
         EXPECT_NEAR(EveryTool::Bone().fOffset.y, -0.2f, 0.02f);
     }},
    {"QK_BoneStrength", "Rig",
     [](EveryTool& t) {
         t.DragThrough({t.OnBone(0.5f), t.OnBone(0.5f) + QK_Point(100, 0)});
     },
     [](EveryTool&) { EXPECT_NEAR(EveryTool::Bone().fStrength, 2.0f, 0.05f); }},
    {"QK_BindLayer", "Arm",
     [](EveryTool& t) {
         Click({t.fView, t.OnBone(0.2f)});
     },
     [](EveryTool&) { EXPECT_EQ(EveryTool::Layer("Arm")->LayerParentBone(), 0); }, 0, true, true,
     // While the tool is current, the rig shows the layer's bone as selected.
     [](EveryTool&) { EXPECT_EQ(EveryTool::Layer("Arm")->LayerParentBone(), -1); }},
    {"QK_BindPoints", "Arm",
     [](EveryTool& t) {
         // A box round the arm's two left corners selects them, which is no step; a click on the bone binds them.
         t.DragThrough({t.At("Arm", {-0.15f, 0.1f}), t.At("Arm", {-0.05f, -0.1f})});
         EXPECT_FALSE(EveryTool::Doc()->IsUndoable());
         t.Rebase();
         Click({t.fView, t.OnBone(0.9f)});
         Settle();
     },
     [](EveryTool&) {
         const M_Mesh& arm = EveryTool::MeshOf("Arm");
         int bound = 0;
         for (int i = 0; i < arm.GetNumPoints(); ++i)
             bound += arm.GetPoint(i)->fParent == 0;
         EXPECT_EQ(bound, 2);
     }},
};

/// The bone tools on the same rig, where they do more than one gesture shows.
class BoneTools : public EveryTool {
protected:
    void SetUp() override {
        EveryTool::SetUp();
        Doc()->SetSelLayer(Layer("Rig"));
        Doc()->Refresh();
    }

    /// The view's pixels round the bone, as the window shows them.
    std::vector<rgb_color> AroundTheBone() {
        fView->RefreshNow();
        Settle();
        const QK_BaseImage shot = Screenshot(&Window());
        std::vector<rgb_color> seen;
        const Spot base(fView, OnBone(0.2f));
        const Spot tip(fView, OnBone(0.8f));
        for (int y = base.where.y - 6; y <= base.where.y + 6; ++y) {
            for (int x = base.where.x; x <= tip.where.x; ++x)
                seen.push_back(shot.Row32(y)[x].Color());
        }
        return seen;
    }
};

TEST_F(BoneTools, EachShowsTheBonesItWorksOn) {
    // The edit view draws no bones of its own.
    Pick("QK_Move");
    const std::vector<rgb_color> without = AroundTheBone();
    for (const char* tool :
         {"QK_SelectBone", "QK_ManipulateBones", "QK_OffsetBone", "QK_BoneStrength", "QK_BindLayer", "QK_BindPoints"}) {
        Doc()->SetSelLayer(Layer(std::string_view(tool).starts_with("QK_Bind") ? "Arm" : "Rig"));
        Pick(tool);
        EXPECT_NE(AroundTheBone(), without) << tool << " shows no bone";
    }
}

TEST_F(BoneTools, AtFrameZeroManipulateBonesOnlyTriesAPoseOut) {
    Pick("QK_ManipulateBones");
    Settle();
    // The drag selects the bone, which the file keeps.
    Bone().fSelected = true;
    const std::string before = DocumentText(*Doc());
    DragThrough({OnBone(0.8f), OnBone(1), At("Rig", kBoneBase + QK_Vector2(0, kBoneLength))});
    EXPECT_NEAR(Bone().fAngle, 1.5708f, 0.05f) << "the bone holds the pose while the tool is current";
    EXPECT_EQ(FirstDifference(DocumentText(*Doc()), before), "") << "the rig stays as it was set up";
    EXPECT_FALSE(Doc()->IsUndoable());

    Pick("QK_SelectBone");
    fView->RefreshNow();
    Settle();
    EXPECT_NEAR(Bone().fAngle, 0, 1e-5f) << "another tool shows the rig as it is set up";
}

INSTANTIATE_TEST_SUITE_P(Tools, EveryTool, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.fTool); });

}  // namespace
