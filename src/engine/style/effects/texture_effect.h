#pragma once

#include "base/io/qk_path.h"
#include "engine/style/effects/described_effect.h"
#include "media/image/qk_cached_image.h"

/// What the two effects that paint with a picture file share.
class TextureEffect : public DescribedEffect {
public:
    /// The fill mode in which the picture repeats.
    static constexpr int kTile = 0;

    using DescribedEffect::Load;
    bool Load(QK_IoStream* stream, const char* activePose, const char* docPath) override;
    bool MediaModifiedAtPath(const QK_Path& path) override { return !fPath.IsEmpty() && fPath == path; }
    bool ReferencesMediaOutsideDir(const char* folder) override { return !fPath.IsEmpty() && !fPath.IsInside(folder); }

    /// Makes the next drawing open the file again. Call it after changing fPath.
    virtual void ReleaseMedia() { fImage.Free(); }

    QK_Path fPath;
    int fFillMode = kTile;

protected:
    /// The place that the newer generation of documents keeps for the file's bookmark.
    static constexpr EffectField kBookmarkField = {.fValue = [](DescribedEffect&) { return EffectValue(); },
                                                   .fSince = EffectField::kNewerGeneration};

    /// Whether fImage holds a picture, now or from before.
    bool LoadPicture();

    QK_CachedImage fImage;
};
