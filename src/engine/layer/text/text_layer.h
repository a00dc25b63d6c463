#pragma once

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

    MeshLayer* GetMeshLayer() const { return fMeshLayer.get(); }
    M_Mesh* Mesh() const;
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

    InsertTextParams fTextParams;
    QK_Path fExportImagePath;  ///< The picture that the last HTML5 preview wrote.

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    /// Adds the balloon and the text of these settings to the empty mesh.
    TextOutlineCount MakeArt(const InsertTextParams& params);
    void StyleText(int firstShape, const InsertTextParams& params);
    void ShareMasking();
    /// OpenGL shows the text as a picture. False when none can be made.
    bool EnsurePicture();
    /// The longer side of the picture, in pixels, that draws the text at the size the layer and its groups give it.
    int PictureSide(int frame);
    void PrepareTextToSave(bool stylesKeepTheirUUIDs);

    std::unique_ptr<MeshLayer> fMeshLayer;
    mutable QK_String fShownName;
    TextOutlineCount fOutlineCount;  ///< Of the text that the art was last made from.
    int fCachedPictureSide = 0;      ///< The longer side asked of the picture last made for OpenGL.
};

/// Each text layer among these and all nested in them whose text is too long to set, from the bottom up.
std::vector<TooLongText> FindTooLongTexts(LayerSpan layers);
