/*
 * Picks single facts out of the portal's replies: the media type, one JSON member, the portal's
 * address. Text is trimmed before it is judged, and lowered only for comparing, so a returned
 * address keeps its case.
 */
#include "publish/portal/portal_replies.h"

#include <algorithm>
#include <cctype>

#include "portable/nano/json_document.h"
#include "publish/http/http_request.h"

namespace {

std::string Trimmed(std::string_view text) {
    // The cast matters: `isspace` is undefined for a negative char, as bytes above 0x7F can be.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

bool ContentIsJSON(const QK_HTTPRequest& request) {
    const char* type = request.contentType();
    if (!type)
        return false;
    const std::string_view whole = type;
    // "Application/JSON; charset=utf-8" passes. Without a semicolon `find` gives npos, and the
    // whole text is compared.
    return Lower(Trimmed(whole.substr(0, whole.find(';')))) == "application/json";
}

bool ValueForKey(const std::string& json, const char* path, std::string& value) {
    nano::json_document document;
    if (!document.parse(json) || !document.has_object(path, false))
        return false;
    // Reached only on success; otherwise the caller's `value` stays as it was.
    value = document.get(path, "");
    return true;
}

std::string PortalAddressFromReply(const std::string& body) {
    std::string address = Trimmed(body);
    constexpr std::string_view kScheme = "https://";
    const bool plain = std::ranges::none_of(address, [](unsigned char c) { return c <= ' ' || c >= 0x7f; });
    // Refuses blanks inside, control and non-ASCII characters, other schemes, and a scheme with no
    // host after it.
    if (!plain || !Lower(address).starts_with(kScheme) || address.size() == kScheme.size() ||
        address[kScheme.size()] == '/')
        return {};
    if (address.back() != '/')
        address += '/';
    return address;
}
