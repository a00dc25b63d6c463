// Seeds of the readers of what the portal, the update feed, the video services and the browser send back, and of what
// proxy configuration scripts answer, as their tests write them.

#include "fuzz/seeds/seed_maker.h"

namespace {

void PortalReplies(const SeedFolder& seeds) {
    seeds.Add("signed_in.json", R"({"result":true,"user_id":1234,"access_token":"a1b2c3"})");
    seeds.Add("submitted.json", R"({"submissionId":"77","nested":{"list":[1,2.5,"x",null,false]}})");
    // The spaces before the address and the line feed after it make the reader deal with white
    // space around its answer.
    seeds.Add("address.txt", "  https://portal.invalid/api\n");
}

void UpdateFeeds(const SeedFolder& seeds) {
    // Only the second item has paidUpdate, and its version holds a letter, so one feed covers a
    // field both absent and present.
    seeds.Add("feed.json", R"({"items": [{"version": "1.3.1", "page": "https://updates.invalid/1.3.1"},
        {"version": "2.0b2", "page": "https://updates.invalid/2.0", "paidUpdate": true}]})");
}

void LoopbackQueries(const SeedFolder& seeds) {
    // The code mixes percent escapes, such as %2F for a slash, with a bare plus sign.
    seeds.Add("signed_in.txt", "state=Xy9&code=4%2F0Ab%20c+d&scope=a%3Ab");
    // The tail holds an empty pair, a pair with neither name nor value, and a name without an
    // equals sign.
    seeds.Add("refused.txt", "error=access_denied&state=Xy9&&=&x");
}

/// A status line, then the body.
void UploadReplies(const SeedFolder& seeds) {
    seeds.Add("signed_in.txt", "HTTP/1.1 200 OK\n{\"status\": \"authenticated\", \"accessToken\": \"fb token&1\"}");
    seeds.Add("rejected.txt", "HTTP/1.1 200 OK\n{\"status\": \"rejected\", \"reason\": \"The user said no\"}");
    seeds.Add("pending.txt", "HTTP/1.1 200 OK\n{\"status\": \"pending\"}");
    seeds.Add("token.txt",
              "HTTP/1.1 200 OK\n{\"access_token\": \"ya29.a\", \"refresh_token\": \"1//r\", \"expires_in\": 3599}");
    seeds.Add("refused.txt",
              "HTTP/1.1 400 Bad Request\n{\"error\": \"invalid_grant\", \"error_description\": \"Bad Request\"}");
    seeds.Add("failed.txt", "HTTP/1.1 403 Forbidden\n{\"error\": {\"code\": 403, \"message\": \"Bad video\"}}");
    seeds.Add("uploaded.txt", "HTTP/1.1 201 Created\n{\"id\": \"1234\"}");
    // The body is not JSON, as when a gateway answers in place of the service.
    seeds.Add("page.txt", "HTTP/1.1 502 Bad Gateway\n<html>");
}

void ProxyAnswers(const SeedFolder& seeds) {
    seeds.Add("proxies.txt", "PROXY one:3128; HTTPS two:8443; SOCKS three:1080; DIRECT");
    // Lower case, stray spaces, an IPv6 address in brackets, a missing port, an empty entry, and
    // port 70000, above the highest, 65535.
    seeds.Add("loose.txt", " proxy  [::1]:8080 ;HTTPS two;; PROXY three:70000");
}

// Two makers here use the name signed_in.txt; they do not collide, since each target has its own
// folder.
const SeedRegistration kSeeds[] = {
    {"upload_reply", UploadReplies}, {"proxy_answer", ProxyAnswers},      {"portal_reply", PortalReplies},
    {"update_feed", UpdateFeeds},    {"loopback_query", LoopbackQueries},
};

}  // namespace
