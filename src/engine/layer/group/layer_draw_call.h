#pragma once

#include "engine/layer/base/vexo_layer.h"

/// The arguments of `DrawMe`, and the rules by which every kind of group passes them on.
struct LayerDrawCall {
    bool IsOverlay() const { return fMode->fType == kDrawOverlay; }
    /// Whether a layer that is only for renders, or only for editing, has a place in this mode.
    bool Admits(const VexoLayer& layer) const;

    void Draw(VexoLayer& layer) const { layer.DrawMe(fDoc, fGraphics, fTarget, fMode, fCurrent, fStatus, fOptions); }
    /// Draws a child if it shows, and moves the mode on as it passes the selected layer. `asCurrent` draws any layer
    /// as the selected one is drawn.
    void DrawChild(VexoLayer& child, bool asCurrent = false) const;
    /// Moves the mode on past a group whose children are not drawn, as drawing them would have.
    void PassOver(const VexoLayer& group) const;
    /// Takes the overlay into a child that is the selected layer, or could hold it.
    void DrawOverlayIn(VexoLayer& child) const;
    /// The cross at a layer's origin.
    void DrawOrigin(const VexoLayer& layer) const;

    VexoDoc* fDoc;
    XGraphics* fGraphics;
    const QK_image* fTarget;
    VexoLayerDrawMode* fMode;
    VexoLayer* fCurrent;
    VexoDrawStatus* fStatus;
    VexoRenderOptions* fOptions;
};

/// Inside the selected group, every layer gets an onion skin.
class OnionSkinScope {
public:
    OnionSkinScope(const LayerDrawCall& call, const VexoLayer& group);
    ~OnionSkinScope();
    OnionSkinScope(const OnionSkinScope&) = delete;
    OnionSkinScope& operator=(const OnionSkinScope&) = delete;

private:
    VexoLayerDrawMode& fMode;
    const int fType;
};

/// A level of the context's mask stack, for a group that has a mask.
class GroupMaskScope {
public:
    GroupMaskScope(const LayerDrawCall& call, const GroupLayer& group);
    ~GroupMaskScope();
    GroupMaskScope(const GroupMaskScope&) = delete;
    GroupMaskScope& operator=(const GroupMaskScope&) = delete;

    /// Whether the group only shapes the mask of the masked group around it, and so shows nothing of its own.
    bool ShowsNothing() const { return fShowsNothing; }

private:
    XGraphics* fPushedOn = nullptr;
    bool fShowsNothing = false;
};

/// The opacity, below 1, at which the view draws a group apart, as one picture laid down faint, as the output lays down
/// the group's image; 1 where the view draws the group's layers straight, each faded by the groups around it.
float OpacityApart(const LayerDrawCall& call, const GroupLayer& group);

/// Whether the user's tool leaves bones as they were dragged at frame 0, without keys.
bool KeepsTrialPose(const VexoDoc& doc);
