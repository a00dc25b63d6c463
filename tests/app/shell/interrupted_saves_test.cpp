// Saves cut short by a kill or by a full disk: each file is its old self or its new self, whole, and a failure is
// reported.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "app/shell/autosave.h"
#include "base/message/qk_message.h"
#include "base/util/sanitizers.h"
#include "tests/base/support/captured_reports.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/engine/support/documents.h"
#include "tests/support/temp_dir.h"

namespace {

#if PANELVIA_THREAD_SANITIZER || PANELVIA_ADDRESS_SANITIZER
// Each round of saves is many times slower under a sanitizer, which looks at the saves and not at where a kill lands;
// the optimised build tries the many moments. Each kill waits for a whole save before it and makes one after it, so
// on a loaded machine 200 of them under the address sanitizer outlast the test's time.
constexpr int kKills = 40;
#else
constexpr int kKills = 200;
#endif

std::string WithoutTime(std::string document) {
    constexpr std::string_view kTimeLine = "### Created: ";
    if (const size_t start = document.find(kTimeLine); start != document.npos)
        document.erase(start, document.find('\n', start) - start);
    return document;
}

/// The three files that the program keeps replacing, each in two versions that it writes in turn.
class SavedFiles {
public:
    static constexpr int kVersions = 2;

    explicit SavedFiles(const TempDir& folder)
        : fDocumentPath(folder.Path("Story.plix")),
          fSettingsPath(folder.Path("Preferences.settings")),
          fAutosaveFolder(folder.Path().c_str()) {
        for (int version = 0; version < kVersions; ++version) {
            // Enough layers that a save takes a while, and a kill can land inside it.
            fDocuments[version] = NewStory(1);
            for (int layer = 0; layer < 40 + 30 * version; ++layer)
                NewBoxLayer(*fDocuments[version], ("Box " + std::to_string(layer)).c_str(), 1, 0.5f);
            fDocuments[version]->SetPath(fDocumentPath.c_str());
            for (int key = 0; key < 300 + 200 * version; ++key)
                fSettings[version].Set(("Key " + std::to_string(key)).c_str(), key * (version + 1));
        }
    }

    /// Writes one version of each; true when all three were written.
    bool Write(int version, Autosave& autosave) {
        const bool document = fDocuments[version]->Save("Story") == 0;
        const bool copy = autosave.Write(*fDocuments[version]);
        return fSettings[version].Save(fSettingsPath.c_str()) && document && copy;
    }

    /// What every file holds now, but for the time at which a document was written.
    std::vector<std::string> Contents(const Autosave& autosave) const {
        return {WithoutTime(ReadWholeFile(fDocumentPath)), WithoutTime(ReadWholeFile(autosave.File().Std())),
                ReadWholeFile(fSettingsPath)};
    }

    const QK_Path& AutosaveFolder() const { return fAutosaveFolder; }

private:
    std::string fDocumentPath;
    std::string fSettingsPath;
    QK_Path fAutosaveFolder;
    std::array<std::unique_ptr<VexoDoc>, kVersions> fDocuments;
    std::array<QK_Message, kVersions> fSettings;
};

/// Which of the versions a file holds, by the size of each: -1 for none. Files are compared whole, never printed.
int VersionIn(const std::string& contents, const std::vector<std::string>& versions) {
    const auto found = std::ranges::find(versions, contents);
    return found == versions.end() ? -1 : static_cast<int>(found - versions.begin());
}

std::set<std::string> NamesIn(const TempDir& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.insert(entry.path().filename());
    return names;
}

/// A copy of this process that writes the versions in turn until it is killed. It begins once the first copy has
/// been written, so that from then on every file exists.
class Saver {
public:
    explicit Saver(SavedFiles& files) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        fPid = fork();
        if (fPid == 0) {
            close(ready[0]);
            Autosave autosave(files.AutosaveFolder());
            files.Write(0, autosave);
            (void)!write(ready[1], "!", 1);
            for (int version = 1;; version = 1 - version)
                files.Write(version, autosave);
        }
        close(ready[1]);
        char signal = 0;
        if (fPid > 0 && read(ready[0], &signal, 1) != 1)
            fPid = -1;
        close(ready[0]);
    }

    ~Saver() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    bool IsRunning() const { return fPid > 0; }

private:
    pid_t fPid = -1;
};

TEST(InterruptedSaves, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
    const TempDir folder;
    SavedFiles files(folder);

    // What whole files hold, and which files a finished save leaves; it also gives the time of one round of saves.
    std::vector<std::string> whole[3];
    std::set<std::string> finishedNames;
    std::chrono::steady_clock::duration round{};
    {
        Autosave autosave(files.AutosaveFolder());
        const auto start = std::chrono::steady_clock::now();
        for (int version = 0; version < SavedFiles::kVersions; ++version) {
            ASSERT_TRUE(files.Write(version, autosave));
            const std::vector<std::string> contents = files.Contents(autosave);
            for (int file = 0; file < 3; ++file)
                whole[file].push_back(contents[file]);
        }
        round = (std::chrono::steady_clock::now() - start) / SavedFiles::kVersions;
        finishedNames = NamesIn(folder);
    }

    std::set<std::string> leftovers;
    for (int kill = 0; kill < kKills; ++kill) {
        {
            Saver saver(files);
            ASSERT_TRUE(saver.IsRunning());
            // The moments spread over three rounds of writing, past the first that follows the start.
            std::this_thread::sleep_for(round * 3 * kill / kKills);
        }
        Autosave autosave(files.AutosaveFolder());
        ASSERT_EQ(autosave.File(), files.AutosaveFolder().Child("Autosave.plix")) << "the killed copy's file is taken";
        const std::vector<std::string> contents = files.Contents(autosave);
        for (int file = 0; file < 3; ++file) {
            ASSERT_NE(VersionIn(contents[file], whole[file]), -1)
                << "file " << file << " has " << contents[file].size() << " bytes after kill " << kill << ", not "
                << whole[file][0].size() << " or " << whole[file][1].size();
        }
        // A save may tidy up after the one that was killed.
        ASSERT_TRUE(files.Write(0, autosave));
        for (const std::string& name : NamesIn(folder)) {
            if (!finishedNames.contains(name))
                leftovers.insert(name);
        }
    }

    // A killed save leaves no temporary file behind once the same file has been saved again.
    EXPECT_TRUE(leftovers.empty()) << leftovers.size() << " temporary files are left, such as " << *leftovers.begin();
}

// Save As gives a document a name that is not saved again, so a kill there must not leave a temporary file at all.
TEST(InterruptedSaves, AKilledSaveUnderANewNameLeavesNothingBehind) {
    const TempDir folder;
    const std::unique_ptr<VexoDoc> doc = NewStory(1);
    for (int layer = 0; layer < 40; ++layer)
        NewBoxLayer(*doc, ("Box " + std::to_string(layer)).c_str(), 1, 0.5f);
    // The kills fall within the first three saves' time. A save is timed as the quickest of three, and at most a
    // tenth of a second, since one that waits for a disk busy with other work would stretch the kills over minutes.
    std::chrono::steady_clock::duration save = std::chrono::milliseconds(100);
    doc->SetPath(folder.Path("Timing.plix").c_str());
    for (int timing = 0; timing < 3; ++timing) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(doc->Save("Story"), 0);
        save = std::min(save, std::chrono::steady_clock::now() - start);
    }

    constexpr int kSaveAsKills = 100;
    for (int kill = 0; kill < kSaveAsKills; ++kill) {
        const pid_t saver = fork();
        if (saver == 0) {
            for (int copy = 0;; ++copy) {
                doc->SetPath(
                    folder.Path("Copy " + std::to_string(kill) + "-" + std::to_string(copy) + ".plix").c_str());
                std::ignore = doc->Save("Story");
            }
        }
        ASSERT_GT(saver, 0);
        std::this_thread::sleep_for(save * 3 * kill / kSaveAsKills);
        ::kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
    }
    std::vector<std::string> hidden;
    for (const std::string& name : NamesIn(folder))
        if (name.starts_with("."))
            hidden.push_back(name);
    EXPECT_TRUE(hidden.empty()) << hidden.size() << " temporary files are left, such as " << hidden.front();
}

TEST(InterruptedSaves, AWriteThatFailsAnywhereIsReportedAndKeepsTheOldFile) {
    const TempDir folder;
    SavedFiles files(folder);
    Autosave autosave(files.AutosaveFolder());
    ASSERT_TRUE(files.Write(1, autosave));
    const std::vector<std::string> later = files.Contents(autosave);
    ASSERT_TRUE(files.Write(0, autosave));
    const std::vector<std::string> old = files.Contents(autosave);
    const size_t longest = std::ranges::max(later, {}, &std::string::size).size();

    std::mt19937 random(20);
    for (int attempt = 0; attempt < 40; ++attempt) {
        // The disk fills up at this size: the writes of larger files fail there.
        const size_t offset = std::uniform_int_distribution<size_t>(0, longest * 5 / 4)(random);
        const CapturedReports reports(SetWriteErrorHandler);
        bool written = false;
        {
            const FileSizeLimit fullDisk(offset);
            written = files.Write(1, autosave);
        }
        const std::vector<std::string> now = files.Contents(autosave);
        EXPECT_EQ(written, offset >= longest) << offset;
        for (int file = 0; file < 3; ++file) {
            EXPECT_EQ(VersionIn(now[file], {old[file], later[file]}), offset < later[file].size() ? 0 : 1)
                << "file " << file << " of " << now[file].size() << " bytes, with the disk full at " << offset;
        }
        // Saving preferences reports its own failures; those of a document reach the caller, which has more to say.
        EXPECT_EQ(reports.Lines().empty(), offset >= later[2].size()) << offset;
        ASSERT_TRUE(files.Write(0, autosave));
    }
}

}  // namespace
