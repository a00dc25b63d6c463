#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/portable/support/stand_in_server.h"
#include "tests/support/temp_dir.h"

/// The stand-in of every outside service that publishing talks to, on a free port of 127.0.0.1, over https with an
/// authority of its own that the program is told to trust, or over plain http. What it receives is logged, and what
/// uploads bring is kept in `Saved()`.
class Services {
public:
    /// `options` are pairs of the stand-in's option names, without "--", and values.
    explicit Services(std::vector<std::string> options = {}, bool secure = true);
    ~Services();

    int Port() const { return fServer->Port(); }
    /// "https://127.0.0.1:PORT" (or http) followed by the path.
    std::string Url(const std::string& path = "") const { return fServer->Url(path, fSecure); }
    std::vector<std::string> Requests() const { return fServer->Requests(); }
    /// The folder of what uploads brought: "zipfile", "thumbnail", "fields.json" and so on.
    std::string Saved(const std::string& name) const { return fFolder.Path("saved/" + name); }
    const TempDir& Folder() const { return fFolder; }
    const std::string& Authority() const { return fAuthority; }

private:
    TempDir fFolder;
    bool fSecure;
    std::string fAuthority;
    std::unique_ptr<StandInServer> fServer;
};

/// The address of a port on 127.0.0.1 where nothing listens.
std::string RefusingAddress();

/// While it lives, the program's browser is the tests' script, which fetches what it is given; each address is also
/// logged, for `Opened`.
class TestBrowser {
public:
    explicit TestBrowser(bool idle = false, const std::string& authority = "");
    ~TestBrowser();
    std::vector<std::string> Opened() const;

private:
    TempDir fFolder;
};

/// The road that a request log shows: each line without its body's length, with the values that change from run to run
/// (the sign-in's state and challenge, the loopback address, a movie's title and description) as "*", without the
/// update check of a launch and the browser's own visit to the sign-in page, and with a poll repeated as one line.
std::vector<std::string> RoadOf(const std::vector<std::string>& lines);
/// The request log of the stand-in kept from a run of the program in its window, in
/// tests/publish/support/real_window.
std::vector<std::string> RealWindowLog(const std::string& name);

/// Runs what other threads queue for the main thread until `done` holds, or a minute has passed. False then.
bool ServeMainThreadUntil(const std::function<bool()>& done);
