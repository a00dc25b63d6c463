// The table of installed fonts.

#include <algorithm>

#include "base/io/qk_path.h"
#include "gfx/font/font_catalog.h"
#include "gfx/font/freetype_file.h"
#include "gfx/font/qk_font.h"

namespace {

// The lists run in parallel: an index found in `names` is used on `paths`, so both must grow
// together.
struct FontTable {
    std::vector<QK_String> names;
    std::vector<QK_String> paths;
};

FontTable ScanFonts() {
    std::vector<std::pair<std::string, std::string>> fonts;
    for (const std::string& path : InstalledFontFiles()) {
        // A file that does not open is left out. Only face 0 is named here, as CreateFontByID
        // opens only face 0.
        if (const FreeTypeFile file = OpenFreeTypeFile(path.c_str(), 0))
            fonts.emplace_back(FaceName(file.get()), path);
    }
    // A face is often installed in several formats. A name leads to only one of them, so it is listed once.
    std::sort(fonts.begin(), fonts.end());
    FontTable table;
    for (const auto& [name, path] : fonts) {
        // Sorting pairs puts equal names side by side with the lowest path first, so a look at the
        // last name kept is enough: of ("A", "a.otf") and ("A", "a.ttf") the first stays.
        if (table.names.empty() || table.names.back().Std() != name) {
            table.names.emplace_back(name);
            table.paths.emplace_back(path);
        }
    }
    return table;
}

const FontTable& Table() {
    static const FontTable table = ScanFonts();
    return table;
}

// An unknown name gives -1, which CreateFontByID turns into null.
int IndexOf(const char* faceName) {
    const std::vector<QK_String>& names = Table().names;
    const auto found = std::find(names.begin(), names.end(), faceName);
    return faceName && found != names.end() ? static_cast<int>(found - names.begin()) : -1;
}

}  // namespace

void QK_Font::BuildFontTables(void*) {
    Table();
}

const std::vector<QK_String>& QK_Font::FontNames() {
    return Table().names;
}

const std::vector<QK_String>& QK_Font::FontFileNames() {
    return Table().paths;
}

bool QK_Font::FontIsAvailable(const char* faceName) {
    return IndexOf(faceName) >= 0;
}

std::unique_ptr<QK_Font> QK_Font::CreateFontByName(const char* faceName) {
    return CreateFontByID(IndexOf(faceName));
}

std::unique_ptr<QK_Font> QK_Font::CreateFontByID(int index) {
    const std::vector<QK_String>& paths = Table().paths;
    return index >= 0 && index < std::ssize(paths) ? GetFreeTypeFontFile(paths[index], 0) : nullptr;
}

std::unique_ptr<QK_Font> QK_Font::CreateFontByFileName(const char* fileName, int faceIndex) {
    // Goes through the files, not the table, which lacks those whose face name was already taken.
    // A match that fails to open does not end the search: a file of the same name may lie in
    // another folder.
    for (const std::string& path : InstalledFontFiles()) {
        if (QK_Path(path).Name() != fileName)
            continue;
        if (std::unique_ptr<QK_Font> font = GetFreeTypeFontFile(path.c_str(), faceIndex))
            return font;
    }
    return nullptr;
}
