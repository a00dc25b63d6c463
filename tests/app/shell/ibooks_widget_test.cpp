/*
 * Builds widget folders with MakeIBooksWidget and checks the copied files, the property list and
 * the text left in `problem` on failure. The first test points the program at a made-up resource
 * folder, so it controls which files exist; the second uses the resources that the program finds
 * by default.
 */
#include "app/shell/ibooks_widget.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>

#include "base/util/scope_guard.h"
#include "gui/window/qk_app.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(IBooksWidget, HoldsThePlayerAndAPropertyListWithItsName) {
    const TempDir resources;
    resources.Write("ibookstemplateinfo.plist", ReadWholeFile(SourcePath("resources/ibookstemplateinfo.plist")));
    for (const char* name :
         {"iBooksWidgetDefault.png", "pvplayer/img/play.png", "pvplayer/panelvia.css", "pvplayer/panelvia.js"})
        resources.Write(name, name);
    QK_App::SetResourceDir(resources.Path().c_str());
    // The resource folder is shared by the whole process. Declared after `resources`, the guard
    // runs before that folder goes.
    const ScopeGuard restore([] { QK_App::SetResourceDir(""); });

    const TempDir widget;
    QK_String problem;
    EXPECT_FALSE(MakeIBooksWidget(widget.Path(), "Story.plix", &problem));
    EXPECT_THAT(problem.Std(), testing::HasSubstr("iBooksWidgetDefault@2x.png"));

    resources.Write("iBooksWidgetDefault@2x.png", "large");
    ASSERT_TRUE(MakeIBooksWidget(widget.Path(), "Cat & <Dog>.plix", &problem));
    EXPECT_EQ(ReadWholeFile(widget.Path("Default@2x.png")), "large");
    EXPECT_EQ(ReadWholeFile(widget.Path("pvplayer/img/play.png")), "pvplayer/img/play.png");
    // A real parser reads the list: an unescaped "&" or "<" would make it fail.
    const char* print =
        "import plistlib, sys; keys = plistlib.load(open(sys.argv[1], 'rb'));"
        "print(keys['CFBundleName'], keys['CFBundleIdentifier'], keys['MainHTML'], sep='|')";
    EXPECT_EQ(RunProgram({"python3", "-c", print, widget.Path("info.plist")}).output,
              "Cat & <Dog>|com.norvale.widget.Cat & <Dog>|index.html\n");

    // Bytes that are no characters: a long form of "<", half a surrogate pair and a cut-off character.
    ASSERT_TRUE(MakeIBooksWidget(widget.Path(), "\xC0\xBC\xED\xA0\x80\xE2\x82.plix", &problem));
    // Each of the 2 + 3 + 2 bad bytes becomes one U+FFFD, three bytes long in UTF-8: 21 bytes and
    // the separator.
    EXPECT_EQ(RunProgram({"python3", "-c", print, widget.Path("info.plist")}).output.substr(0, 7 * 3 + 1),
              "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD|");
}

TEST(IBooksWidget, TheShippedResourcesHoldEverythingItNeeds) {
    const TempDir widget;
    QK_String problem;
    // A property list that cannot be written fails the widget like any other step.
    widget.Write("info.plist/in the way", "");
    EXPECT_FALSE(MakeIBooksWidget(widget.Path(), "Story.plix", &problem));
    EXPECT_THAT(problem.Std(), testing::AllOf(testing::HasSubstr(widget.Path("info.plist")),
                                              testing::EndsWith(std::string(": ") + std::strerror(EISDIR))));
    // While this folder stands, the next call would fail with EISDIR too.
    QK_Path(widget.Path("info.plist")).RemoveDir(false);

    EXPECT_TRUE(MakeIBooksWidget(widget.Path(), "Story.plix", &problem)) << problem.Std();
    for (const char* name : {"Default.png", "Default@2x.png", "pvplayer/panelvia.js", "pvplayer/panelvia.css"})
        EXPECT_FALSE(ReadWholeFile(widget.Path(name)).empty()) << name;
}

}  // namespace
