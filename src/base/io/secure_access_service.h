#pragma once

#include <string>

class QK_Path;

/// Makes and redeems the bookmarks by which a sandboxed program gets back to a user's file. There is no sandbox here:
/// no bookmark is ever made, and every one that was stored is honoured.
class QKSecureAccess {
public:
    bool SecurityInfoForPath(const QK_Path& /*path*/, const QK_Path* /*documentPath*/, std::string* /*bookmark*/,
                             bool /*readOnly*/) {
        return false;
    }
    bool LoadSecureResource(std::string* /*bookmark*/, bool /*readOnly*/, QK_Path& /*path*/,
                            const QK_Path* /*documentPath*/) {
        return true;
    }
    bool StartUsingSecureResource(std::string* /*bookmark*/, bool /*readOnly*/, QK_Path& /*path*/,
                                  const QK_Path* /*documentPath*/) {
        return true;
    }
    void StopUsingSecureResource(const std::string& /*bookmark*/, const QK_Path* /*documentPath*/) {}
};

/// The way to the one bookmark service.
class QK_SecureAccessHelper {
public:
    static QKSecureAccess* Instance() {
        static QKSecureAccess service;
        return &service;
    }

    static bool SecurityInfoForPath(auto&&... arguments) { return Instance()->SecurityInfoForPath(arguments...); }
    static bool LoadSecureResource(auto&&... arguments) { return Instance()->LoadSecureResource(arguments...); }
    static bool StartUsingSecureResource(auto&&... arguments) {
        return Instance()->StartUsingSecureResource(arguments...);
    }
    static void StopUsingSecureResource(auto&&... arguments) { Instance()->StopUsingSecureResource(arguments...); }
};
