#pragma once

#include <string>

class QK_HTTPRequest;

// How the job reads the portal's replies.

/// Whether the reply's media type is "application/json", whatever its parameters and case.
bool ContentIsJSON(const QK_HTTPRequest& request);
/// False when the reply is no JSON text or lacks the member; else `value` is its text ("true", the digits).
bool ValueForKey(const std::string& json, const char* path, std::string& value);
/// The portal's base address from the redirect service's reply: one absolute https address, ending in "/". Empty when
/// the body is anything else.
std::string PortalAddressFromReply(const std::string& body);
