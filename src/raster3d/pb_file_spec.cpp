/*
 * Builds candidate paths with std::filesystem and adopts one only when the item exists, so a
 * failed step keeps the old reference. Set picks among the temporary folder, the program's folder
 * and a given path; the sibling, child and parent moves start from mRef. They all end in MoveTo,
 * which stores the resolved form. mPath is a separate buffer that backs the text handed to
 * callers.
 */
#include "raster3d/pb_file_spec.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The absolute path of an existing item with its links resolved, or empty.
std::string Resolved(const fs::path& path) {
    // The error_code overload reports failure instead of throwing. canonical fails for a missing
    // item, which is how MoveTo learns that a path does not exist.
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

/// The folder that holds the running program, or empty.
fs::path ApplicationFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program.parent_path();
}

// Room must be at least 1, for the terminator. With room 255, a text of 300 bytes gives 254 bytes
// and the 0.
void CopyCut(char* out, size_t room, const std::string& text) {
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

// Validity depends on the pointer alone; other's own mValid is not consulted.
CPB_FileSpec::CPB_FileSpec(const CPB_FileSpec* other) : mValid(other != nullptr) {
    if (other)
        mRef = other->mRef;
}

void CPB_FileSpec::ZeroInternals() {
    mRef.clear();
    mPath.clear();
    mValid = false;
}

bool CPB_FileSpec::CopyFileSpec(const CPB_FileSpec* other) {
    if (!other)
        return false;
    mRef = other->mRef;
    return true;
}

bool CPB_FileSpec::MoveTo(const std::string& path) {
    std::string resolved = Resolved(path);
    if (resolved.empty())
        return false;
    mRef = std::move(resolved);
    return true;
}

bool CPB_FileSpec::Set(const char* path) {
    if (!path || !*path)
        return BuildTempFileSpec();
    // A bare name is not looked up in the working directory, and is not created when missing.
    // "./a.txt" has a slash and so takes the path branch below.
    if (!std::strchr(path, '/'))
        return BuildAppRelativeFileSpec(path);
    if (MoveTo(path))
        return true;
    // A missing file is created, empty, in its folder, which must exist.
    const fs::path wanted(path);
    const std::string folder = Resolved(wanted.parent_path().empty() ? fs::path("/") : wanted.parent_path());
    if (folder.empty() || !fs::is_directory(folder) || !wanted.has_filename())
        return false;
    const fs::path file = fs::path(folder) / wanted.filename();
    // Append mode creates the file without truncating one that has appeared meanwhile. The open is
    // not checked here: MoveTo fails if no file came of it.
    std::ofstream(file, std::ios::binary | std::ios::app).close();
    return MoveTo(file.string());
}

bool CPB_FileSpec::BuildTempFileSpec() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error)
        return false;
    fs::create_directories(temporary, error);
    return MoveTo(temporary.string());
}

bool CPB_FileSpec::BuildAppRelativeFileSpec(const char* name) {
    const fs::path folder = ApplicationFolder();
    if (folder.empty())
        return false;
    // Here false does not mean unchanged: the reference has normally moved to the program file.
    if (!name) {
        std::error_code error;
        MoveTo(fs::read_symlink("/proc/self/exe", error).string());
        return false;
    }
    return MoveTo((folder / name).string());
}

bool CPB_FileSpec::IsNameParamValid(const char* name) {
    return name && !std::strstr(name, "::");
}

// With "/a/b.txt" and "c.txt" this tries "/a/c.txt". The name is tested first, as a null one must
// not reach the path operator.
bool CPB_FileSpec::ChangeFileName(const char* name) {
    return IsNameParamValid(name) && !mRef.empty() && MoveTo((fs::path(mRef).parent_path() / name).string());
}

bool CPB_FileSpec::MoveDownToFolder(const char* name) {
    return IsNameParamValid(name) && !mRef.empty() && MoveTo((fs::path(mRef) / name).string());
}

bool CPB_FileSpec::MoveUpOneFolder() {
    const fs::path item(mRef);
    // The parent of the root is the root itself, so without this test a loop that climbs until
    // failure would not end.
    if (mRef.empty() || item == item.root_path())
        return false;  // the root has no parent
    return MoveTo(item.parent_path().string());
}

bool CPB_FileSpec::ChangeFolderName(const char* name) {
    if (!IsNameParamValid(name))
        return false;
    const std::string before = mRef;
    if (MoveUpOneFolder() && MoveDownToFolder(name))
        return true;
    // The step up may have succeeded before the step down failed, so the start is put back.
    mRef = before;
    return false;
}

bool CPB_FileSpec::GetFileName(char* out, int size) const {
    std::error_code error;
    if (!out || mRef.empty() || !fs::exists(mRef, error))
        return false;
    const std::string name = fs::path(mRef).filename().string();
    // Size counts the terminator: "a.txt" needs 6. Sizes below 1 are refused before the cast,
    // which would turn a negative one into a huge number.
    if (size < 1 || name.size() + 1 > static_cast<size_t>(size))
        return false;  // it does not fit: out is left as it was
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

bool CPB_FileSpec::GetComponents(SFileSpecComponents* components) {
    if (!components || mRef.empty() || mRef.size() >= kPathBytes)
        return false;
    mPath = mRef;
    // "/a/b.txt" splits into "b.txt" and "/a"; "/x" gives "x" and an empty folder.
    const size_t slash = mPath.rfind('/');
    CopyCut(components->mName, sizeof components->mName, slash == std::string::npos ? mPath : mPath.substr(slash + 1));
    CopyCut(components->mFolder, sizeof components->mFolder,
            slash == std::string::npos ? std::string() : mPath.substr(0, slash));
    return true;
}

const char* CPB_FileSpec::FullPathName() {
    if (!mRef.empty())
        mPath = mRef;
    // The pointer is into mPath, so a later call that refills or clears mPath, or the object's
    // end, invalidates it.
    return mPath.c_str();
}

bool CPB_FileSpec::Equal(const CPB_FileSpec* other) const {
    return other && other->mValid && Equal(*other);
}

bool CPB_FileSpec::Equal(const CPB_FileSpec& other) const {
    if (mRef.empty() || other.mRef.empty())
        return false;
    std::error_code error;
    // Equal text suffices even when the item is gone. Otherwise the file system decides, so two
    // hard links to one file are equal, and an error counts as different.
    return mRef == other.mRef || fs::equivalent(mRef, other.mRef, error);
}
