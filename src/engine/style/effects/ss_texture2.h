#pragma once

#include "engine/style/effects/texture_effect.h"

class QK_MovieReader;

/// A picture or a movie, centred on the shape's first effect handle with its top toward the second. In any fill mode
/// but kTile, its edge pixels run on over the rest of the shape.
class SS_Texture2 : public TextureEffect {
public:
    SS_Texture2();
    ~SS_Texture2() override;

    int StyleID() const override { return kStyleTexture2; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    bool IsPositionDependent() const override { return true; }
    bool CanDisplayOnCanvas() const override { return true; }
    bool IsSeeThrough() const override { return fThroughAlpha; }

    void GetAllMediaUsed(QK_StringList* paths) override;
    bool GatherMediaFiles(VexoDoc* doc, const char* folder, const char* keepFolder) override;
    void GatherMediaFileDescriptors(VexoDoc* doc, std::vector<QK_Message>* descriptors) override;
    bool IsMissingMedia() override { return !fPath.IsEmpty() && !fPath.FileExists(); }
    void ReleaseMedia() override;

    bool fThroughAlpha = false;  ///< The picture's transparency makes the shape itself transparent in renders.

private:
    static constexpr int kNoFrame = -1;

    bool IsMovieFile() const { return fPath.Supertype() == "video"; }
    /// Whether fImage holds the picture, or the movie's frame for this moment.
    bool LoadTexture(const VexoDoc& doc, const MeshLayer* layer);

    std::unique_ptr<QK_MovieReader> fMovieReader;
    int fMovieFrame = kNoFrame;  ///< The one in fImage.
};
