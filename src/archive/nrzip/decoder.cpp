#include "archive/nrzip/decoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/fs/attributes.h"
#include "archive/fs/directory.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "archive/nio/buffered_input.h"

namespace {

// The fields of a path, split at '/' and, since a DOS host's names use it, at '\\' too: what a stored name may mean
// on some system.
constexpr const char* kAnySeparator = "/\\";
// Split at '/' only: the fields as this system walks them, where '\\' is a character of a name. Links are made and
// followed here, so where they lead is judged by these.
constexpr const char* kSystemSeparator = "/";

std::vector<std::string> Fields(const std::string& path, const char* separators = kAnySeparator) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = std::min(path.find_first_of(separators, start), path.size());
        fields.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// A stored name may only name a place inside the folder it is extracted to.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> fields = Fields(name);
    return std::find(fields.begin(), fields.end(), "..") == fields.end();
}

constexpr size_t kLongestLink = 4096;  // bytes of a link's target, as PATH_MAX

void CheckName(const std::string& name) {
    if (!IsSafeName(name))
        throw basic::format_exception("zip item name leads outside the target folder");
}

}  // namespace

CNRZipArchiveDecoder::CNRZipArchiveDecoder() : CNRZipError(kReading) {}

// Whether `target`, read from the folder that holds `placed` (a name relative to the extraction folder), stays
// inside the extraction folder without passing through a link that this extraction made. The folders that hold a
// link are real ones, so it may climb from there; but ".." after a name climbs from wherever that name leads, which
// a link that a later item makes under that name decides.
bool CNRZipArchiveDecoder::LinkStaysInside(const std::string& placed, const std::string& target) const {
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> walked = Fields(placed, kSystemSeparator);
    walked.pop_back();  // the link itself
    bool descended = false;
    for (const std::string& field : Fields(target, kSystemSeparator)) {
        if (field.empty() || field == ".")
            continue;
        if (field == "..") {
            if (walked.empty() || descended)
                return false;
            walked.pop_back();
            continue;
        }
        descended = true;
        walked.push_back(field);
        if (PassesMadeLink(walked))
            return false;  // where a link leads is not known from its name
    }
    return true;
}

bool CNRZipArchiveDecoder::PassesMadeLink(const std::vector<std::string>& fields) const {
    std::string prefix;
    for (const std::string& field : fields) {
        if (field.empty() || field == ".")
            continue;
        prefix += (prefix.empty() ? "" : "/") + field;
        if (fMadeLinks.count(prefix))
            return true;
    }
    return false;
}

void CNRZipArchiveDecoder::SetLimits(uint64_t max_bytes, uint32_t max_ratio, uint64_t free_bytes) {
    fMaxBytes = max_bytes;
    fMaxRatio = max_ratio;
    fFreeBytes = free_bytes;
}

uint64_t CNRZipArchiveDecoder::Allowance() const {
    uint64_t allowed = UINT64_MAX;
    if (fMaxRatio != 0 && fArchiveSize <= UINT64_MAX / fMaxRatio)
        allowed = std::max(fFreeBytes, fArchiveSize * fMaxRatio);
    if (fMaxBytes != 0)
        allowed = std::min(allowed, fMaxBytes);
    return allowed;
}

void CNRZipArchiveDecoder::CheckAllowance(const std::string& name, uint64_t more) const {
    uint64_t allowed = Allowance();
    if (fUnpacked > allowed || more > allowed - fUnpacked)
        throw basic::item_format_exception(
            "extracting \"" + name + "\" would unpack more than " + std::to_string(allowed) +
            " bytes from this archive, its limit (" + std::to_string(fMaxRatio) + " times its size past the first " +
            std::to_string(fFreeBytes) + " bytes" +
            (fMaxBytes ? ", at most " + std::to_string(fMaxBytes) + " bytes" : std::string()) +
            "): a possible zip bomb");
}

CNRZipArchiveDecoder::~CNRZipArchiveDecoder() {
    fOpenItem = nullptr;
    fReader.reset();
    fDecoder.reset();
}

void CNRZipArchiveDecoder::Init(const char* path, const char* password) {
    struct stat status;
    if (::stat(path, &status) != 0)
        throw basic::exception("the archive does not exist");
    fArchiveSize = uint64_t(status.st_size);
    fPassphrase = password ? password : "";
    fReaderFile.set_path(path);
    fReaderFile.open();
    StartReader();
    fDecoderFile.set_path(path);
    fDecoderFile.open();
    fDecoder = std::make_unique<zip::decoder_interface>(fDecoderFile);
    (*fDecoder)->set_passphrase(fPassphrase);
    (*fDecoder)->begin();
}

void CNRZipArchiveDecoder::StartReader() {
    fReader = std::make_unique<zip::reader_interface>(fReaderFile, false, false);
    (*fReader)->set_passphrase(fPassphrase);
    (*fReader)->begin();
}

void CNRZipArchiveDecoder::SetPassword(const char* password) {
    fPassphrase = password ? password : "";
    if (fReader)
        (*fReader)->set_passphrase(fPassphrase);
    if (fDecoder)
        (*fDecoder)->set_passphrase(fPassphrase);
}

void CNRZipArchiveDecoder::GotoBeginning() {
    if (fReader) {
        std::unique_ptr<zip::reader_interface> old = std::move(fReader);
        try {
            (*old)->end();
        } catch (...) {
            // A reader that failed keeps failing: the next walk starts all the same, and this call reports it.
            fReaderFile.seek(0);
            StartReader();
            throw;
        }
    }
    fReaderFile.seek(0);
    StartReader();
}

CNRZipArchiveDecoder::zip_item_info* CNRZipArchiveDecoder::GetNextItemInfo(bool want_info, bool& more) {
    more = false;
    zip_item_info item;
    generic::reader& reader = *fReader->operator->();
    while (generic::element* e = reader.next()) {
        bool complete = false;
        // A folder is complete at once; a file waits for its fork, which holds its name and sizes.
        auto const take_times_and_mode = [&item](const generic::item& from) {
            item = zip_item_info();
            item.creation_time = from.creation_time;
            item.modification_time = from.modification_time;
            item.attributes = from.attributes;
            item.mode = from.mode;
        };
        if (generic::directory* folder = e->as_directory()) {
            take_times_and_mode(*folder);
            item.kind = 0;
            item.name = folder->name;
            complete = true;
        } else if (generic::file* file = e->as_file()) {
            take_times_and_mode(*file);
        } else if (generic::fork* fork = e->as_fork()) {
            if (fork->type != 0) {
                reader.done();
                throw basic::exception("unexpected reader fork type");
            }
            item.kind = 1;
            item.locator = fork->locator;
            item.name = fork->name;
            item.packed_size = fork->packed_size;
            item.size = fork->expected_size;
            item.crc = fork->crc;
            complete = true;
        }
        reader.done();
        if (!complete)
            continue;
        more = true;
        if (!want_info)
            return nullptr;
        auto key = std::make_pair(item.name, item.kind == 1 ? item.locator.position : UINT64_MAX);
        auto found = fItems.emplace(key, item).first;
        return &found->second;
    }
    // A damaged archive ends the listing too: say why at once.
    if (reader.failed()) {
        try {
            reader.end();
        } catch (const basic::exception& failure) {
            SetLastErrorMessage(failure.what());
        } catch (...) {
            SetLastErrorMessage("unidentified problem while obtaining the next item handle");
        }
    }
    return nullptr;
}

void CNRZipArchiveDecoder::ExtractItem(zip_item_info* item, const char* path, bool restore) {
    if (!item)
        throw basic::exception("zero ZIP item pointer is specified");
    std::string target;
    if (path) {
        target = path;
    } else {
        CheckName(item->name);
        target = item->name;
    }
    ExtractAt(item, target, path ? fs::last_name(target) : target, restore);
}

void CNRZipArchiveDecoder::ExtractAt(zip_item_info* item, const std::string& target, const std::string& placed,
                                     bool restore) {
    if (PassesMadeLink(Fields(placed, kSystemSeparator)))
        throw basic::format_exception("zip item name leads through a link that the archive made");
    if (item->kind == 1 && S_ISLNK(item->mode))
        Extracting(*item, [&] { return ExtractLink(item, target, placed); });
    else if (item->kind == 1)
        Extracting(*item, [&] {
            ExtractFile(item, target, restore);
            return true;
        });
    else
        CreateDirectory(item, target, restore);
}

template <class Extraction>
void CNRZipArchiveDecoder::Extracting(const zip_item_info& item, Extraction&& extraction) {
    bool wrote = false;
    try {
        wrote = extraction();
    } catch (const basic::exception& failure) {
        // The traditional cipher's check lets one wrong passphrase in 256 past it, to fail on the data instead.
        const bool passphrase =
            dynamic_cast<const basic::passphrase_exception*>(&failure) || item.locator.central_encrypted;
        if (passphrase && !fWroteItem) {
            for (auto folder = fMadeFolders.rbegin(); folder != fMadeFolders.rend(); ++folder)
                ::rmdir(folder->c_str());
            fMadeFolders.clear();
            fLastFolder.clear();
        }
        throw;
    }
    // A link passed over wrote nothing: the folders made so far still hold nothing of the archive's.
    if (!wrote)
        return;
    fWroteItem = true;
    fMadeFolders.clear();
}

void CNRZipArchiveDecoder::NoteMadeFolders(const std::string& folder, const std::string& outermost) {
    if (fWroteItem || outermost.empty())
        return;
    std::vector<std::string> chain;
    for (std::string each = folder; !each.empty(); each = fs::folder_part(each)) {
        chain.push_back(each);
        if (each == outermost)
            break;
    }
    fMadeFolders.insert(fMadeFolders.end(), chain.rbegin(), chain.rend());
}

bool CNRZipArchiveDecoder::ExtractLink(zip_item_info* item, const std::string& path, const std::string& placed) {
    // The item's data is the link's target.
    if (item->size > kLongestLink)
        throw basic::format_exception("zip item of a symbolic link is too long");
    nio::input& data = *StartFileDecoding(item);
    std::string target(kLongestLink + 1, '\0');
    size_t got = 0;
    try {
        while (size_t n = data.read(target.data() + got, target.size() - got))
            got += n;
        FinishFileDecoding();
    } catch (...) {
        fOpenItem = nullptr;
        throw;
    }
    target.resize(got);
    if (!LinkStaysInside(placed, target)) {
        Warn(path, "it is a symbolic link to " + target + ", which may lead outside the folder extracted to");
        return false;
    }
    NoteMadeFolders(fs::folder_part(path), OutermostMissingFolder(path));
    fs::create_parents(path);
    ::unlink(path.c_str());
    if (::symlink(target.c_str(), path.c_str()) != 0)
        throw fs::filesystem_exception("cannot create", path);
    fMadeLinks.insert(Joined(Fields(placed, kSystemSeparator)));
    return true;
}

std::string CNRZipArchiveDecoder::Joined(const std::vector<std::string>& fields) {
    std::string joined;
    for (const std::string& field : fields)
        if (!field.empty() && field != ".")
            joined += (joined.empty() ? "" : "/") + field;
    return joined;
}

void CNRZipArchiveDecoder::ExtractItemTo(zip_item_info* item, const char* folder, bool keep_paths, bool restore) {
    if (!item)
        throw basic::exception("zero ZIP item pointer is specified");
    std::string name = item->kind == 1 && !keep_paths ? fs::last_name(item->name) : item->name;
    CheckName(name);
    std::string base = folder ? folder : "";
    ExtractAt(item, base.empty() ? name : base + "/" + name, name, restore);
}

void CNRZipArchiveDecoder::Restore(const zip_item_info& item, const std::string& path, bool folder) {
    fs::attributes attributes;
    attributes.modification_time = fs::time(item.modification_time);
    attributes.creation_time = fs::time(item.creation_time);
    attributes.mode = folder ? 0777 : 0666;
    attributes.apply(path);
}

void CNRZipArchiveDecoder::ExtractFile(zip_item_info* item, const std::string& path, bool restore) {
    nio::input& data = *StartFileDecoding(item);
    // A new file is written under its name and removed if a check fails; one that is there already is replaced by a
    // temporary sibling only once every check has passed.
    fs::file temporary;
    std::string folder = fs::folder_part(path);
    std::string made;  // the outermost folder that this extraction makes
    bool direct = false;
    try {
        if (folder != fLastFolder) {
            made = OutermostMissingFolder(path);
            NoteMadeFolders(folder, made);
            fs::create_parents(path);
            fLastFolder = folder;
        }
        temporary.set_path(path);
        direct = temporary._open(path, fs::file::kCreateNew) != -1;
        if (!direct && errno != EEXIST)
            throw fs::filesystem_exception("cannot create", path);
        if (!direct)
            temporary.create_temp(folder.empty() ? "." : folder, path);
        nio::buffered_output buffered(temporary, 65536);
        std::unique_ptr<char[]> chunk(new char[65536]);
        while (size_t n = data.read(chunk.get(), 65536)) {
            Unpacked(item->name, n);
            buffered.write(chunk.get(), n);
        }
        buffered.flush();
        // A file about to replace another goes to the disk first, so that a crash leaves the one or the other whole.
        temporary.close_written(!direct);
        FinishFileDecoding();
        if (!direct && ::rename(temporary.path().c_str(), path.c_str()) != 0)
            throw fs::filesystem_exception("cannot create", path);
        if (!direct)
            fs::flush_folder(folder);
    } catch (...) {
        if (fOpenItem) {
            fOpenItem = nullptr;
            try {
                (*fDecoder)->close();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        temporary.close();
        // What this call created goes: the new file, or the sibling, and the folders made for it; never a file that
        // was there before.
        if (direct || (!temporary.path().empty() && temporary.path() != path))
            ::unlink(temporary.path().c_str());
        if (!made.empty()) {
            RemoveEmptyFolders(path, made);
            fLastFolder.clear();
        }
        throw;
    }
    if (restore)
        Restore(*item, path, false);
}

std::string CNRZipArchiveDecoder::OutermostMissingFolder(const std::string& path) {
    std::string missing;
    for (std::string folder = fs::folder_part(path); !folder.empty() && !fs::exists(folder);
         folder = fs::folder_part(folder))
        missing = folder;
    return missing;
}

void CNRZipArchiveDecoder::RemoveEmptyFolders(const std::string& path, const std::string& outermost) {
    for (std::string folder = fs::folder_part(path); !folder.empty(); folder = fs::folder_part(folder))
        if (::rmdir(folder.c_str()) != 0 || folder == outermost)
            return;
}

void CNRZipArchiveDecoder::CreateDirectory(zip_item_info* item, const std::string& path, bool restore) {
    const std::string outermost = OutermostMissingFolder(path + "/");
    NoteMadeFolders(path, outermost);
    // A name that cannot be made as it stands, such as one too long with its trailing blanks, is made without them:
    // the folder is the one made.
    const bool adjusted_existed = fs::is_directory(fs::normalize(path));
    fs::directory folder(path);
    if (folder.create() && !adjusted_existed && !fWroteItem)
        fMadeFolders.push_back(folder.path());
    if (!restore)
        return;
    Restore(*item, folder.path(), true);
    // Archives list a folder before what it holds as often as after: each item written into it moves its time on.
    fRestoredFolders.emplace_back(folder.path(), *item);
}

void CNRZipArchiveDecoder::RestoreFolderTimes() {
    std::vector<std::pair<std::string, zip_item_info>> folders = std::move(fRestoredFolders);
    fRestoredFolders.clear();
    for (const auto& [path, item] : folders) {
        // A real folder still, not a link that something put in its place since, which would be followed.
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        try {
            Restore(item, path, true);
        } catch (const fs::filesystem_exception&) {
            // Its item was extracted, and said so; only its time is lost.
        }
    }
}

nio::input* CNRZipArchiveDecoder::StartFileDecoding(zip_item_info* item) {
    if (fOpenItem)
        throw basic::exception("cannot start file decoding while previous file decoding is in progress");
    if (!item)
        throw basic::exception("zero file pointer is specified");
    CheckAllowance(item->name, item->size);
    fOpenItem = (*fDecoder)->open(item->locator);
    fOpenName = item->name;
    return fOpenItem;
}

void CNRZipArchiveDecoder::Unpacked(const std::string& name, uint64_t bytes) {
    CheckAllowance(name, bytes);
    fUnpacked += bytes;
}

size_t CNRZipArchiveDecoder::DecodeNextPortion(void* buffer, size_t length) {
    if (!fOpenItem)
        throw basic::exception("cannot decode buffer - decoding is not started");
    if (length == 0)
        return 0;
    size_t got = fOpenItem->read(static_cast<char*>(buffer), length);
    Unpacked(fOpenName, got);
    return got;
}

void CNRZipArchiveDecoder::FinishFileDecoding() {
    if (!fOpenItem)
        throw basic::exception("cannot finish file decoding - it is not started");
    // The item is closed whatever its checks say, so that the next one can be opened.
    fOpenItem = nullptr;
    (*fDecoder)->close();
}

void CNRZipArchiveDecoder::Close() {
    RestoreFolderTimes();
    bool quiet = HasError();
    fOpenItem = nullptr;
    std::unique_ptr<zip::reader_interface> reader = std::move(fReader);
    std::unique_ptr<zip::decoder_interface> decoder = std::move(fDecoder);
    if (!reader)
        return;
    if (quiet) {
        (*reader)->stop();
        return;
    }
    try {
        (*reader)->end();
    } catch (...) {
        // Closing ignores what the walk failed with.
    }
    if (decoder)
        (*decoder)->end();
}
