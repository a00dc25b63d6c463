#pragma once

#include <dirent.h>

#include <memory>
#include <string>

namespace fs {

/// A folder on disk, by path; it holds no system resource of its own.
class directory {
public:
    /// The full paths of a folder's entries, in the system's order, passing over ".", ".." and the "._" sidecars.
    class iterator {
    public:
        iterator() = default;
        explicit iterator(const directory& folder);
        iterator(const iterator& other);
        iterator& operator=(const iterator& other);
        ~iterator();

        iterator& operator++();
        const std::string& operator*() const { return fPath; }
        const std::string* operator->() const { return &fPath; }
        bool operator==(const iterator& other) const { return fStream == other.fStream; }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        void open();
        void read_on();

        std::shared_ptr<directory> fDirectory;
        DIR* fStream = nullptr;
        std::string fPath;
    };

    directory(std::string path, std::string pattern = "*") : fPath(std::move(path)), fPattern(std::move(pattern)) {}

    const std::string& path() const { return fPath; }
    /// Creates the folder and its missing parents; throws "cannot create" unless a folder stands there afterwards.
    bool create();
    /// Creates a new folder of an unpredictable name in `folder` and takes its path.
    void create_temp(const std::string& folder);
    int unlink(bool raise);
    /// Deletes everything inside. Links are deleted themselves; what they point to is left alone.
    void unlink_children(bool raise);
    void unlink_with_children(bool raise);
    bool move(const std::string& to);
    bool copy(const std::string& to);

    iterator begin() const { return iterator(*this); }
    iterator end() const { return iterator(); }

private:
    std::string fPath;
    std::string fPattern;
};

}  // namespace fs
