#pragma once

#include "engine/layer/bone/bone_layer.h"

/// A group that shows one child at a time: a mouth shape, a drawing of a sequence, or a page. Each key of its channel
/// names a child, and may lead into the next key by a transition (see transition.h).
class SwitchLayer : public BoneLayer {
public:
    int LayerType() const override { return LT_SWITCH; }

    const char* GetValue(int docFrame) const { return fSwitchValues.GetValue(DocToLayerFrame(docFrame)); }
    void SetValue(int docFrame, const char* name);
    AnimString* SwitchValues() { return &fSwitchValues; }
    /// The first child with the name that is keyed, or else the last. Null only when there are no children.
    VexoLayer* ActiveChild(int docFrame) const;
    /// The same for the key that comes next.
    VexoLayer* NextActiveChild(int docFrame) const;
    /// Appends " 2" for as long as a child has the name.
    void UniqueName(QK_String& name) const;

    /// While on, the active vector child morphs toward the next.
    bool InterpMode() const { return fInterpMode; }
    void SetInterpMode(bool on) { fInterpMode = on; }
    /// In a frame-by-frame layer, drawing tools work on the active child.
    bool IsFBFLayer() const { return fFBFLayer; }
    void SetFBFLayer(bool on) { fFBFLayer = on; }

    // Lip sync (switch_layer_lip_sync.cpp)

    bool ContainsVisemes() const;
    const char* PhonemeToViseme(char phoneme) const;
    int RankViseme(const char* viseme) const;
    const char* SourceFile(QK_SecureAccess** access = nullptr) const;
    /// Also reads the file.
    void SetSourceFile(const char* path);
    /// Replaces the keys by those of the data file. They stay when it is missing or of another kind.
    void LoadSwitchData();

    // As a layer

    void SetCurFrame(int docFrame) override;
    ChannelGroups Groups() const override;
    ChannelGroups VisibleGroups() const override;
    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override { return 1; }
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;

    using BoneLayer::Load;
    bool Load(QK_IoStream* stream) override;
    void GetSwitchLayerDataFilesUsed(QK_StringList* paths) override;
    bool ReferencesMediaOutsideDir(const char* folder) override;

    AnimString fSwitchValues;

protected:
    void SetChildrenFrame(int docFrame) override;
    void AddOwnKeywords(KeywordTable& table) override;
    void FinishLoading(QK_IoStream* stream) override;

private:
    VexoLayer* ChildFor(const char* name) const;
    void MorphActiveChild();
    VexoLayer* ChildToRender(VexoDoc* doc) const;
    bool LiesBeneathAll(const VexoDoc& doc) const;
    void RenderTransition(const RenderContext& context, int id, int endFrame, float progress);

    QK_Path fSourceFile;
    bool fInterpMode = false;
    bool fFBFLayer = false;
};
