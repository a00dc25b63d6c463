#pragma once

#include <memory>
#include <vector>

#include "media/support/b_string.h"

class BPath;

/// Refers to an item on a disk, by its absolute path.
class BFSRef {
public:
    explicit BFSRef(BString path = {}) : fPath(std::move(path)) {}
    virtual ~BFSRef() = default;

    bool GetPath(BPath* path) const;

private:
    BString fPath;
};

enum BDirTraverseResult { kDirSkip = -1, kDirStop = 0, kDirContinue = 1 };

/// Visits what BDir::Traverse finds, by full paths. `kDirStop` ends the files, or the folders, of one folder.
class BDirTraverser {
public:
    virtual ~BDirTraverser() = default;
    virtual BDirTraverseResult OnFile(const BString& path) = 0;
    virtual BDirTraverseResult OnDir(const BString& path) = 0;
    virtual BDirTraverseResult OnOpenError(const BString& /*path*/) { return kDirSkip; }
};

/// The same for BDir::RefTraverse.
class BDirRefTraverser {
public:
    virtual ~BDirRefTraverser() = default;
    virtual BDirTraverseResult OnFile(const BFSRef& file, const BString& name) = 0;
    virtual BDirTraverseResult OnDir(const BFSRef& folder, const BString& name) = 0;
};

/// One listing of a folder, in byte order.
class BDirData {
public:
    explicit BDirData(const BString& folder);

    /// Starts anew.
    void SetFilter(const BString& pattern, int flags);
    bool Read(BString* name);
    void Close();
    void Rewind() { Close(); }

    const BString& Folder() const { return fFolder; }

private:
    bool Accepts(const BString& name) const;

    BString fFolder;  ///< Without a trailing slash, so the root is empty.
    bool fExists;
    BString fPattern;
    int fFlags = 0;
    std::vector<BString> fNames;  ///< Empty until the first `Read`.
    size_t fPosition = 0;
};

/// Lists a folder by wildcard pattern and kind. One that cannot be read is empty.
class BDir {
public:
    enum Flags { kFiles = 1, kFolders = 2, kHidden = 4, kDotEntries = 8 };

    BDir() = default;
    explicit BDir(const BString& folder) { Open(folder); }

    static bool Exists(const BString& folder);

    bool Open(const BString& folder);
    bool IsOpened() const { return fData != nullptr; }
    BString GetName() const { return fData ? fData->Folder() : BString(); }

    /// The patterns "", "*" and "*.*" match every name.
    bool GetFirst(BString* name, const BString& pattern, int flags) const;
    bool GetNext(BString* name) const { return fData && name && fData->Read(name); }

    /// Both visit the folders first, then the files, and return the number of files accepted. A link to a folder that
    /// is being traversed is not entered.
    size_t Traverse(BDirTraverser& visitor, const BString& pattern, int flags) const;
    /// From `start`, or without one from this folder.
    size_t RefTraverse(BDirRefTraverser& visitor, const BFSRef* start, int flags, bool resolveAliases) const;

private:
    std::unique_ptr<BDirData> fData;
};

inline bool BDirExists(const BString& folder) {
    return BDir::Exists(folder);
}

/// With '*' for a run, '?' for a byte and a backslash before a literal. With `hideDot` no hidden name matches.
bool bMatchWild(const BString& pattern, const BString& name, bool hideDot);
