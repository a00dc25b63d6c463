#pragma once

#include <string>

/// Names one file or folder by its absolute path, with links resolved, and moves to its siblings, its parent or
/// its children. Nothing changes on disk but where Set creates a missing file.
class CPB_FileSpec {
public:
    static constexpr int kPathBytes = 260;

    /// The last path component and the folder before it, each 0-terminated; a longer name is cut to fit.
    struct SFileSpecComponents {
        char mName[255];
        char mFolder[kPathBytes];
    };

    /// Refers to nothing, but counts as valid.
    CPB_FileSpec() = default;
    explicit CPB_FileSpec(const char* path) { mValid = Set(path); }
    /// A copy of other's reference, invalid for null.
    explicit CPB_FileSpec(const CPB_FileSpec* other);

    void ZeroInternals();
    bool CopyFileSpec(const CPB_FileSpec* other);
    void SetFSRef(const std::string& ref) { mRef = ref; }
    const std::string& FSRef() const { return mRef; }

    /// Null or empty: the temporary folder. A bare name: the item of that name beside the application. A path:
    /// that item, created empty when it is missing from an existing folder.
    bool Set(const char* path);
    bool BuildTempFileSpec();
    /// Without a name the application itself (and false); with one, the item of that name beside it.
    bool BuildAppRelativeFileSpec(const char* name);
    bool BuildFileSpec(const char*, const char*, const char*, const char*) { return false; }
    static bool IsNameParamValid(const char* name);
    /// To the sibling of that name, when it exists.
    bool ChangeFileName(const char* name);
    /// To the item of that name inside this folder, when it exists.
    bool MoveDownToFolder(const char* name);
    bool MoveUpOneFolder();
    /// To the sibling folder's item of that name.
    bool ChangeFolderName(const char* name);
    /// The item's name in UTF-8 with its terminator; false when the item is missing or the name does not fit.
    bool GetFileName(char* out, int size) const;
    bool GetComponents(SFileSpecComponents* components);
    /// The path, or the previous one when this refers to nothing.
    const char* FullPathName();
    bool Equal(const CPB_FileSpec* other) const;
    bool Equal(const CPB_FileSpec& other) const;

    bool mValid = true;

private:
    /// Moves to `path` when it exists, links resolved; unchanged otherwise.
    bool MoveTo(const std::string& path);

    std::string mRef;   ///< the absolute path, empty for none
    std::string mPath;  ///< filled by FullPathName and GetComponents
};
