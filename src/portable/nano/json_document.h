#pragma once

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "portable/nano/json_parser.h"

namespace nano {

/// Every value of a JSON text, as text under a path such as "/series[2]/name". An array's own path holds its length.
/// Values accumulate over successive parses; a key given again replaces what was stored under it.
class json_document : public json_parser {
public:
    json_document();

    /// Also false when keys with brackets make the paths ambiguous, and when the paths to store would take more than
    /// 32 MiB. A member with the empty key keeps its value under its object's path and a slash, which no `get` asks
    /// for, and leaves the members after it in place.
    bool parse(const char* text, std::size_t length) override;
    bool parse(const std::string& text) { return parse(text.data(), text.size()); }
    int error() const override;
    std::string error_string() const override;

    std::string get(const std::string& path, const std::string& fallback) const;
    /// `name` is a printf pattern that takes the index, such as "/series[%d]".
    std::string get(const char* name, int index, const std::string& fallback) const;

    /// Unless `exact`, a value stored below `path` counts too: one of its members or elements.
    bool has_object(const std::string& path, bool exact) const;

    /// The length of the array at `path`, 0 when no array is stored there; for the empty path, the number of stored
    /// values.
    int size(const std::string& path) const;

    /// The stored form of a path: dots outside double quotes become slashes, and "a.b" is "/a/b".
    static std::string path_name(std::string_view path);

    void start_handler(const char* element) override;
    void data_handler(std::size_t length, const char* text) override;
    void end_handler(const char* element) override;
    void start_array_handler(const char* element) override;
    void end_array_handler(const char* element) override;

private:
    void leave_member(std::string_view name);
    bool cut_index();
    void advance_index();
    void forget_path();
    /// Whether the path is that of the innermost array's current element.
    bool at_element() const;
    /// The value stored under the current path, made empty when there is none; null when there is no room for it.
    std::string* value_at_path();

    std::map<std::string, std::string> fValues;
    std::string fPath;
    std::set<std::string> fArrays;         ///< The paths that hold an array's length.
    std::size_t fPathBytes = 0;            ///< Of the paths stored so far.
    std::vector<int> fCounters;            ///< The current index of each open array.
    std::vector<std::size_t> fArrayPaths;  ///< The length of each open array's own path.
    bool fInElement = false;
    bool fBetweenElements = false;  ///< An element of the innermost array has ended, and no other has begun.
    bool fLostTrack = false;        ///< The path no longer matches the open arrays.
};

}  // namespace nano
