#pragma once

#include "base/math/qk_point.h"
#include "base/math/qk_vector2.h"

class PlixView;

/// What a tool's mouse callbacks learn of a press, a move or a release. Each edit view keeps one for its whole life
/// and fills it anew for every event, so scripts may hold on to it.
class MouseEvent {
public:
    PlixView* view = nullptr;  ///< Not owned.
    QK_Point pt;               ///< In the view's pixels.
    QK_Point startPt;          ///< Of the press that began the drag.
    QK_Vector2 vec;            ///< `pt` in the selected layer's space.
    QK_Vector2 startVec;
    bool shiftKey = false;
    bool ctrlKey = false;  ///< Command.
    bool altKey = false;   ///< Option.
    float penPressure = 0;
    bool doubleClick = false;
};
