/*
 * Checks the lookup of texts in a table loaded from a file, where the caller's key carries its own
 * default after the first equals sign. The loaded table is shared by the whole program, so each
 * result depends on the latest LoadAppStrings, and a failed load puts the former table out of use.
 */
#include "base/text/app_strings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

TEST(AppStrings, TranslatesOrFallsBack) {
    const TempDir folder;
    const std::string path = folder.Write("Strings.DE.txt",
                                          "\xEF\xBB\xBF/Strings/OK=Gut\r\n"
                                          "a comment\n"
                                          "/Strings/Empty=\n"
                                          "Strings/Top=x=y\n"
                                          "/Strings/Locale=FR\n"
                                          "/Strings/Locale=DE");
    ASSERT_TRUE(LoadAppStrings(path.c_str()));
    EXPECT_STREQ(AppString("/Strings/OK=OK"), "Gut");
    // An empty value counts as missing, and the default keeps its own equals sign.
    EXPECT_STREQ(AppString("/Strings/Empty=A=B"), "A=B");
    EXPECT_STREQ(AppString("/Strings/Top=default"), "default");
    // A line without a leading slash is found by what follows its first part, here /Top.
    EXPECT_STREQ(AppString("/Top=default"), "x=y");
    // AppString without a default gives an empty text even for a key in the table;
    // AppStringFromKey finds it, or falls back to the key.
    EXPECT_STREQ(AppString("/Strings/OK"), "");
    EXPECT_STREQ(AppStringFromKey("/Strings/OK"), "Gut");
    EXPECT_STREQ(AppStringFromKey("/Strings/Other"), "/Strings/Other");
    EXPECT_STREQ(AppLocaleEnglishName(), "German");

    // This pointer must stay readable after its table is gone and through 63 further calls.
    const char* kept = AppString("/Strings/OK=OK");
    EXPECT_FALSE(LoadAppStrings(folder.Path("missing").c_str()));
    for (int call = 0; call < 63; ++call)
        EXPECT_STREQ(AppString("/Strings/OK=OK"), "OK");
    EXPECT_STREQ(kept, "Gut");
}

// The tables of the other languages are those beside the loaded one, named as it is but for the locale.
TEST(AppStrings, ATextInEveryLanguageComesFromTheTablesBesideTheLoadedOne) {
    const TempDir folder;
    folder.Write("Strings.DE.txt", "/Folders/Images=bilder\n");
    folder.Write("Strings.FR.txt", "/Folders/Images=images\n/Folders/Sound=son\n");
    folder.Write("Strings.ES.txt.kept", "/Folders/Images=kept\n");
    folder.Write("Other.IT.txt", "/Folders/Images=immagini\n");
    folder.Write("Strings.JA.txt/inside", "/Folders/Images=inside\n");
    // The load fails, but its path still tells which folder and name pattern to search. The other
    // ending, the other name and the directory are passed over, and the default equal to the
    // French text appears once.
    EXPECT_FALSE(LoadAppStrings(folder.Path("Strings.EN.txt").c_str()));
    EXPECT_EQ(AppStringInEveryLanguage("/Folders/Images=images"), (std::set<std::string>{"bilder", "images"}));
    EXPECT_EQ(AppStringInEveryLanguage("/Folders/Sound=audio"), (std::set<std::string>{"audio", "son"}));
    ASSERT_TRUE(LoadAppStrings(folder.Path("Strings.DE.txt").c_str()));
    EXPECT_EQ(AppStringInEveryLanguage("/Folders/Sound=audio"), (std::set<std::string>{"audio", "son"}));
    LoadAppStrings("");
    EXPECT_EQ(AppStringInEveryLanguage("/Folders/Images=images"), (std::set<std::string>{"images"}));
}
