/*
 * Ties a file's path to an optional bookmark and counts the users of the access it grants. A
 * record starts from a path, for which a bookmark is requested, or from a stored Base64 bookmark.
 * The first AddUser() starts the access through QK_SecureAccessHelper and the last RemoveUser()
 * stops it, so calls must balance. Searches compare records by path alone.
 */
#include "base/io/qk_secure_access.h"

#include <cstdlib>

#include "base/io/secure_access_service.h"
#include "base/util/qk_array_list.h"

// The document path is copied and then deleted, so it must come from `new` or be null, and the
// caller may not use it afterwards.
QK_SecureAccess::QK_SecureAccess(QK_Path* documentPath, bool readOnly) : fReadOnly(readOnly) {
    if (documentPath)
        fDocumentPath = *documentPath;
    delete documentPath;
}

QK_SecureAccess::QK_SecureAccess(const QK_Path& path, QK_Path* documentPath, bool readOnly)
    : QK_SecureAccess(documentPath, readOnly) {
    // With a document "/a/b.doc", "art/x.png" becomes "/a/art/x.png". An empty path stays empty,
    // which keeps MakeBookmark() from asking for anything.
    const bool fromDocument = fDocumentPath && !path.IsEmpty() && path.IsRelativePath();
    fPath = fromDocument ? fDocumentPath->Parent().Child(path) : path;
    MakeBookmark();
}

QK_SecureAccess::QK_SecureAccess(const QK_String& base64Bookmark, QK_Path* documentPath, bool readOnly)
    : QK_SecureAccess(documentPath, readOnly) {
    void* bytes = nullptr;
    int size = 0;
    QK_String::DataFromBase64EncodedString(base64Bookmark, &bytes, &size);
    // Text that decodes to nothing leaves the bookmark empty. The decoded buffer belongs to this
    // constructor and is freed either way.
    if (size > 0) {
        fBookmark.assign(static_cast<const char*>(bytes), size);
        QK_SecureAccessHelper::LoadSecureResource(&fBookmark, fReadOnly, fPath, DocumentPath());
    }
    std::free(bytes);
}

QK_SecureAccess::QK_SecureAccess(const QK_SecureAccess& other)
    : fReadOnly(other.fReadOnly), fPath(other.fPath), fDocumentPath(other.fDocumentPath), fBookmark(other.fBookmark) {}

void QK_SecureAccess::MakeBookmark() {
    // An existing bookmark is kept, so repeated calls are harmless, and AddUser() can ask again
    // after an earlier refusal.
    if (fBookmark.empty() && !fPath.IsEmpty())
        QK_SecureAccessHelper::SecurityInfoForPath(fPath, DocumentPath(), &fBookmark, fReadOnly);
}

bool QK_SecureAccess::AddUser() {
    MakeBookmark();
    if (fBookmark.empty())
        return false;
    if (fUsers == 0 && !QK_SecureAccessHelper::StartUsingSecureResource(&fBookmark, fReadOnly, fPath, DocumentPath()))
        return false;
    // A second user is counted as well but gets false, because the access was already running.
    return ++fUsers == 1;
}

void QK_SecureAccess::RemoveUser() {
    // The first test keeps a surplus call from taking the count below zero or stopping the access
    // twice.
    if (fUsers > 0 && --fUsers == 0)
        QK_SecureAccessHelper::StopUsingSecureResource(fBookmark, DocumentPath());
}

void QK_SecureAccess::RemoveAllUsers() {
    while (fUsers > 0)
        RemoveUser();
}

QK_String QK_SecureAccess::SerializedSecurityInfo() const {
    return QK_String::Base64EncodedStringFromData(fBookmark.data(), static_cast<int>(fBookmark.size()));
}

int QK_SecureAccess::CompareResourcePaths(const void* first, const void* second) {
    // The list hands over the addresses of its slots, each holding a record's pointer, hence the
    // double indirection.
    const auto recordIn = [](const void* slot) {
        return static_cast<const QK_SecureAccess*>(slot ? *static_cast<void* const*>(slot) : nullptr);
    };
    const QK_SecureAccess* a = recordIn(first);
    const QK_SecureAccess* b = recordIn(second);
    return a && b ? a->fPath.Compare(b->fPath) : -1;
}

QK_SecureAccess* QK_SecureAccess::Find(const QK_Path& path, QK_ArrayList& records) {
    // Both bounds are inclusive: three records are searched from 0 to 2.
    return Find(path, 0, records.Count() - 1, records);
}

QK_SecureAccess* QK_SecureAccess::Find(const QK_Path& path, int low, int high, QK_ArrayList& records) {
    const QK_SecureAccess wanted(path, nullptr, true);
    return static_cast<QK_SecureAccess*>(records[records.Find(&wanted, low, high, CompareResourcePaths)]);
}
