/*
 * Images become OpenGL textures here, held in one list and counted by use. A load raises the count
 * of a fitting texture, or else makes room, creates one and uploads its pixels. A release lowers
 * the count and, at zero, drops the object and queues its name, which the next bind deletes. When
 * the sizes outgrow the budget, the cap may fall and the held textures turn stale, so that their
 * holders load them again.
 */
#include "gfx/gl/qk_texture_cache.h"

#include <cstring>

#include "gfx/gl/opengl.h"

namespace {

QK_TextureCache* gInstance = nullptr;
unsigned gInstancesMade = 0;

uint64_t ByteSize(int width, int height) {
    // Starting with sizeof takes the product in size_t, not int, which the sides of a large image
    // could overflow.
    return sizeof(Pixel32) * width * height;
}

bool HasExtension(const char* name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, name);
}

}  // namespace

QK_TextureCache::QK_TextureCache() : fPowerOfTwo(!HasExtension("GL_ARB_texture_non_power_of_two")) {}

QK_TextureCache::~QK_TextureCache() {
    for (const auto& texture : fTextures)
        fReleasedNames.push_back(texture->fName);
    DeleteReleasedNames();
}

QK_TextureCache* QK_TextureCache::Instance() {
    if (!gInstance) {
        gInstance = new QK_TextureCache;
        ++gInstancesMade;
    }
    return gInstance;
}

void QK_TextureCache::Shutdown() {
    delete gInstance;
    gInstance = nullptr;
}

unsigned QK_TextureCache::Serial() {
    // The count outlives Shutdown, so a second cache answers 2 and a texture held from the first
    // is told apart.
    return gInstance ? gInstancesMade : 0;
}

QK_TextureObject* QK_TextureCache::LoadTexture(const QK_image* image, bool smooth, bool keepCopy, bool premultiplied) {
    if (!image || !image->Is32Bit())
        return nullptr;
    // A stale texture is passed over, or two holders would keep handing it to each other and it would never shrink.
    for (const auto& texture : fTextures) {
        if (texture->fSource == image && !texture->fStale && texture->fPremultiplied == premultiplied) {
            // The smooth and keepCopy of whoever loaded it first stay in force.
            ++texture->fUseCount;
            return texture.get();
        }
    }

    MakeRoomFor(*image);
    auto texture = std::make_unique<QK_TextureObject>(image, fPowerOfTwo, fCap, premultiplied);
    if (!texture->fValid)
        return nullptr;
    texture->fSmooth = texture->fMipMapped = smooth;
    texture->fKeepCopy = keepCopy;

    glGenTextures(1, &texture->fName);
    BindTexture(texture.get());
    // Set before any pixels arrive, so that OpenGL rebuilds the mip maps at each upload to level
    // 0, later updates included.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, smooth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->fWidth, texture->fHeight, 0, kGLPixelFormat, kGLPixelType,
                 nullptr);
    Upload(*texture);
    return fTextures.emplace_back(std::move(texture)).get();
}

void QK_TextureCache::MakeRoomFor(const QK_image& image) {
    uint64_t total = ByteSize(image.width, image.height);
    for (const auto& texture : fTextures)
        total += ByteSize(texture->fWidth, texture->fHeight);
    if (fTextures.empty() || total <= kBudget)
        return;

    // With 16 textures held, each gets 192 MiB / 16 = 12 MiB, below the initial cap of 16 MiB, so
    // the cap falls; with 12 the share is 16 MiB and nothing changes.
    const uint64_t share = kBudget * 3 / 4 / fTextures.size();
    if (share >= fCap)
        return;
    fCap = share;
    for (const auto& texture : fTextures)
        texture->fStale = true;
}

void QK_TextureCache::BindTexture(QK_TextureObject* texture) {
    if (!texture)
        return;
    DeleteReleasedNames();
    const GLint filter = texture->fSmooth ? GL_LINEAR : GL_NEAREST;
    const bool mipMaps = texture->fSmooth && texture->fMipMapped;
    glBindTexture(GL_TEXTURE_2D, texture->fName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipMaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
}

void QK_TextureCache::UpdateTexturePixels(QK_TextureObject* texture) {
    if (!texture || !texture->fValid || !texture->fSource->Is32Bit())
        return;
    // Refreshes a kept copy, which Pixels() would otherwise return with its old contents; without
    // one, Upload makes a new copy or reads the source.
    texture->UpdatePixels();
    BindTexture(texture);
    Upload(*texture);
}

void QK_TextureCache::Upload(QK_TextureObject& texture) {
    if (const QK_image* pixels = texture.Pixels()) {
        const ScopedRowLength rows(pixels->rowBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels->width, pixels->height, kGLPixelFormat, kGLPixelType,
                        pixels->bits);
    }
    if (!texture.fKeepCopy)
        texture.fCopy.Free();
}

void QK_TextureCache::ReleaseTexture(QK_TextureObject* texture) {
    if (!texture || --texture->fUseCount > 0)
        return;
    // Saved before the erase, which destroys the texture object.
    fReleasedNames.push_back(texture->fName);
    std::erase_if(fTextures, [texture](const auto& held) { return held.get() == texture; });
    if (fTextures.empty())
        fCap = kInitialCap;
}

void QK_TextureCache::DeleteReleasedNames() {
    if (fReleasedNames.empty())
        return;
    glDeleteTextures(static_cast<GLsizei>(fReleasedNames.size()), fReleasedNames.data());
    fReleasedNames.clear();
}
