#include "script/vexo/layer_script.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include "base/io/qk_file_stream.h"
#include "base/message/qk_message.h"
#include "base/util/sanitizers.h"
#include "engine/engine_host.h"
#include "engine/html/html_export.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "media/image/qk_image_io.h"
#include "script/host/qk_lua.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/rigged_arm.h"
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

/// Renders frames 1 to 40 of the story on four threads, running the script of its first layer on the main thread
/// meanwhile.
void RenderOnFourThreads(VexoDoc& doc, lua_State* lua, const TempDir& folder) {
    QK_ImageIo::InitImageLoader();
    doc.SetShape(32, 32);
    LendObject(lua, "doc", doc);
    VexoRenderOptions options;
    options.fDoc = &doc;
    QK_BaseImage image(32, 32);
    options.fImage = &image;
    options.fStartFrame = 1;
    options.fEndFrame = 40;
    options.fExportFormat = VexoExportFormat::FromString("Image|BMP");
    options.fOutputPath = folder.Path("frame.bmp").c_str();

    VexoThreadedRenderMgr manager;
    manager.SetThreadLimit(4);
    manager.SetOptions(&options);
    while (manager.Tick())
        ASSERT_EQ(RunLua(lua, "for i = 1, 20 do doc:Layer(0):RunLayerScript() end collectgarbage()"), "");
    EXPECT_STREQ(manager.Failure(), "");
}

TEST_F(LayerScripts, RunOnFourRenderThreadsBesideTheMainThread) {
    AddScripted("spin", R"(
        framesSeen = framesSeen or {}
        function LayerScript(layer)
            framesSeen[layer:CurFrame()] = true
            layer.fRotationZ.value = layer:Bounds(0).fMax.x
        end)");
    RenderOnFourThreads(fDoc, fLua, fFolder);
    EXPECT_EQ(RunLua(fLua, "for frame = 1, 40 do assert(framesSeen[frame], frame) end"), "");
}

// A render thread lets go of its copy of the story while other threads run its scripts, which may have kept the mesh
// of that copy: the mesh is gone for the scripts too, and only the story's own still answers. The scripts take their
// time, as the layer scripts of a story may, so that a copy nearly always goes while one runs.
TEST_F(LayerScripts, AMeshKeptFromARenderThreadsCopyGoesWithTheCopy) {
    AddScripted("keep", R"(
        kept = kept or {}
        function LayerScript(layer)
            kept[tolua.cast(layer, "MeshLayer"):Mesh()] = true
            for i = 1, 200000 do end
        end)");
    RenderOnFourThreads(fDoc, fLua, fFolder);
    EXPECT_EQ(RunLua(fLua, R"(
        local answering, gone = 0, 0
        for mesh in pairs(kept) do
            if pcall(mesh.CountPoints, mesh) then answering = answering + 1 else gone = gone + 1 end
        end
        assert(answering == 1 and gone >= 1, answering .. " answer, " .. gone .. " gone"))"),
              "");
}

// A render thread lets go of its copy while this thread runs a script, which then makes a mesh that is given the
// memory of one that went: the handle of the new mesh, as the script keeps it, goes on answering.
TEST_F(LayerScripts, AMeshMadeWhereOneOfAnotherThreadWentKeepsItsHandle) {
#if PANELVIA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer holds freed memory back, so no mesh is given that of one that went";
#endif
    std::unique_ptr<M_Mesh> fresh;
    {
        const std::lock_guard lock(QK_Lua::gLuaLock);
        // The meshes made in the place of none that went are held, not given back: the allocator would hand each out
        // again before the memory of the one that went, as it does with those that earlier tests in the process gave
        // back, until they are all taken.
        std::vector<std::unique_ptr<M_Mesh>> passedOver;
        for (int tries = 0; tries < 1000 && !fresh; ++tries) {
            auto* old = new M_Mesh;
            std::thread([old] { delete old; }).join();
            auto made = std::make_unique<M_Mesh>();
            if (made.get() == old)
                fresh = std::move(made);
            else
                passedOver.push_back(std::move(made));
        }
        ASSERT_TRUE(fresh) << "no mesh was given the memory of one that went";
        LendObject(fLua, "kept", *fresh);
    }
    EXPECT_EQ(RunLua(fLua, "assert(kept:CountPoints() == 0)"), "");
}

// An HTML5 export steps the story to bake what a simulation does to the bones, and gives the rigs their keys back when
// it is done. A script in the rig that deletes a bone or adds one meanwhile moves the others' ids: the bone that went
// is given nothing, the one that came is baked as nothing, and the others keep what is theirs.
void ExportWhileAScriptChangesTheBones(VexoDoc& doc, TempDir& folder, const char* change, int bonesAfter) {
    doc.SetEndFrame(24);
    const std::vector<VexoLayer*> rigs = AddRigsInAPhysicsWorld(doc, 6, 2);
    const std::string script = std::string(R"(
        function LayerScript(layer)
            local rig = layer:ControllingSkeleton()
            if layer:CurFrame() == 5 and rig:CountBones() == 2 then )") +
                               change + " end\n        end";
    NewLayer(doc, LT_GROUP, "Change", rigs[0])->SetLayerScript(folder.Write("change.lua", script).c_str());
    // Each bone's count of keys of its place and of its angle, and its angle at the user's key.
    using Keys = std::tuple<int, int, float>;
    const auto keys = [&] {
        std::vector<Keys> found;
        for (const VexoLayer* rig : rigs) {
            for (auto [id, bone] : rig->Skeleton()->Bones())
                found.emplace_back(bone.fAnimPos.CountKeys(), bone.fAnimAngle.CountKeys(),
                                   bone.fAnimAngle.GetValue(12));
        }
        return found;
    };
    const std::vector<Keys> before = keys();
    const std::string site = folder.Path("site");
    std::filesystem::create_directories(site);
    QK_FileStream page;
    ASSERT_EQ(page.OpenReplacement(folder.Path("site.html").c_str()), kResultOk);
    QK_Message options;
    options.Set("htmlFolderPath", site.c_str());
    HTMLExport exporter(&page, &doc, &options);
    ASSERT_TRUE(exporter.ExportHTML() && page.Commit());

    ASSERT_EQ(rigs[0]->Skeleton()->GetNumBones(), bonesAfter);
    // The bones there before, but for the one deleted, have their keys as before; a bone added is the last of its rig.
    std::vector<Keys> expected = before;
    if (bonesAfter < 2)
        expected.erase(expected.begin());
    std::vector<Keys> after = keys();
    if (bonesAfter > 2)
        after.erase(after.begin() + 2);
    EXPECT_EQ(after, expected);
}

TEST_F(LayerScripts, DeleteABoneWhileAnHTML5ExportStepsTheStory) {
    ExportWhileAScriptChangesTheBones(fDoc, fFolder, "rig:DeleteBone(0)", 1);
}

TEST_F(LayerScripts, AddABoneWhileAnHTML5ExportStepsTheStory) {
    ExportWhileAScriptChangesTheBones(fDoc, fFolder, "rig:AddBone(0)", 3);
}

}  // namespace
