#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/fs/file.h"
#include "archive/generic/element.h"
#include "archive/nrzip/error.h"
#include "archive/nrzip/nrzip.h"
#include "archive/zip/reader.h"

/// The object behind a reading handle: lists an archive's items, hands out item handles that stay valid until the
/// handle is closed, extracts items to disk and reads one item's data piece by piece. Every operation throws on
/// failure.
class CNRZipArchiveDecoder : public CNRZipError {
public:
    /// One listed item; its address is the item handle.
    struct zip_item_info {
        uint64_t kind = 0;  // 0 a folder, 1 a file
        generic::data locator;
        std::string name;
        uint64_t packed_size = 0;
        uint64_t size = 0;
        uint64_t creation_time = 0;
        uint64_t modification_time = 0;
        uint32_t attributes = 0;
        uint32_t mode = 0;
        uint32_t crc = 0;
    };

    CNRZipArchiveDecoder();
    ~CNRZipArchiveDecoder() override;

    void Init(const char* path, const char* password);
    void SetPassword(const char* password);
    void GotoBeginning();
    /// The next item's handle (with `want_info`), 1 (without), or null/0 when there are no more.
    zip_item_info* GetNextItemInfo(bool want_info, bool& more);
    void ExtractItem(zip_item_info* item, const char* path, bool restore);
    void ExtractItemTo(zip_item_info* item, const char* folder, bool keep_paths, bool restore);
    nio::input* StartFileDecoding(zip_item_info* item);
    size_t DecodeNextPortion(void* buffer, size_t length);
    void FinishFileDecoding();
    /// Ends the reader and the decoder; their failures are passed on only when asked.
    void Close();
    /// See NRZipSetExtractionLimits.
    void SetLimits(uint64_t max_bytes, uint32_t max_ratio, uint64_t free_bytes);

    static constexpr uint32_t kDefaultMaxRatio = 1000;
    static constexpr uint64_t kDefaultFreeBytes = uint64_t(100) << 20;

private:
    /// `placed`: where the item goes, relative to the folder extracted to.
    void ExtractAt(zip_item_info* item, const std::string& target, const std::string& placed, bool restore);
    /// Makes a symbolic link that stays inside the folder extracted to, or passes over it with a warning; false when
    /// it passed over it.
    bool ExtractLink(zip_item_info* item, const std::string& path, const std::string& placed);
    bool LinkStaysInside(const std::string& placed, const std::string& target) const;
    /// Whether the path of these fields passes through, or is, a link that this handle made.
    bool PassesMadeLink(const std::vector<std::string>& fields) const;
    static std::string Joined(const std::vector<std::string>& fields);
    /// The bytes that the handle may unpack in all.
    uint64_t Allowance() const;
    /// Refuses `more` bytes of the item `name` when they would pass the allowance.
    void CheckAllowance(const std::string& name, uint64_t more) const;
    void Unpacked(const std::string& name, uint64_t bytes);
    void ExtractFile(zip_item_info* item, const std::string& path, bool restore);
    /// The outermost of the folders above `path` that do not exist yet; empty when they all do.
    static std::string OutermostMissingFolder(const std::string& path);
    /// Removes the folders above `path` up to `outermost`, innermost first, while they are empty.
    static void RemoveEmptyFolders(const std::string& path, const std::string& outermost);
    /// Notes the folders from `outermost` down to `folder`, which this handle is about to make.
    void NoteMadeFolders(const std::string& folder, const std::string& outermost);
    /// Runs the extraction of a file or link item, which returns whether it wrote the item; when the passphrase fails
    /// it before anything but folders was written, takes away the folders made so far, so that a refused archive leaves
    /// nothing behind.
    template <class Extraction>
    void Extracting(const zip_item_info& item, Extraction&& extraction);
    void CreateDirectory(zip_item_info* item, const std::string& path, bool restore);
    void StartReader();
    void Restore(const zip_item_info& item, const std::string& path, bool folder);
    /// Gives the restored folders their times again, which the items written into them since have changed.
    void RestoreFolderTimes();

    std::unique_ptr<zip::reader_interface> fReader;
    std::unique_ptr<zip::decoder_interface> fDecoder;
    fs::file fReaderFile;
    fs::file fDecoderFile;
    nio::input* fOpenItem = nullptr;
    std::string fPassphrase;  // empty when none was given: then an encrypted item is refused before it is decoded
    // Unique by name and local header offset, so that two items of one name are both reachable.
    std::map<std::pair<std::string, uint64_t>, zip_item_info> fItems;
    std::string fOpenName;
    std::string fLastFolder;           // the folder whose parents the last extraction made
    std::set<std::string> fMadeLinks;  // the links this handle made, relative to the folder extracted to
    // The folders made with their item's times, in the order made, where the times are to be given again at the end.
    std::vector<std::pair<std::string, zip_item_info>> fRestoredFolders;
    // The folders this handle made, each after the one that holds it, while it has written nothing else.
    std::vector<std::string> fMadeFolders;
    bool fWroteItem = false;  // a file or link has been extracted
    uint64_t fArchiveSize = 0;
    uint64_t fUnpacked = 0;  // bytes extracted or read so far
    uint64_t fMaxBytes = 0;
    uint32_t fMaxRatio = kDefaultMaxRatio;
    uint64_t fFreeBytes = kDefaultFreeBytes;
};
