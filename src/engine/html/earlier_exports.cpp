#include "engine/html/earlier_exports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/io/qk_dir_lister.h"
#include "base/text/app_strings.h"
#include "engine/html/layer_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScriptsFolder = "scripts";
constexpr const char* kSheetsFolder = "css";
constexpr std::string_view kSheetLink = "href=\"css/";
/// How an export's page begins: it names the program that wrote it.
constexpr std::string_view kPageOpening = "<!DOCTYPE html>\n<!-- This document was generated using ";
constexpr std::string_view kScriptExtension = ".js";
constexpr std::string_view kScriptLink = "src=\"scripts/";
/// The keys whose values name a file of the export: a picture, and the endings of the sounds' keys.
constexpr std::string_view kPictureKey = "imgSrc";
constexpr std::string_view kSoundKeyEndings[] = {"_wav_lo", "_wav_hi", "_mp4", "_ogg"};
/// The copies of a picture that the script does not name, but the export writes beside it.
constexpr const char* kCopySuffixes[] = {"_half", "_quarter", "_eighth", "_small"};

using Addresses = std::set<std::string>;

bool IsScriptName(std::string_view stem) {
    return !stem.empty() &&
           std::ranges::all_of(stem, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

/// When the item is a plain file, not a link, the time it was last written.
std::optional<fs::file_time_type> WrittenAt(const QK_Path& path) {
    std::error_code error;
    if (fs::symlink_status(path.Buffer(), error).type() != fs::file_type::regular)
        return std::nullopt;
    const fs::file_time_type time = fs::last_write_time(path.Buffer(), error);
    return error ? std::nullopt : std::optional(time);
}

std::optional<std::string> ReadFile(const QK_Path& path) {
    if (!WrittenAt(path))
        return std::nullopt;
    std::ifstream file(path.Buffer(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.bad() ? std::nullopt : std::optional(std::move(text));
}

/// The text of a script that an export wrote under that name, which names itself in its first lines and begins to
/// hand the story to the player, as no script of the user's would.
std::optional<std::string> ReadExportScript(const QK_Path& path, std::string_view stem) {
    std::optional<std::string> text = ReadFile(path);
    return text && text->starts_with(ExportScriptOpening(stem)) ? text : std::nullopt;
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

/// The folders where exports put their pictures and sounds: they are named in the language of the program, and the
/// export before may have been made in another.
std::set<std::string> MediaFolders() {
    std::set<std::string> folders;
    for (const char* folder :
         {"/Layers/ImageLayer/ImagesFolder=images", "/Layers/TextLayer/Images=images", "/Vexo/Document/audio=audio"})
        folders.merge(AppStringInEveryLanguage(folder));
    std::erase_if(folders, [](const std::string& folder) { return !IsPlainName(folder); });
    return folders;
}

/// "images/Sky.png": a file directly inside one of the folders where exports put their pictures and sounds.
bool IsExportAddress(std::string_view address, const std::set<std::string>& folders) {
    const size_t slash = address.find('/');
    return slash != std::string_view::npos && folders.contains(std::string(address.substr(0, slash))) &&
           IsPlainName(address.substr(slash + 1));
}

/// Only a picture has copies beside it, and the export writes it as one of these.
bool IsPicture(std::string_view address) {
    return address.ends_with(".png") || address.ends_with(".jpg");
}

bool IsFileKey(std::string_view key) {
    return key == kPictureKey ||
           std::ranges::any_of(kSoundKeyEndings, [&](std::string_view ending) { return key.ends_with(ending); });
}

/// The files that a script names, relative to the export folder. Its JSON is a quoted script string: a key is
/// written as it is, and an address has its quotes escaped by the URL's encoding, so a layer's name cannot pass for
/// either.
Addresses NamedFiles(std::string_view script, const std::set<std::string>& folders) {
    Addresses named;
    constexpr std::string_view kBetween = "\":\"";
    for (size_t at = script.find(kBetween); at != std::string_view::npos; at = script.find(kBetween, at + 1)) {
        const size_t keyStart = script.rfind('"', at - 1);
        const size_t valueStart = at + kBetween.size();
        const size_t valueEnd = script.find('"', valueStart);
        if (keyStart == std::string_view::npos || valueEnd == std::string_view::npos ||
            !IsFileKey(script.substr(keyStart + 1, at - keyStart - 1)))
            continue;
        QK_String value(std::string(script.substr(valueStart, valueEnd - valueStart)));
        value.ReplaceString("\\'", "'");
        const QK_String address = value.URLDecode();
        if (IsExportAddress(address.View(), folders))
            named.insert(address.Std());
    }
    return named;
}

/// Calls `visit` with each page of the folder but `page`, and its text.
void ForEachOtherPage(const QK_Path& folder, const QK_Path& page,
                      const std::function<void(const QK_Path&, const std::string&)>& visit) {
    QK_DirLister lister;
    lister.Add(folder.Buffer());
    while (const QK_Path* entry = lister.GetNextFilePath()) {
        const QK_String extension = entry->Extension();
        if ((extension != "html" && extension != "htm") || entry->IsSameItem(page))
            continue;
        if (const std::optional<std::string> text = ReadFile(*entry))
            visit(*entry, *text);
    }
}

/// What the page's links that begin with `link` name, up to the quote that ends each.
std::vector<std::string_view> LinkedBy(std::string_view page, std::string_view link) {
    std::vector<std::string_view> linked;
    for (size_t at = page.find(link); at != std::string_view::npos; at = page.find(link, at + 1)) {
        const size_t start = at + link.size();
        const size_t end = page.find('"', start);
        if (end != std::string_view::npos)
            linked.push_back(page.substr(start, end - start));
    }
    return linked;
}

/// The scripts that the folder's other pages link to, as the user may have kept a page of an export before.
std::set<std::string> ScriptsOfOtherPages(const QK_Path& folder, const QK_Path& page) {
    std::set<std::string> linked;
    ForEachOtherPage(folder, page, [&linked](const QK_Path&, const std::string& text) {
        for (const std::string_view name : LinkedBy(text, kScriptLink)) {
            if (name.ends_with(kScriptExtension))
                linked.insert(std::string(name.substr(0, name.size() - kScriptExtension.size())));
        }
    });
    return linked;
}

/// The names of the sheets in "css" that a page links to.
std::set<std::string> SheetsLinkedBy(std::string_view page) {
    std::set<std::string> sheets;
    for (const std::string_view address : LinkedBy(page, kSheetLink)) {
        const QK_String name = QK_String(std::string(address)).URLDecode();
        if (IsPlainName(name.View()))
            sheets.insert(name.Std());
    }
    return sheets;
}

/// The names of the sheets in "css" that an export linked its page to: it writes those links one to a line, right
/// after the page's title. A link that the user wrote into the page elsewhere is to a sheet of the user's.
std::set<std::string> SheetsCopiedFor(std::string_view page) {
    constexpr std::string_view kTitleEnd = "</title>\n";
    // The link to a sheet of no name: what comes before the name, and after it. A name in a link is encoded as in an
    // address, so it holds no quote.
    const std::string link = StyleSheetLink(QK_String(kSheetsFolder) + "/").Std();
    const std::string_view lead = std::string_view(link).substr(0, link.rfind('/') + 1);
    const std::string_view end = std::string_view(link).substr(lead.size());
    std::set<std::string> sheets;
    const size_t title = page.find(kTitleEnd);
    std::string_view rest = title == page.npos ? "" : page.substr(title + kTitleEnd.size());
    while (rest.starts_with(lead)) {
        const size_t nameEnd = rest.find(end, lead.size());
        if (nameEnd == rest.npos)
            break;
        const QK_String name = QK_String(std::string(rest.substr(lead.size(), nameEnd - lead.size()))).URLDecode();
        if (IsPlainName(name.View()))
            sheets.insert(name.Std());
        rest.remove_prefix(nameEnd + end.size());
    }
    return sheets;
}

/// The sheets that an export copied for its page and that are as they were when the page was written, with their
/// times.
void AddExportsSheets(const QK_Path& folder, const QK_Path& page, const std::string& text,
                      std::map<std::string, fs::file_time_type>& sheets) {
    const std::optional<fs::file_time_type> pageWritten = WrittenAt(page);
    if (!text.starts_with(kPageOpening) || !pageWritten)
        return;
    for (const std::string& name : SheetsCopiedFor(text)) {
        const std::optional<fs::file_time_type> written = WrittenAt(folder.Child(kSheetsFolder).Child(name.c_str()));
        if (written && *written <= *pageWritten)
            sheets.emplace(name, *written);
    }
}

/// Removes the files that an earlier script names, but those kept, and those changed since it was written. A copy of
/// a picture was written after the picture.
void RemoveNamedFiles(const QK_Path& folder, const Addresses& named, fs::file_time_type scriptWritten,
                      const Addresses& kept) {
    for (const std::string& address : named) {
        const QK_Path file = folder.Child(address.c_str());
        const std::optional<fs::file_time_type> written = WrittenAt(file);
        if (!written || *written > scriptWritten)
            continue;
        // A picture that this export names again may need its copies too.
        if (kept.contains(address))
            continue;
        if (IsPicture(address)) {
            for (const char* suffix : kCopySuffixes) {
                const QK_Path copy = PictureVariant(address, suffix);
                const std::optional<fs::file_time_type> copied = WrittenAt(folder.Child(copy));
                if (!kept.contains(copy.Std()) && copied && *copied >= *written && *copied <= scriptWritten)
                    folder.Child(copy).DeleteFile();
            }
        }
        file.DeleteFile();
    }
}

}  // namespace

void RemoveEarlierExports(const QK_Path& folder, const QK_Path& page, const QK_String& project) {
    const QK_Path scripts = folder.Child(kScriptsFolder);
    const std::optional<std::string> current =
        ReadExportScript(scripts.Child(project + std::string(kScriptExtension).c_str()), project.View());
    if (folder.IsEmpty() || !current)
        return;
    const std::set<std::string> folders = MediaFolders();
    Addresses kept = NamedFiles(*current, folders);
    const std::set<std::string> linked = ScriptsOfOtherPages(folder, page);
    struct Earlier {
        QK_Path fPath;
        Addresses fNamed;
        fs::file_time_type fWritten;
    };
    std::vector<Earlier> earlier;
    QK_DirLister lister;
    lister.Add(scripts.Buffer());
    while (const QK_Path* entry = lister.GetNextFilePath()) {
        const std::string name = entry->Name().Std();
        const std::string_view stem = std::string_view(name).substr(0, name.size() - kScriptExtension.size());
        if (!name.ends_with(kScriptExtension) || !IsScriptName(stem) || stem == project.View())
            continue;
        const std::optional<std::string> text = ReadExportScript(*entry, stem);
        const std::optional<fs::file_time_type> written = WrittenAt(*entry);
        if (!text || !written)
            continue;
        Addresses named = NamedFiles(*text, folders);
        if (linked.contains(std::string(stem)))
            kept.merge(named);
        else
            earlier.push_back({*entry, std::move(named), *written});
    }
    for (const Earlier& script : earlier) {
        RemoveNamedFiles(folder, script.fNamed, script.fWritten, kept);
        script.fPath.DeleteFile();
    }
}

EarlierStyleSheets FindEarlierStyleSheets(const QK_Path& folder, const QK_Path& page) {
    EarlierStyleSheets earlier;
    if (const std::optional<std::string> text = ReadFile(page))
        AddExportsSheets(folder, page, *text, earlier.fOfPage);
    return earlier;
}

std::string ExportScriptOpening(std::string_view project) {
    return "'use strict';\n\nvar " + std::string(project) +
           " = {};\n\nqk.AddLoadEvent(function()\n{\n\nvar docStr = '{\\\n";
}

QK_String StyleSheetLink(const QK_String& address) {
    return "\t<link rel=\"stylesheet\" type=\"text/css\" href=\"" + address + "\">\n";
}

void RemoveEarlierStyleSheets(const QK_Path& folder, const QK_Path& page, const EarlierStyleSheets& earlier,
                              const std::set<std::string>& linked) {
    std::set<std::string> kept = linked;
    ForEachOtherPage(folder, page,
                     [&kept](const QK_Path&, const std::string& text) { kept.merge(SheetsLinkedBy(text)); });
    for (const auto& [name, written] : earlier.fOfPage) {
        const QK_Path sheet = folder.Child(kSheetsFolder).Child(name.c_str());
        if (!kept.contains(name) && WrittenAt(sheet) == written)
            sheet.DeleteFile();
    }
}
