#include "archive/nio/paths.h"

#include <algorithm>

namespace nio {

std::string stem(const std::string& path, char sep) {
    size_t const at = path.rfind(sep);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string leaf(const std::string& path, char sep) {
    size_t const at = path.rfind(sep);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string leaf_name(const std::string& path, char sep) {
    std::string name = leaf(path, sep);
    size_t const dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string leaf_ext(const std::string& path, char sep) {
    std::string name = leaf(path, sep);
    size_t const dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

void append(std::string& path, const std::string& part, char sep) {
    if (part.empty())
        return;
    if (!path.empty() && path.back() != sep)
        path += sep;
    path += part;
}

void append_leaf(std::string& path, const std::string& part, char sep, char other) {
    std::string name = part;
    std::replace(name.begin(), name.end(), sep, other);
    append(path, name, sep);
}

std::string concatenate(const std::string& path, const std::string& part, char sep) {
    std::string joined = path;
    append(joined, part, sep);
    return joined;
}

std::string concatenate_leaf(const std::string& path, const std::string& part, char sep, char other) {
    std::string joined = path;
    append_leaf(joined, part, sep, other);
    return joined;
}

void replace_leaf(std::string& path, const std::string& part, char sep) {
    size_t const at = path.rfind(sep);
    path.resize(at == std::string::npos ? 0 : at);
    append(path, part, sep);
}

void translate(std::string& text, char from, char to) {
    if (from == to)
        return;
    std::replace(text.begin(), text.end(), to, '_');
    std::replace(text.begin(), text.end(), from, to);
}

std::string translate(const std::string& text, char from, char to) {
    std::string copy = text;
    translate(copy, from, to);
    return copy;
}

void trim(std::string& text, char c) {
    size_t const last = text.find_last_not_of(c);
    text.resize(last == std::string::npos ? 0 : last + 1);
}

}  // namespace nio
