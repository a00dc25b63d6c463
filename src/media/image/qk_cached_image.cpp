/*
 * Lets an image either own its pixels or borrow those of a cache entry; fParent is set only while
 * it borrows.
 */
#include "media/image/qk_cached_image.h"

#include "media/image/qk_image_cache.h"

QK_CachedImage::~QK_CachedImage() {
    QK_CachedImage::Free();
}

int QK_CachedImage::Initialize(int width, int height, int pixelBits) {
    Free();
    fOriginalWidth = width;
    fOriginalHeight = height;
    return QK_BaseImage::Initialize(width, height, pixelBits);
}

void QK_CachedImage::Free() {
    // FreeImage comes back here through Detach, which has cleared fParent by then, so the inner
    // call goes straight to the base class.
    if (fParent)
        QK_ImageCache::Instance()->FreeImage(this);
    QK_BaseImage::Free();
}

void QK_CachedImage::Clone(QK_CachedImage* entry) {
    if (entry == fParent)
        return;
    Free();
    if (entry)
        QK_ImageCache::Instance()->Attach(*this, *entry);
}

void QK_CachedImage::RefreshFromParent() {
    if (!fParent)
        return;
    fImage = fParent->fImage;
    fOriginalWidth = fParent->fOriginalWidth;
    fOriginalHeight = fParent->fOriginalHeight;
}
