#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/engine_host.h"

/// While it lives, alerts take their answers from a script, and the second button without one. Their first lines are
/// kept.
class AnsweredAlerts : public EngineHost {
public:
    int Alert(EngineAlert& alert) override {
        fAlerts.push_back(alert.fLines[0]);
        if (fAnswers.empty())
            return 1;
        const int answer = fAnswers.front();
        fAnswers.pop_front();
        return answer;
    }

    std::deque<int> fAnswers;
    std::vector<std::string> fAlerts;

private:
    ScopedEngineHost fCurrent{*this};
};
