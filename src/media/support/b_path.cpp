#include "media/support/b_path.h"

#include "base/io/qk_path.h"
#include "base/text/ascii.h"
#include "media/support/b_path_functions.h"
#include "media/support/b_text.h"

namespace {

bool HasDriveAt(const std::string& path, size_t index) {
    return path.size() > index + 1 && IsAsciiLower(ToAsciiLower(path[index])) && path[index + 1] == ':';
}

BPath::ePathType DetectNotation(const std::string& path) {
    if (path.starts_with(':'))
        return BPath::kClassicPath;
    if (path.find('\\') != path.npos)
        return BPath::kBackslashPath;
    const bool isPosix = path.find(':') == path.npos || (path.starts_with('/') && HasDriveAt(path, 1));
    return isPosix ? BPath::kPosixPath : BPath::kClassicPath;
}

bool IsRelativeIn(BPath::ePathType notation, const std::string& path) {
    switch (notation) {
        case BPath::kBackslashPath: return path.size() < 2 || !(path.starts_with('\\') || HasDriveAt(path, 0));
        case BPath::kClassicPath: return path.empty() || path.starts_with(':');
        default: return !path.starts_with('/');
    }
}

BString WithForwardSlashes(BString path) {
    path.Replace("\\", "/", true);
    return path;
}

BString WithoutTrailingSlash(const BString& path) {
    return path.Std().ends_with('/') ? path.Left(path.Length() - 1) : path;
}

/// With one slash between them.
BString Joined(const BString& folder, const BString& rest) {
    if (folder.IsEmpty() || rest.IsEmpty())
        return folder + rest;
    return WithoutTrailingSlash(folder) + (rest.StartsWith("/") ? "" : "/") + rest;
}

bool LiesIn(const BString& path, const BString& folder) {
    return (path + '/').Lower().StartsWith((WithoutTrailingSlash(folder) + '/').Lower().c_str());
}

}  // namespace

BPath::BPath(const char* path, ePathType type, const char* root) {
    SetRootPath(root);
    SetPath(path, type);
}

BPath::BPath(const unsigned char* path, ePathType type, const char* root) {
    SetRootPath(root);
    SetPath(path, type);
}

BPath::BPath(const BString* path, ePathType type, const char* root) {
    SetRootPath(root);
    SetPath(path, type);
}

void BPath::SetRootPath(const char* root) {
    if (root)
        fRoot = WithoutTrailingSlashes(root);
    else
        ClearRootPath();
}

void BPath::ClearPaths() {
    fPath.Reinit();
    fFullPath.Reinit();
    fResolved.reset();
}

void BPath::SetPath(const char* path, ePathType type) {
    fPath = path;
    const ePathType notation = type == kDetectPath ? DetectNotation(fPath.Std()) : type;
    fRelative = IsRelativeIn(notation, fPath.Std());
    if (notation == kBackslashPath)
        fPath = (fRelative ? "" : "/") + WithForwardSlashes(fPath);
    else if (notation == kClassicPath)
        fPath = ClassicToPosix(fPath);
    HandleNewPath(true);
}

void BPath::SetPath(const unsigned char* path, ePathType type) {
    SetPath(type == kClassicPath ? FromPascalText(path).c_str() : reinterpret_cast<const char*>(path), type);
}

void BPath::SetPath(const BString* path, ePathType type) {
    if (path)
        SetPath(path->c_str(), type);
}

void BPath::HandleNewPath(bool resolveAlias) {
    fResolved = resolveAlias ? BString(QK_Path(fPath.Std()).OriginalFile().Std()) : fPath;
    fFullPath = fRelative ? Joined(fRoot.value_or(BString()), fPath) : *fResolved;
}

void BPath::AppendPath(const char* component, ePathType type, bool resolveAlias) {
    BString text = component;
    if (text.IsEmpty())
        return;
    if (type == kBackslashPath)
        text = '/' + WithForwardSlashes(text);
    else if (type == kClassicPath)
        text = ClassicToPosix(text);
    fPath = Joined(fPath, text);
    HandleNewPath(resolveAlias);
}

void BPath::AppendPath(const unsigned char* component, ePathType type, bool resolveAlias) {
    AppendPath(reinterpret_cast<const char*>(component), type, resolveAlias);
}

void BPath::AppendPath(const BString* component, ePathType type, bool resolveAlias) {
    AppendPath(component ? component->c_str() : nullptr, type, resolveAlias);
}

void BPath::MoveUpOneFolder(BString* name) {
    BString path = WithoutTrailingSlash(fPath);
    if (fRelative && path.Find('/') < 0)
        path = WithoutTrailingSlash(fFullPath);
    if (name)
        *name = path.AfterLast('/');
    SetPath(path.Find('/', true) == 0 ? "/" : path.BeforeLast('/').c_str());
}

bool BPath::MakeRelative() {
    if (fRelative || !fRoot || !LiesIn(fFullPath, *fRoot))
        return false;
    const bool isRoot = fFullPath.Length() == fRoot->Length();
    SetPath(fFullPath.Mid(isRoot ? 0 : fRoot->Length() + 1).c_str());
    return true;
}

void BPath::ForceExtension(const BString& extension, bool replace) {
    BString present;
    GetExtension(&present);
    if (present.IsSameAs(extension.c_str(), false))
        return;
    if (replace && !present.IsEmpty())
        fPath = fPath.BeforeLast('.');
    fPath << "." << extension;
    HandleNewPath(true);
}

void BPath::ForceUniqueName() {
    BString folder;
    BString name;
    BString extension;
    GetFolderFullPath(&folder);
    bsSplitPath(GetPath(), nullptr, &name, &extension);
    if (folder.IsEmpty() && !fRelative)
        folder = "/";
    SetPath(Joined(folder, name + '_' + BMakeShortUUID() + '.' + extension).c_str());
}

BString BPath::GetMacPath() const {
    return PosixToClassic(fPath);
}

void BPath::GetFolder(BString* folder) const {
    bsSplitPath(GetPath(), folder, nullptr, nullptr);
}

void BPath::GetFolderFullPath(BString* folder) const {
    bsSplitPath(GetFullPath(), folder, nullptr, nullptr);
}

void BPath::GetFileName(BString* name, bool withExtension) const {
    BString extension;
    bsSplitPath(GetPath(), nullptr, name, &extension);
    if (name && withExtension && !extension.IsEmpty())
        *name << "." << extension;
}

void BPath::GetExtension(BString* extension) const {
    bsSplitPath(GetPath(), nullptr, nullptr, extension);
}

bool BPath::SameAs(const BPath& other) const {
    return WithoutTrailingSlash(fFullPath).IsSameAs(WithoutTrailingSlash(other.fFullPath).c_str(), false);
}

bool BPath::ChildOf(const BPath* folder, bool keepAliases) const {
    return folder && (keepAliases ? LiesIn(ItemPath(), folder->ItemPath()) : LiesIn(fFullPath, folder->fFullPath));
}
