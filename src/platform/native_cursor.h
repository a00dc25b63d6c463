#pragma once

#include <memory>

struct QK_image;

/// A pointer shape. It can be made before the desktop has started.
class NativeCursor {
public:
    enum Standard { kWait, kIBeam };

    explicit NativeCursor(Standard shape);
    /// Copies a 32-bit image with straight alpha.
    NativeCursor(const QK_image& image, int hotX, int hotY);

    struct Data;
    const std::shared_ptr<const Data>& Shape() const { return fData; }

private:
    std::shared_ptr<const Data> fData;
};
