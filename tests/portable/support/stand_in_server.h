#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// A stand-in server that a test runs on a free port of 127.0.0.1: a script that takes the path of its log first,
/// prints its port on its first line of output and logs each request it gets as one line of the log.
class StandInServer {
public:
    /// Runs `python3 script LOG arguments...`. `Port()` is 0 when it did not start.
    StandInServer(const std::string& script, const std::vector<std::string>& arguments = {});
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    int Port() const { return fPort; }

    /// "http://127.0.0.1:PORT" followed by the path, or with "https" when `secure`.
    std::string Url(const std::string& path, bool secure = false) const;

    /// The request lines logged so far.
    std::vector<std::string> Requests() const;

private:
    pid_t fChild = -1;
    int fPort = 0;
    std::string fLog;
};

/// A certificate authority and a certificate for 127.0.0.1 that it signed, made with openssl in `folder`.
struct TestCertificates {
    std::string authority;  ///< the authority's certificate
    std::string certificate;
    std::string key;
};

/// Empty paths when openssl failed.
TestCertificates MakeTestCertificates(const std::string& folder);
