#pragma once

#include "base/text/ascii.h"
#include "base/text/qk_string.h"
#include "base/thread/qk_stopwatch.h"

/// Gathers the keys that are typed to find a line of a list. A pause starts afresh.
class TypeAhead {
public:
    void Add(int key) {
        if (fSinceLastKey.ElapsedTime() > kPauseSeconds)
            fTyped = "";
        fTyped += static_cast<char>(key);
        fSinceLastKey.Start();
    }

    /// Whether the line begins with what has been typed, in any case.
    bool Matches(const QK_String& line) const {
        return !fTyped.IsEmpty() && EqualsIgnoringCase(line.View().substr(0, fTyped.View().size()), fTyped.View());
    }

private:
    static constexpr float kPauseSeconds = 1;

    QK_String fTyped;
    QK_Stopwatch fSinceLastKey;
};
