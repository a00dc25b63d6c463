#pragma once

#include "base/text/qk_string.h"

/// The pages of the maker's support service.
enum class SupportLink { Welcome, Tutorials, Community, ContentStore };

/// Empty unless the application's preferences name the service, under "SupportAddress". They also hold the codes
/// "SupportProductCode", "SupportForumCode" and "SupportStoreCode".
QK_String SupportAddress(SupportLink link);
/// In the user's browser; nothing happens without an address.
void OpenLink(SupportLink link);
