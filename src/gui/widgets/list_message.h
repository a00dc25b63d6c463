#pragma once

#include "base/message/qk_message.h"
#include "gui/widgets/qk_base_widget.h"

/// Has a list report that a press has selected something: with its plain code, or with "doubleclick" as well.
inline void SendSelectionMessage(QK_BaseWidget& list, int what, const QK_Message* press) {
    if (what == 0 || !press || !press->GetBool("doubleclick")) {
        list.SendMessage(what);
        return;
    }
    QK_Message message(what);
    message.Set("doubleclick", true);
    list.SendMessage(&message);
}
