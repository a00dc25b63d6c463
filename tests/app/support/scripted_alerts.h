#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_host.h"

/// While it lives, the alerts of the engine and the shell do not show. Each takes the next answer, and without one the
/// last button. `Base` is the host that does everything else.
template <class Base = EngineHost>
class ScriptedAlerts : public Base {
public:
    int Alert(EngineAlert& alert) override {
        // Taken as the alert opens, as a real one takes them: what the lines point to may be reused meanwhile.
        fHeadlines.push_back(alert.fLines[0]);
        fLastLines.clear();
        for (const char* line : alert.fLines) {
            if (line)
                fLastLines.emplace_back(line);
        }
        if (fWhileShown)
            std::exchange(fWhileShown, {})();
        if (fAnswers.empty())
            return EngineHost::Alert(alert);
        const auto [answer, checked] = fAnswers.front();
        fAnswers.pop_front();
        if (checked)
            alert.fChecked = true;
        return answer;
    }
    bool ReadCredential(const char*, QK_String&) override { return false; }
    bool WriteCredential(const char*, const char*) override { return false; }

    /// With `checked`, the alert's check box is ticked too, when it has one.
    void WillPress(int button, bool checked = false) { fAnswers.emplace_back(button, checked); }
    /// Done once, while the next alert is open.
    std::function<void()> fWhileShown;
    /// The first lines of the alerts since the last call.
    std::vector<std::string> Take() { return std::exchange(fHeadlines, {}); }
    /// Every line of the latest alert.
    const std::vector<std::string>& LastLines() const { return fLastLines; }

private:
    std::deque<std::pair<int, bool>> fAnswers;
    std::vector<std::string> fHeadlines;
    std::vector<std::string> fLastLines;
    ScopedEngineHost fCurrent{*this};
};
