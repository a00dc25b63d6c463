/*
 * Holds one counted use of a cached texture and checks the cache's serial before touching it, as
 * the pointer dangles once that cache is shut down.
 */
#include "gfx/gl/qk_texture_ref.h"

#include "gfx/gl/qk_texture_cache.h"

QK_TextureObject* QK_TextureRef::Get() const {
    return fTexture && fCacheSerial == QK_TextureCache::Serial() ? fTexture : nullptr;
}

QK_TextureObject* QK_TextureRef::Load(const QK_image* image, bool smooth, bool keepCopy, bool premultiplied) {
    const QK_TextureObject* held = Get();
    if (!held || held->fStale || held->fSource != image || held->fPremultiplied != premultiplied) {
        // Released first, so that a texture nobody else holds no longer counts against the budget.
        Release();
        fTexture = QK_TextureCache::Instance()->LoadTexture(image, smooth, keepCopy, premultiplied);
        fCacheSerial = QK_TextureCache::Serial();
    }
    return fTexture;
}

void QK_TextureRef::Release() {
    if (Get())
        QK_TextureCache::Instance()->ReleaseTexture(fTexture);
    fTexture = nullptr;
}
