#pragma once

#include <optional>
#include <string>

#include "base/io/qk_path.h"

class QK_ArrayList;

/// The right to open one of the user's files from a sandbox: its path, a bookmark and a count of users. Without a
/// sandbox, files open by their paths alone, and a record only carries its path and any bookmark that was stored.
class QK_SecureAccess {
public:
    /// Both take `documentPath` over. A relative `path` is taken from the document's folder.
    QK_SecureAccess(const QK_Path& path, QK_Path* documentPath, bool readOnly);
    QK_SecureAccess(const QK_String& base64Bookmark, QK_Path* documentPath, bool readOnly);
    QK_SecureAccess(const QK_SecureAccess& other);  ///< The copy has no users.
    QK_SecureAccess& operator=(const QK_SecureAccess&) = delete;
    ~QK_SecureAccess() { RemoveAllUsers(); }

    /// True when this started the access. Without a bookmark no user is counted.
    bool AddUser();
    void RemoveUser();
    void RemoveAllUsers();
    int UserCount() const { return fUsers; }

    const QK_Path& Path() const { return fPath; }
    QK_String SerializedSecurityInfo() const;  ///< The bookmark in Base64.

    // For a `QK_ArrayList` of records, which a search sorts by path.
    static int CompareResourcePaths(const void* first, const void* second);
    static QK_SecureAccess* Find(const QK_Path& path, QK_ArrayList& records);
    static QK_SecureAccess* Find(const QK_Path& path, int low, int high, QK_ArrayList& records);

    /// Asks the service to make no bookmarks that are relative to a document.
    static inline bool sBookmarkAppScopedOnly = false;

private:
    QK_SecureAccess(QK_Path* documentPath, bool readOnly);
    const QK_Path* DocumentPath() const { return fDocumentPath ? &*fDocumentPath : nullptr; }
    void MakeBookmark();

    bool fReadOnly;
    QK_Path fPath;
    std::optional<QK_Path> fDocumentPath;
    std::string fBookmark;
    int fUsers = 0;
};

/// Uses a copy of a record, which may be null, for the length of a scope.
class StUseSecurePath {
public:
    explicit StUseSecurePath(const QK_SecureAccess* access) {
        if (access)
            fAccess.emplace(*access).AddUser();
    }

private:
    std::optional<QK_SecureAccess> fAccess;
};
