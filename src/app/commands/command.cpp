/*
 * Answers a handler's questions about its message and the document, looking everything up at each
 * call, so the results follow changes that the handler itself makes to the selection.
 */
#include "app/commands/command.h"

#include "base/message/qk_message.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"

int CommandContext::Code() const {
    return fMessage.fWhat;
}

const char* CommandContext::Path() const {
    return fMessage.GetOr<const char*>("path", nullptr);
}

VexoLayer* CommandContext::SelLayer() const {
    return Doc() ? Doc()->SelLayer() : nullptr;
}

VexoLayer* CommandContext::Page() const {
    return PlixUtils::CurrentPage(Doc());
}

VexoLayer* CommandContext::Panel() const {
    return PlixUtils::CurrentPanel(Doc());
}
