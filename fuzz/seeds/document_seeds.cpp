// Seeds of the document reader: the tests' sample document, a story, and the saved texts that tests compare with.

#include <filesystem>

#include "fuzz/seeds/seed_maker.h"
#include "tests/engine/document/sample_document.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

void Documents(const SeedFolder& seeds) {
    seeds.Add("sample.plix", DocumentText(*SampleDocument()));
    seeds.Add("story.plix", DocumentText(*NewStory(2)));
    const std::filesystem::path saved = SourcePath("tests/engine/support/saved");
    for (const auto& entry : std::filesystem::directory_iterator(saved))
        seeds.AddFile(entry.path().stem().string() + ".plix", entry.path());
}

void Stories(const SeedFolder& seeds) {
    seeds.Add("one_page.zphr", DocumentText(*NewStory(1)));
    seeds.Add("three_pages.zphr", DocumentText(*NewStory(3)));
}

const SeedRegistration kSeeds[] = {
    {"document", Documents},
    {"story", Stories},
};

}  // namespace
