// The text of a 3D mesh, its materials and its faces, and their JSON forms.

#include <algorithm>

#include "base/io/qk_io_stream.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/io/record_io.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/mesh/mesh_support.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/vexo_globals.h"

namespace {

/// Before this version, the default material was not in the list that faces index.
constexpr int kVersionListedDefaultMaterial = 19;
/// This version brought stored normals, and the materials' edge settings and opacity maps.
constexpr int kVersionNormals = 20;
constexpr int kVersionAccessRecords = gVersion9File + 1;

/// A list of vectors, one to a line. `add` takes each one read. `exact` writes each vector as it is, rather than to six
/// decimals.
template <class Vector, class Add>
Keyword& AddVectors(KeywordTable& table, const char* keyword, const std::vector<Vector>& list, Add add,
                    bool exact = false) {
    const auto read = [add](QK_IoStream* stream) {
        Vector vector;
        const bool ok = stream->Read(&vector);
        if (ok)
            add(vector);
        return ok;
    };
    return table.AddList(keyword, CountOf(list), read, [&list, exact](QK_IoStream* stream, int index) {
        const bool wasExact = stream->ExactFloats();
        stream->SetExactFloats(wasExact || exact);
        stream->WriteIndentedLine(list[index]);
        stream->SetExactFloats(wasExact);
    });
}

}  // namespace

void M_Face3D::Transfer(RecordIo& io) {
    io.BeginLine();
    io.Values({numP, p1, p2, p3, p4});
    if (io.Holds(kVersionNormals))
        io.Values({n1, n2, n3, n4});
    io.Values({t1, t2, t3, t4, matID});
    io.EndLine();
}

bool M_Face3D::Load(QK_IoStream* stream) {
    RecordIo io = RecordIo::Reading(stream);
    Transfer(io);
    if (!io.Since(kVersionListedDefaultMaterial))
        matID = SaturateToInt(int64_t{matID} + 1);
    return io.Ok();
}

void M_Face3D::Save(QK_IoStream* stream) {
    RecordIo io = RecordIo::Writing(stream);
    Transfer(io);
}

void M_Material3D::Transfer(RecordIo& io) {
    io.BeginLine();
    if (io.Holds(kVersionNormals))
        io.Values({name, selected, color, drawEdges, edgeColor, edgeWidth, lua_texturePath, lua_opacityPath});
    else
        io.Values({name, color, lua_texturePath});
    if (io.Since(kVersionAccessRecords)) {
        // The places of the two access records. None is stored in them.
        QK_String none;
        io.Values({none, none});
    }
    io.Space();
    io.EndLine();
}

bool M_Material3D::Load(QK_IoStream* stream, const char* docPath) {
    Unload();
    RecordIo io = RecordIo::Reading(stream);
    Transfer(io);
    if (!io.Ok())
        return false;
    VexoGlobals::LocateMissingMedia(lua_texturePath, docPath);
    VexoGlobals::LocateMissingMedia(lua_opacityPath, docPath);
    return true;
}

void M_Material3D::Save(QK_IoStream* stream, const char* /*docPath*/) {
    RecordIo io = RecordIo::Writing(stream);
    Transfer(io);
}

/// The values of the default material, which the block holds apart from the list of materials.
struct M_Mesh3D::Defaults {
    rgb_color color = M_Material3D::kDefaultColor;
    rgb_color edgeColor = M_Material3D::kDefaultEdgeColor;
    float edgeWidth = 1.0f / 243;
};

KeywordTable M_Mesh3D::Keywords(Defaults& defaults, bool withGeometry, const char* docPath) {
    KeywordTable table;
    table.Add("default_color", defaults.color);
    table.Add("edge_color", defaults.edgeColor);
    table.Add("edge_width", defaults.edgeWidth);
    table.Add("clockwise", fClockwise);
    if (!withGeometry)
        return table;

    // Six decimals would move the points of a model a few millimetres across, as one measured in metres is, by a good
    // part of a face, and those of a smaller one onto each other: they are written as they are.
    AddVectors(
        table, "points", fPoints, [this](const QK_Vector3& point) { AddPoint(point); }, IsSmall());
    // Normals of a file that equal the flat ones once built for a model of tiny faces would be built again on
    // reading: one more normal, which no face uses, keeps them as they are.
    const int keepingNormals = HoldsFlatNormalsOfTinyFaces() ? 1 : 0;
    table.AddList(
        "normals", CountOf(fNormals) + keepingNormals,
        [this](QK_IoStream* stream) {
            QK_Vector3 normal;
            const bool ok = stream->Read(&normal);
            // Six decimals of a unit vector are normal enough, and normalising again could change the last of them.
            constexpr float kRoundingError = 4e-6f;
            if (ok)
                fNormals.push_back(std::fabs(normal.SquaredMag() - 1) < kRoundingError ? normal : normal.Norm());
            return ok;
        },
        [this](QK_IoStream* stream, int index) {
            stream->WriteIndentedLine(fNormals[std::min<size_t>(index, fNormals.size() - 1)]);
        });
    AddVectors(table, "texture_points", fTexturePoints, [this](const QK_Vector2& point) { AddTexturePoint(point); });
    table.AddList(
        "materials", CountMaterials(),
        [this, docPath](QK_IoStream* stream) {
            return fMaterials.emplace_back(std::make_unique<M_Material3D>())->Load(stream, docPath);
        },
        [this, docPath](QK_IoStream* stream, int index) { fMaterials[index]->Save(stream, docPath); });
    table.AddList(
        "faces", CountFaces(), [this](QK_IoStream* stream) { return fFaces[AddFace(M_Face3D())]->Load(stream); },
        [this](QK_IoStream* stream, int index) { fFaces[index]->Save(stream); });
    return table;
}

bool M_Mesh3D::Load(QK_IoStream* stream, const char* docPath) {
    Empty();
    fMaterials.clear();
    Defaults defaults;
    if (!Keywords(defaults, true, docPath).ReadBlock(stream, kSquareBrackets))
        return false;
    if (fMaterials.empty())
        AddMaterial(std::make_unique<M_Material3D>());
    SetDefaultColor(defaults.color);
    SetDefaultEdgeColor(defaults.edgeColor);
    SetDefaultEdgeWidth(defaults.edgeWidth);
    StartQuadsAtATurn();
    RebuildEdgeList();
    if (stream->Version() < kVersionNormals)
        RebuildNormals(false);
    MendNormalsOfTinyFaces();
    return true;
}

void M_Mesh3D::Save(QK_IoStream* stream, bool withGeometry, const char* docPath) {
    Defaults defaults = {DefaultColor(), DefaultEdgeColor(), DefaultEdgeWidth()};
    Keywords(defaults, withGeometry, docPath).WriteBlock(stream, kSquareBrackets);
}

void M_Face3D::Save(VexoDocWriter& writer) const {
    writer.WriteTypeTagObject("M_Face3D");
}

void M_Material3D::Save(VexoDocWriter& writer, const char* /*docPath*/) const {
    writer.WriteTypeTagObject("M_Material3D");
}

void M_Mesh3D::Save(VexoDocWriter& writer, bool /*withGeometry*/, const char* /*docPath*/) const {
    writer.WriteTypeTagObject("M_Mesh3D");
}
