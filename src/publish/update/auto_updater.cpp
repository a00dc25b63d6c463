/*
 * Fetches a feed of versions in the background, picks an entry newer than the configured version
 * and tells the user about it. The automatic start and `CheckNow` both go through `Fetch`, which
 * runs one request at a time and passes the reply to `ParseFeed`, `ChooseUpdate` and, for a free
 * update, `Offer`. A paid update is settled by a question inside `ChooseUpdate`. `fAsked` records
 * that the user asked for the check; without it, a failed check or one with nothing newer stays
 * silent.
 */
#include "publish/update/auto_updater.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/text/app_strings.h"
#include "engine/engine_host.h"
#include "portable/nano/json_document.h"
#include "publish/upload/background_transfer.h"
#include "publish/upload/browser.h"

namespace {

// The values are compared with the alert's answer and follow the order in which the buttons are
// passed, so the two must change together.
enum { kLearnMore, kRemindMeLater, kSkipVersion };
enum { kShowPage, kLater };

// The lists are copied without a bounds check, so callers must not pass more lines or buttons than
// the alert has room for.
int Ask(EngineAlert::Kind kind, std::initializer_list<const char*> lines, std::initializer_list<const char*> buttons) {
    EngineAlert alert{.fKind = kind};
    std::copy(lines.begin(), lines.end(), alert.fLines);
    std::copy(buttons.begin(), buttons.end(), alert.fButtons);
    return EngineHost::Current().Alert(alert);
}

bool IsSecure(const std::string& address) {
    return address.starts_with("https://") && address.size() > 8;
}

}  // namespace

AutoUpdater::AutoUpdater(UpdateConfig config, SkipStore store) : fConfig(std::move(config)), fStore(std::move(store)) {}

AutoUpdater::~AutoUpdater() = default;

std::string AutoUpdater::FeedAddress() const {
    // The parameters are appended with "&", so the configured address must already contain a "?"
    // and a first parameter.
    return fConfig.feedAddress + "&l=" + AppLocale() + "&o=" + fConfig.platform + "&p=" + fConfig.productCode +
           "&v=" + fConfig.feedVersion;
}

void AutoUpdater::StartAutoUpdater(bool automatic) {
    if (fConfig.feedAddress.empty() || !automatic) {
        // No request will run to set the flag later, so the check counts as finished at once.
        fFinished = true;
        return;
    }
    Fetch(false);
}

bool AutoUpdater::CheckNow() {
    if (fConfig.feedAddress.empty())
        return false;
    // True means that a check was started or joined, not that it succeeded; its outcome comes
    // later in an alert.
    Fetch(true);
    return true;
}

void AutoUpdater::Fetch(bool asked) {
    // Set before the early return, so that a user who asks during an automatic check gets an
    // answer when that one ends. An automatic check never clears the flag.
    fAsked = fAsked || asked;
    // A check that runs already answers this one too.
    if (fRequest)
        return;
    fFinished = false;
    BackgroundTransfer::Request request;
    request.address = FeedAddress();
    fRequest =
        std::make_unique<BackgroundTransfer>(std::move(request), nullptr, [this](BackgroundTransfer::Result& result) {
            // The body is parsed here to tell an unreadable reply from a valid feed without items,
            // since `ParseFeed` returns an empty list for both.
            const bool read = result.code == 0 && result.status == 200 && nano::json_document().parse(result.body);
            const std::vector<UpdateItem> items = read ? ParseFeed(result.body) : std::vector<UpdateItem>();
            // Read and cleared together, so that a later automatic check is silent again.
            const bool asked = std::exchange(fAsked, false);
            fRequest.reset();
            if (asked && !read)
                Ask(EngineAlert::Kind::Warning,
                    {AppString("/Dialogs/Updates/CheckFailed=The update information could not be retrieved."),
                     AppString("/Dialogs/Updates/TryLater=Check your connection, or try again later.")},
                    {AppString("/Strings/OK=OK")});
            else if (const std::optional<UpdateItem> chosen = ChooseUpdate(items))
                Offer(*chosen);
            else if (asked && std::ranges::none_of(items, [this](const UpdateItem& item) {
                         // `ChooseUpdate` also returns nothing when a newer paid version was
                         // skipped or declined. Saying "up to date" would then be untrue, so the
                         // message needs a feed with no newer version at all.
                         return ParseVersion(item.version) > fConfig.version;
                     }))
                Ask(EngineAlert::Kind::Information,
                    {AppString("/Dialogs/Updates/UpToDate=This application is up to date."),
                     AppString("/Dialogs/Updates/NoNewerVersion=There is no newer version available.")},
                    {AppString("/Strings/OK=OK")});
            fFinished = true;
        });
}

// Reads up to four dot-separated numbers, with 0 for those missing. "2.10" gives {2, 10, 0, 0},
// which compares greater than {2, 9, 5, 0}, and "3.1b2" gives {3, 1, 0, 0}, because a part ends at
// its first non-digit.
std::array<int, 4> AutoUpdater::ParseVersion(const std::string& text) {
    std::array<int, 4> parts{};
    size_t start = 0;
    for (int& part : parts) {
        if (start > text.size())
            break;
        const size_t end = std::min(text.find('.', start), text.size());
        // The limit stops a long number before it overflows: a part below 100000000 can take one
        // more digit and reach 999999999 at most, which fits a 32-bit int.
        for (size_t i = start; i < end && std::isdigit(static_cast<unsigned char>(text[i])) && part < 100000000; ++i)
            part = part * 10 + (text[i] - '0');
        // After the last part this is one past the end of the text, which ends the loop above.
        start = end + 1;
    }
    return parts;
}

std::vector<UpdateItem> AutoUpdater::ParseFeed(const std::string& json) {
    nano::json_document feed;
    std::vector<UpdateItem> items;
    if (!feed.parse(json))
        return items;
    const int count = feed.size("/items");
    for (int i = 0; i < count; ++i) {
        const std::string path = "/items[" + std::to_string(i) + "]";
        items.push_back({feed.get(path + "/version", ""), feed.get(path + "/page", ""),
                         feed.has_object(path + "/paidUpdate", true)});
    }
    return items;
}

std::optional<UpdateItem> AutoUpdater::ChooseUpdate(const std::vector<UpdateItem>& items) {
    // The feed's order decides: the first newer free version is returned at once, but a paid one
    // listed before it is asked about first.
    for (const UpdateItem& item : items) {
        if (ParseVersion(item.version) <= fConfig.version)
            continue;
        if (!item.paid)
            return item;
        // The skipped version is matched by its exact text, as saved below, not by its parsed
        // numbers.
        if (fStore.load && fStore.load() == item.version)
            continue;
        const int answer =
            Ask(EngineAlert::Kind::Question,
                {AppString("/Dialogs/Updates/ThereIsANewPaidUpdateAvailable=There is a new paid upgrade available for "
                           "this application."),
                 AppString("/Dialogs/Updates/WouldYouLikeMoreInfo=Would you like to see more information about this "
                           "update on the web?")},
                {AppString("/Dialogs/Updates/LearnMore=Learn More"),
                 AppString("/Dialogs/Updates/RemindMeLater=Remind Me Later"),
                 AppString("/Dialogs/Updates/SkipThisVersion=Skip Version")});
        // Learn More ends the search even when the address is not https and no page opens.
        if (answer == kLearnMore) {
            if (const std::string page = fConfig.supportAddress + "&f=upgradeinfo"; IsSecure(page))
                OpenInBrowser(page);
            return std::nullopt;
        }
        // Remind Me Later saves nothing, so the same version is asked about at the next check.
        // After either answer the loop goes on, and a later entry may still be offered.
        if (answer == kSkipVersion && fStore.save)
            fStore.save(item.version);
    }
    return std::nullopt;
}

void AutoUpdater::Offer(const UpdateItem& item) {
    QK_String line = AppString("/Dialogs/Updates/NewVersion=Version ");
    line += item.version.c_str();
    line += AppString("/Dialogs/Updates/IsAvailable= is available.");
    // Only a page is ever opened: the user downloads and installs by hand.
    if (!IsSecure(item.page)) {
        Ask(EngineAlert::Kind::Information,
            {AppString("/Dialogs/Updates/NewVersionAvailable=A new version of this application is available."), line},
            {AppString("/Strings/OK=OK")});
        return;
    }
    if (Ask(EngineAlert::Kind::Information,
            {AppString("/Dialogs/Updates/NewVersionAvailable=A new version of this application is available."), line},
            {AppString("/Dialogs/Updates/ShowPage=Show Page"),
             AppString("/Dialogs/Updates/RemindMeLater=Remind Me Later")}) == kShowPage)
        OpenInBrowser(item.page);
}
