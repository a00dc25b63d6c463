/*
 * Loads, saves and walks a scene of figures. Reading goes from path check to bytes, unpacking and
 * parsing, and saving runs the opposite way after testing what already stands at the path. The
 * scene keeps fTextureFolders parallel to the list of textures, so that each texture can be looked
 * up beside the file that named it. Enumeration poses the parts from the root down and hands each
 * to the caller's enumerator. Failures in reading and saving leave their reason in fError, which a
 * success clears.
 */
#include "figure/zlk_scene.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "base/io/file_replacement.h"
#include "figure/figure_file_names.h"
#include "figure/figure_file_reader.h"
#include "figure/figure_file_writer.h"
#include "figure/figure_gzip.h"
#include "figure/figure_limits.h"
#include "figure/figure_pose.h"
#include "figure/zlk_universe.h"

namespace {

// Extension lower-cases its result, so upper-case extensions pass here, while IsFigureExtension
// itself compares exactly.
bool IsFigurePath(const char* path) {
    return IsFigureExtension(ZlkPath(path).Extension().c_str());
}

/// The text of a figure file, unpacked when it is gzipped.
int ReadFigureBytes(const char* path, std::string* text, std::string& error) {
    std::string bytes;
    if (!ZlkPath(path).FileExists() || !ReadFileContents(path, &bytes)) {
        error = "the file cannot be read";
        return kZlkCannotRead;
    }
    if (bytes.size() > figure_limits::kMostFileBytes) {
        error = "the file is too large";
        return kZlkCannotRead;
    }
    // The leading bytes decide, not the extension, so a gzipped file is unpacked under either
    // name.
    if (!LooksGzipped(bytes)) {
        *text = std::move(bytes);
        return kZlkOk;
    }
    if (!Gunzip(bytes, figure_limits::kMostTextBytes, text)) {
        error = "the compressed file is damaged, truncated or too large";
        return kZlkDamaged;
    }
    return kZlkOk;
}

// The preview of a part: the box around its shape, each side turned outwards.
constexpr int kBoxCorners = 8;
// Each side is a run of four entries in kBoxSideCorners and uses material 0 of the geometry.
constexpr ZlkPolygon kBoxSides[] = {
    {0, 4, 0, kZlkPolygonFace, 0},  {4, 4, 0, kZlkPolygonFace, 0},  {8, 4, 0, kZlkPolygonFace, 0},
    {12, 4, 0, kZlkPolygonFace, 0}, {16, 4, 0, kZlkPolygonFace, 0}, {20, 4, 0, kZlkPolygonFace, 0},
};
// Bits 0, 1 and 2 of a corner number choose the greater x, y and z, as PreviewBox lays the corners
// out. The first side, 4, 5, 7, 6, has bit 2 set throughout, so it is the side of greatest z, and
// it runs counterclockwise seen from outside. Reordering corners here would turn sides inwards.
constexpr int32_t kBoxSideCorners[] = {4, 5, 7, 6, 0, 2, 3, 1, 1, 3, 7, 5, 0, 4, 6, 2, 2, 6, 7, 3, 0, 1, 5, 4};

// The box is measured in the part's rest shape and posed afterwards, so it turns with the part
// instead of staying aligned with the scene's axes. A shape without vertices leaves the geometry
// empty. The polygon and corner spans view constant arrays, so they need no owner.
void PreviewBox(const ZlkShape& shape, const FigurePose& pose, ZlkGeom& geom) {
    if (shape.fVertices.empty())
        return;
    ZlkVertex least = shape.fVertices.front();
    ZlkVertex most = least;
    for (const ZlkVertex& v : shape.fVertices) {
        least = {std::min(least.x, v.x), std::min(least.y, v.y), std::min(least.z, v.z)};
        most = {std::max(most.x, v.x), std::max(most.y, v.y), std::max(most.z, v.z)};
    }
    for (int corner = 0; corner < kBoxCorners; ++corner) {
        geom.fVertices.push_back(
            pose.Apply({corner & 1 ? most.x : least.x, corner & 2 ? most.y : least.y, corner & 4 ? most.z : least.z}));
    }
    geom.fPolygons = kBoxSides;
    geom.fCorners = kBoxSideCorners;
}

/// Each vertex gets the mean direction of the polygons around it, weighted by their areas.
std::vector<float> VertexNormals(const ZlkGeom& geom) {
    std::vector<float> normals(geom.fVertices.size() * 3, 0.0f);
    for (const ZlkPolygon& polygon : geom.fPolygons) {
        // Lines and guides have no surface, and fewer than three corners enclose no area.
        if (polygon.kind != kZlkPolygonFace || polygon.cornerCount < 3)
            continue;
        ZlkVertex sum{0, 0, 0};  // Newell's method, which also serves polygons that are not flat.
        for (int64_t k = 0; k < polygon.cornerCount; ++k) {
            const ZlkVertex& a = geom.fVertices[size_t(geom.fCorners[size_t(polygon.firstCorner + k)])];
            const ZlkVertex& b =
                geom.fVertices[size_t(geom.fCorners[size_t(polygon.firstCorner + (k + 1) % polygon.cornerCount)])];
            sum.x += (a.y - b.y) * (a.z + b.z);
            sum.y += (a.z - b.z) * (a.x + b.x);
            sum.z += (a.x - b.x) * (a.y + b.y);
        }
        // The sum is twice the polygon's area in length, and adding it without normalising is what
        // weights the mean by area. A unit square adds a vector of length 2, a square of side 2
        // one of length 8.
        for (int64_t k = 0; k < polygon.cornerCount; ++k) {
            float* normal = &normals[size_t(geom.fCorners[size_t(polygon.firstCorner + k)]) * 3];
            normal[0] += sum.x;
            normal[1] += sum.y;
            normal[2] += sum.z;
        }
    }
    for (size_t i = 0; i < normals.size(); i += 3) {
        const float length =
            std::sqrt(normals[i] * normals[i] + normals[i + 1] * normals[i + 1] + normals[i + 2] * normals[i + 2]);
        if (length > 0) {
            for (int k = 0; k < 3; ++k)
                normals[i + size_t(k)] /= length;
        } else {
            // A vertex that no face uses, or whose faces cancel out, gets the z direction, which
            // avoids a division by zero and keeps the normal at unit length.
            normals[i + 2] = 1;
        }
    }
    return normals;
}

}  // namespace

bool IsFigureExtension(const char* extension) {
    const std::string text = extension ? extension : "";
    return text == kPlainFigureExtension || text == kCompressedFigureExtension;
}

// Null without a universe that has begun. The scene is built on the universe, whose folder
// GetTexturePath reads later.
std::unique_ptr<ZlkScene> ZlkScene::Create(ZlkUniverse* universe) {
    if (!universe || !universe->HasBegun())
        return nullptr;
    return std::unique_ptr<ZlkScene>(new ZlkScene(*universe));
}

// Actors found earlier are destroyed with the old contents. The texture folders must go together
// with the textures they run parallel to.
int ZlkScene::InitEmptyScene() {
    fContents = {};
    fTextureFolders.clear();
    fFrame = 0;
    return kZlkOk;
}

// Shared by both readers: ReadSceneFile passes fresh contents, ReadFigureFile the scene's own. The
// texture folders change only after the text has parsed.
int ZlkScene::ReadInto(const char* path, ZlkSceneContents& contents) {
    if (!path || !IsFigurePath(path)) {
        fError = "only figure files (zl3 or zlz) are read";
        return kZlkRefused;
    }
    std::string text;
    if (const int status = ReadFigureBytes(path, &text, fError); status != kZlkOk)
        return status;
    const size_t texturesBefore = contents.fTextures.size();
    if (!ReadFigureText(text, contents, fError))
        return kZlkDamaged;
    // Entries before texturesBefore keep their folders, and the new ones get the folder of this
    // file. With 2 textures before and 5 after, entries 2 to 4 are filled.
    fTextureFolders.resize(texturesBefore, ZlkPath());
    fTextureFolders.resize(contents.fTextures.size(), ZlkPath(path).Parent());
    fError.clear();
    return kZlkOk;
}

int ZlkScene::ReadSceneFile(const char* path, int /*unused1*/, int /*unused2*/) {
    // Parsing into separate contents keeps the present scene whole when the file turns out to be
    // unreadable or damaged.
    ZlkSceneContents contents;
    const std::vector<ZlkPath> folders = fTextureFolders;
    fTextureFolders.clear();
    if (const int status = ReadInto(path, contents); status != kZlkOk) {
        fTextureFolders = folders;
        return status;
    }
    fContents = std::move(contents);
    fFrame = 0;
    return kZlkOk;
}

int ZlkScene::ReadFigureFile(const char* path) {
    const std::vector<ZlkPath> folders = fTextureFolders;
    if (const int status = ReadInto(path, fContents); status != kZlkOk) {
        fTextureFolders = folders;
        return status;
    }
    return kZlkOk;
}

int ZlkScene::SaveSceneFile(const char* path, bool /*unused*/) {
    if (!path || !IsFigurePath(path)) {
        fError = "figures are saved only as figure files (zl3 or zlz)";
        return kZlkRefused;
    }
    // FileExists accepts only regular files, so access also catches a folder or other object at
    // the path. Such an object fails the reading below, and the save is refused.
    if (ZlkPath(path).FileExists() || access(path, F_OK) == 0) {
        std::string text;
        ZlkSceneContents present;
        std::string why;
        // The whole present file has to parse, not just carry the right extension, before it may
        // be replaced. A damaged figure file is therefore refused too.
        if (ReadFigureBytes(path, &text, why) != kZlkOk || !ReadFigureText(text, present, why)) {
            fError = "the file there is no figure file, and is left alone";
            return kZlkRefused;
        }
    }
    std::string text = WriteFigureText(fContents);
    // Here the extension decides on compression. The input is a temporary copy that lives until
    // Gzip returns, so input and output are separate strings.
    if (ZlkPath(path).Extension() == kCompressedFigureExtension && !Gzip(std::string(text), &text)) {
        fError = "the scene could not be compressed";
        return kZlkCannotWrite;
    }
    if (!ReplaceFileContents(path, text)) {
        fError = "the file could not be written";
        return kZlkCannotWrite;
    }
    fError.clear();
    return kZlkOk;
}

// Calls the enumerator once for each part, even one with an empty shape, until it returns
// something other than 0. The loops hold references into fContents, so the enumerator must not
// replace or clear the scene's contents during a call.
int ZlkScene::EnumerateGeometry(ZlkGeometryEnumerator* enumerator, int flags, int actorKinds) {
    if (!enumerator)
        return kZlkBadArgument;
    if (!(actorKinds & kZlkFigureParts))
        return kZlkOk;
    for (const auto& figure : fContents.fFigures) {
        // Poses in the figure's space, indexed like fActors, so that fParentIndex finds the
        // parent's entry directly.
        std::vector<FigurePose> poses(figure->fActors.size());
        for (size_t i = 0; i < figure->fActors.size(); ++i) {
            const ZlkActor& actor = *figure->fActors[i];
            const FigurePose local = fRestPose ? FigurePose::AtRest(actor) : FigurePose::OfActor(actor, fFrame);
            // Parents come first, so the parent's pose is known.
            poses[i] = actor.fParentIndex >= 0 ? poses[size_t(actor.fParentIndex)].After(local) : local;

            const ZlkShape& shape = actor.fShape;
            ZlkGeom geom;
            if (fPreview) {
                PreviewBox(shape, poses[i], geom);
                const int material = shape.fMaterials.empty() ? 0 : shape.fMaterials.front();
                if (!geom.fVertices.empty())
                    geom.fMaterials.push_back(&figure->fMaterials[size_t(material)]);
            } else {
                // Only the vertices are copied, since posing changes them. Polygons, corners and
                // texture coordinates are viewed in the shape itself.
                geom.fVertices.reserve(shape.fVertices.size());
                for (const ZlkVertex& vertex : shape.fVertices)
                    geom.fVertices.push_back(poses[i].Apply(vertex));
                geom.fPolygons = shape.fPolygons;
                geom.fCorners = shape.fCorners;
                // The order must match the shape's own list, because the polygons name materials
                // by their place in it. If fMaterials is 5, 2, a polygon with material 1 gets the
                // figure's material 2.
                for (const int material : shape.fMaterials)
                    geom.fMaterials.push_back(&figure->fMaterials[size_t(material)]);
                if ((flags & kZlkGeometryTexture) && !shape.fTexture.fVertices.empty())
                    geom.fTexGeom = &shape.fTexture;
            }
            // Without the shape flag the vertices are still handed over, but no polygons or
            // corners.
            if (!(flags & kZlkGeometryShape)) {
                geom.fPolygons = {};
                geom.fCorners = {};
            }
            if (!(flags & kZlkGeometryMaterials))
                geom.fMaterials.clear();
            // The normals come from the posed vertices, so they need no turning of their own. A
            // part without vertices passes null even when normals were asked for.
            const std::vector<float> normals = flags & kZlkGeometryNormals ? VertexNormals(geom) : std::vector<float>();
            const int status =
                enumerator->Geometry(actor.InternalName(), actor.ExternalName(), "", "", figure->fName.c_str(), &geom,
                                     normals.empty() ? nullptr : normals.data(), nullptr);
            if (status != 0)
                return status;
        }
    }
    return kZlkOk;
}

// Where names repeat, the first match in scene order is returned. A figure of the right name that
// lacks the part does not end the search. The actor stays the scene's property.
ZlkActor* ZlkScene::QueryActorByInternalName(const char* figureName, const char* internalName) const {
    if (!figureName || !internalName)
        return nullptr;
    for (const auto& figure : fContents.fFigures) {
        if (figure->fName != figureName)
            continue;
        for (const auto& actor : figure->fActors) {
            if (std::string_view(actor->InternalName()) == internalName)
                return actor.get();
        }
    }
    return nullptr;
}

int ZlkScene::GetTexturePath(int /*kind*/, int index, ZlkPath* path) const {
    if (!path || index < 0 || size_t(index) >= fContents.fTextures.size())
        return kZlkBadArgument;
    const std::string& named = fContents.fTextures[size_t(index)];
    // The folder beside the figure file is preferred and the universe's shared texture folder
    // comes second. When neither has the file, the path beside the figure is returned, so kZlkOk
    // does not mean that the texture exists. An absolute name gives the same path both ways, as
    // Child lets it stand alone.
    const ZlkPath beside = fTextureFolders[size_t(index)].Child(named);
    const ZlkPath shared = fUniverse.Folder().Child(kFigureFolderTextures).Child(named);
    *path = beside.FileExists() || !shared.FileExists() ? beside : shared;
    return kZlkOk;
}
