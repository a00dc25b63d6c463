#pragma once

#include <mutex>

#include "base/io/qk_path.h"
#include "base/text/qk_string.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_mip_map.h"

/// An image that is stamped along a line, with the stamping defaults that its file name carries.
///
/// A folder of images is a multi-brush: they become the cells of one tall image. Brushes are shared by all documents
/// and render threads, and read their files on first use.
class M_Brush {
public:
    /// The first brush of VexoGlobals::BrushList with that name, or null; the folders named to be listed when asked
    /// are listed first.
    static M_Brush* FindBrush(const char* name);

    /// Takes the name and settings from `path`; false when neither a folder nor a plain file is there.
    /// A name reads "Title_align_jitterDegrees_spacingPercent_steady_randomOrder.png", and may stop anywhere.
    bool Load(const char* path);

    /// The picture as loaded; a black square when it cannot be.
    QK_BaseImage* Image();
    /// White, with the picture's darkness as alpha.
    QK_BaseImage* Texture();
    /// A copy of Texture() that the edit view tints in place.
    QK_BaseImage* DrawTexture();
    /// The first cell, at most 64 pixels a side.
    QK_BaseImage* Thumbnail();
    /// The mip maps of Texture() and of Image(); empty until one of the three images above has been asked for.
    QK_MipMap* MipMap();
    QK_MipMap* OriginalMipMap();

    bool IsMultiBrush() const { return fMultiBrush; }

    QK_String fName;        ///< The file or folder name with its extension, by which styles refer to the brush.
    bool fIsColor = false;  ///< The picture has transparency and keeps its own colours. Known once it is loaded.
    bool fAlign = false;
    float fJitter = kDefaultJitter;
    float fSpacing = kDefaultSpacing;
    bool fRandomize = true;
    bool fRandomOrder = true;
    bool fMultiBrush = false;
    QK_Path fPath;

private:
    static constexpr float kDefaultJitter = 6.2831855f;
    static constexpr float kDefaultSpacing = 0.25f;

    void ParseSettings();
    void UpdateImages();
    QK_MipMap* MipMapOf(const QK_BaseImage& image, QK_MipMap& mipMap);

    QK_BaseImage fThumbnail;
    QK_BaseImage fImage;
    QK_BaseImage fTexture;
    QK_BaseImage fDrawTexture;
    QK_MipMap fMipMap;
    QK_MipMap fOriginalMipMap;
    std::mutex fLock;  ///< Held while any of the above is made.
};
