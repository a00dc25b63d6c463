#include "engine/style/shape_style_factory.h"

#include <initializer_list>

#include "engine/style/m_shape_style.h"

namespace {

struct EffectKind {
    ShapeStyleID id;
    std::unique_ptr<M_ShapeStyle> (*make)();
};

template <class Effect>
std::unique_ptr<M_ShapeStyle> Make() {
    return std::make_unique<Effect>();
}

/// One line for each kind of effect: `{kStyleShaded, Make<SS_Shaded>},`.
constexpr std::initializer_list<EffectKind> kEffectKinds = {};

}  // namespace

std::unique_ptr<M_ShapeStyle> CreateShapeStyle(int styleID) {
    for (const EffectKind& kind : kEffectKinds) {
        if (kind.id == styleID)
            return kind.make();
    }
    return nullptr;
}

std::unique_ptr<M_ShapeStyle> CreateShapeStyleFromMenu(int command) {
    constexpr int kFirstCommand = ShapeStyleCommand(0);
    return command >= kFirstCommand ? CreateShapeStyle(command - kFirstCommand) : nullptr;
}
