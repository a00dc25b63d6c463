/*
 * Keeps a 3D material's texture and opacity map, each read from a still or a movie, ready for
 * drawing. `UpdateTextures` brings both images to the wanted frame and pixel depth and, if
 * something changed, drops what was derived from them: the cut texture and the one held for GL.
 * `TextureCutByOpacityMap` makes the cut texture again when it is next asked for. Setting another
 * path, or a change to a file in use, unloads everything, and the next update reads it anew.
 */
#include "engine/mesh3d/m_material3d.h"

#include <algorithm>
#include <utility>

#include "base/io/qk_secure_access.h"
#include "engine/mesh/m_shape.h"
#include "engine/vexo_globals.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/image/pixel32.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/texture_sampling.h"
#include "media/image/qk_image_cache.h"
#include "media/image/qk_image_io.h"
#include "media/movie/qk_movie_reader.h"

namespace {

constexpr int kLongestTextureSide = 1024;
constexpr int kTrueColorBits = 32;

// Depths of 8, 15 and 16 bits are read in full colour and dithered down; other depths go through
// the image cache. A failure is not returned: the caller sees it by an invalid `image`.
void LoadStill(const char* path, QK_CachedImage& image, int pixelBits) {
    if (pixelBits != 16 && pixelBits != 15 && pixelBits != 8) {
        QK_ImageCache::Instance()->LoadImage(path, &image, kLongestTextureSide, true);
        return;
    }
    QK_BaseImage loaded;
    if (QK_ImageIo::LoadImage(path, &loaded, kLongestTextureSide, true) != 0 ||
        image.Initialize(loaded.Width(), loaded.Height(), pixelBits) != 0)
        return;
    if (pixelBits == 16)
        QK_ImageOps::Dither32To16(loaded, image, true);
    else if (pixelBits == 15)
        QK_ImageOps::Dither32To15(loaded, image, true);
    else
        QK_ImageOps::Dither32To8(loaded, image, true);
}

/// Makes `image` fit the frames. Null when the file shows no pictures.
std::unique_ptr<QK_MovieReader> OpenMovie(const char* path, QK_CachedImage& image) {
    auto movie = std::make_unique<QK_MovieReader>();
    movie->fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
    if (!movie->Open(path) || image.Initialize(movie->GetWidth(), movie->GetHeight(), kTrueColorBits) != 0)
        return nullptr;
    return movie;
}

}  // namespace

M_Material3D::M_Material3D() = default;

M_Material3D::~M_Material3D() = default;

float M_Material3D::DefaultEdgeWidth() {
    const M_Shape* model = VexoGlobals::NewShapeProperties;
    return model ? model->fMyStyle.fLineWidth : VexoGlobals::LineWidth;
}

// Copies paths and file access but no pictures or movie readers, so the copy reads its own at its
// first update.
std::unique_ptr<M_Material3D> M_Material3D::Clone() const {
    auto copy = std::make_unique<M_Material3D>();
    copy->name = name;
    copy->selected = selected;
    copy->color = color;
    copy->drawEdges = drawEdges;
    copy->edgeColor = edgeColor;
    copy->edgeWidth = edgeWidth;
    copy->SetTexturePath(lua_texturePath, fTextureSource.access.get());
    copy->SetOpacityPath(lua_opacityPath, fOpacitySource.access.get());
    return copy;
}

// The access handed out still belongs to the material. A path changed through the returned
// reference does not pass through `SetPath`, so it unloads nothing.
QK_Path& M_Material3D::GetTexturePath(QK_SecureAccess** access) {
    if (access)
        *access = fTextureSource.access.get();
    return lua_texturePath;
}

QK_Path& M_Material3D::GetOpacityPath(QK_SecureAccess** access) {
    if (access)
        *access = fOpacitySource.access.get();
    return lua_opacityPath;
}

void M_Material3D::SetTexturePath(const char* path, const QK_SecureAccess* access) {
    SetPath(lua_texturePath, fTextureSource, path, access);
}

void M_Material3D::SetOpacityPath(const char* path, const QK_SecureAccess* access) {
    SetPath(lua_opacityPath, fOpacitySource, path, access);
}

void M_Material3D::SetPath(QK_Path& stored, Source& source, const char* path, const QK_SecureAccess* access) {
    // The same path again keeps the loaded images, and also the access stored with them.
    if (stored == path)
        return;
    stored = path;
    // A copy, so the caller keeps its own.
    source.access = access ? std::make_unique<QK_SecureAccess>(*access) : nullptr;
    Unload();
}

// The accesses belonged to the former paths. Loaded images stay.
void M_Material3D::PathsChanged() {
    fTextureSource.access.reset();
    fOpacitySource.access.reset();
}

void M_Material3D::MediaModifiedAtPath(const QK_Path& path) {
    if (path == lua_texturePath || path == lua_opacityPath)
        Unload();
}

// An empty path refers to no file and so is not outside.
bool M_Material3D::ReferencesMediaOutsideDir(const char* folder) const {
    const auto isOutside = [&](const QK_Path& path) { return !path.IsEmpty() && !path.IsInside(folder); };
    return isOutside(lua_texturePath) || isOutside(lua_opacityPath);
}

/// Both images go together, because the texture may have been made to fit the opacity map.
void M_Material3D::Unload() {
    texture.Release();
    fCutTexture.Free();
    textureImage.Free();
    opacityImage.Free();
    textureIsMovie = opacityIsMovie = false;
    for (Source* source : {&fTextureSource, &fOpacitySource}) {
        source->movie.reset();
        // No real frame has this number, so the first frame asked for is read even if it is 0.
        source->movieFrame = -1;
        source->unreadBits = 0;
    }
}

// Returns whether the pixels may have changed, which includes a first attempt at a still that
// failed.
bool M_Material3D::UpdateImage(const QK_Path& path, Source& source, QK_CachedImage& image, int frame, int pixelBits) {
    if (path.IsEmpty())
        return false;
    // Held to the end of the method, so it covers opening the file as well as reading a frame.
    const StUseSecurePath access(source.access.get());
    if (!source.movie && path.Supertype() == "video")
        source.movie = OpenMovie(path, image);
    if (!source.movie) {
        // A still that does not read is tried again only when its file changes, not at every drawing.
        if (image.PixelBits() == pixelBits || source.unreadBits == pixelBits)
            return false;
        LoadStill(path, image, pixelBits);
        // Remembers the depth at which reading failed; another depth is tried again. 0 means no
        // failure.
        source.unreadBits = image.IsValid() ? 0 : pixelBits;
        return true;
    }
    // With 10 frames, frame 25 shows the last, 9, and frame -3 shows 0. The outer `max` also turns
    // the -1 of a movie without frames into 0.
    const int movieFrame = std::max(0, std::min(frame, source.movie->GetNumFrames() - 1));
    // Stores the new frame and compares the old one in a single step, so drawing the same frame
    // again decodes nothing.
    if (std::exchange(source.movieFrame, movieFrame) == movieFrame)
        return false;
    source.movie->ReadFrame(movieFrame, image);
    return true;
}

// Both images have to be current before the plain texture is made, since that takes its size and
// depth from the map.
void M_Material3D::UpdateTextures(int frame, int pixelBits) {
    const bool newTexture = UpdateImage(lua_texturePath, fTextureSource, textureImage, frame, pixelBits);
    const bool newMap = UpdateImage(lua_opacityPath, fOpacitySource, opacityImage, frame, pixelBits);
    textureIsMovie = fTextureSource.movie != nullptr;
    opacityIsMovie = fOpacitySource.movie != nullptr;

    // An opacity map is applied to a texture only, so it gets a plain one.
    const bool plainTexture =
        opacityImage.IsValid() && !textureImage.IsValid() &&
        textureImage.Initialize(opacityImage.Width(), opacityImage.Height(), opacityImage.PixelBits()) == 0;
    // The map can only take texels away, so a colour with alpha 0 would leave nothing to see;
    // opaque black replaces it.
    if (plainTexture)
        textureImage.Clear(color.a == 0 ? rgb_color{0, 0, 0, 255} : color);
    if (!newTexture && !newMap && !plainTexture)
        return;
    // It was cut from the former pixels. An empty one makes `TextureCutByOpacityMap` cut again.
    fCutTexture.Free();
    // A movie's texture takes its new pixels in place; a cut one is made again.
    if (textureIsMovie && !opacityImage.IsValid() && texture)
        QK_TextureCache::Instance()->UpdateTexturePixels(texture.Get());
    else
        texture.Release();
}

std::vector<QK_Path> M_Material3D::UnreadFiles() const {
    std::vector<QK_Path> files;
    for (const auto& [path, source] :
         {std::pair{&lua_texturePath, &fTextureSource}, {&lua_opacityPath, &fOpacitySource}}) {
        // Only failed attempts are marked, so a file that no update has tried yet is not listed.
        if (source->unreadBits != 0)
            files.push_back(*path);
    }
    return files;
}

// Needs a loaded opacity map, which is dereferenced at once. The result belongs to the material
// and lasts until the next unload or changed update.
const QK_image* M_Material3D::TextureCutByOpacityMap() {
    const QK_image& map = *opacityImage.Image();
    // Cutting works on 32-bit images only; at other depths the texture comes back whole, or null
    // if there is none.
    if (!textureImage.IsValid() || !map.Is32Bit() || textureImage.PixelBits() != 32)
        return textureImage.IsValid() ? textureImage.Image() : nullptr;
    if (!fCutTexture.IsValid()) {
        // Without room for the copy, the uncut texture is drawn.
        if (fCutTexture.CopyFrom(textureImage.Image()) != 0)
            return textureImage.Image();
        const QK_image& whole = *textureImage.Image();
        for (int row = 0; row < fCutTexture.Height(); ++row) {
            Pixel32* texels = fCutTexture.Row32(row);
            for (int column = 0; column < fCutTexture.Width(); ++column) {
                // All or nothing: a texel keeps its own alpha or loses it entirely, with no steps
                // between.
                if (!OpacityMapLetsThrough(map, whole, column, row))
                    texels[column].a = 0;  // The colour stays, so that a filtered rim is not darkened.
            }
        }
    }
    return fCutTexture.Image();
}
