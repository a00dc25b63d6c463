#include "archive/nrzip/decoder.h"

#include <sys/stat.h>

#include <cstdio>

#include "archive/basic/exception.h"
#include "archive/fs/attributes.h"
#include "archive/fs/directory.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "archive/nio/buffered_input.h"

namespace {

// A stored name may only name a place inside the folder it is extracted to.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string field = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (field == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

void CheckName(const std::string& name) {
    if (!IsSafeName(name))
        throw basic::format_exception("zip item name leads outside the target folder");
}

}  // namespace

CNRZipArchiveDecoder::CNRZipArchiveDecoder() : CNRZipError(kReading) {}

CNRZipArchiveDecoder::~CNRZipArchiveDecoder() {
    fOpenItem = nullptr;
    fReader.reset();
    fDecoder.reset();
}

void CNRZipArchiveDecoder::Init(const char* path, const char* password) {
    struct stat status;
    if (::stat(path, &status) != 0)
        throw basic::exception("the archive does not exist");
    fPassphrase = password && *password ? password : kPlaceholderPassphrase;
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
    ExtractAt(item, target, restore);
}

void CNRZipArchiveDecoder::ExtractAt(zip_item_info* item, const std::string& target, bool restore) {
    if (item->kind == 1)
        ExtractFile(item, target, restore);
    else
        CreateDirectory(item, target, restore);
}

void CNRZipArchiveDecoder::ExtractItemTo(zip_item_info* item, const char* folder, bool keep_paths, bool restore) {
    if (!item)
        throw basic::exception("zero ZIP item pointer is specified");
    std::string name = item->kind == 1 && !keep_paths ? fs::last_name(item->name) : item->name;
    CheckName(name);
    std::string base = folder ? folder : "";
    ExtractAt(item, base.empty() ? name : base + "/" + name, restore);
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
    // The data goes to a temporary sibling that replaces the target only once every check has passed.
    fs::file temporary;
    std::string folder = fs::folder_part(path);
    try {
        fs::create_parents(path);
        temporary.create_temp(folder.empty() ? "." : folder);
        nio::buffered_output buffered(temporary, 65536);
        std::unique_ptr<char[]> chunk(new char[65536]);
        while (size_t n = data.read(chunk.get(), 65536))
            buffered.write(chunk.get(), n);
        buffered.flush();
        temporary.close();
        FinishFileDecoding();
        if (::rename(temporary.path().c_str(), path.c_str()) != 0)
            throw fs::filesystem_exception("cannot create", path);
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
        if (!temporary.path().empty())
            ::unlink(temporary.path().c_str());
        throw;
    }
    if (restore)
        Restore(*item, path, false);
}

void CNRZipArchiveDecoder::CreateDirectory(zip_item_info* item, const std::string& path, bool restore) {
    fs::directory(path).create();
    if (restore)
        Restore(*item, path, true);
}

nio::input* CNRZipArchiveDecoder::StartFileDecoding(zip_item_info* item) {
    if (fOpenItem)
        throw basic::exception("cannot start file decoding while previous file decoding is in progress");
    if (!item)
        throw basic::exception("zero file pointer is specified");
    fOpenItem = (*fDecoder)->open(item->locator);
    return fOpenItem;
}

size_t CNRZipArchiveDecoder::DecodeNextPortion(void* buffer, size_t length) {
    if (!fOpenItem)
        throw basic::exception("cannot decode buffer - decoding is not started");
    if (length == 0)
        return 0;
    return fOpenItem->read(static_cast<char*>(buffer), length);
}

void CNRZipArchiveDecoder::FinishFileDecoding() {
    if (!fOpenItem)
        throw basic::exception("cannot finish file decoding - it is not started");
    // The item is closed whatever its checks say, so that the next one can be opened.
    fOpenItem = nullptr;
    (*fDecoder)->close();
}

void CNRZipArchiveDecoder::Close() {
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
