/*
 * Wraps a libcurl share object for several handles. The library calls `Lock` and `Unlock` around
 * its use of shared data; the user data leads these static callbacks back to the session, where
 * the kind of data picks the mutex.
 */
#include "publish/http/http_session.h"

QK_HTTPSession::QK_HTTPSession() {
    fShare = curl_share_init();
    if (!fShare)
        return;
    curl_share_setopt(fShare, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(fShare, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(fShare, CURLSHOPT_USERDATA, this);
    for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
        curl_share_setopt(fShare, CURLSHOPT_SHARE, data);
}

QK_HTTPSession::~QK_HTTPSession() {
    // Cleanup may still call the lock callbacks; the mutexes, being members, outlive this body.
    if (fShare)
        curl_share_cleanup(fShare);
}

void QK_HTTPSession::Lock(CURL*, curl_lock_data data, curl_lock_access, void* session) {
    static_cast<QK_HTTPSession*>(session)->fLocks[data].lock();
}

void QK_HTTPSession::Unlock(CURL*, curl_lock_data data, void* session) {
    static_cast<QK_HTTPSession*>(session)->fLocks[data].unlock();
}
