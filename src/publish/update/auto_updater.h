#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BackgroundTransfer;

/// Where and for what the program asks about updates.
struct UpdateConfig {
    std::string feedAddress;  ///< with its first query parameter; empty: never ask
    std::string productCode;
    std::string supportAddress;  ///< with a query; "&f=upgradeinfo" is added for the paid upgrade's page
    std::string platform;
    std::string feedVersion = "1";
    std::array<int, 4> version{};  ///< major, minor, patch, build
};

/// One entry of the update feed, a JSON text: {"items": [{"version": "1.3.1", "page": "https://...",
/// "paidUpdate": true}, ...]}.
struct UpdateItem {
    std::string version;
    std::string page;
    bool paid = false;  ///< the entry has "paidUpdate", whatever its value
};

/// Looks for a newer version at launch, when the user lets it, and whenever the user asks: the feed is fetched on a
/// worker, and the first newer entry is offered on the main thread. A paid upgrade is announced with an alert of its
/// own, and may be skipped for good. Nothing is ever downloaded or run; only an https page is opened in the browser.
class AutoUpdater {
public:
    /// Where "SkipPaidUpgradeVersion" lives.
    struct SkipStore {
        std::function<std::string()> load;
        std::function<void(const std::string&)> save;
    };

    AutoUpdater(UpdateConfig config, SkipStore store);
    ~AutoUpdater();

    /// Looks once now when `automatic` holds and there is a feed address; otherwise the updater waits to be asked.
    void StartAutoUpdater(bool automatic = true);
    /// The user's own check: one request, and the answer is shown whatever it is, also when there is no newer version
    /// or the feed cannot be read. False, sending nothing, without a feed address.
    bool CheckNow();
    /// True once the feed's answer has been handled, or at once when there is nothing to look for.
    bool Finished() const { return fFinished; }

    std::string FeedAddress() const;
    /// "1.4b2" is 1.4.0.0; a part without leading digits is 0.
    static std::array<int, 4> ParseVersion(const std::string& text);
    static std::vector<UpdateItem> ParseFeed(const std::string& json);
    /// The entry to offer, after the alerts of the paid ones; none when every entry is passed over.
    std::optional<UpdateItem> ChooseUpdate(const std::vector<UpdateItem>& items);

private:
    void Fetch(bool asked);
    void Offer(const UpdateItem& item);

    UpdateConfig fConfig;
    SkipStore fStore;
    std::unique_ptr<BackgroundTransfer> fRequest;
    bool fFinished = false;
    bool fAsked = false;  ///< the user waits for the running request's answer
};
