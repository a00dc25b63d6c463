#include "media/support/b_dir.h"

#include "base/io/qk_file_lister.h"
#include "media/support/b_path.h"
#include "media/support/b_path_functions.h"

namespace {

bool LeadsBackUp(const BString& folder) {
    const QK_Path path = folder.Std();
    for (QK_Path above = path.Parent(); !above.IsEmpty(); above = above.Parent()) {
        if (path.IsSameItem(above))
            return true;
    }
    return false;
}

/// Lets a visitor of references take part in a traversal by paths.
class ReferenceVisitor : public BDirTraverser {
public:
    ReferenceVisitor(BDirRefTraverser& visitor, bool resolveAliases)
        : fVisitor(visitor), fResolveAliases(resolveAliases) {}

    BDirTraverseResult OnFile(const BString& path) override { return Offer(&BDirRefTraverser::OnFile, path); }

    BDirTraverseResult OnDir(const BString& path) override {
        if (!fResolveAliases && QK_Path(path.Std()).IsAlias())
            return kDirSkip;
        return Offer(&BDirRefTraverser::OnDir, path);
    }

private:
    using Visit = BDirTraverseResult (BDirRefTraverser::*)(const BFSRef&, const BString&);

    BDirTraverseResult Offer(Visit visit, const BString& path) {
        const BString item = fResolveAliases ? BString(QK_Path(path.Std()).OriginalFile().Std()) : path;
        return (fVisitor.*visit)(BFSRef(item), item.AfterLast('/'));
    }

    BDirRefTraverser& fVisitor;
    bool fResolveAliases;
};

}  // namespace

bool BFSRef::GetPath(BPath* path) const {
    if (!path || fPath.IsEmpty())
        return false;
    path->SetPath(fPath.c_str());
    return true;
}

BDirData::BDirData(const BString& folder) : fFolder(WithoutTrailingSlashes(folder)), fExists(BDir::Exists(folder)) {}

void BDirData::SetFilter(const BString& pattern, int flags) {
    Close();
    fPattern = pattern;
    fFlags = flags;
}

void BDirData::Close() {
    fNames.clear();
    fPosition = 0;
}

bool BDirData::Accepts(const BString& name) const {
    int needed = BDir::Exists(fFolder + '/' + name) ? BDir::kFolders : BDir::kFiles;
    if (name.StartsWith("."))
        needed |= BDir::kHidden;
    if (name == "." || name == "..")
        needed |= BDir::kDotEntries;
    return (fFlags & needed) == needed &&
           (fPattern.IsEmpty() || fPattern == "*.*" || bMatchWild(fPattern, name, false));
}

bool BDirData::Read(BString* name) {
    if (fNames.empty() && fExists) {
        fNames = {".", ".."};
        const QK_FileLister lister((fFolder + '/').c_str(), true);
        for (const QK_String& entry : lister.Names())
            fNames.emplace_back(entry.Std());
    }
    while (fPosition < fNames.size()) {
        if (const BString& entry = fNames[fPosition++]; Accepts(entry)) {
            *name = entry;
            return true;
        }
    }
    return false;
}

bool BDir::Exists(const BString& folder) {
    return QK_Path(folder.Std()).DirExists();
}

bool BDir::Open(const BString& folder) {
    fData = std::make_unique<BDirData>(folder);
    return true;
}

bool BDir::GetFirst(BString* name, const BString& pattern, int flags) const {
    if (fData)
        fData->SetFilter(pattern, flags);
    return GetNext(name);
}

size_t BDir::Traverse(BDirTraverser& visitor, const BString& pattern, int flags) const {
    const BString prefix = GetName() + '/';
    size_t count = 0;
    BString name;
    for (bool more = GetFirst(&name, "", flags & (kFolders | kHidden)); more; more = GetNext(&name)) {
        const BDirTraverseResult answer = visitor.OnDir(prefix + name);
        if (answer == kDirStop)
            break;
        if (answer == kDirContinue && !LeadsBackUp(prefix + name))
            count += BDir(prefix + name).Traverse(visitor, pattern, flags);
    }
    for (bool more = GetFirst(&name, pattern, flags & ~kFolders); more; more = GetNext(&name)) {
        if (visitor.OnFile(prefix + name) == kDirStop)
            break;
        ++count;
    }
    return count;
}

size_t BDir::RefTraverse(BDirRefTraverser& visitor, const BFSRef* start, int flags, bool resolveAliases) const {
    ReferenceVisitor adapter(visitor, resolveAliases);
    if (!start)
        return Traverse(adapter, "", flags);
    BPath folder;
    return start->GetPath(&folder) ? BDir(folder.GetFullPath()).Traverse(adapter, "", flags) : 0;
}

bool bMatchWild(const BString& patternText, const BString& nameText, bool hideDot) {
    const char* pattern = patternText.c_str();
    const char* name = nameText.c_str();
    if (!*name)
        return !*pattern;
    if (hideDot && *name == '.')
        return false;

    // Where to try again, with the last star taking one byte more.
    const char* afterStar = nullptr;
    const char* starEnd = nullptr;
    while (*name) {
        if (*pattern == '*') {
            afterStar = ++pattern;
            starEnd = name;
            continue;
        }
        const char* literal = pattern + (*pattern == '\\');
        if (*pattern == '?' || *literal == *name) {
            pattern = literal + 1;
            ++name;
        } else if (afterStar) {
            pattern = afterStar;
            name = ++starEnd;
        } else {
            return false;
        }
    }
    return std::string_view(pattern).find_first_not_of('*') == std::string_view::npos;
}
