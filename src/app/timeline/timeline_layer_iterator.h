#pragma once

// Provisional: this holds only what the main window calls.

class VexoDoc;
class VexoLayer;

class TimelineLayerIterator {
public:
    TimelineLayerIterator(int /*viewMode*/, VexoDoc*) {}

    /// The first call gives the first row; null after the last.
    VexoLayer* NextLayer() { return nullptr; }
};
