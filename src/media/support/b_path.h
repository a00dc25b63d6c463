#pragma once

#include <optional>

#include "media/support/b_string.h"

class BFSRef;

/// The path type of the plug-in interface: absolute, or relative to an optional root. It can be given in three
/// notations and is kept in the POSIX one. An alias is a symbolic link.
class BPath {
public:
    enum ePathType { kBackslashPath = 0, kClassicPath = 1, kPosixPath = 2, kDetectPath = 3 };
    enum eSpecialPathType : int {
        kTemporaryItems = 0,
        kUserSupport = 1,
        kUserRoamingSupport = 2,
        kUserPreferences = 3,
        kUserDocuments = 4,
        kUserLocalSupport = 5,
        kSharedSupport = 6,
        kSharedDocuments = 7,
        kSharedUserSupport = 8,
        kSharedContent = 9,
    };
    enum eWhichTime { kCreationTime = 0, kModificationTime = 1, kAccessTime = 2 };

    explicit BPath(const char* path = nullptr, ePathType type = kPosixPath, const char* root = nullptr);
    /// A classic path given as unsigned bytes is a Pascal text.
    BPath(const unsigned char* path, ePathType type, const char* root = nullptr);
    BPath(const BString* path, ePathType type, const char* root = nullptr);
    virtual ~BPath() = default;

    /// The full path follows only when the path is next set.
    void SetRootPath(const char* root);
    void ClearRootPath() { fRoot.reset(); }
    void ClearPaths();
    void SetPath(const char* path, ePathType type = kPosixPath);
    void SetPath(const unsigned char* path, ePathType type);
    void SetPath(const BString* path, ePathType type);
    void SetPath(const BPath* other) { SetPath(other->GetPath()); }
    void SetMacPath(const unsigned char* pascalPath) { SetPath(pascalPath, kClassicPath); }

    void AppendPath(const char* component, ePathType type = kPosixPath, bool resolveAlias = true);
    void AppendPath(const unsigned char* component, ePathType type, bool resolveAlias);
    void AppendPath(const BString* component, ePathType type, bool resolveAlias);
    void AppendPath(const BPath* other, bool resolveAlias) { AppendPath(other->GetPath(), kPosixPath, resolveAlias); }
    /// `name` gets the component that was removed.
    void MoveUpOneFolder(BString* name = nullptr);
    /// True when an absolute path lies in the root.
    bool MakeRelative();
    void ForceExtension(const BString& extension, bool replace);
    void ForceUniqueName();

    bool IsRelative() const { return fRelative; }
    const char* GetPath() const { return fPath.c_str(); }
    const char* GetRootPath() const { return fRoot ? fRoot->c_str() : nullptr; }
    /// The root and a relative path; or an absolute path, with an alias at its end resolved.
    const char* GetFullPath() const { return fFullPath.c_str(); }
    const char* GetFullPathMacho() const { return GetFullPath(); }
    const char* GetResolvedPath() const { return fResolved ? fResolved->c_str() : nullptr; }
    BString GetMacPath() const;
    BString::Size Length() const { return fPath.Length(); }
    void GetFolder(BString* folder) const;
    void GetFolderFullPath(BString* folder) const;
    void GetFileName(BString* name, bool withExtension) const;
    void GetExtension(BString* extension) const;

    // Both ignore case.
    bool SameAs(const BPath& other) const;
    bool SameAs(const BPath* other) const { return other && SameAs(*other); }
    /// True also of the folder itself.
    bool ChildOf(const BPath* folder, bool keepAliases) const;

    // The item at the path.
    bool DirExists() const;
    bool FileExists() const;
    bool GetMacFSRef(BFSRef* reference) const;
    /// In seconds since 2001. Not every file system knows when an item was created, and none lets that be set.
    bool GetTime(eWhichTime which, double& time) const;
    bool SetTime(eWhichTime which, const double& time) const;
    /// With its missing parents; those made get exactly these permissions.
    bool CreateDir(int permissions) const;
    /// A file or an empty folder. An alias is deleted itself, never its target.
    void DeleteThisFile(bool belowRoot = true) const;
    void DeleteFilesInDir() const;
    /// Neither replaces an item at the destination.
    bool MoveToPath(const BPath& destination, bool moveAliasTarget) const;
    bool CopyTo(const BPath& destination) const;
    bool CreateLink(const BPath* link) const;
    void ShowInFinder() const;

    // Files here have no type or creator codes, and always show their extension.
    unsigned GetMacType() const { return 0; }
    unsigned GetMacCreator() const { return 0; }
    void SetMacTypeAndCreator(const unsigned& /*type*/, const unsigned& /*creator*/) const {}
    void SetExtensionHidden(bool /*hidden*/) const {}

    /// Empty for an unknown kind. The user's folders are created when missing.
    static BString SpecialPathString(eSpecialPathType kind);
    /// These create the subfolder, which may be null.
    static BPath TempPath(const char* subfolder);
    static BPath UserPrefsPath(const char* subfolder, bool preferences);
    static bool BPathCreateDirErrNoIsOk();

private:
    void HandleNewPath(bool resolveAlias);
    /// The full path, but with an alias at its end left alone.
    const BString& ItemPath() const { return fRelative ? fFullPath : fPath; }

    std::optional<BString> fRoot;  ///< Without a trailing slash.
    bool fRelative = true;
    BString fPath;
    BString fFullPath;
    std::optional<BString> fResolved;
};
