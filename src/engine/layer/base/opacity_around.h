#pragma once

class VexoDoc;
class VexoLayer;

/// The opacity that the groups around a layer give it in the edit view, which draws each layer on its own where the
/// output lays each group down whole. A panel that the view shows on its own is opaque there, and so is what holds it;
/// and so is a group whose picture is being drawn apart (OpacityTakenBy), and what holds it.
float OpacityAround(const VexoLayer& layer, const VexoDoc* doc);

/// The opacity at which the output's mask takes a layer that adds to it or cuts it: the layer's own, times that of
/// each group between it and the masked group, each of which the output lays into an image of its own before the mask
/// takes it. The masked group's own opacity, and that of what holds it, fade the mask and what it masks alike.
float OpacityInMask(const VexoLayer& layer);

/// While it lives, the group's opacity, and that of the groups around it, is given to a picture of what the group
/// holds as a whole: the layers in it are drawn as though opaque. For the thread that makes it.
class OpacityTakenBy {
public:
    explicit OpacityTakenBy(const VexoLayer& group);
    ~OpacityTakenBy();
    OpacityTakenBy(const OpacityTakenBy&) = delete;
    OpacityTakenBy& operator=(const OpacityTakenBy&) = delete;

private:
    const VexoLayer* const fOuter;
};

/// While it lives, a layer that adds to a mask does so wherever it covers, as though opaque: a picture drawn apart,
/// laid on at the layer's opacity, fades what the mask shows instead, where the view's one-bit mask would stay shut
/// under art fainter than half. For the thread that makes it.
class MaskedWholeBy {
public:
    explicit MaskedWholeBy(const VexoLayer& maskArt);
    ~MaskedWholeBy();
    MaskedWholeBy(const MaskedWholeBy&) = delete;
    MaskedWholeBy& operator=(const MaskedWholeBy&) = delete;

    /// Whether `layer` now masks wherever it covers.
    static bool Masks(const VexoLayer& layer);

private:
    const VexoLayer* const fOuter;
};
