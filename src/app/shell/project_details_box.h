#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_box.h"

class QK_ColorSwatch;
class QK_DynamicText;
class VexoDoc;

/// The settings that a new project would have.
struct ProjectDetails {
    /// Those of the empty project.
    ProjectDetails();
    explicit ProjectDetails(VexoDoc& doc);

    int fWidth;
    int fHeight;
    float fFps;
    float fPanelDuration;  ///< In frames.
    rgb_color fBackground;
    bool fTransparent = false;
    bool fAutoPlay = false;
};

/// Shows ProjectDetails in the project wizard.
class ProjectDetailsBox : public QK_Box {
public:
    ProjectDetailsBox();

    void Show(const ProjectDetails& details);
    /// While they are not known yet.
    void Clear();
    /// As a whole number, or with two or four decimals.
    static QK_String RealText(float value);

private:
    QK_DynamicText* fDimensions;
    QK_DynamicText* fWidth;
    QK_DynamicText* fHeight;
    QK_DynamicText* fFps;
    QK_DynamicText* fPanelDuration;
    QK_ColorSwatch* fBackground;
    QK_DynamicText* fTransparent;
    QK_DynamicText* fAutoPlay;
};
