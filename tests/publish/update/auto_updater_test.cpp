/*
 * Checks which update is offered, what the user is asked and what is sent for it. Some tests hand
 * entries straight to ChooseUpdate, while others let the updater fetch a feed from a local server
 * and serve the main thread until Finished. Alerts are answered from a script in the fixture,
 * which also plays the store of the skipped version. An answer must therefore be queued before the
 * call that raises its alert.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "engine/engine_host.h"
#include "publish/update/auto_updater.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/publish/support/answered_alerts.h"
#include "tests/publish/support/services.h"
#include "tests/support/desktop_opener.h"
#include "tests/support/found.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The values are the button numbers that Alert returns, so their order must be that of the
// buttons.
enum { kLearnMore, kRemindMeLater, kSkipVersion };

const std::string kPaid = "There is a new paid upgrade available for this application.";
const std::string kFree = "A new version of this application is available.";

class Updating : public testing::Test {
protected:
    // The running version is 1.3.0.14633, which every feed in these tests is measured against. The
    // two callbacks read and write fSkipped, so a skipped version outlives the updater that stored
    // it.
    AutoUpdater MakeUpdater(const std::string& feed) {
        UpdateConfig config{feed, "PLIX", "https://support.example/redirect?p=PLIX", "linux", "1", {1, 3, 0, 14633}};
        return AutoUpdater(config, {[this] { return fSkipped; }, [this](const std::string& v) { fSkipped = v; }});
    }
    // Each call makes a new updater, so only fSkipped carries over from one choice to the next. An
    // empty result means either that nothing newer was found or that the user went to the
    // upgrade's page.
    std::optional<std::string> Choose(const std::vector<UpdateItem>& items) {
        AutoUpdater updater = MakeUpdater("");
        const std::optional<UpdateItem> chosen = updater.ChooseUpdate(items);
        return chosen ? std::optional(chosen->version) : std::nullopt;
    }

    // Without a scripted answer an alert gets 1, which is kRemindMeLater here.
    AnsweredAlerts fAlerts;
    std::string fSkipped;
};

TEST_F(Updating, VersionsCompareByTheirFourNumbers) {
    const std::pair<const char*, bool> cases[] = {
        {"1.3.1", true},        {"1.3.0.14634", true},  {"2", true},     {"1.3", false},
        {"1.3.0.14633", false}, {"1.2.9.99999", false}, {"1.4b2", true}, {"x.9", false},
    };
    for (const auto& [version, newer] : cases)
        EXPECT_EQ(Choose({{version, "", false}}).has_value(), newer) << version;
    EXPECT_EQ(AutoUpdater::ParseVersion("1.4b2"), (std::array<int, 4>{1, 4, 0, 0}));
    EXPECT_EQ(AutoUpdater::ParseVersion("a.7.1x"), (std::array<int, 4>{0, 7, 1, 0}));
    EXPECT_THAT(fAlerts.fAlerts, IsEmpty());
}

TEST_F(Updating, APaidUpgradeIsAnnouncedAndMayBeSkippedForGood) {
    const std::vector<UpdateItem> feed = {{"2.0", "", true}, {"1.3.1", "", false}};
    fAlerts.fAnswers = {kRemindMeLater};
    // Putting off the paid 2.0 falls back to the free 1.3.1 further down the feed. Learn More,
    // below, offers nothing else.
    EXPECT_EQ(Choose(feed), "1.3.1");
    fAlerts.fAnswers = {kLearnMore};
    EXPECT_EQ(Choose(feed), std::nullopt);
    // The page opens on the desktop. Its opener is not waited for by the program: the test waits, so that it has
    // written its log before the test program's folders go.
    const std::string page = "https://support.example/redirect?p=PLIX&f=upgradeinfo";
    EXPECT_TRUE(ServeMainThreadUntil([&] { return std::ranges::count(OpenedOnTheDesktop(), page) == 1; }));
    fAlerts.fAnswers = {kSkipVersion};
    EXPECT_EQ(Choose(feed), "1.3.1");
    EXPECT_EQ(fSkipped, "2.0");
    EXPECT_THAT(fAlerts.fAlerts, ElementsAre(kPaid, kPaid, kPaid));
    // Skipped stays skipped; a later paid version is announced again.
    EXPECT_EQ(Choose(feed), "1.3.1");
    EXPECT_EQ(fAlerts.fAlerts.size(), 3u);
    // No answer is queued, so the alert is put off; with no free entry to fall back on, nothing is
    // chosen.
    EXPECT_EQ(Choose({{"2.0.1", "", true}}), std::nullopt);
    EXPECT_EQ(fAlerts.fAlerts.size(), 4u);
}

// The 1.2 entry is older than the running version, so the single alert is for 1.4. The updater
// adds the language, system, product and config's "1" to an address that already has a query,
// hence "&l=" and not "?l=".
TEST_F(Updating, TheFeedIsFetchedOnceAndItsNewestIsOffered) {
    OpenMainThreadQueue queue;
    TempDir folder;
    const std::string feed = folder.Write("feed.json", R"({"items": [{"version": "1.2"},
        {"version": "1.4", "page": "https://example.org/1.4"}]})");
    Services services({"feed", feed}, false);
    AutoUpdater updater = MakeUpdater(services.Url("/redirect?f=update"));
    updater.StartAutoUpdater();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return updater.Finished(); }));
    ASSERT_EQ(services.Requests().size(), 1u);
    EXPECT_THAT(First(services.Requests()), HasSubstr("GET /redirect?f=update&l=EN&o=linux&p=PLIX&v=1 "));
    EXPECT_THAT(fAlerts.fAlerts, ElementsAre(kFree));
}

TEST_F(Updating, WithoutAFeedAddressNothingIsSent) {
    AutoUpdater updater = MakeUpdater("");
    updater.StartAutoUpdater();
    EXPECT_TRUE(updater.Finished());
    EXPECT_FALSE(updater.CheckNow());
    EXPECT_THAT(fAlerts.fAlerts, IsEmpty());
}

TEST_F(Updating, ACheckTheUserAsksForAlwaysAnswers) {
    OpenMainThreadQueue queue;
    TempDir folder;
    struct Case {
        const char* feed;  ///< null: the stand-in has no such feed and answers 404
        std::string alert;
    };
    const Case cases[] = {
        {R"({"items": [{"version": "1.4", "page": "https://example.org/1.4"}]})", kFree},
        {R"({"items": [{"version": "1.3"}, {"version": "1.2.9"}]})", "This application is up to date."},
        {R"({"items": [)", "The update information could not be retrieved."},
        {nullptr, "The update information could not be retrieved."},
    };
    for (const Case& test : cases) {
        // Each case has its own server, so its log begins empty and a count of 1 means this check
        // alone.
        Services services({"feed", folder.Write("feed.json", test.feed ? test.feed : "")}, false);
        AutoUpdater updater = MakeUpdater(services.Url(test.feed ? "/redirect?f=update" : "/nowhere?f=update"));
        // Without automatic checks the updater waits to be asked.
        updater.StartAutoUpdater(false);
        // Finished also holds before any check has begun, so the wait for it makes sense only
        // after CheckNow has returned true.
        EXPECT_TRUE(updater.Finished());
        EXPECT_THAT(services.Requests(), IsEmpty());
        ASSERT_TRUE(updater.CheckNow());
        ASSERT_TRUE(ServeMainThreadUntil([&] { return updater.Finished(); }));
        EXPECT_EQ(services.Requests().size(), 1u) << test.alert;
        // Taking the alerts out leaves the list empty for the next case.
        EXPECT_THAT(std::exchange(fAlerts.fAlerts, {}), ElementsAre(test.alert));
    }
    // Nothing newer found by the launch's own check is not worth an alert.
    Services services({"feed", folder.Write("feed.json", R"({"items": []})")}, false);
    AutoUpdater updater = MakeUpdater(services.Url("/redirect?f=update"));
    updater.StartAutoUpdater();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return updater.Finished(); }));
    EXPECT_EQ(services.Requests().size(), 1u);
    EXPECT_THAT(fAlerts.fAlerts, IsEmpty());
}

TEST(UpdateFeed, EntriesKeepTheirOrderAndPaidMark) {
    const std::vector<UpdateItem> items =
        AutoUpdater::ParseFeed(R"({"items": [{"version": "2.0", "paidUpdate": false}, {"version": "1.3.1"}]})");
    ASSERT_EQ(items.size(), 2u);
    // The mark is the presence of "paidUpdate", not its value: false still makes the entry paid.
    EXPECT_TRUE(items[0].paid);
    EXPECT_FALSE(items[1].paid);
    EXPECT_TRUE(AutoUpdater::ParseFeed("not json").empty());
    // A count in place of the list is no list: a feed could otherwise make the check build billions of entries.
    EXPECT_TRUE(AutoUpdater::ParseFeed(R"({"items": 100000})").empty());
    // Nor may a feed of long keys over many members make the check store the key again for each of them.
    std::string huge = R"({"items": [{"version": "9"}], ")" + std::string(8000, 'k') + R"(": {)";
    // The 8000-letter key stands over 5000 members, so full paths for them would take about 40
    // million bytes. The text is valid JSON and has an item, so the empty result shows that the
    // whole feed is refused.
    for (int i = 0; i < 5000; ++i)
        huge += (i ? ", \"a" : "\"a") + std::to_string(i) + "\": 1";
    EXPECT_TRUE(AutoUpdater::ParseFeed(huge + "}}").empty());
}

}  // namespace
