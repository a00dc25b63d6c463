/*
 * Wraps a bare code in a message that lives only for the call.
 */
#include "base/message/qk_handler.h"

#include "base/message/qk_message.h"

void QK_Handler::SendMessage(int what) {
    QK_Message message(what);
    SendMessage(&message);
}
