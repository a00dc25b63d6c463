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

/// The first layer of that name, at any depth. Layers are made anew by undo, so tests find them again by name.
VexoLayer* LayerNamed(const VexoDoc& doc, const char* name);

/// What a save writes. As for a disk file, it leaves out editing state such as the selection.
std::string DocumentText(VexoDoc& doc, Medium medium = Medium::Disk, int version = 0);

/// The document may be corrupt; `error` (may be null) gets the reader's message.
std::unique_ptr<VexoDoc> ReadDocument(const std::string& text, Medium medium = Medium::Disk,
                                      std::string* error = nullptr);

/// Saved and read again, and brought to the same frame. A failure to read fails the test.
std::unique_ptr<VexoDoc> Reloaded(VexoDoc& doc, Medium medium = Medium::Disk);
