// Seeds of the content library: maps that the library wrote, one with a folder key that needs repair; and requests
// of the library page to its server, with the stand-ins of the library_request target for the server's address, its
// token and the folder of the listed files.

#include "fuzz/seeds/seed_maker.h"
#include "library/library_map.h"
#include "tests/support/temp_dir.h"

namespace {

void LibraryMaps(const SeedFolder& seeds) {
    const TempDir folder;
    const std::string path = folder.Path("LibraryMap.txt");
    LibraryMap map(path, "My Library");
    // The folder is new, so the map loads from a path where no file exists yet.
    map.Load();
    // AddFolder returns the new folder's key, which is the parent for what goes inside it, so
    // outer folders must be added first.
    const std::string props = map.AddFolder("My Library", "Props");
    const std::string trees = map.AddFolder(props, "Trees");
    map.AddFolder("My Library", "Sets");
    map.AddFile(trees, folder.Path("oak.png"), true);
    map.AddFile(props, folder.Path("chair.plix"), true);
    seeds.AddFile("library.txt", path);
    std::string text = ReadWholeFile(path);
    // Only the first occurrence is replaced, which leaves the key at odds with the rest of the
    // map. If the key is not found, this seed equals library.txt.
    const size_t key = text.find("My Library/Props/Trees");
    if (key != std::string::npos)
        text.replace(key, std::string_view("My Library/Props/Trees").size(), "Elsewhere/Trees");
    seeds.Add("misplaced.txt", text);
}

std::string Get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: @HOST@\r\nCookie: libraryToken=@TOKEN@\r\n\r\n";
}

std::string Post(const std::string& form) {
    // The length is counted from the form, so header and body agree: "op=longPoll" gives 11.
    // Callers must pass the form already percent-encoded.
    return "POST /apps/qks/api.py HTTP/1.1\r\nHost: @HOST@\r\nCookie: libraryToken=@TOKEN@\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form;
}

void LibraryRequests(const SeedFolder& seeds) {
    // Written out in full because the token travels in the query here, while Get would send it as
    // a cookie.
    seeds.Add("page.txt",
              "GET /Dojo_1.9.1/ContentLibrary/ContentLibrary.html?token=@TOKEN@ HTTP/1.1\r\n"
              "Host: @HOST@\r\n\r\n");
    seeds.Add("config.txt", Get("/apps/qks/api.py?op=appConfig"));
    // This request writes the space as a plus sign and the next one as %20, so both spellings are
    // among the seeds.
    seeds.Add("folder.txt", Get("/apps/qks/api.py?op=scanFolder&id=My+Library%2FProps"));
    seeds.Add("project.txt", Get("/apps/qks/api.py?op=scanFolder&id=Current%20Project%2FScene%201"));
    seeds.Add("asset.txt", Get("/assets/addButtonImage.png"));
    seeds.Add("thumbnail.txt", Get("/virtualContent@FILES@/oak.png"));
    // Decoded, the id is a quoted folder key, two colons and a file path.
    seeds.Add("item.txt", Post("op=queryItemOps&id=%22My%20Library%2FProps%22%3A%3A@FILES@%2Foak.png"));
    seeds.Add("move.txt", Post("op=moveItemsToFolder&folderId=My%20Library&id=My%20Library%2FProps%2FTrees"));
    seeds.Add("search.txt", Post("op=search&key=oak%20TONE"));
    seeds.Add("params.txt", Post("op=filterSearchParams&params=%3Clabel%3ESoftware%3C%2Flabel%3E%0A%3Cvalues%2F%3E"));
    seeds.Add("state.txt", Post("op=writeXMLDocument&file=LibraryState.xml&xml=%3Cstate%20open%3D%221%22%2F%3E"));
    seeds.Add("poll.txt", Post("op=longPoll"));
    seeds.Add("drag.txt", Post("op=itemDragEnd&x=500&y=20"));
    // Get would add the expected host and the token; this request has a foreign host and no token.
    seeds.Add("stranger.txt", "GET /apps/qks/api.py?op=appConfig HTTP/1.1\r\nHost: elsewhere.invalid\r\n\r\n");
}

const SeedRegistration kSeeds[] = {
    {"library_map", LibraryMaps},
    {"library_request", LibraryRequests},
};

}  // namespace
