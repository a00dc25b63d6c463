/*
 * Runs windows modally, and delivers timers and posted messages to their handlers. DoModal keeps a
 * ModalRun on its stack, points fModalRun at it and blocks in its loop; EndModal writes the result
 * there and stops the loop, after which DoModal closes the window and returns. Timers are entries
 * in fTimers, found again by id at each tick. Windows, owners and targets can disappear while a
 * loop runs, so they are held by weak pointers.
 */
#include <algorithm>
#include <utility>

#include "base/message/qk_message.h"
#include "base/thread/main_thread.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_wnd.h"
#include "platform/event_loop.h"
#include "platform/native_window.h"
#include "platform/timer_source.h"

/// Lives in DoModal, as the window may be deleted before that returns.
struct QK_Wnd::ModalRun {
    EventLoop loop;
    int result = 0;
    bool closeAfterwards = true;
    /// The owner's close box was clicked while this ran; the owner closes when the run is over.
    bool closeOwnerAfterwards = false;
};

bool QK_Wnd::IsAnyRunningModal() {
    return std::ranges::any_of(AllWindows(), &QK_Wnd::IsRunningModal);
}

// The result tells QKi_ContentView::MouseDown that the press was used up by ending a run, and must
// not reach the pressed window.
bool QK_Wnd::EndModalsForPressIn(const QK_Wnd& pressed) {
    bool ended = false;
    // Ending a run may close windows, so the list is copied first.
    const std::vector<QK_Wnd*> windows = AllWindows();
    for (QK_Wnd* window : windows) {
        if (window != &pressed && window->fEndedByPressesElsewhere && window->IsRunningModal() &&
            window->ContinueModal()) {
            window->EndModal(MSG_OK);
            ended = true;
        }
    }
    return ended;
}

bool QK_Wnd::EndModalsForCloseOf(QK_Wnd& closing) {
    bool ended = false;
    for (QK_Wnd* window : AllWindows()) {
        if (window->fOwner == &closing && window->fEndedByPressesElsewhere && window->IsRunningModal() &&
            window->ContinueModal()) {
            window->fModalRun->closeOwnerAfterwards = true;
            window->EndModal(MSG_OK);
            ended = true;
        }
    }
    return ended;
}

int QK_Wnd::DoModal(bool) {
    if (fModalRun)
        return 0;
    ModalRun run;
    // Points into this call's stack, so it is cleared below as soon as the loop is over, provided
    // the window still exists.
    fModalRun = &run;
    fModalEnded = false;
    const WeakPtr<QK_Wnd> self = this;
    const WeakPtr<QK_Wnd> owner = fOwner;
    if (owner)
        owner->ModalLock();
    {
        const EventScope waiting(nullptr);
        const LockRelease ownerUnlocked(owner);
        // A run that ends on a press elsewhere is not made modal natively, because it depends on
        // other windows getting their presses.
        fNative->SetModal(!fEndedByPressesElsewhere);
        Show();
        run.loop.Run();
    }
    if (owner)
        owner->ModalUnlock();

    if (self) {
        fModalRun = nullptr;
        if (run.closeAfterwards)
            CloseWindow();
    }
    // Tested again, as CloseWindow may have deleted the window.
    if (self && !fEndedByPressesElsewhere)
        fNative->SetModal(false);
    // Only now: the close may ask to save, and the owner no longer waits for this window.
    if (run.closeOwnerAfterwards && owner && !owner->IsModalLocked())
        owner->CloseWindow();
    return run.result;
}

// Only the first call in a run counts; later ones leave its result alone. DoModal resets
// fModalEnded, so a call made before the run does not end it.
void QK_Wnd::EndModal(int result, bool closeAfterwards, bool) {
    if (std::exchange(fModalEnded, true) || !fModalRun)
        return;
    fModalRun->result = result;
    fModalRun->closeAfterwards = closeAfterwards;
    StopModalLoop();
}

void QK_Wnd::StopModalLoop() {
    if (fModalRun)
        fModalRun->loop.Stop();
}

void QK_Wnd::ModalUnlock() {
    fModalLockCount = std::max(0, fModalLockCount - 1);
}

unsigned QK_Wnd::SetTimer(float seconds, QK_Handler* target, int what) {
    // Ids start at 1, as 0 reports failure. With timers 2 and 3 left after 1 was killed, the size
    // gives 3, which is taken, so the new id is the largest plus one, 4.
    auto id = static_cast<unsigned>(fTimers.size() + 1);
    if (std::ranges::find(fTimers, id, &Timer::id) != fTimers.end())
        id = std::ranges::max(fTimers, {}, &Timer::id).id + 1;

    // A view or layer that is deleted takes its timers with it.
    auto* watchable = dynamic_cast<Watchable*>(target);
    // An empty weak pointer could mean a deleted target or one that was never Watchable. The
    // watched flag tells them apart, so only the first kills its timer.
    const auto tick = [this, id, watched = watchable != nullptr, alive = WeakPtr<Watchable>(watchable)] {
        const EventScope scope(this);
        if (watched && !alive)
            KillTimer(id);
        else
            OnTimer(id);
    };
    TimerSource& source = TimerSource::Current();
    const int sourceID = target ? source.Start(seconds, tick) : 0;
    if (sourceID == 0)
        return 0;
    // The source is stored with the timer because KillTimer must stop it where it was started.
    fTimers.push_back({id, target, what, &source, sourceID});
    return id;
}

void QK_Wnd::KillTimer(unsigned id) {
    const auto timer = std::ranges::find(fTimers, id, &Timer::id);
    if (timer == fTimers.end())
        return;
    timer->source->Stop(timer->sourceID);
    fTimers.erase(timer);
}

void QK_Wnd::OnTimer(unsigned id) {
    if (const auto timer = std::ranges::find(fTimers, id, &Timer::id); timer != fTimers.end())
        timer->target->SendMessage(timer->what);
}

void QK_Wnd::PostMessageToQueue(QK_Message* message, bool wait) {
    // Takes ownership of the message, which goes with the last copy of this function, even if the
    // window is deleted before delivery.
    const auto deliver = [self = WeakPtr<QK_Wnd>(this), owned = std::shared_ptr<QK_Message>(message)] {
        if (!self || !owned)
            return;
        // A poster may hold the lock while it waits for this delivery.
        const EventScope scope(self, EventScope::kUnlocked);
        auto* handler = static_cast<QK_Handler*>(owned->GetPtr("handler"));
        (handler ? handler : self.Get())->SendMessage(owned.get());
    };
    if (wait)
        RunOnMainThread(deliver);
    else
        PostToMainThread(deliver);
}
