#pragma once

#include <string>
#include <vector>

#include "base/text/qk_string.h"

/// An undo level or the start of a preview: some layers and the document's own properties, in their text form.
struct DocumentSnapshot {
    struct SavedLayer {
        int fAbsoluteID;
        QK_String fUUID;  ///< Tells whether the ID still leads to the same layer.
        std::string fText;
    };

    std::vector<SavedLayer> fLayers;
    bool fShallow = false;  ///< Groups are there without their children.
    /// The selected layer, found again by its UUID: the ID is trusted only in a tree of the same shape.
    QK_String fSelectedLayerUUID;
    int fSelectedLayerID = -1;
    std::string fProperties;
    /// In a story, the page that was shown: the camera moves in `fProperties` are that page's alone.
    QK_String fPageUUID;
    /// Of a preview: an undo or a redo has been made since it began, so the document is no longer to go back to it.
    bool fOvertaken = false;
    /// The text leaves these out, and the layers that are not reloaded go on naming the styles by them.
    std::vector<QK_String> fStyleUUIDs;
};
