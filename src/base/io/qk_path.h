#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/text/qk_string.h"

/// A file-system path, with the operations that take it apart and act on the item that it names. Failures are results.
/// An alias is a symbolic link.
class QK_Path : public QK_String {
public:
    static constexpr char separator = '/';

    using QK_String::QK_String;
    QK_Path() = default;
    QK_Path(const QK_String& text) : QK_String(text) {}
    QK_Path(QK_String&& text) : QK_String(std::move(text)) {}

    /// From a string, a zero-terminated text or one byte.
    template <class Text>
    requires std::is_convertible_v<Text, QK_String> || std::is_same_v < std::decay_t<Text>,
    char > QK_Path& operator=(Text&& text) {
        QK_String::operator=(std::forward<Text>(text));
        return *this;
    }

    // Text only.
    int GoNative();  ///< Both return the length.
    int GoUnixStyle();
    QK_Path& Append(const char* component);
    [[nodiscard]] QK_Path Child(const char* component) const;  ///< A copy with the component appended.
    QK_Path Parent() const;                                    ///< Empty without a separator, and for "/name".
    QK_String Name() const;                                    ///< Empty without a separator.
    QK_String BaseName() const;                                ///< The name without its last extension.
    QK_String Extension() const;                               ///< In lower case, without the point.
    QK_Path& AddExtension(const char* extension);
    [[nodiscard]] QK_StringList* PathSegments() const;  ///< The caller deletes the list.
    bool IsRelativePath() const;
    QK_Path& AbsolutePath();  ///< In place: expands "~", or puts a relative path below the current folder.
    /// "/a/Photo.JPG" with 2 and " " gives "/a/Photo 2.jpg".
    [[nodiscard]] QK_Path AddFileNameSuffix(int number, const char* numberSeparator) const;
    static QK_String UniqueFileName();

    // MIME types.
    QK_String TypeFromExtension() const;             ///< "application/octet-stream" when it is not known.
    QK_String TypeOfOwnExtension() const;            ///< The same, by this path's name even when it is an alias.
    QK_String Type() const;                          ///< The same, but empty for a missing file of unknown extension.
    QK_String Supertype() const;                     ///< "image", "video", "audio", "text" or "application".
    void SetType(const char* /*mimeType*/) const {}  ///< Files here carry no type apart from their extension.

    // Asking about the item.
    bool ItemExists(bool* isFolder = nullptr) const;
    bool FileExists() const;
    bool DirExists() const;
    bool IsAlias() const;
    QK_Path OriginalFile() const;  ///< The end of a chain of aliases; otherwise the path itself.
    /// Where a chain of links at this path ends, even when nothing is there yet; the path itself when it is no link.
    /// Unlike `OriginalFile`, only the links of the last name are followed, so that the folders keep the names the
    /// user reaches them by.
    QK_Path LinkedFile() const;
    bool IsSameItem(const char* other) const;  ///< Whether both paths lead to one existing item.
    bool IsInside(const char* folder) const;   ///< Whether it is `folder` or below it, by whole names of the text.
    long long FileSize() const;
    long long ModificationDate() const;  ///< Seconds since 1970; 0 when it cannot be found.
    QK_String DisplayName() const;
    /// The desktop's icon, 128 or 16 pixels square, in a block that the caller frees with free(); null without one.
    void* ItemIconAsPngData(size_t& size, bool large) const;
    bool IsReadableFilePath() const;
    bool IsWritablePath() const;  ///< Never true of the program's own folder and those above it.
    /// This path when it is free, or else the first free one with a number added.
    [[nodiscard]] QK_Path RenameOnConflict(const char* numberSeparator) const;

    // Changing the item.
    int CreateAlias(const char* aliasPath) const;        ///< `kResultOk` or `kResultWriteFailed`.
    bool CreateDir(bool openPermissions = false) const;  ///< One level only. True when it exists afterwards.
    bool CreateDirs() const;                             ///< With every missing folder above it.
    bool RemoveDir(bool emptyOnly) const;
    bool DeleteFile() const;
    bool CopyFile(const char* destination) const;
    bool RenameFile(const char* newName);  ///< Within its folder, never over another item. The path follows.
    void SetGloballyReadWritable() const;
};
