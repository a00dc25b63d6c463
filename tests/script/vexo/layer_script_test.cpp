#include "script/vexo/layer_script.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "base/io/qk_file_stream.h"
#include "base/message/qk_message.h"
#include "engine/engine_host.h"
#include "engine/html/html_export.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/documents.h"
#include "tests/script/support/engine_scripting.h"
#include "tests/support/temp_dir.h"

namespace {

/// Scripts get their layer as the argument.
class LayerScripts : public testing::Test, public EngineHost {
protected:
    LayerScripts() { OpenEngineScripting(fLua); }

    bool RunLayerScript(VexoLayer& layer) override { return CallLayerScript(fLua, layer, layer); }

    VexoLayer* AddScripted(const char* name, const char* source) {
        VexoLayer* layer = NewBoxLayer(fDoc, name, 1, 1);
        layer->SetLayerScript(fFolder.Write(std::string(name) + ".lua", source).c_str());
        return layer;
    }

    TempDir fFolder;
    VexoDoc fDoc;
    QK_Lua fLua;
    ScopedEngineHost fInstalled{*this};
};

TEST_F(LayerScripts, EachLayerKeepsTheFunctionOfItsOwnFile) {
    VexoLayer* first = AddScripted("a", "function LayerScript(layer) layer:SetName(layer:Name() .. '1') end");
    VexoLayer* second = AddScripted("b", "function LayerScript(layer) kept = layer layer:SetName('2') end");
    VexoLayer* third = AddScripted("c", "loads = (loads or 0) + 1");
    for (VexoLayer* layer : {first, second, third, first, third})
        layer->RunLayerScript();

    EXPECT_STREQ(first->Name(), "a11");
    EXPECT_STREQ(second->Name(), "2");
    EXPECT_STREQ(third->Name(), "c");
    EXPECT_EQ(RunLua(fLua, "assert(loads == 1) raises(\"invalid 'self'\", kept.Name, kept)"), "");
}

TEST_F(LayerScripts, RunOnFourRenderThreadsBesideTheMainThread) {
    QK_ImageIo::InitImageLoader();
    fDoc.SetShape(32, 32);
    AddScripted("spin", R"(
        framesSeen = framesSeen or {}
        function LayerScript(layer)
            framesSeen[layer:CurFrame()] = true
            layer.fRotationZ.value = layer:Bounds(0).fMax.x
        end)");
    LendObject(fLua, "doc", fDoc);
    VexoRenderOptions options;
    options.fDoc = &fDoc;
    QK_BaseImage image(32, 32);
    options.fImage = &image;
    options.fStartFrame = 1;
    options.fEndFrame = 40;
    options.fExportFormat = VexoExportFormat::FromString("Image|BMP");
    options.fOutputPath = fFolder.Path("frame.bmp").c_str();

    VexoThreadedRenderMgr manager;
    manager.SetThreadLimit(4);
    manager.SetOptions(&options);
    while (manager.Tick())
        ASSERT_EQ(RunLua(fLua, "for i = 1, 20 do doc:Layer(0):RunLayerScript() end collectgarbage()"), "");

    EXPECT_STREQ(manager.Failure(), "");
    EXPECT_EQ(RunLua(fLua, "for frame = 1, 40 do assert(framesSeen[frame], frame) end"), "");
}

// An HTML5 export steps the story to bake what a simulation does to the bones, and gives the rigs their keys back when
// it is done: a bone that a script in the rig deletes meanwhile is given nothing.
TEST_F(LayerScripts, DeleteABoneWhileAnHTML5ExportStepsTheStory) {
    fDoc.SetEndFrame(24);
    auto* world = static_cast<GroupLayer*>(NewLayer(fDoc, LT_GROUP, "World"));
    world->EnablePhysics(6, true);
    std::vector<VexoLayer*> rigs;
    for (const float x : {-0.4f, 0.3f}) {
        VexoLayer* rig = NewLayer(fDoc, LT_BONE, "Rig", world);
        rig->fPhysicsOptions.fPivotOnOrigin = true;
        for (int i = 0; i < 2; ++i) {
            M_Bone& bone = *rig->Skeleton()->AddBone(0);
            bone.fLength = 0.4f;
            bone.fPhysicsTorque = 0;
            bone.fAnimPos.SetValue(0, {x, 0.5f - 0.3f * float(i)});
            bone.fAnimAngle.SetValue(12, 0.5f);
        }
        rigs.push_back(rig);
    }
    NewLayer(fDoc, LT_GROUP, "Cut", rigs[0])
        ->SetLayerScript(fFolder
                             .Write("cut.lua", R"(
            function LayerScript(layer)
                local rig = layer:ControllingSkeleton()
                if layer:CurFrame() == 5 and rig:CountBones() == 2 then rig:DeleteBone(0) end
            end)")
                             .c_str());
    const auto keys = [&] {
        std::vector<int> counts;
        for (const VexoLayer* rig : rigs) {
            for (auto [id, bone] : rig->Skeleton()->Bones())
                counts.insert(counts.end(), {bone.fAnimPos.CountKeys(), bone.fAnimAngle.CountKeys()});
        }
        return counts;
    };
    std::vector<int> kept = keys();
    kept.erase(kept.begin(), kept.begin() + 2);
    const std::string folder = fFolder.Path("site");
    std::filesystem::create_directories(folder);
    QK_FileStream page;
    ASSERT_EQ(page.OpenReplacement(fFolder.Path("site.html").c_str()), kResultOk);
    QK_Message options;
    options.Set("htmlFolderPath", folder.c_str());
    HTMLExport exporter(&page, &fDoc, &options);
    ASSERT_TRUE(exporter.ExportHTML() && page.Commit());

    ASSERT_EQ(rigs[0]->Skeleton()->GetNumBones(), 1);
    EXPECT_EQ(keys(), kept);
    for (const VexoLayer* rig : rigs) {
        for (auto [id, bone] : rig->Skeleton()->Bones())
            EXPECT_FLOAT_EQ(bone.fAnimAngle.GetValue(12), 0.5f);
    }
}

}  // namespace
