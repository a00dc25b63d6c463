#pragma once

class QK_TextureObject;
struct QK_image;

/// One use of a texture of QK_TextureCache, given back on destruction. Main thread only, once loaded.
class QK_TextureRef {
public:
    QK_TextureRef() = default;
    ~QK_TextureRef() { Release(); }
    QK_TextureRef(const QK_TextureRef&) = delete;
    QK_TextureRef& operator=(const QK_TextureRef&) = delete;

    /// Call before each drawing, with the GL context current. Keeps the texture held, unless it shows another image
    /// or the cache wants it rebuilt smaller. Null when no texture can be made.
    QK_TextureObject* Load(const QK_image* image, bool smooth, bool keepCopy, bool premultiplied = false);
    /// Call before the image is freed or changes size.
    void Release();

    QK_TextureObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    QK_TextureObject* fTexture = nullptr;
    unsigned fCacheSerial = 0;  ///< Which cache fTexture came from: a holder may outlive the cache's shut-down.
};
