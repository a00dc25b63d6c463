/*
 * Reads and writes a vector layer. AddKeywords ties keywords to the layer's fields, and to
 * callbacks for the 3D options and the mesh. Load clears what belongs to the old contents before
 * the base class reads, and looks for the texture files afterwards, when their paths are known.
 * Save to the version 9 format swaps the points' widths for old-style ones while the base class
 * writes, and then puts them back.
 */
#include <optional>
#include <unordered_map>

#include "base/io/qk_io_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/mesh_rendering.h"
#include "engine/layer/vector/shape_look.h"
#include "engine/vexo_globals.h"

namespace {

// Documents up to and including this version take the setting from VexoGlobals instead.
constexpr int kLastVersionWithoutGapFilling = 13;

/// For each point, the line width of the first outlined shape that it is on.
std::unordered_map<const M_Point*, float> LineWidthsAtPoints(const M_Mesh& mesh) {
    std::unordered_map<const M_Point*, float> widths;
    for (const auto& shape : mesh.Shapes()) {
        if (!shape->fHasOutline)
            continue;
        const float width = StyleThatDefines(*shape, &M_Style::fDefineLineWidth).fLineWidth;
        for (int index = 0, count = shape->GetNumPoints(); index < count; ++index)
            widths.try_emplace(mesh.GetPoint(shape->GetPoint(index)), width);
    }
    return widths;
}

/// Older documents hold a point's width itself, not a factor of its line's. This gives the points such widths for a
/// time.
class OldPointWidths {
public:
    explicit OldPointWidths(const M_Mesh& mesh) : fMesh(mesh) {
        const auto lineWidths = LineWidthsAtPoints(mesh);
        for (const auto& point : mesh.Points()) {
            // The factor is copied before the conversion changes it in place. The copies lie in
            // the order of the mesh's points, which is how the destructor finds them again, so no
            // point may be added, removed or moved in the list while this object lives.
            fFactors.push_back(point->fWidth);
            const auto found = lineWidths.find(point.get());
            // A point that is on no outlined shape has no line to measure by, and goes by the
            // global width.
            point->fWidth.ConvertNewWidthToOld(found != lineWidths.end() ? found->second : VexoGlobals::LineWidth);
        }
    }

    ~OldPointWidths() {
        // Putting the copies back, rather than converting the widths again, restores the factors
        // exactly.
        for (int id = 0; id < fMesh.GetNumPoints(); ++id)
            fMesh.GetPoint(id)->fWidth = std::move(fFactors[id]);
    }

private:
    const M_Mesh& fMesh;
    std::vector<AnimVal> fFactors;
};

}  // namespace

const char* MeshLayer::ReferencePath(QK_IoStream* stream) const {
    // A stream that is not a disk file has no place of its own, so the document's path stands in,
    // or an empty one if the layer has no document.
    return stream->IsDiskFile() ? stream->Pathname() : fDoc ? fDoc->Path() : "";
}

void MeshLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### mesh layer values");
    table.Add("noisy_shapes", fNoisyShapes).Site(233);
    table.Add("noisy_lines", fNoisyLines).Site(234);
    table.Add("animated_noise", fAnimatedNoise).Site(235).Json(nullptr);
    table.Add("extra_sketchy", fExtraSketchy).Site(236);
    table.Add("noise_amp", fNoiseAmp).Site(237);
    table.Add("noise_scale", fNoiseScale).Site(238);
    table.Add("noise_interval", fNoiseInterval).Site(239);
    table.Add("extra_lines", fExtraLines).Site(240);
    table.Add("gap_filling", fGapFilling).Site(241);
    table.Add("exclude_lines_from_mask", fExcludeLinesFromMask).Site(242);
    table.Add("fill_texture", fFillTexture.fPath).Site(247);
    table.Add("line_texture", fLineTexture.fPath).Site(253);
    table.Add("3d_mode", f3DMode).Site(243);

    // These callbacks hold `this`, and the entries above are bound to the layer's fields, so the
    // table must not be used after the layer is gone.
    const auto readOptions = [this](QK_IoStream* stream) { return f3DOptions.Load(stream); };
    const auto writeOptions = [this](QK_IoStream* stream) {
        stream->WriteIndentedLine("3d_options ");
        f3DOptions.Save(stream);
    };
    table.AddCustom("3d_options", readOptions, writeOptions).Site(271).Json([this](VexoDocWriter& writer) {
        writer.WriteKey("3d_options");
        f3DOptions.Save(writer);
    });

    // ReferencePath is called when the callback runs, so the path suits the stream being read or
    // written, not the moment when the table was filled.
    const auto readMesh = [this](QK_IoStream* stream) { return fMesh.Load(stream, false, ReferencePath(stream)); };
    const auto writeMesh = [this](QK_IoStream* stream) { fMesh.Save(stream, ReferencePath(stream)); };
    table.AddBlock("mesh", readMesh, writeMesh).Site(265).Json([this](VexoDocWriter& writer) {
        writer.WriteKey("mesh");
        fMesh.Save(writer);
    });
}

bool MeshLayer::Load(QK_IoStream* stream) {
    fFillTexture = {};
    fLineTexture = {};
    // This has to come before the base class reads: a version 13 document gets the global value
    // here, a version 14 one keeps what the field held until then.
    if (stream->Version() <= kLastVersionWithoutGapFilling)
        fGapFilling = VexoGlobals::GapFilling;
    fSWFState = Verdict::Unknown;
    fGPUState = Verdict::Unknown;
    // A rendering left over between passes indexes the old mesh's curves and must not outlive
    // them.
    fRendering.reset();
    fMesh.Empty();
    Purge3DLayer();

    if (!VexoLayer::Load(stream))
        return false;
    for (Texture* texture : {&fFillTexture, &fLineTexture}) {
        if (!texture->fPath.IsEmpty())
            LocateMedia(stream, texture->fPath);
    }
    return true;
}

void MeshLayer::Save(QK_IoStream* stream) {
    // Declared outside the `if` so that it lives until the method returns, and the widths go back
    // only after the base class has written them.
    std::optional<OldPointWidths> oldWidths;
    if (stream->Version() == gVersion9File) {
        fMesh.CleanupStrays();  // Saving does so too, and must not renumber the points meanwhile.
        oldWidths.emplace(fMesh);
    }
    VexoLayer::Save(stream);
}

void MeshLayer::Save(VexoDocWriter& writer) {
    SaveAsTypedObject(writer, "MeshLayer");
}

void MeshLayer::RelinkLayerReferences(GroupLayer* group) {
    // Without a document the base class is not called either.
    if (!fDoc)
        return;
    for (const auto& curve : fMesh.Curves()) {
        if (group)
            curve->UpdateProfileCurve(group, *fDoc);
        curve->GetProfileCurve(fDoc);
    }
    VexoLayer::RelinkLayerReferences(group);
}

bool MeshLayer::SupportsExportType(VexoExportType type) {
    return type == kExportOBJ || type == kExportPOVRay || type == kExportHTML5 || type == kExportReserved;
}
