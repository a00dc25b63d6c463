#include "script/vexo/layer_script.h"

#include <gmock/gmock.h>

#include "engine/engine_host.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/render/vexo_threaded_render_mgr.h"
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

}  // namespace
