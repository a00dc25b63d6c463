/*
 * Makes many threads need the same libraries at the same moment and checks that they all get one
 * consistent answer. Each case has a function-local static table, which C++ constructs once
 * however many threads arrive: zlib itself, zlib listed with an absent library, and zlib asked for
 * a function it lacks. Threads write only their own array slots, and the results are compared
 * after all have joined. OpenedLibraries is then asked directly for its error texts.
 */
#include "base/util/opened_libraries.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <latch>
#include <thread>
#include <vector>

#include "base/text/qk_string.h"

namespace {

// One list feeds both the table's fields and the lookups in FindZlib, so a function added here
// gets both.
#define ZLIB_FUNCTIONS(X) X(zlibVersion) X(adler32)

struct ZlibFunctions {
    ZLIB_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};

void FindZlib(OpenedLibraries& libraries, ZlibFunctions& table, bool& found) {
    ZLIB_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

// Pairs a function that zlib has with one it lacks, so loading fails although the library itself
// is there. The second field borrows adler32's type, since its name has no declaration to take one
// from.
struct MissingFunctions {
    PANELVIA_LIBRARY_FUNCTION(zlibVersion)
    decltype(&::adler32) panelvia_no_such_function = nullptr;
};

void FindMissing(OpenedLibraries& libraries, MissingFunctions& table, bool& found) {
    PANELVIA_FIND_LIBRARY_FUNCTION(zlibVersion)
    PANELVIA_FIND_LIBRARY_FUNCTION(panelvia_no_such_function)
}

const LibraryTable<ZlibFunctions>& Zlib() {
    static const LibraryTable<ZlibFunctions> library({"libz.so.1"}, FindZlib, "The compression library");
    return library;
}

const LibraryTable<ZlibFunctions>& Absent() {
    static const LibraryTable<ZlibFunctions> library({"libz.so.1", "libpanelvia-absent.so.0"}, FindZlib,
                                                     "A library that is not there");
    return library;
}

const LibraryTable<MissingFunctions>& WithoutAFunction() {
    static const LibraryTable<MissingFunctions> library({"libz.so.1"}, FindMissing, "A library short of a function");
    return library;
}

/// Runs `job(i)` on `count` threads that all start at once.
template <typename Job>
void AllAtOnce(int count, Job job) {
    // Declared before `threads`, so the jthreads join in their destructors while the latch they
    // refer to still exists.
    std::latch start(count);
    std::vector<std::jthread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            job(i);
        });
}

}  // namespace

// Libraries are opened by whichever thread first needs them: render workers, the encoder, the sound and the window
// may all get there at the same moment.
TEST(OpenedLibraries, ThreadsThatNeedThemFirstAtOnceShareOneLoading) {
    constexpr int kThreads = 8;
    const char data[] = "panel";
    // Works out Adler-32 independently: for "panel", low ends at 529 and high at 1593. Both stay
    // below the modulus 65521, so no reduction is needed.
    uLong low = 1, high = 0;
    for (int i = 0; i < 5; ++i)
        high += low += uint8_t(data[i]);
    const uLong expected = high << 16 | low;
    std::array<const ZlibFunctions*, kThreads> tables{};
    std::array<uLong, kThreads> sums{};
    std::array<int, kThreads> failed{};
    AllAtOnce(kThreads, [&](int i) {
        // Of the eight threads, 0, 3 and 6 load zlib, 1, 4 and 7 the absent library, and 2 and 5
        // the table short of a function.
        switch (i % 3) {
            case 0:
                tables[i] = Zlib().Load() ? &Zlib().Get() : nullptr;
                // The inner call with a null buffer returns Adler-32's starting value, 1.
                if (tables[i])
                    sums[i] =
                        tables[i]->adler32(tables[i]->adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), 5);
                break;
            case 1: failed[i] = !Absent().Load(); break;
            default: failed[i] = !WithoutAFunction().Load();
        }
    });
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        if (i % 3 == 0) {
            ASSERT_EQ(tables[i], tables[0]) << "one table";
            EXPECT_EQ(sums[i], expected);
        } else {
            EXPECT_TRUE(failed[i]);
        }
    }
    EXPECT_NE(tables[0], nullptr);
    EXPECT_EQ(tables[0]->zlibVersion()[0], '1');

    // Why, for the message that the first to ask prints.
    OpenedLibraries absent({"libz.so.1", "libpanelvia-absent.so.0"});
    EXPECT_NE(absent.Error().find("libpanelvia-absent.so.0"), std::string::npos) << absent.Error();
    OpenedLibraries zlib({"libz.so.1"});
    EXPECT_EQ(zlib.Error(), "");
    decltype(&::adler32) function = nullptr;
    EXPECT_FALSE(zlib.Find(function, "panelvia_no_such_function"));
    EXPECT_NE(zlib.Error().find("panelvia_no_such_function"), std::string::npos) << zlib.Error();
}

TEST(OpenedLibraries, TextThatNeedsTheUnicodeLibraryFirstOnManyThreads) {
    // Comparing without regard to composition opens the Unicode library on first use.
    std::array<int, 6> found{};
    AllAtOnce(int(found.size()),
              [&](int i) { found[i] = QK_String("CAF\u00c9 du coin").Contains_Unicode("e\u0301", true) ? 1 : 0; });
    for (int answer : found)
        EXPECT_EQ(answer, 1);
}
