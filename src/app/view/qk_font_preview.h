#pragma once

#include "app/view/preview_view.h"

/// Shows a sample text in a font, in the fill colour that new shapes get. Changes show at the next Refresh.
class QK_FontPreview : public PreviewView {
public:
    using PreviewView::PreviewView;

    void SetPreviewText(const char* text) { fText = text; }
    void SetFontName(const char* name) { fFontName = name; }

private:
    bool PaintContents(QK_Graphics& g) override;

    QK_String fText;
    QK_String fFontName;
};

/// For scripts. The view that it is added to takes it over.
inline QK_FontPreview* WF_FontPreview(int width, int height) {
    return new QK_FontPreview(width, height);
}
