#include "gfx/draw/coverage_window.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

/// What a window grows by on each side beyond what is asked: a stroke's next segments, mostly.
constexpr int kLeastMargin = 16;

/// Makes `bytes` hold the bytes of `area`, the new ones 0; false when memory ran short. Room for the whole picture,
/// `pictureBytes`, is taken the first time they outgrow their block, so that a window growing over a frame's first
/// outlines zeroes only what it adds, and copies nothing into a larger block each time; the room is not touched
/// until the window reaches it.
bool HoldArea(std::vector<uint8_t>& bytes, const QK_Rect& area, size_t pictureBytes) {
    const size_t size = size_t(area.Width()) * size_t(area.Height());
    try {
        if (bytes.capacity() < size)
            bytes.reserve(std::max(size, pictureBytes));
        if (bytes.size() < size)
            bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void CoverageWindow::Begin(int width, int height) {
    End();
    fWidth = width;
    fHeight = height;
    fArea = kNoPixels;
    fIncluded = kNoPixels;
}

QK_Rect CoverageWindow::Grown(const QK_Rect& pixels) const {
    QK_Rect grown = pixels;
    if (fArea.IsNormal()) {
        grown.Accumulate(fArea);
        // Past the first outline, each growth makes room for as much again, so that a shape grows its window a few
        // times at most.
        grown.InsetBy(-std::max(kLeastMargin, grown.Width() / 4), -std::max(kLeastMargin, grown.Height() / 4));
    } else {
        grown.InsetBy(-kLeastMargin, -kLeastMargin);
    }
    return grown.Intersection({0, 0, fWidth - 1, fHeight - 1});
}

bool CoverageWindow::Include(const QK_Rect& pixels) {
    const QK_Rect wanted = pixels.Intersection({0, 0, fWidth - 1, fHeight - 1});
    if (!wanted.IsNormal())
        return true;
    if (fArea.IsNormal() && fArea.Intersection(wanted) == wanted) {
        fIncluded.Accumulate(wanted);
        return true;
    }

    const QK_Rect area = Grown(wanted);
    if (!HoldArea(fBytes, area, size_t(fWidth) * size_t(fHeight))) {
        End();
        fArea = kNoPixels;
        return false;
    }
    // What was included moves to the new layout within the same bytes. The new layout holds the old one, so each row
    // moves towards the end, never onto a row still to move: they go from the last to the first, and what each leaves
    // behind is zeroed, so that the bytes stay 0 outside what they hold.
    if (fIncluded.IsNormal()) {
        const ptrdiff_t width = fIncluded.Width();
        for (int y = fIncluded.bottom; y >= fIncluded.top; --y) {
            uint8_t* from = At(fIncluded.left, y);
            uint8_t* to = fBytes.data() + ptrdiff_t(y - area.top) * area.Width() + (fIncluded.left - area.left);
            if (to == from)
                continue;
            std::memmove(to, from, size_t(width));
            std::memset(from, 0, size_t(std::min(to - from, width)));
        }
    }
    fArea = area;
    fIncluded.Accumulate(wanted);
    return true;
}

void CoverageWindow::Reserve(const QK_Rect& pixels) {
    const QK_Rect wanted = pixels.Intersection({0, 0, fWidth - 1, fHeight - 1});
    if (fIncluded.IsNormal() || !wanted.IsNormal())
        return;
    if (const QK_Rect area = Grown(wanted); HoldArea(fBytes, area, size_t(fWidth) * size_t(fHeight)))
        fArea = area;
}

void CoverageWindow::End() {
    if (fIncluded.IsNormal()) {
        for (int y = fIncluded.top; y <= fIncluded.bottom; ++y)
            std::memset(At(fIncluded.left, y), 0, size_t(fIncluded.Width()));
    }
    fIncluded = kNoPixels;
}

QK_image CoverageWindow::View(const QK_Rect& pixels) {
    const QK_Rect inside = fArea.Intersection(pixels);
    if (!inside.IsNormal())
        return {};
    QK_image view;
    view.bits = At(inside.left, inside.top);
    view.width = inside.Width();
    view.height = inside.Height();
    view.pixelBits = 8;
    view.pixelBytes = 1;
    view.rowBytes = fArea.Width();
    return view;
}
