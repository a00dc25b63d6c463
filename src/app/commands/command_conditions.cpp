/*
 * Tests for menu items that stop at a missing document before they look at its selection, so a
 * menu can ask with nothing open.
 */
#include "app/commands/command_conditions.h"

#include "app/app_host.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"

bool HasDocument(AppHost& host) {
    return host.Doc() != nullptr;
}

bool HasSelectedLayer(AppHost& host) {
    return host.Doc() && host.Doc()->SelLayer();
}

bool HasPage(AppHost& host) {
    return host.Doc() && PlixUtils::ParentPage(host.Doc()->SelLayer());
}

bool HasPanel(AppHost& host) {
    return host.Doc() && PlixUtils::ParentPanel(host.Doc()->SelLayer());
}
