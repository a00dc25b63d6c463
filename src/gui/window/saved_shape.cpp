/*
 * Reads and writes window sizes in the application's preferences, doing nothing without a name or
 * an application.
 */
#include "gui/window/saved_shape.h"

#include <algorithm>

#include "gui/window/qk_app.h"

namespace {

constexpr char kSuffix[] = "_shape";
constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 4096;

}  // namespace

std::optional<QK_Point> LoadShape(const QK_String& name) {
    QK_Point size;
    if (name.IsEmpty() || !QK_App::gApp || !QK_App::gApp->Prefs()->Get(name + kSuffix, &size))
        return std::nullopt;
    // Limits apply on loading, not on saving: a stored 20 by 5000 comes back as 64 by 4096.
    return QK_Point(std::clamp(size.x, kSmallestSide, kLargestSide), std::clamp(size.y, kSmallestSide, kLargestSide));
}

void SaveShape(const QK_String& name, QK_Point size) {
    if (!name.IsEmpty() && QK_App::gApp && size.x > 0 && size.y > 0)
        QK_App::gApp->Prefs()->Set(name + kSuffix, size);
}
