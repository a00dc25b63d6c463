// The operations on a path's text, and its type.

#include "base/io/qk_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/text/qk_string_list.h"
#include "base/util/uuid.h"

namespace {

constexpr const char* kSeparatorText = "/";
constexpr const char* kUnknownType = "application/octet-stream";

struct MimeType {
    const char* fExtensions;  ///< Set apart by spaces.
    const char* fType;
};

// The words must be in lower case, as Extension gives them, with a single space between them: a
// second space would make an empty word, which matches a path without an extension.
constexpr MimeType kMimeTypes[] = {
    {"txt", "text/plain"},
    {"zphr vexo", "application/x-vnd.qk_vexodoc"},
    {"plix plixdoc", "application/x-vnd.qk_plixdoc"},
    {"gif", "image/gif"},
    {"jpg jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"tga", "image/x-targa"},
    {"bmp", "image/x-bmp"},
    {"tif tiff", "image/tiff"},
    {"psd", "image/x-photoshop"},
    {"exr", "image/x-exr"},
    {"mov qt", "video/quicktime"},
    {"mpg mpeg mp4 m4v", "video/mpeg"},
    {"avi", "video/x-msvideo"},
    {"wav", "audio/x-wav"},
    {"au snd", "audio/basic"},
    {"aif aiff aifc", "audio/x-aiff"},
    {"mp3 mp2 m4a m4p m4b aac", "audio/mpeg"},
    {"mid midi", "audio/mid"},
    {"ogg", "audio/ogg"},
    {"flac", "audio/flac"},
    {"ape", "audio/ape"},
};

/// The home folder of a user, or of the current one for an empty name. Empty when it is not known.
QK_Path HomeFolder(const QK_String& user) {
    // HOME speaks only for the current user; a named user, or an unset or empty HOME, needs the
    // user database.
    const char* home = std::getenv("HOME");
    if (user.IsEmpty() && home && *home)
        return home;

    passwd entry{};
    passwd* found = nullptr;
    char storage[4096];
    if (user.IsEmpty())
        getpwuid_r(getuid(), &entry, storage, sizeof storage, &found);
    else
        getpwnam_r(user, &entry, storage, sizeof storage, &found);
    // An unknown user, a failed lookup and an entry too long for `storage` all leave `found` null.
    // pw_dir points into `storage`, so it is valid only until this function returns.
    return found ? found->pw_dir : "";
}

void RemoveClosingSeparator(QK_Path& path) {
    if (path.EndsWith(kSeparatorText))
        path.RemoveAt(path.Length() - 1);
}

}  // namespace

int QK_Path::GoNative() {
    ReplaceChar('/', separator);
    return Length();
}

int QK_Path::GoUnixStyle() {
    ReplaceChar(separator, '/');
    return Length();
}

QK_Path& QK_Path::Append(const char* component) {
    return *this = Child(component);
}

QK_Path QK_Path::Child(const char* component) const {
    if (!component)
        return *this;
    // An empty component still brings a separator, so Child("") of "/a" is "/a/", on which
    // IsInside relies. An empty path gets none, which keeps a relative component relative.
    const bool needsSeparator = !IsEmpty() && !EndsWith(kSeparatorText) && component[0] != separator;
    return Std() + (needsSeparator ? kSeparatorText : "") + component;
}

QK_Path QK_Path::Parent() const {
    return Left(ReverseFind(separator));
}

QK_String QK_Path::Name() const {
    return RightAfter(separator);
}

QK_String QK_Path::BaseName() const {
    const QK_String name = Name();
    return name.IsEmpty() ? LeftToLast('.') : name.LeftToLast('.');
}

QK_String QK_Path::Extension() const {
    // In "/a.b/c" the last point, at 2, comes before the last separator, at 4, so it belongs to a
    // folder's name.
    if (ReverseFind('.') <= ReverseFind(separator))
        return {};
    QK_String extension = RightAfter('.');
    extension.ToLower();
    return extension;
}

QK_Path& QK_Path::AddExtension(const char* extension) {
    const QK_String added = extension;
    // Otherwise the extension of "/a/b/" would land behind the separator, as a new name inside the
    // folder.
    RemoveClosingSeparator(*this);
    if (!added.EndsWith("."))
        *this += '.';
    *this += added;
    return *this;
}

QK_StringList* QK_Path::PathSegments() const {
    return ComponentsSeparatedByString(kSeparatorText);
}

bool QK_Path::IsRelativePath() const {
    return GetAt(0) != '/';
}

QK_Path& QK_Path::AbsolutePath() {
    if (BeginsWith("~")) {
        // For "~user/docs" this is "~user", whose five characters the home folder replaces; a bare
        // "~" leaves an empty name, which means the current user.
        const QK_String tilde = Substring(0, separator);
        const QK_Path home = HomeFolder(tilde.RightAfterFirst('~'));
        if (!home.IsEmpty()) {
            *this = std::filesystem::path(home.Std() + Std().substr(tilde.Length())).lexically_normal().string();
            // Normalizing keeps a closing separator, so it is taken off here, except from "/",
            // which would become empty.
            if (Length() > 1)
                RemoveClosingSeparator(*this);
        }
    }
    // A "~" whose home is not known also comes here, as an ordinary name. If the current folder
    // cannot be found, its path is empty and Child leaves this one relative.
    if (IsRelativePath()) {
        std::error_code error;
        *this = QK_Path(std::filesystem::current_path(error).string()).Child(Buffer());
    }
    return *this;
}

QK_Path QK_Path::AddFileNameSuffix(int number, const char* numberSeparator) const {
    // In "/a/Photo.JPG" the last separator is at 2, so Left(3) keeps "/a/" and BaseName adds
    // "Photo".
    QK_Path numbered = Left(ReverseFind(separator) + 1) + BaseName() + numberSeparator;
    numbered += number;
    if (const QK_String extension = Extension(); !extension.IsEmpty())
        numbered += '.' + extension;
    return numbered;
}

QK_String QK_Path::UniqueFileName() {
    return generateUUID();
}

bool QK_Path::IsInside(const char* folder) const {
    const QK_Path outer = folder;
    // Closing separators on both sides make whole names match: "/ab/" does not begin with "/a/",
    // while a folder counts as inside itself. Links and ".." are not resolved.
    return !outer.IsEmpty() && Child("").BeginsWith(outer.Child(""));
}

QK_String QK_Path::TypeFromExtension() const {
    // An alias takes its type from the name of the item it leads to, not from its own.
    return OriginalFile().TypeOfOwnExtension();
}

QK_String QK_Path::TypeOfOwnExtension() const {
    const QK_String extension = Extension();
    const std::string_view wanted = extension.View();
    for (const MimeType& type : kMimeTypes) {
        // Compares word by word: "jpg jpeg" is cut at 3 into "jpg" and a rest of "jpeg", which has
        // no space and is therefore the last word.
        for (std::string_view rest = type.fExtensions; !rest.empty();) {
            const size_t space = rest.find(' ');
            if (rest.substr(0, space) == wanted)
                return type.fType;
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
    return kUnknownType;
}

QK_String QK_Path::Type() const {
    const QK_String type = TypeFromExtension();
    // ItemExists matters only for an unknown extension, so a missing "a.png" still has the type
    // "image/png".
    return type == kUnknownType && !ItemExists() ? QK_String() : type;
}

QK_String QK_Path::Supertype() const {
    return Type().LeftTo('/');
}
