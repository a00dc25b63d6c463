#pragma once

/// Where text goes on one axis. In a rectangle the name is the edge that the text touches; at a point it is the side
/// of the point on which the text lies, so kTextRight starts at the pen and kTextBottom hangs below it.
enum QK_textAlignment : int {
    kTextLeft = 0,
    kTextRight = 1,
    kTextTop = 2,
    kTextBottom = 3,
    kTextCenter = 4,
    kTextWrap = 5,  ///< horizontal, in a rectangle: left aligned, and wrapped when it does not fit
};
