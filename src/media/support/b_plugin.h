#pragma once

#include "media/support/b_string.h"

/// How a module or a plug-in describes itself.
struct BPluginInfo {
    BString name;
    BString maker;
    BString description;
    long version = 0;  ///< The host takes only those from 1 on.
    long revision = 0;
};

/// The base of the objects that a module registers.
class BPlugin {
public:
    /// The module deletes the plug-in when it goes.
    static constexpr long kOwnedByModule = 1;

    BPlugin(const char* name, const char* maker, const char* description, long version, long revision, long kind,
            long flags)
        : fInfo{name, maker, description, version, revision}, fKind(kind), fFlags(flags) {}
    virtual ~BPlugin() = default;

    const BPluginInfo& Info() const { return fInfo; }
    long Kind() const { return fKind; }
    long Flags() const { return fFlags; }

private:
    BPluginInfo fInfo;
    long fKind;
    long fFlags;
};
