// Seeds of the readers of what the portal, the update feed and the browser send back, as their tests write them.

#include "fuzz/seeds/seed_maker.h"

namespace {

void PortalReplies(const SeedFolder& seeds) {
    seeds.Add("signed_in.json", R"({"result":true,"user_id":1234,"access_token":"a1b2c3"})");
    seeds.Add("submitted.json", R"({"submissionId":"77","nested":{"list":[1,2.5,"x",null,false]}})");
    seeds.Add("address.txt", "  https://portal.invalid/api\n");
}

void UpdateFeeds(const SeedFolder& seeds) {
    seeds.Add("feed.json", R"({"items": [{"version": "1.3.1", "page": "https://updates.invalid/1.3.1"},
        {"version": "2.0b2", "page": "https://updates.invalid/2.0", "paidUpdate": true}]})");
}

void LoopbackQueries(const SeedFolder& seeds) {
    seeds.Add("signed_in.txt", "state=Xy9&code=4%2F0Ab%20c+d&scope=a%3Ab");
    seeds.Add("refused.txt", "error=access_denied&state=Xy9&&=&x");
}

const SeedRegistration kSeeds[] = {
    {"portal_reply", PortalReplies},
    {"update_feed", UpdateFeeds},
    {"loopback_query", LoopbackQueries},
};

}  // namespace
