// Seeds of the content library's map: maps that the library wrote, one with a folder key that needs repair.

#include "fuzz/seeds/seed_maker.h"
#include "library/library_map.h"
#include "tests/support/temp_dir.h"

namespace {

void LibraryMaps(const SeedFolder& seeds) {
    const TempDir folder;
    const std::string path = folder.Path("LibraryMap.txt");
    LibraryMap map(path, "My Library");
    map.Load();
    const std::string props = map.AddFolder("My Library", "Props");
    const std::string trees = map.AddFolder(props, "Trees");
    map.AddFolder("My Library", "Sets");
    map.AddFile(trees, folder.Path("oak.png"), true);
    map.AddFile(props, folder.Path("chair.plix"), true);
    seeds.AddFile("library.txt", path);
    std::string text = ReadWholeFile(path);
    const size_t key = text.find("My Library/Props/Trees");
    if (key != std::string::npos)
        text.replace(key, std::string_view("My Library/Props/Trees").size(), "Elsewhere/Trees");
    seeds.Add("misplaced.txt", text);
}

const SeedRegistration kSeeds("library_map", LibraryMaps);

}  // namespace
