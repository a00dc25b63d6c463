#pragma once

#include <string>

/// A path as the figure library takes it: a plain text, with the two tests that the application asks of it.
class ZlkPath {
public:
    ZlkPath() = default;
    explicit ZlkPath(const char* text) : fText(text ? text : "") {}

    const char* Text() const { return fText.c_str(); }
    bool IsEmpty() const { return fText.empty(); }
    bool DirExists() const;
    bool FileExists() const;
    /// The lower-cased extension, without its dot; empty when there is none.
    std::string Extension() const;
    /// The folder that holds the path's last part; empty for a bare name.
    ZlkPath Parent() const;
    /// A relative `name` joined on; an absolute one stands alone.
    ZlkPath Child(const std::string& name) const;

private:
    std::string fText;
};
