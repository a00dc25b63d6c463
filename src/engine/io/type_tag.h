#pragma once

/// The member that names an object's class, in the JSON form of a document and in the web player's.
inline constexpr const char* kTypeTagKey = "_qkType_";
