#pragma once

#include "app/view/preview_view.h"

class M_Mesh;

/// Shows a vector layer of its own, in which a script builds curves and shapes. Changes show at the next Refresh.
class QK_MeshPreview : public PreviewView {
public:
    QK_MeshPreview(int width, int height);
    ~QK_MeshPreview() override;

    M_Mesh* Mesh();
    /// Makes an outlined shape of the selected segments. False for too few of them, and for a fill that exists.
    bool CreateShape(bool filled);
    /// Fits the view to the mesh, once the preview has been shown.
    void AutoZoom();

private:
    bool PaintContents(QK_Graphics& g) override;

    std::unique_ptr<VexoDoc> fDoc;
    VexoLayer* fMeshLayer;  ///< Held by fDoc, which no undo or edit outside this view reaches.
};

/// For scripts. The view that it is added to takes it over.
inline QK_MeshPreview* WF_MeshPreview(int width, int height) {
    return new QK_MeshPreview(width, height);
}
