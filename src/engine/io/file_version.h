#pragma once

/// The last version of the older generation of the document format.
inline constexpr int gVersion9File = 37;
/// The last version of the present generation.
inline constexpr int gVersion10File = 46;
/// The version that every save writes.
inline constexpr int gProjFileVersion = gVersion10File;
