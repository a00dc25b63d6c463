#pragma once

#include <memory>
#include <string>

#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "text_stream.h"

/// A new layer of an LT_ type, on top in `parent` or, when that is null, in the document.
VexoLayer* NewLayer(VexoDoc& doc, int type, const char* name, VexoLayer* parent = nullptr);

template <class Layer>
Layer* NewLayer(VexoDoc& doc, const char* name, VexoLayer* parent = nullptr) {
    return static_cast<Layer*>(NewLayer(doc, Layer().LayerType(), name, parent));
}

/// A vector layer with one filled rectangle about its origin.
VexoLayer* NewBoxLayer(VexoDoc& doc, const char* name, float width, float height, VexoLayer* parent = nullptr);

/// A story at 24 frames a second. Each page has one panel, 2 by 1.5, and the last page is current.
std::unique_ptr<VexoDoc> NewStory(int pages = 1);

/// The green of the box beneath the switch of `SwitchOverArt`.
constexpr rgb_color kArtUnderSwitch = {40, 200, 40, 255};

/// A one-page story of 320 by 240 on a dark background. Its switch, in the page's panel or on the page, lies above a
/// wide green box in the same group, and changes from a red box to an orange one by `transition` in the 12 frames
/// before its key at page frame 24: frames 13 to 24 of the story's timeline.
std::unique_ptr<VexoDoc> SwitchOverArt(bool inPanel, int transition);

/// The same switch and box as the document's own two layers, the switch first, in a document of 36 frames sorted by
/// depth that draws the box first, as it lies farther away: frames 12 to 23 change the switch's child.
std::unique_ptr<VexoDoc> SwitchOverArtSortedByDepth(int transition);

/// The same switch first in a document of 36 frames, over nothing but the background, with a small green box above it
/// in the top right corner: frames 12 to 23 change its child.
std::unique_ptr<VexoDoc> SwitchBeneathAll(int transition);

/// The first layer of that name, at any depth. Layers are made anew by undo, so tests find them again by name.
VexoLayer* LayerNamed(const VexoDoc& doc, const char* name);

/// What a save writes. As for a disk file, it leaves out editing state such as the selection.
std::string DocumentText(VexoDoc& doc, Medium medium = Medium::Disk, int version = 0);

/// The document may be corrupt; `error` (may be null) gets the reader's message.
std::unique_ptr<VexoDoc> ReadDocument(const std::string& text, Medium medium = Medium::Disk,
                                      std::string* error = nullptr);

/// Saved and read again, and brought to the same frame. A failure to read fails the test.
std::unique_ptr<VexoDoc> Reloaded(VexoDoc& doc, Medium medium = Medium::Disk);
