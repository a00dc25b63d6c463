#pragma once

#include <cstdio>
#include <memory>

#include "base/io/file_stamp.h"
#include "base/io/qk_file_stream.h"
#include "engine/insert_text_params.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/outline/text_obj.h"

class MeshLayer;

/// A text layer whose text is too long to set: the start of its text, and what the user is told of it.
struct TooLongText {
    QK_String opening;
    QK_String notice;
    QK_String counts;  ///< The notice's counts alone, for an alert whose headline tells the rest.
};

/// A piece of text, perhaps in a word balloon. Its vector art is made from its settings whenever it has none.
class TextLayer : public VexoLayer {
public:
    /// Starts with the settings of VexoGlobals::InsertText.
    TextLayer();
    ~TextLayer() override;

    int LayerType() const override { return LT_TEXT; }
    /// Follows the text.
    const char* Name() const override;
    void SetDoc(VexoDoc* doc) override;

    const InsertTextParams& TextParams() const { return fTextParams; }
    /// Drops everything that was made from the old settings. Null changes nothing.
    void SetTextParams(const InsertTextParams* params);
    /// Keeps what was made from settings equal to the new ones, where SetTextParams makes it again.
    void ChangeTextParams(const InsertTextParams& params);
    /// The document styles that the text inherits. Null keeps a name.
    void SetTextLayerStyleNames(const char* name, const char* name2);

    /// The art, read first if reading left it for later.
    MeshLayer* GetMeshLayer() const;
    M_Mesh* Mesh() const;
    /// The art as it stands, null while reading has left it for later; for walks that only relink what is there.
    MeshLayer* ArtIfRead() const { return fStoredArt ? nullptr : fMeshLayer.get(); }
    /// Makes the art, centred on the layer, when there is none. That needs a document. A text too long to set is
    /// drawn as a line that says so, and is kept whole in the settings.
    void UpdateMesh();
    /// Whether the art last made stands for a text too long to set.
    bool IsTooLong() const { return !fOutlineCount.Fits(); }
    /// Of the text that the art was last made from; nothing before it is made.
    const TextOutlineCount& OutlineCount() const { return fOutlineCount; }
    /// What the user is told of a text too long to set, in a sentence; empty for one that fits.
    static QK_String TooLongNotice(const TextOutlineCount& count);
    /// The counts alone, for an alert whose headline says that the text is too long; empty for one that fits.
    static QK_String TooLongCounts(const TextOutlineCount& count);
    /// The text's first `bytes` bytes and an ellipsis, not cutting a character; a text no longer than that, whole.
    static QK_String Opening(const QK_String& text, size_t bytes);
    /// What the layer shows in place of such a text.
    static QK_String TooLongLine(const TextOutlineCount& count);

    void SetCurFrame(int docFrame) override;
    QK_BBox Bounds(int frame) override;
    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* scratch, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override;
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    bool ReportsTouchedPixels() const override;

    // Files (text_layer_io.cpp)

    using VexoLayer::Load;
    bool Load(QK_IoStream* stream) override;
    void Save(QK_IoStream* stream) override;
    void Save(VexoDocWriter& writer) override;
    bool SupportsExportType(VexoExportType type) override;
    void GetFontsUsed(QK_StringList* names) override;

    /// What becomes of a document whose text art, left for later, does not read: `message` is the reader's, with the
    /// line. The document is not usable from then on.
    using UnreadableArt = void (*)(const char* message);
    /// From now on, documents read from disk files in the present version leave the art that they store for each text
    /// unread until a frame or anything else first asks for it, and read it then from the file. For a short job that
    /// draws a few frames, such as one picture from the command line, which would otherwise read the art of every
    /// page; the file must stay as it is while the job lasts, and `onUnreadable` must not return. Null reads the art
    /// with the text, as always.
    static void ReadStoredArtWhenAsked(UnreadableArt onUnreadable);

    InsertTextParams fTextParams;
    QK_Path fExportImagePath;  ///< The picture that the last HTML5 preview wrote.

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    /// As UpdateMesh, for a document of that height.
    void UpdateMesh(int docHeight);
    /// Adds the balloon and the text of these settings to the empty mesh.
    TextOutlineCount MakeArt(const InsertTextParams& params, int docHeight);
    void StyleText(int firstShape, const InsertTextParams& params);
    void ShareMasking();
    /// OpenGL shows the text as a picture. False when none can be made.
    bool EnsurePicture();
    /// The longer side of the picture, in pixels, that draws the text at the size the layer and its groups give it.
    int PictureSide(int frame);
    void PrepareTextToSave(bool stylesKeepTheirUUIDs);
    /// Where the file holds the art that reading left for later.
    struct StoredArt {
        QK_String file;
        std::shared_ptr<FILE> held;  ///< The file as it was read, which another may have replaced under its name since.
        FileStamp stamp;             ///< Of `held` as it was read.
        int position = 0;            ///< Of the art's block.
        int version = 0;             ///< The file's.
        int docHeight = 0;  ///< The document's as it was read, for art made from the text where the file has none.
    };
    /// Reads the art that reading left for later, as reading the document would have read it.
    void ReadStoredArt() const;

    std::unique_ptr<MeshLayer> fMeshLayer;
    mutable std::unique_ptr<StoredArt> fStoredArt;  ///< Null once the art is read.
    mutable QK_String fShownName;
    TextOutlineCount fOutlineCount;  ///< Of the text that the art was last made from.
    int fCachedPictureSide = 0;      ///< The longer side asked of the picture last made for OpenGL.
};

/// Each text layer among these and all nested in them whose text is too long to set, from the bottom up.
std::vector<TooLongText> FindTooLongTexts(LayerSpan layers);
