#pragma once

#include <vector>

// What drawing and rendering a panel have in common. Its first child is its shape, which masks the others.

class GroupLayer;
class M_Shape;
class QK_Graphics;
class VexoLayer;

/// The context holds the transform of the panel's space.
bool IsPanelOffScreen(const GroupLayer& panel, const QK_Graphics& g);

/// Whether nothing reaches out of the panel. Only then is its border drawn again, on top.
bool IsAllMasked(const GroupLayer& panel);

/// For a scope, makes a panel's shape (may be null) play one of its two parts.
class PanelShapeRole {
public:
    enum Role {
        kMask,    ///< A shape without a fill gets one, which is not seen.
        kBorder,  ///< The shapes with a fill lose it, all of them: the border is the lines alone.
    };

    PanelShapeRole(VexoLayer* layer, Role role);
    ~PanelShapeRole();
    PanelShapeRole(const PanelShapeRole&) = delete;
    PanelShapeRole& operator=(const PanelShapeRole&) = delete;

private:
    VexoLayer* const fLayer;
    Role fRole;
    std::vector<M_Shape*> fChanged;
};
