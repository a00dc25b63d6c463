#pragma once

#include <curl/curl.h>

#include <mutex>

/// Lets the requests of one job share their connections, TLS sessions and name lookups: a sign-in, its series list
/// and the upload then go over one connection to the portal, with one handshake. It must outlive every request that
/// joins it.
class QK_HTTPSession {
public:
    QK_HTTPSession();
    ~QK_HTTPSession();
    QK_HTTPSession(const QK_HTTPSession&) = delete;
    QK_HTTPSession& operator=(const QK_HTTPSession&) = delete;

    /// Null when the transfer library could not make one; requests then connect each on their own.
    CURLSH* Handle() const { return fShare; }

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* session);
    static void Unlock(CURL*, curl_lock_data data, void* session);

    CURLSH* fShare = nullptr;
    std::mutex fLocks[CURL_LOCK_DATA_LAST];  ///< One for each kind of shared data.
};
