#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gl/qk_texture_object.h"

/// Shares one OpenGL texture among all users of an image, and keeps their total size near a budget.
///
/// Main thread only, with the edit view's context current. Most users want a QK_TextureRef.
class QK_TextureCache {
public:
    static constexpr uint64_t kBudget = 256 << 20;  ///< Bytes.
    static constexpr uint64_t kInitialCap = 16 << 20;

    /// The first call reads the current context's capabilities.
    static QK_TextureCache* Instance();
    /// Deletes every texture, and the cache.
    static void Shutdown();
    /// Tells the present instance from earlier ones; 0 while there is none.
    static unsigned Serial();

    /// The texture of `image`, which is known by its address; null when none can be made. `smooth` asks for linear
    /// filtering and mip maps. `keepCopy` keeps the resampled pixels, which makes UpdateTexturePixels cheaper.
    /// `premultiplied` asks for a texture that holds its colours multiplied by their alphas (QK_TextureObject).
    QK_TextureObject* LoadTexture(const QK_image* image, bool smooth, bool keepCopy, bool premultiplied = false);
    void BindTexture(QK_TextureObject* texture);
    /// Uploads the image again, after its pixels have changed.
    void UpdateTexturePixels(QK_TextureObject* texture);
    /// Needs no current context, since layers die at any time: OpenGL is told at the next load or bind.
    void ReleaseTexture(QK_TextureObject* texture);

    /// The largest size, in bytes, that a new texture may have. It only falls, until the cache is empty.
    uint64_t Cap() const { return fCap; }

private:
    QK_TextureCache();
    ~QK_TextureCache();
    void MakeRoomFor(const QK_image& image);
    void DeleteReleasedNames();
    void Upload(QK_TextureObject& texture);

    uint64_t fCap = kInitialCap;
    bool fPowerOfTwo;
    std::vector<std::unique_ptr<QK_TextureObject>> fTextures;
    std::vector<unsigned> fReleasedNames;
};
