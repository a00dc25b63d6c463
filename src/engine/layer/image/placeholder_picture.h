#pragma once

struct QK_image;

/// What stands in for a picture whose file is missing or, when it exists, cannot be read: the program's resource, or
/// without one a crossed-out card. Never null, and never to be changed.
const QK_image* PlaceholderPicture(bool fileExists);
