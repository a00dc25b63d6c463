#pragma once

#include "base/math/qk_rect.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/image/toon_effect.h"

class QK_MovieReader;
class TrackingPoint;
struct PictureRect;
enum PolyType : uint8_t;

enum ImageSamplingModeCode : int { SM_NEAREST = 0, SM_BILINEAR = 1 };

/// The parent bone of a picture that bends with all the bones.
constexpr int kBoneWarpedImage = -3;

/// A still picture, one layer of a Photoshop file, or a movie with its sound. The pixels are loaded when first needed.
/// The picture is centred on the layer's origin, and its size in layer units is kept whatever its size in pixels.
class ImageLayer : public AudioLayer {
public:
    ImageLayer();
    ~ImageLayer() override;

    int LayerType() const override { return LT_IMAGE; }
    bool IsAudioType() const override { return AudioData() != nullptr; }
    bool IsVideoType() const override { return IsMovieLayer(); }

    // The source and its pixels (image_layer_loading.cpp)

    /// "name.psd*3*" is layer 3 of a Photoshop file. The layer takes the size of the new picture.
    void SetSourceImage(const char* path) { ReplaceSourceImage(path); }
    /// The same, and returns 0 or the loader's error, when the layer shows a placeholder.
    int ReplaceSourceImage(const char* path);
    const char* SourceImage(QK_SecureAccess** access = nullptr) const;
    /// The source without a Photoshop layer's number.
    QK_Path SourceFile() const;
    /// By the file's extension.
    bool IsMovieLayer() const;

    /// Makes `Image` hold the source at 8, 15, 16 or 32 bits, or else a placeholder. Returns 0 or the loader's error.
    int LoadImage(int depth, VexoDoc* doc);
    /// Loads a still picture at 32 bits, with the layer's masks and effects.
    int LoadImage(QK_CachedImage* image, VexoDoc* doc);
    void UnloadImage();
    void LoadMedia(VexoDoc* doc) override { LoadImage(32, doc); }
    /// Whether the source reads, as `LoadImage(32, doc)` tells, but for a still picture whose loading would change
    /// nothing of the layer but its pixels, from the file's header alone: those pixels wait for the first draw, and
    /// may still prove damaged there. Returns 0 or the loader's error.
    int CheckSource(VexoDoc* doc);
    /// Why the source does not read, for the user, after a load gave `result`.
    QK_String UnreadableText(int result) const;
    /// What the last reading of the source gave: 0, or the loader's error while a placeholder stands in for it.
    int SourceResult() const { return fSourceResult; }
    /// Its pixels may be shared with other layers.
    QK_CachedImage* Image() { return &fImage; }
    int PixelWidth() const { return fImage.Width(); }
    int PixelHeight() const { return fImage.Height(); }
    /// Made once, at the size first asked for.
    QK_BaseImage* Thumbnail(int width, int height);
    /// Half opacity, for tracing, from the next load on.
    void SetFadedMode(bool faded) { fFadedMode = faded; }
    /// Turns the loaded pixels by a quarter.
    void RotateImage(bool clockwise);

    // Geometry (image_layer.cpp)

    /// A negative size is taken from the pixels at the next load.
    void SetShape(float width, float height);
    void GetShape(float* width, float* height) const;
    float Width() const { return fWidth; }
    float Height() const { return fHeight; }
    QK_BBox Bounds(int frame) override;
    /// Pixels count from the top left corner. Both are false, and leave `out` alone, when no picture is loaded.
    bool ImageToLayer(QK_Vector2 pixel, QK_Vector2& out) const;
    bool LayerToImage(QK_Vector2 position, QK_Vector2& out) const;

    /// From (0, 0) at the picture's top left corner to (1, 1).
    void SetCroppingBounds(const QK_BBox* bounds);
    void ClearCroppingBounds();
    QK_BBox CroppingBounds() const;
    bool IsCropped() const { return fCropped; }

    /// An unwrapped picture has mirror images on all eight sides.
    void SetUnwrap(bool on) { fUnwrapped = on; }
    bool IsUnwrapped() const { return fUnwrapped; }
    void SetSamplingMode(int mode) { fSamplingMode = mode; }
    int SamplingMode() const { return fSamplingMode; }
    /// At level 1 the picture is never supersampled more than twice.
    void SetQualityLevel(int level) { fQualityLevel = level; }
    int QualityLevel() const { return fQualityLevel; }

    // Movies (image_layer_movie.cpp)

    void SetMovieLooping(bool on) { fMovieLooping = on; }
    bool MovieLooping() const { return fMovieLooping; }
    void SetReverseMovie(bool on);
    bool MovieReversed() const { return fReverseMovie; }
    /// Whether the first frame shows before the movie starts, and the last one after it ends.
    void SetPersistentMovieFrames(bool first, bool last);
    void GetPersistentMovieFrames(bool* first, bool* last) const;
    void SetAviAlpha(bool on);
    bool AviHasAlpha() const { return fAviAlpha; }
    void SetPremultipliedMovie(bool on);
    bool PremultipliedMovie() const { return fPremultipliedMovie; }
    /// The rate at which the movie plays; 0 for a still picture.
    float MovieFps() const;
    void SetMovieFps(float fps);
    float PlaybackRate() const override;
    /// From 0. Outside the movie when there is nothing to show.
    int CurMovieFrame() const;
    /// In document frames; 0 for a still picture.
    int MovieDuration();
    int LayerDuration() override;
    void SetCurFrame(int docFrame) override;

    // Masking points and the toon effect (image_layer_effects.cpp)

    /// Makes the area of like colour around a layer position transparent or, with `reverseMask`, opaque. The point's
    /// tolerance can be adjusted until it is finalized.
    void AddMaskingPoint(QK_Vector2 seed, int tolerance, bool reverseMask);
    void AdjustMaskingPointTolerance(int tolerance);
    void FinalizeMaskingPoint();
    void ClearMaskingPoints();

    void SetToonEffect(bool on, int minEdge, int maxEdge, int gray, int black, int saturation, int lightness,
                       int quantize);
    bool HasToonEffect(int* minEdge, int* maxEdge, int* gray, int* black, int* saturation, int* lightness,
                       int* quantize) const;
    /// Between these two, changes of the settings are quick.
    void BeginToonPreview();
    void EndToonPreview();
    void ApplyToonEffect(QK_BaseImage* image);

    // Tracking points (image_layer_tracking.cpp). The layer owns them.

    int CountTrackingPoints() const { return int(fTrackingPoints.size()); }
    TrackingPoint* GetTrackingPoint(int index) const;
    /// Starts tracking a pixel of the picture. Null when none is loaded.
    TrackingPoint* AddTrackingPoint(QK_Vector2 position, int docFrame);
    void DeleteSelectedTrackingPoints();
    void StartTracking(TrackingPoint* point);
    ChannelGroups Groups() const override;
    void GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly = false) override;

    // Drawing and rendering (image_layer_draw.cpp, image_layer_render.cpp)

    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    void ReleaseGPUTextures() override;
    bool OptimizedForSWF() override;

    // Files (image_layer_io.cpp, image_layer_media.cpp)

    using AudioLayer::Load;
    using AudioLayer::Save;
    bool Load(QK_IoStream* stream) override;
    void Save(VexoDocWriter& writer) override;

    /// Gives the source without a Photoshop layer's number. A movie's sound is not a file of its own.
    void VisitMedia(const MediaVisitor& visit) override;
    bool ReferencesMediaOutsideDir(const char* folder) override;
    bool MediaModifiedAtPath(const QK_Path& path) override;
    void UpdateExternalDependencies(bool force) override;

    /// The picture that the last preview of a web export wrote; empty after the source has changed.
    QK_Path fExportedImagePath;
    /// What went into that picture and its copies, and how their files stood once written: the next preview uses them
    /// again only while both are the same.
    QK_String fExportedImageRecipe;

protected:
    void AddKeywords(KeywordTable& table) override;
    int LoopLength() override;

private:
    static constexpr int kNoMovieFrame = -1000000;
    int fSourceResult = 0;

    struct MaskingPoint {
        QK_Vector2 fSeed;  ///< In the layer's space.
        int fTolerance = 0;
        bool fReverse = false;
    };

    bool UsesOwnPixels() const;
    bool LoadChangesOnlyPixels() const;
    int LoadSource(int depth, VexoDoc* doc);
    int LoadMovie(int depth);
    void ProcessLoadedPixels(QK_CachedImage& image, const VexoDoc* doc);
    void FitShapeTo(const QK_CachedImage& image, const VexoDoc* doc);
    /// A story saved while photos showed as stored fitted the layer to a photo that stood on its side: the layer keeps
    /// its extent and stands, so that the upright photo is not squeezed into it.
    void StandShapeUpright(const QK_CachedImage& image);
    void PlacePsdLayer(const VexoDoc& doc);
    void Rotate(QK_CachedImage& image, bool clockwise, const VexoDoc* doc);
    void CloseSource();
    void ReopenSource();
    void ApplyMask(const MaskingPoint& point, const QK_image* image) const;
    QK_Vector2 LayerToPixel(QK_Vector2 position, const QK_image& image) const;

    float MovieFileFps() const;
    /// `MovieFps` at the rate that the frames are stamped at, which the movie's own sound keeps to, where the file's
    /// rate is read rounded.
    float StampedMovieFps() const;
    bool HasFrameToShow(const VexoDoc& doc) const;
    void ShowCurrentMovieFrame();
    void DecodeMovieFrame(int frame);

    /// The cropped picture and, when it is unwrapped, its mirror images.
    std::vector<PictureRect> Tiles() const;
    void DrawOutline(XGraphics* g, bool onionSkin, const VexoRenderOptions* options);
    void DrawTrackingPoints(XGraphics* g) const;
    void BeginTexture(XGraphics* g, VexoDoc* doc, float opacity);
    void DrawPicture(XGraphics* g, VexoDoc* doc, PolyType type);

    void AddImageKeywords(KeywordTable& table);
    void AddPointKeywords(KeywordTable& table);
    void RestoreCropping();
    void StoreCropping();
    void FindSource(QK_IoStream* stream);
    void AdoptRelinkedSource();

    QK_Path fSourceImage;
    QK_Path fRelinkedFromPath;  ///< The file that the document named, when the source was found elsewhere.
    long long fSourceModDate = 0;
    QK_Rect fPsdLayerBounds;  ///< In its file, when the layer was last placed.
    QK_CachedImage fImage;
    QK_BaseImage fThumbnail;
    QK_TextureRef fTexture;
    bool fTextureOutdated = false;  ///< It shows an earlier frame of the movie.

    float fWidth = -1;
    float fHeight = -1;
    bool fCropped = false;
    QK_BBox fCroppingBounds;
    bool fUnwrapped = false;
    bool fFadedMode = false;
    int fQualityLevel = 1;
    int fSamplingMode;

    std::unique_ptr<QK_MovieReader> fMovieReader;  ///< Null unless the source opened as a movie.
    float fInterpretedFps = -1;                    ///< Negative until it is set, or taken from the file.
    int fLastMovieFrame = kNoMovieFrame;           ///< The one in fImage.
    bool fMovieLooping = false;
    bool fReverseMovie = false;
    bool fPersistFirstFrame = false;
    bool fPersistLastFrame = false;
    bool fAviAlpha = false;
    bool fPremultipliedMovie = false;

    bool fToonEffect = false;
    ToonSettings fToonSettings;
    ToonEffect fToon;

    std::vector<MaskingPoint> fMaskingPoints;
    bool fEditingMaskingPoint = false;  ///< The last one.
    QK_BaseImage fUnmaskedImage;        ///< The pixels without the point that is being edited.

    std::vector<std::unique_ptr<TrackingPoint>> fTrackingPoints;
    QK_BaseImage fPrevFrameImage;         ///< Kept only for the tracking points.
    int fPrevShownFrame = kNoMovieFrame;  ///< The layer frame that showed it.
    int fShownFrame = kNoMovieFrame;      ///< The layer frame that fImage was last brought to.
};
