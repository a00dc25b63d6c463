#pragma once

class VexoDoc;
class VexoLayer;

/// The opacity that the groups around a layer give it in the edit view, which draws each layer on its own where the
/// output lays each group down whole. A panel that the view shows on its own is opaque there, and so is what holds it.
float OpacityAround(const VexoLayer& layer, const VexoDoc* doc);
