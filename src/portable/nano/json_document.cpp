#include "portable/nano/json_document.h"

#include <utility>

#include "portable/nano/strings.h"
#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_json.h"

namespace nano {
namespace {

// Every stored value copies the path of its member, so that a deeply nested or long-keyed text could otherwise ask
// for the square of its length. A reply this program reads stores a few kilobytes.
constexpr std::size_t kMostPathBytes = std::size_t(32) << 20;

}  // namespace

json_document::json_document() {
    json_parser::init();
}

bool json_document::parse(const char* text, std::size_t length) {
    fLostTrack = false;
    return json_parser::parse(text, length) && !fLostTrack;
}

int json_document::error() const {
    return fLostTrack ? pico_json_bad_string_escape : json_parser::error();
}

std::string json_document::error_string() const {
    return fLostTrack ? "invalid element" : json_parser::error_string();
}

std::string json_document::get(const std::string& path, const std::string& fallback) const {
    const auto found = fValues.find(path_name(path));
    return found == fValues.end() ? fallback : found->second;
}

std::string json_document::get(const char* name, int index, const std::string& fallback) const {
    PICO_ASSERT(name);
    char path[256];
    sprintf_safe(path, sizeof path, name, index);
    return get(path, fallback);
}

bool json_document::has_object(const std::string& path, bool exact) const {
    const std::string name = path_name(path);
    const auto first = fValues.lower_bound(name);
    if (first != fValues.end() && first->first == name)
        return true;
    if (exact)
        return false;
    // What lies below the path: its members after a slash, its elements after a bracket. Neither sorts first among
    // the paths that begin with it, so each is looked for.
    for (const char step : {'/', '['}) {
        const std::string below = name + step;
        const auto found = fValues.lower_bound(below);
        if (found != fValues.end() && found->first.starts_with(below))
            return true;
    }
    return false;
}

int json_document::size(const std::string& path) const {
    if (path.empty())
        return int(fValues.size());
    // A number stored anywhere else is no length: callers walk the elements up to it.
    return fArrays.contains(path_name(path)) ? to_i(get(path, "0")) : 0;
}

std::string json_document::path_name(std::string_view path) {
    std::string name;
    bool quoted = false;
    for (const char c : path) {
        if (c == '"')
            quoted = !quoted;
        else
            name += c == '.' && !quoted ? '/' : c;
    }
    if (const std::size_t last = name.find_last_not_of('/'); last != std::string::npos)
        name.erase(last + 1);
    return name.starts_with('/') || name.starts_with('[') ? name : '/' + name;
}

void json_document::start_handler(const char* element) {
    // The parser starts an element of an array and a member with the empty key alike: an element starts only where
    // the innermost array awaits one. A member's path ends in "/" and its key, the empty one's in "/".
    if (*element || !fBetweenElements || !at_element()) {
        fPath.append("/").append(element);
        // A key given twice keeps its last value, as other readers of JSON do, rather than both run together.
        if (!fLostTrack)
            forget_path();
    }
    fInElement = true;
    fBetweenElements = false;
}

void json_document::data_handler(std::size_t length, const char* text) {
    if (std::string* value = fInElement && !fLostTrack ? value_at_path() : nullptr)
        value->append(text, length);
}

void json_document::end_handler(const char* element) {
    fInElement = false;
    if (*element) {
        leave_member(element);
    } else if (fPath.ends_with(']')) {
        // The parser ends an empty object in an array twice; it is still one element.
        if (!std::exchange(fBetweenElements, true))
            advance_index();
    } else {
        const std::size_t slash = fPath.rfind('/');
        fPath.erase(slash == std::string::npos ? 0 : slash);
    }
}

void json_document::start_array_handler(const char* element) {
    PICO_ASSERT(element[0] == 0);
    fInElement = true;
    fArrayPaths.push_back(fPath.size());
    fPath += "[0]";
    fCounters.push_back(0);
    fBetweenElements = true;  // its first element is still to come
}

void json_document::end_array_handler(const char* element) {
    fBetweenElements = false;
    if (!cut_index() || fLostTrack)
        return;
    std::string* length = value_at_path();
    if (!length)
        return;
    *length = to_s(fCounters.back());
    fArrays.insert(fPath);
    fCounters.pop_back();
    fArrayPaths.pop_back();

    // The parser sends no start for an array inside an array, at any depth, and ends it as an element only where a
    // scalar came before it: its own end ends the element, and such an end that follows is not another.
    if (at_element()) {
        fInElement = false;
        if (*element) {
            leave_member(element);
        } else {
            advance_index();
            fBetweenElements = true;
        }
    }
}

bool json_document::at_element() const {
    return !fCounters.empty() && fPath.size() == fArrayPaths.back() + to_s(fCounters.back()).size() + 2;
}

void json_document::leave_member(std::string_view name) {
    const std::size_t end = fPath.find_last_of(name);
    fPath.erase(end == std::string::npos || end < name.size() ? 0 : end - name.size());
}

bool json_document::cut_index() {
    const std::size_t bracket = fPath.rfind('[');
    if (fCounters.empty() || !fPath.ends_with(']') || bracket == std::string::npos) {
        fLostTrack = true;
        return false;
    }
    fPath.erase(bracket);
    return true;
}

void json_document::advance_index() {
    if (cut_index())
        fPath += '[' + to_s(++fCounters.back()) + ']';
}

std::string* json_document::value_at_path() {
    const auto [place, added] = fValues.try_emplace(fPath);
    if (added && (fPathBytes += fPath.size()) > kMostPathBytes) {
        fValues.erase(place);
        fLostTrack = true;
        return nullptr;
    }
    return &place->second;
}

void json_document::forget_path() {
    // The path itself, its members after "/" and its elements after "[": "0" and "\\" sort just after those. The
    // bounds are made on the path itself, as copies of it would cost its length at every level of a deep text.
    const auto forget = [this](auto& paths) {
        paths.erase(fPath);
        for (const auto& [first, after] : {std::pair{'/', '0'}, std::pair{'[', '\\'}}) {
            fPath += first;
            const auto begin = paths.lower_bound(fPath);
            fPath.back() = after;
            paths.erase(begin, paths.lower_bound(fPath));
            fPath.pop_back();
        }
    };
    forget(fValues);
    forget(fArrays);
}

}  // namespace nano
