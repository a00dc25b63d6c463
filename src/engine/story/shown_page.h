#pragma once

class VexoLayer;

/// A page's length as the window shows it: while a page is edited its camera moves are the document's, not yet its
/// own, which they become only once the page is left or saved.
int ShownPageDuration(VexoLayer* page);
