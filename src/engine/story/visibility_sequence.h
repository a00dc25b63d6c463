#pragma once

#include <random>

class VexoDoc;

/// In which order the selected layers change their visibility.
enum class VisibilityOrder : int { BottomToTop = 0, TopToBottom = 1, Random = 2 };

/// How the selected layers are shown or hidden one after the other, from the current frame on.
struct VisibilitySequence {
    int fInterval = 3;  ///< Frames between one layer's change and the next one's.
    VisibilityOrder fOrder = VisibilityOrder::BottomToTop;
    int fFade = 0;          ///< Frames of opacity fade that end at each change; below 1 none.
    bool fReverse = false;  ///< Each layer changes back after its first change.
};

/// Toggles the visibility of every selected layer that may be animated and is neither a page nor locked, in the order
/// asked for (bottom to top is the order of selection), as one undo step, and marks the document changed.
void SequenceSelectedVisibility(VexoDoc& doc, const VisibilitySequence& sequence, std::mt19937& random);
