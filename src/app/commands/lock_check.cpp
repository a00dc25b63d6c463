/*
 * Reports whether a layer is locked and, on request, tells the user the reason. The subject of the
 * last alert is kept between calls, so repeated attempts on it beep and do not open the alert
 * again.
 */
#include "app/commands/lock_check.h"

#include <utility>

#include "base/text/app_strings.h"
#include "base/thread/qk_thread.h"
#include "engine/engine_host.h"
#include "engine/story/layer_lock.h"

namespace {

/// Only ever compared, so it may outlive its layer.
const VexoLayer* gLastAlerted = nullptr;

}  // namespace

bool CheckIfLocked(const VexoLayer* layer, bool alert) {
    const LayerLock lock = LockOn(layer);
    if (!lock) {
        // Finding an unlocked layer, even without `alert`, clears the memory, so the next locked
        // one gets the full alert.
        gLastAlerted = nullptr;
        return false;
    }
    if (!alert)
        return true;

    if (std::exchange(gLastAlerted, lock.fSubject) == lock.fSubject) {
        QK_Beep();
    } else {
        EngineAlert warning{.fLines = {AppString(lock.fReason)}, .fButtons = {AppString("/Strings/OK=OK")}};
        EngineHost::Current().Alert(warning);
    }
    return true;
}
