#pragma once

#include <memory>
#include <vector>

#include "base/io/qk_path.h"
#include "base/math/rgb_color.h"
#include "gfx/gl/qk_texture_ref.h"
#include "media/image/qk_cached_image.h"

class QK_IoStream;
class QK_MovieReader;
class QK_SecureAccess;
class RecordIo;
class VexoDocReader;
class VexoDocWriter;

/// The surface of faces of a 3D mesh: its colours, and a texture and an opacity map that are stills or movies.
class M_Material3D {
public:
    static constexpr rgb_color kDefaultColor = {255, 255, 255, 255};
    static constexpr rgb_color kDefaultEdgeColor = {0, 0, 0, 255};

    M_Material3D();
    virtual ~M_Material3D();
    M_Material3D(const M_Material3D&) = delete;
    M_Material3D& operator=(const M_Material3D&) = delete;

    /// The edge width of a new material: the line width that new shapes get.
    static float DefaultEdgeWidth();
    /// A material with the same settings, and nothing loaded.
    std::unique_ptr<M_Material3D> Clone() const;

    QK_Path& GetTexturePath(QK_SecureAccess** access = nullptr);
    QK_Path& GetOpacityPath(QK_SecureAccess** access = nullptr);
    /// When the path is a new one, these copy `access` and drop what was loaded.
    void SetTexturePath(const char* path, const QK_SecureAccess* access = nullptr);
    void SetOpacityPath(const char* path, const QK_SecureAccess* access = nullptr);
    /// Forgets both access records, after the paths were assigned directly.
    void PathsChanged();
    /// Drops what was loaded, when either file is the one at `path`.
    void MediaModifiedAtPath(const QK_Path& path);
    virtual bool ReferencesMediaOutsideDir(const char* folder) const;

    /// Loads both images as they are at `frame`; stills get `pixelBits` bits a pixel.
    void UpdateTextures(int frame, int pixelBits);
    /// The texture for a renderer that has no opacity map: with the opacity map, a copy whose texels the map leaves
    /// out are transparent, made when first asked for after either image changed. Null without a texture.
    const QK_image* TextureCutByOpacityMap();
    /// The texture and opacity files that the last UpdateTextures could not read, missing ones among them.
    std::vector<QK_Path> UnreadFiles() const;

    bool Load(QK_IoStream* stream, const char* docPath);
    void Save(QK_IoStream* stream, const char* docPath);
    bool Load(VexoDocReader&, const char* /*docPath*/) { return true; }
    void Save(VexoDocWriter& writer, const char* docPath) const;

    QK_String name;
    bool selected = false;
    rgb_color color = kDefaultColor;
    bool drawEdges = true;
    rgb_color edgeColor = kDefaultEdgeColor;
    float edgeWidth = DefaultEdgeWidth();
    QK_Path lua_texturePath;
    QK_Path lua_opacityPath;

    QK_CachedImage textureImage;
    QK_CachedImage opacityImage;
    QK_TextureRef texture;  ///< `TextureCutByOpacityMap()` for OpenGL; the layer loads it.
    bool textureIsMovie = false;
    bool opacityIsMovie = false;

private:
    /// The state of one of the two files.
    struct Source {
        std::unique_ptr<QK_SecureAccess> access;
        std::unique_ptr<QK_MovieReader> movie;
        int movieFrame = -1;  ///< The frame that the image holds.
        int unreadBits = 0;   ///< The depth at which the still last failed to read; 0 when it did not.
    };

    void SetPath(QK_Path& stored, Source& source, const char* path, const QK_SecureAccess* access);
    void Unload();
    /// Says whether the image got new pixels.
    static bool UpdateImage(const QK_Path& path, Source& source, QK_CachedImage& image, int frame, int pixelBits);
    void Transfer(RecordIo& io);

    Source fTextureSource;
    Source fOpacitySource;
    QK_BaseImage fCutTexture;  ///< Empty until asked for, and again when either image changes.
};
