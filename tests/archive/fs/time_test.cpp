/*
 * Sets fs::time in one notation and reads it back in another, and shifts it between GMT and local
 * time. What depends on the zone runs inside InZone, which changes TZ for the whole process.
 */
#include "archive/fs/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs the body with the local zone set to `zone`, and puts the old one back.
template <class Body>
void InZone(const char* zone, Body body) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may overwrite what getenv returned; after this, old only tells whether
    // TZ was set at all.
    std::string kept = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
    body();
    if (old)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ArchiveTime, DosFormRoundsOddSecondsUpAndStartsIn1980) {
    InZone("UTC0", [] {
        fs::time noon;
        noon.set(1373002201, fs::time::unix_time);  // 2013-07-05 05:30:01 UTC
        uint32_t dos = noon.get_dos();
        EXPECT_EQ(dos & 31, 1u);  // 2 seconds, in units of two
        EXPECT_EQ((dos >> 5) & 63, 30u);
        EXPECT_EQ((dos >> 11) & 31, 5u);
        EXPECT_EQ(dos >> 16, ((2013u - 1980) << 9) | (7 << 5) | 5);
        fs::time back;
        back.set_dos(dos >> 16, dos & 0xFFFF);
        // The odd second is not recovered: 05:30:01 was stored as one unit of two seconds, so it
        // comes back as 05:30:02.
        EXPECT_EQ(back.get(fs::time::unix_time), 1373002202u);
        fs::time unset;
        EXPECT_EQ(unset.get_dos(), 0u);  // 1970 has no DOS date, and midnight no time
        EXPECT_EQ(unset.readable(), "");
        EXPECT_EQ(noon.readable(), "20130705.053001");
    });
    // West of GMT an unset time is the evening before.
    InZone("EST5", [] { EXPECT_EQ(fs::time().get_dos(), (19u << 11)); });
}

TEST(ArchiveTime, NotationsRoundTrip) {
    for (uint64_t x : {0ull, 1ull, 0x7FFFFFFFull, 0xFFFFFFFFull}) {
        fs::time t;
        t.set(x, fs::time::unix_time);
        EXPECT_EQ(t.get(fs::time::unix_time), x);
    }
    fs::time exact;
    exact.set((1000000ull << 16) | 0xFFFF, fs::time::utc_date_time);
    EXPECT_EQ(exact.get(fs::time::utc_date_time), (1000000ull << 16) | 0xFFFF);
    // With exact cleared, the same number, down to its low 16 bits, must come from what else the
    // object holds.
    exact.exact = 0;
    EXPECT_EQ(exact.get(fs::time::utc_date_time), (1000000ull << 16) | 0xFFFF);
    fs::time before2000;
    // These 32 bits count signed seconds from 2000, so 0xFFFFFFFF means one second before it, and
    // get widens the sign to 64 bits.
    before2000.set(uint32_t(-1), fs::time::afp_time);
    EXPECT_EQ(before2000.value, fs::time::kEpoch2000 - fs::time::kTicksPerSecond);
    EXPECT_EQ(int64_t(before2000.get(fs::time::afp_time)), -1);
}

TEST(ArchiveTime, LocalShiftsFollowTheZone) {
    InZone("CET-1CEST,M3.5.0,M10.5.0/3", [] {
        fs::time winter;
        winter.set(1704067200, fs::time::unix_time);  // 2024-01-01 00:00 UTC
        winter.to_local();
        EXPECT_TRUE(winter.local);
        EXPECT_EQ(winter.get(fs::time::unix_time), 1704067200u + 3600);
        winter.to_gmt();
        EXPECT_EQ(winter.get(fs::time::unix_time), 1704067200u);
        fs::time summer;
        summer.set(1719792000, fs::time::unix_time);  // 2024-07-01 00:00 UTC
        summer.to_local();
        EXPECT_EQ(summer.get(fs::time::unix_time), 1719792000u + 7200);
    });
}

}  // namespace
