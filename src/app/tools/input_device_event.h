#pragma once

class PlixView;
class QK_Message;

/// A touch frame from a pen tablet, for the current tool. The keys are those held now, so here `ctrlKey` is the
/// Control key, where in mouse and key events it is Command.
class InputDeviceEvent {
public:
    PlixView* view = nullptr;
    QK_Message* inputData = nullptr;  ///< Belongs to the view.
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
};
