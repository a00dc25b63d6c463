#pragma once

/// The frames between which playback runs; -1 where there is no limit. The timeline's ruler sets them.
inline int gPlayStart = -1;
inline int gPlayEnd = -1;
