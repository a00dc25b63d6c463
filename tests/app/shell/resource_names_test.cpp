// Every picture, cursor and sound that the sources ask for by name is among the built resources.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/project_paths.h"

namespace {

namespace fs = std::filesystem;

/// Calls whose first argument, when it is a literal, names a resource picture.
const std::regex kLookupCall(R"((?:ResourceImage|ResourceBaseImage|SetApplicationIcon|FixedButton)\(\s*"([^"]+)\")");
/// A file that holds one of these looks pictures up, and may keep their names in tables and choices.
const std::regex kLookup(R"(ResourceImage\(|ResourceBaseImage\()");
/// Names in tables: snake case with at least one underscore, which no localised text or label has.
const std::regex kSnakeName(R"("([a-z][a-z0-9]*(?:_[a-z0-9]+)+)\")");
/// The cursors are named in the table of engine settings.
const std::regex kCursorName(R"("(curs_[a-z]+)\")");

/// Names that the sources put together as they run, so that no literal holds them.
const std::vector<std::string> kDynamicPictures = {
    // Alerts, by their kind.
    "information",
    "exclamation",
    "question",
    // Localised pictures get the locale's code; English is the fall-back.
    "thisapp_pro_splash.EN",
    "thisapp_pro_welcome.EN",
    // The preview of the empty project is added as a file.
    "emptyproject",
};
const std::vector<std::string> kResourceFiles = {"click.wav", "thisapp_credits.txt", "ibookstemplateinfo.plist"};
/// Files and folders that the sources name by paths put together from parts.
const std::vector<std::string> kSupportItems = {
    "KeyBindings.json",
    "PVFullScreenCSS/fullscreen.css",
    "Support/HTML Export Styles/Panelvia/page.css",
    "Support/readme",
    "Support/brushes",
    "Support/Word Balloons/Styles.txt",
    "Support/Templates/Startup/StartupFile.plix",
    "Support/Manuals/English/Panelvia Quick Start.pdf",
    "Support/Manuals/English/Panelvia Reference Manual.pdf",
};

std::string Contents(const fs::path& path) {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    // Comments may quote names that are no longer used.
    return std::regex_replace(text.str(), std::regex(R"(//[^\n]*)"), "");
}

void Collect(const std::string& text, const std::regex& pattern, std::set<std::string>& names) {
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern); match != std::sregex_iterator(); ++match)
        names.insert((*match)[1]);
}

/// The names of pictures asked for in the sources; `lookupFiles` counts the files that look pictures up.
std::set<std::string> PictureNamesInSources(int& lookupFiles) {
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(SourcePath("src"))) {
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
            sources.push_back(entry.path());
    }
    std::ranges::sort(sources);
    std::set<std::string> names;
    lookupFiles = 0;
    for (const fs::path& source : sources) {
        const std::string text = Contents(source);
        // The patterns are slow on the whole tree; most files mention neither.
        if (text.find("curs_") != std::string::npos)
            Collect(text, kCursorName, names);
        if (text.find("Resource") == std::string::npos && text.find("FixedButton") == std::string::npos)
            continue;
        Collect(text, kLookupCall, names);
        if (std::regex_search(text, kLookup)) {
            ++lookupFiles;
            Collect(text, kSnakeName, names);
        }
    }
    names.insert(kDynamicPictures.begin(), kDynamicPictures.end());
    return names;
}

bool IsBuiltPicture(const std::string& name) {
    const fs::path folder = BuildPath("resources");
    return fs::is_regular_file(folder / (name + ".png")) && fs::is_regular_file(folder / (name + "@2x.png"));
}

TEST(ResourceNames, EveryPictureThatTheSourcesNameIsBuiltAtBothScales) {
    int lookupFiles = 0;
    const std::set<std::string> names = PictureNamesInSources(lookupFiles);
    // The scan itself must keep finding the lookups, or the test would pass on nothing.
    EXPECT_GE(lookupFiles, 10);
    EXPECT_GE(names.size(), 60u);
    std::vector<std::string> missing;
    std::ranges::copy_if(names, std::back_inserter(missing),
                         [](const std::string& name) { return !IsBuiltPicture(name); });
    EXPECT_EQ(missing, std::vector<std::string>());
}

TEST(ResourceNames, EveryFileThatTheSourcesNameIsBuilt) {
    for (const std::string& name : kResourceFiles)
        EXPECT_TRUE(fs::is_regular_file(BuildPath("resources") + "/" + name)) << name;
    for (const std::string& name : kSupportItems)
        EXPECT_TRUE(fs::exists(BuildPath("resources") + "/" + name)) << name;
}

}  // namespace
