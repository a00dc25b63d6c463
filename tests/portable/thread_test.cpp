/*
 * Checks events, semaphores, threads, named events, timers and calendar conversion through their
 * visible results. The timer tests share a Calls record between the test's thread and the timer's:
 * callbacks change its atomics first and then set an event, so a test that wakes from the event
 * sees the new values. A timer must be destroyed before the events its callbacks set, and the
 * Timers fixture keeps that order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "portable/pico/pico_calendar.h"
#include "portable/pico/pico_thread.h"
#include "portable/pico/pico_timer.h"

namespace {

TEST(Threads, EventsResetThemselvesOrStaySet) {
    pico_event automatic, manual;
    // The flag chooses automatic reset: one successful wait uses up the set, while the other event
    // stays set until it is reset.
    pico_event_create(&automatic, true);
    pico_event_create(&manual, false);
    EXPECT_FALSE(pico_event_wait_time(&automatic, 0));
    pico_event_set(&automatic);
    EXPECT_TRUE(pico_event_wait_time(&automatic, 0));
    EXPECT_FALSE(pico_event_wait_time(&automatic, 0));
    pico_event_set(&manual);
    EXPECT_TRUE(pico_event_wait_time(&manual, 0));
    EXPECT_TRUE(pico_event_wait_time(&manual, 0));
    pico_event_reset(&manual);
    EXPECT_FALSE(pico_event_wait_time(&manual, 10));

    // It makes no difference whether the set comes before or after the wait begins, as the event
    // remembers it.
    std::thread setter([&] { pico_event_set(&automatic); });
    pico_event_wait(&automatic);
    setter.join();
    pico_event_destroy(&automatic);
    pico_event_destroy(&manual);
}

TEST(Threads, SemaphoreStopsAtItsCeiling) {
    pico_semaphore s;
    pico_semaphore_create(&s, 1, 1);
    // The count starts at its maximum of 1, so another set is refused until a wait has taken it
    // down to 0.
    EXPECT_FALSE(pico_semaphore_set(&s));
    EXPECT_TRUE(pico_semaphore_wait_time(&s, 0));
    EXPECT_FALSE(pico_semaphore_wait_time(&s, 0));
    EXPECT_TRUE(pico_semaphore_set(&s));
    pico_semaphore_wait(&s);
    pico_semaphore_destroy(&s);
    // A start value above the maximum aborts the process, so the call runs in a child and its
    // message is matched.
    EXPECT_DEATH(pico_semaphore_create(&s, 2, 1), "value <= max");
}

TEST(Threads, ThreadRunsItsTargetAndHasANumber) {
    pico_thread first, second;
    pico_thread_create(&first);
    pico_thread_create(&second);
    EXPECT_EQ(pico_thread_id_get(&second), pico_thread_id_get(&first) + 1);
    std::atomic<int> runs = 0;
    auto target = [](void* count) -> void* {
        ++*static_cast<std::atomic<int>*>(count);
        return nullptr;
    };
    for (int i = 0; i < 2; ++i) {  // a record runs again once its thread is joined
        ASSERT_TRUE(pico_thread_start(&first, target, &runs));
        pico_thread_join(&first);
        EXPECT_FALSE(pico_thread_is_running(&first));
    }
    EXPECT_EQ(runs, 2);

    // A thread runs until its target returns, joined or not.
    pico_event go;
    pico_event_create(&go, false);
    auto waiting = [](void* event) -> void* {
        pico_event_wait(static_cast<pico_event*>(event));
        return nullptr;
    };
    ASSERT_TRUE(pico_thread_start(&first, waiting, &go));
    EXPECT_TRUE(pico_thread_is_running(&first));
    pico_event_set(&go);
    // Polls for up to 10000 short sleeps rather than joining, because the point is that the
    // running state ends without a join.
    for (int i = 0; i < 10000 && pico_thread_is_running(&first); ++i)
        pico_sleep(1);
    EXPECT_FALSE(pico_thread_is_running(&first));
    pico_thread_join(&first);
    pico_event_destroy(&go);

    // The expected values fit steps of 8 from 15 up to 47, with -2 as the lowest level: -1 gives
    // 15 + 8 = 23, 0 gives 15 + 16 = 31 and 2 gives 15 + 32 = 47.
    EXPECT_EQ(pico_thread_native_priority(2, 15, 47), 47);
    EXPECT_EQ(pico_thread_native_priority(-1, 15, 47), 23);
    EXPECT_EQ(pico_thread_native_priority(0, 15, 47), 31);
    pico_thread_destroy(&first);
    pico_thread_destroy(&second);
}

TEST(Threads, NamedEventIsSeenByName) {
    // The process id keeps test runs at the same time from seeing each other's event.
    const std::string name = "panelvia-test-" + std::to_string(pico_process_id());
    EXPECT_FALSE(pico_global_event_exists(name.c_str()));
    EXPECT_FALSE(pico_global_event_exists(name.c_str()));  // the first look left no name behind
    pico_global_event ge;
    ASSERT_TRUE(pico_global_event_create(&ge, name.c_str()));
    EXPECT_TRUE(pico_global_event_exists(name.c_str()));
    EXPECT_FALSE(pico_global_event_try_wait(&ge));
    pico_global_event_set(&ge);
    EXPECT_TRUE(pico_global_event_try_wait(&ge));
    pico_global_event_destroy(&ge);
    EXPECT_FALSE(pico_global_event_exists(name.c_str()));
}

// What the callbacks and the test's thread share.
struct Calls {
    std::atomic<int> count = 0;
    pico_event called;
    pico_event restarted;  // apart from `called`, which a stopped run may still set
    pico_timer* timer = nullptr;
    // Starts as true, so that only a refused start can turn it into the false the test expects.
    std::atomic<bool> restart_answer = true;
};

// Adds the value given at the start rather than 1, so a test can tell by the sum which run made a
// call.
void Count(void* user, std::uint32_t value) {
    auto* calls = static_cast<Calls*>(user);
    calls->count += int(value);
    pico_event_set(&calls->called);
}

// Runs on the timer's thread and tries to start the very timer that is calling it.
void TryRestart(void* user, std::uint32_t) {
    auto* calls = static_cast<Calls*>(user);
    calls->restart_answer = pico_timer_start(calls->timer, 0, 0, 1, Count, user);
    pico_event_set(&calls->restarted);
}

class Timers : public testing::Test {
protected:
    Timers() {
        pico_event_create(&fCalls.called, true);
        pico_event_create(&fCalls.restarted, true);
        fCalls.timer = fTimer;
    }
    ~Timers() override {
        // Comes first, so that no callback can set an event that is already destroyed.
        pico_timer_destroy(fTimer);
        pico_event_destroy(&fCalls.called);
        pico_event_destroy(&fCalls.restarted);
    }

    // Waits for the timer's thread to end.
    void Finish() {
        // Once this returns the count no longer changes and can be checked exactly. The null keeps
        // the destructor from destroying the same timer again.
        pico_timer_destroy(fTimer);
        fTimer = nullptr;
    }

    pico_timer* fTimer = pico_timer_create();
    Calls fCalls;
};

TEST_F(Timers, OneShotCallsOnceAndAStopInTheDelayCallsNever) {
    ASSERT_TRUE(pico_timer_start(fTimer, 0, 0, 1, Count, &fCalls));
    EXPECT_FALSE(pico_timer_start(fTimer, 0, 0, 1, Count, &fCalls));  // still its own run
    pico_event_wait(&fCalls.called);
    Finish();
    EXPECT_EQ(fCalls.count, 1);

    pico_timer* delayed = pico_timer_create();
    ASSERT_TRUE(pico_timer_start(delayed, 60000, 0, 1, Count, &fCalls));
    pico_timer_destroy(delayed);  // ends the delay at once
    EXPECT_EQ(fCalls.count, 1);
}

TEST_F(Timers, StopAndStartAgainAtOnceAThousandTimes) {
    for (int i = 0; i < 1000; ++i) {
        // Each stop follows its start directly, so a run may make no call, or one or more, before
        // it ends.
        ASSERT_TRUE(pico_timer_start(fTimer, 0, 1, 1, Count, &fCalls));
        pico_timer_stop(fTimer);
    }
    // The last start waits for the stopped thread; its call is told apart by its value.
    ASSERT_TRUE(pico_timer_start(fTimer, 0, 0, 1000000, Count, &fCalls));
    // A late call of a stopped run can also set the event, so the count decides and the event
    // merely wakes the loop.
    while (fCalls.count < 1000000)
        pico_event_wait(&fCalls.called);
    Finish();
    // If the stopped runs called 700 times in all, the count ends at 1000700. A second call of the
    // last run would bring it to at least 2000000.
    EXPECT_LT(fCalls.count, 2000000);
}

TEST_F(Timers, PeriodicCallsRepeatAndAStartFromTheCallbackIsRefused) {
    ASSERT_TRUE(pico_timer_start(fTimer, 0, 1, 1, Count, &fCalls));
    for (int i = 0; i < 3; ++i)
        pico_event_wait(&fCalls.called);
    pico_timer_stop(fTimer);
    // Several calls between two waits merge into one set of the event, so three waits prove at
    // least three calls, not exactly three.
    EXPECT_GE(fCalls.count, 3);

    ASSERT_TRUE(pico_timer_start(fTimer, 0, 0, 0, TryRestart, &fCalls));
    pico_event_wait(&fCalls.restarted);
    // A start waits for the previous run's thread, so one made on that thread would wait for
    // itself.
    EXPECT_FALSE(fCalls.restart_answer);
}

TEST(Calendar, WritesItsFourFormatsAndConverts) {
    pico_time t = {};
    t.year = 1994, t.month = 11, t.day = 6, t.week_day = 0, t.hour = 8, t.minute = 49, t.second = 37;
    char text[64];
    EXPECT_STREQ(pico_time_string(&t, pico_time_format_header, text, sizeof text), "Sun, 06 Nov 1994 08:49:37");
    t = {};
    t.year = 2014, t.month = 3, t.day = 5, t.hour = 7, t.minute = 8, t.second = 9, t.millisecond = 12;
    EXPECT_STREQ(pico_time_string(&t, pico_time_format_full, text, sizeof text), "2014-03-05 07:08:09.012");
    EXPECT_STREQ(pico_time_string(&t, pico_time_format_date, text, sizeof text), "2014-03-05");
    EXPECT_STREQ(pico_time_string(&t, pico_time_format_iso, text, sizeof text), "2014-03-05T07:08:09");
    // The text needs 19 characters and a terminator. When it does not fit, the result is empty
    // rather than cut off.
    EXPECT_STREQ(pico_time_string(&t, pico_time_format_iso, text, 5), "");

    double absolute = 0;
    EXPECT_TRUE(pico_time_convert(&absolute, &t, pico_time_to_absolute));
    pico_time back;
    EXPECT_TRUE(pico_time_convert(&absolute, &back, pico_time_to_record));
    EXPECT_EQ(back.year, 2014);
    // The record converted above had week_day 0, so the 3 is worked out from the date and not
    // carried over.
    EXPECT_EQ(back.week_day, 3);  // a Wednesday
    EXPECT_EQ(back.millisecond, 12);
    EXPECT_STREQ(back.zone_name, "GMT");
    EXPECT_FALSE(pico_time_convert(&absolute, &back, 2));
    // A time outside the years of a record, or none at all, gives no record, and leaves the one given as it was.
    for (double unusable : {1e300, -1e300, std::nan(""), HUGE_VAL, 253402300800.0 - 978307200.0}) {
        SCOPED_TRACE(unusable);
        pico_time kept = back;
        EXPECT_FALSE(pico_time_convert(&unusable, &kept, pico_time_to_record));
        EXPECT_EQ(kept.year, back.year);
    }
    double last = 253402300799.0 - 978307200.0;
    EXPECT_TRUE(pico_time_convert(&last, &back, pico_time_to_record));
    EXPECT_EQ(back.year, 9999);
    double start = 0;
    pico_time first = {};
    first.year = 2001, first.month = 1, first.day = 1;
    // The start of 2001 is the zero of absolute time.
    pico_time_convert(&start, &first, pico_time_to_absolute);
    EXPECT_EQ(start, 0.0);
    pico_time_gmt(&back);
    EXPECT_EQ(back.zone_offset, 0);
    EXPECT_STREQ(back.zone_name, "GMT");
}

}  // namespace
