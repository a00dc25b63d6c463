#include "publish/portal/side_thumbnail.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "base/io/qk_mem_stream.h"
#include "engine/document/vexo_doc.h"
#include "publish/portal/publishing_portal.h"
#include "tests/engine/support/documents.h"

namespace {

std::string Saved(VexoDoc& doc) {
    QK_MemStream stream;
    stream.OpenWrite();
    EXPECT_EQ(doc.Save(&stream, "test", false, nullptr, 0), 0);
    return std::string(stream.Text());
}

/// The story as its file would hold it, less the comments, which tell when it was saved.
std::string SavedText(VexoDoc& doc) {
    std::istringstream lines(Saved(doc));
    std::string text;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("###"))
            text += line + "\n";
    return text;
}

/// Keeps what it was asked to draw: the story as text, its name, the path and the frame, and the thread it came on.
class DrawingUser : public PublishingPortalDelegate {
public:
    const char* publishingPortalURL() override { return nullptr; }
    bool authenticate(PublishingPortal*, QK_HTTPRequest*) override { return false; }
    bool accessToken(QK_String&) override { return false; }
    void saveAccessToken(const char*) override {}
    bool htmlExport(VexoDoc*, const char*, QK_Error**) override { return false; }
    void thumbnail(VexoDoc* doc, const char* path, int frame) override {
        ++fCalls;
        fStory = SavedText(*doc);
        fName = doc->Name();
        fCurrentFrame = doc->CurFrame();
        fPath = path;
        fFrame = frame;
        fThread = std::this_thread::get_id();
        if (fThrows)
            throw std::bad_alloc();
    }
    int details(VexoDoc*, const std::vector<QK_String>&, QK_String&, QK_String&, QK_String&, int&) override {
        return 0;
    }
    void reportError(VexoDoc*, QK_Error*) override {}

    int fCalls = 0;
    std::string fStory, fName, fPath;
    int fCurrentFrame = -1, fFrame = -1;
    std::thread::id fThread;
    bool fThrows = false;  ///< As when memory runs out as it draws.
};

TEST(SideThumbnail, DrawsACopyOfTheSnapshotAtTheChosenFrameOnItsOwnThread) {
    std::unique_ptr<VexoDoc> story = NewStory(2);
    story->SetEndFrame(48);
    DrawingUser user;
    {
        SideThumbnail side(user, Saved(*story), "Story.plix");
        side.Draw("/folder/thumbnail.jpg", 7);
        EXPECT_TRUE(side.Wait());
    }
    EXPECT_EQ(user.fCalls, 1);
    story->SetCurFrame(7, false);
    EXPECT_EQ(user.fStory, SavedText(*story));
    EXPECT_EQ(user.fName, "Story.plix");
    EXPECT_EQ(user.fCurrentFrame, 7);
    EXPECT_EQ(user.fPath, "/folder/thumbnail.jpg");
    EXPECT_EQ(user.fFrame, 7);
    EXPECT_NE(user.fThread, std::this_thread::get_id());
}

TEST(SideThumbnail, DrawsNothingUnlessAskedOrFromTextThatIsNoStory) {
    std::unique_ptr<VexoDoc> story = NewStory(1);
    DrawingUser user;
    {
        const SideThumbnail dropped(user, Saved(*story), "Story.plix");  // the job ended before its export
    }
    {
        SideThumbnail unreadable(user, "not a story", "Story.plix");
        unreadable.Draw("/folder/thumbnail.jpg", 1);
        EXPECT_FALSE(unreadable.Wait()) << "the job then draws the thumbnail itself";
    }
    EXPECT_EQ(user.fCalls, 0);
}

// The drawing fails on the way, as when memory runs out: the job draws the thumbnail itself, where the program used to
// end. It runs in a child, so that the program's end shows as a failure.
TEST(SideThumbnail, AFailureOfTheDrawingLeavesTheThumbnailToTheJob) {
    const std::string story = Saved(*NewStory(1));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DrawingUser user;
            user.fThrows = true;
            SideThumbnail side(user, story, "Story.plix");
            side.Draw("/folder/thumbnail.jpg", 1);
            std::exit(!side.Wait() && user.fCalls == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
