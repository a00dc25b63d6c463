#pragma once

class AppHost;

// Conditions that several menus share. All are false without a document.

bool HasDocument(AppHost& host);
bool HasSelectedLayer(AppHost& host);
/// The selected layer is a page or lies in one.
bool HasPage(AppHost& host);
/// The selected layer is a panel or lies in one.
bool HasPanel(AppHost& host);
/// For the items of features that this version does not have.
inline bool Never(AppHost&) {
    return false;
}
