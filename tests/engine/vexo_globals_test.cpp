/*
 * Runs the program's settings through saving, loading and media searches, with one fixture acting
 * as both the test and the engine's host. Questions, file choices and secrets are therefore
 * answered from the fixture's own fields. Settings pass through fPrefs, which a test fills by
 * SaveGlobals, by Set or from a text file before LoadGlobals reads it. The settings are static and
 * outlive a test, so the fixture resets them before and after.
 */
#include "engine/vexo_globals.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "base/io/file_replacement.h"
#include "base/message/qk_message.h"
#include "engine/engine_host.h"
#include "tests/support/temp_dir.h"

namespace {

using G = VexoGlobals;

/// A user who picks the files in fChoices, then declines, and a secret store that can be locked.
class Globals : public testing::Test, public EngineHost {
protected:
    // Fields are built before this body runs and destroyed after the destructor's body, so both
    // resets happen while fHost exists.
    Globals() { G::InitializeGlobals(); }
    ~Globals() override { G::InitializeGlobals(); }

    // Answers 0 while a file is left in fChoices and 1 once it is empty. ChooseFile takes the
    // front unchecked, so it may only follow a 0.
    int Alert(EngineAlert& alert) override {
        ++fQuestions;
        alert.fChecked = fTicksBox;
        return fChoices.empty() ? 1 : 0;
    }
    QK_String ChooseFile(const char*, const char*, const char*, const char*) override {
        QK_String choice = fChoices.front();
        fChoices.pop_front();
        return choice;
    }
    // A locked store fails and leaves `secret` alone. A name that was never stored succeeds with
    // an empty string, because the map creates the entry.
    bool ReadCredential(const char* name, QK_String& secret) override {
        if (!fStoreLocked)
            secret = fSecrets[name];
        return !fStoreLocked;
    }
    // Ignores the lock, so a wrong overwrite while the store is locked shows up in fSecrets.
    bool WriteCredential(const char* name, const char* secret) override {
        fSecrets[name] = secret;
        return true;
    }

    QK_Path In(const char* relativePath) const { return QK_Path(fFolder.Path(relativePath)); }
    QK_Path MakeFile(const char* relativePath) const {
        EXPECT_TRUE(In(relativePath).Parent().CreateDirs() && ReplaceFileContents(In(relativePath), ""));
        return In(relativePath);
    }
    static QK_Path Located(QK_Path path, const char* document = nullptr) {
        G::LocateMissingMedia(path, document);
        return path;
    }

    ScopedEngineHost fHost{*this};
    TempDir fFolder;
    std::deque<QK_String> fChoices;
    int fQuestions = 0;
    bool fTicksBox = false;
    std::map<std::string, QK_String> fSecrets;
    bool fStoreLocked = false;
    QK_Message fPrefs;
};

TEST_F(Globals, SurviveASaveAResetAndALoad) {
    G::SelCol = {1, 2, 3, 4};
    G::ProjFPS = 12.5f;
    G::InsertText.fText = "Boom";
    G::EditableFilesDir = "/some/folder";
    G::PreviousExportedMovie = "/gone.mp4";
    G::YouTubePassword = "hunter2";
    G::GridSize = 7;
    G::SaveGlobals(&fPrefs);
    for (int i = 0; i < fPrefs.CountKeys(); ++i)
        EXPECT_STRNE(fPrefs.GetString(fPrefs.GetKeyName(i)), "hunter2");
    EXPECT_EQ(fPrefs.GetInt("QualityFlags"), 3694);
    EXPECT_TRUE(fPrefs.HasKey("StartupFile_sec"));
    EXPECT_FALSE(fPrefs.HasKey("EnableDebugMenu") || fPrefs.HasKey("publishingPortalURL"));

    // The reset clears what is in memory, so the values checked after the load must have come from
    // fPrefs or the secret store.
    G::InitializeGlobals();
    EXPECT_EQ(G::InsertText.fText, "Text");
    EXPECT_EQ(G::YouTubePassword, "");
    G::LoadGlobals(&fPrefs);
    EXPECT_EQ(G::SelCol, (rgb_color{1, 2, 3, 4}));
    EXPECT_EQ(G::ProjFPS, 12.5f);
    EXPECT_EQ(G::InsertText.fText, "Boom");
    EXPECT_EQ(G::EditableFilesDir, "/some/folder");
    EXPECT_EQ(G::PreviousExportedMovie, "");
    EXPECT_EQ(G::YouTubePassword, "hunter2");
    EXPECT_EQ(G::StartupFile, "Startup");
    EXPECT_EQ(G::GridSize, 50);
}

TEST_F(Globals, AreAdjustedOnLoading) {
    // 4129 loads as 574, which is 512 + 32 + 16 + 8 + 4 + 2: the bits 4096 and 1 are dropped, 32
    // stays and the others are added.
    fPrefs.Set("QualityFlags", 4096 + 32 + 1);
    fPrefs.Set("ExportID", 100001);
    fPrefs.Set("GapFilling", true);
    G::LoadGlobals(&fPrefs);
    EXPECT_EQ(G::QualityFlags, 574);
    EXPECT_EQ(G::ExportID, 0);
    EXPECT_FALSE(G::GapFilling);
}

// A hand-edited settings file: a frame size or rate that the project settings could not save, or one too long for its
// number, keeps the default.
TEST_F(Globals, ANewDocumentsFrameSizeAndRateFromTheFileArePositive) {
    struct Row {
        const char* width;
        const char* height;
        const char* rate;
        int expectedWidth;
        int expectedHeight;
        float expectedRate;
    };
    // Width and height stand or fall together: 640 with -5 gives 1280 by 720. The rate is judged
    // apart from them, so "nan" becomes 30 while 640 by 360 stays. A side of 9000 is kept and 9001
    // is not.
    const Row rows[] = {
        {"640", "360", "24", 640, 360, 24},
        {"99999999999999999999", "360", "24", 1280, 720, 24},
        {"640", "-5", "0", 1280, 720, 30},
        {"0", "0", "-12", 1280, 720, 30},
        {"640", "360", "nan", 640, 360, 30},
        {"640", "360", "1e999", 640, 360, 30},
        {"2147483647", "2147483647", "1e30", 1280, 720, 30},
        {"8", "9000", "120", 8, 9000, 120},
        {"640", "9001", "0.5", 1280, 720, 30},
    };
    for (const Row& row : rows) {
        // Without this reset, a refused value would show the previous row's number instead of the
        // default.
        G::InitializeGlobals();
        ASSERT_TRUE(ReplaceFileContents(
            In("settings"), std::string("\"ProjWidth\"\t\"") + row.width + "\"\n\"ProjHeight\"\t\"" + row.height +
                                "\"\n\"ProjFPS\"\t\"" + row.rate + "\"\n\"QK_Message_end\"\t\"TRUE\"\n"));
        ASSERT_EQ(fPrefs.Load(In("settings")), QK_Message::FileLoad::kRead);
        G::LoadGlobals(&fPrefs);
        EXPECT_EQ(G::ProjWidth, row.expectedWidth) << row.width;
        EXPECT_EQ(G::ProjHeight, row.expectedHeight) << row.height;
        EXPECT_EQ(G::ProjFPS, row.expectedRate) << row.rate;
    }
}

TEST_F(Globals, MoveOldAccountsToTheSecretStoreAndNeverWipeALockedOne) {
    QK_String scrambled = "artist";
    scrambled.ObfuscateStr();
    fPrefs.Set("YTU", scrambled);
    fPrefs.Set("PubPortalAccessToken", "token");
    G::LoadGlobals(&fPrefs);
    EXPECT_EQ(fPrefs.CountKeys(), 0);
    EXPECT_EQ(fSecrets["PubPortalAccessToken"], "token");

    // The load now gets no username from the store, and the save after it must not put that gap in
    // place of "artist".
    fStoreLocked = true;
    G::InitializeGlobals();
    G::LoadGlobals(&fPrefs);
    G::SaveGlobals(&fPrefs);
    EXPECT_EQ(fSecrets["YouTubeUsername"], "artist");
}

TEST_F(Globals, ConvertBlurAmounts) {
    // The tables hold 486 times what the functions take. The ratio is 0.6 at 2 and 0.25 at 100 and
    // 1000; 6 gives 1.35, which fits neither.
    const std::pair<float, float> oldToNew[] = {{0, 0}, {2, 1.2f}, {6, 1.35f}, {100, 25}, {1000, 250}};
    for (const auto& [before, after] : oldToNew)
        EXPECT_NEAR(G::ConvertOldBlurToNew(before / 486) * 486, after, 1e-3);
    const std::pair<float, float> newToOld[] = {{0.4f, 0.4f / 0.6f}, {25, 100}, {100, 400}};
    for (const auto& [before, after] : newToOld)
        EXPECT_NEAR(G::ConvertNewBlurToOld(before / 486) * 486, after, 1e-3);
}

TEST_F(Globals, FindMissingMediaInTheDocumentsAndSharedFolders) {
    const QK_Path beside = MakeFile("story/b.psd");
    G::DocumentSearchPath = In("story");
    EXPECT_EQ(Located("/old/b.psd"), "/old/b.psd");  // No search is switched on.
    G::AllowMissingMediaAlerts = true;
    // The "*2*" tail is not part of the name on disk: b.psd is looked up without it, and the tail
    // returns on the result.
    EXPECT_EQ(Located("/old/b.psd*2*"), beside + "*2*");

    MakeFile("Shared Resources/art/a.png");
    const QK_Path nested = MakeFile("Shared Resources/art/Hero/head/a.png");
    G::EditableFilesDir = In("");
    G::UpdateUserSharedResourceFoldersList(nullptr);
    // Two files are called a.png. With Hero.plix as the document, the one under Hero/head wins;
    // without a document, the one directly in art does.
    EXPECT_EQ(Located("/old/Hero/head/a.png", "/new/Hero.plix"), nested);
    EXPECT_EQ(Located("/old/Hero/head/a.png"), In("Shared Resources/art/a.png"));
    EXPECT_EQ(fQuestions, 0);
}

// A path of the machine the document was made on, with backslashes and a drive, finds the file where it travelled
// with the document, beside it or in its folders, and in the shared folders, without a question.
TEST_F(Globals, FindMissingMediaNamedByAnotherMachinesPath) {
    G::AllowMissingMediaAlerts = true;
    G::DocumentSearchPath = In("story");
    const QK_Path beside = MakeFile("story/wood.png");
    const QK_Path below = MakeFile("story/art/tone.wav");
    MakeFile("story/art/wood.png");
    const QK_Path shared = MakeFile("Shared Resources/kit/Hero/head/face.png");
    G::EditableFilesDir = In("");
    G::UpdateUserSharedResourceFoldersList(nullptr);
    // tone.wav lies in story/art, so a written path that ends in art and tone.wav finds it. The
    // bare D:\tone.wav does not, and asks the one question counted below. wood.png exists twice,
    // and the copy beside the document wins.
    const struct {
        const char* written;
        QK_Path found;
    } kCases[] = {
        {"C:\\Users\\ann\\Story\\wood.png", beside}, {"C:\\Users\\ann\\Story\\art\\tone.wav", below},
        {"D:\\tone.wav", QK_Path("D:\\tone.wav")},   {"/Users/ann/Story/art/tone.wav", below},
        {"C:\\x\\wood.png*2*", beside + "*2*"},      {"D:\\old\\Hero\\head\\face.png", shared},
    };
    for (const auto& [written, found] : kCases)
        EXPECT_EQ(Located(written, "/new/Hero.plix"), found) << written;
    // Only what was given here asks.
    EXPECT_EQ(fQuestions, 1);
}

TEST_F(Globals, AskUntilTheUserFindsTheFileAndRememberItsFolder) {
    G::AllowMissingMediaAlerts = true;
    // Starts with the count at its limit; remembering one more folder leaves it at 1 instead of
    // going past the limit.
    G::AdditionalSearchPaths = G::kMaxSearchPaths;
    // The empty first choice is a cancelled chooser, which brings the question up again. That
    // makes two questions for a.png and none for b.png, which is found in the remembered folder.
    fChoices = {"", MakeFile("found/renamed.png")};
    EXPECT_EQ(Located("/old/a.png"), In("found/renamed.png"));
    EXPECT_EQ(G::AdditionalSearchPaths, 1);
    const QK_Path neighbour = MakeFile("found/b.png");
    EXPECT_EQ(Located("/old/b.png"), neighbour);
    EXPECT_EQ(fQuestions, 2);

    // fChoices is empty by now, so the user declines with the box ticked: the path stays as it was
    // and later alerts are off.
    fTicksBox = true;
    EXPECT_EQ(Located("/old/c.png"), "/old/c.png");
    EXPECT_FALSE(G::AllowMissingMediaAlerts);
}

}  // namespace
