#pragma once

#include <memory>

class M_Shape;
class M_Style;
class QK_Message;
class VexoDoc;

/// The look that a page gives to the shapes of its panels.
class SceneStyle {
public:
    /// The defaults of VexoGlobals.
    SceneStyle();
    ~SceneStyle();

    std::unique_ptr<QK_Message> GetAsQK_Message() const;
    /// What the message lacks stays as it is. `doc` (may be null) is where the paths of images start from.
    void SetFromQK_Message(const VexoDoc* doc, const QK_Message& message);

    /// `scale` is that of the panel, whose border is to look equally wide whatever it is.
    void ApplyTo(M_Shape& shape, float scale) const;

    bool fPanelFill = true;
    bool fPanelStroke = true;
    float fPanelStrokeWidth;               ///< In document units.
    std::unique_ptr<M_Style> fPanelStyle;  ///< The colours and the brush.
};

/// Gives `to` the brush of `from`, or none when that is not installed, with its stamping settings.
void CopyBrush(const M_Style& from, M_Style& to);
