/*
 * Follows exceptions from a worker thread to the thread that joins it. RaiseFromWorker() lets the
 * body throw inside run(), where the thread object keeps the failure, and raise() throws it again
 * on the caller's side. The tests then check which type and text arrive for the toolkit's own
 * exceptions, for standard ones and for thrown values that are neither.
 */
#include "archive/basic/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "archive/sys/thread.h"

namespace {

// Runs `body` on a worker thread and raises what it kept on this one.
template <class Body>
void RaiseFromWorker(Body body) {
    // The worker lives on this stack frame and run() uses its body, so the join below must finish
    // before the function returns.
    struct Worker : basic::runnable {
        Body fBody;
        explicit Worker(Body b) : fBody(std::move(b)) {}
        void run() override { fBody(); }
    } worker(std::move(body));
    sys::thread thread;
    thread.start(worker);
    thread.join();
    // Raised only after the join, when the worker can no longer change what was kept. If nothing
    // was kept, this returns normally.
    thread.raise();
}

TEST(ArchiveException, KeepsItsKindAcrossThreads) {
    try {
        RaiseFromWorker([] { throw basic::digest_exception("digest mismatch, data is invalid"); });
        FAIL() << "nothing was raised";
    } catch (const basic::digest_exception& failure) {
        EXPECT_STREQ(failure.what(), "digest mismatch, data is invalid");
    }
    // A derived kind must still be catchable through the common base after the crossing.
    EXPECT_THROW(RaiseFromWorker([] { throw basic::format_exception("x"); }), basic::exception);
}

TEST(ArchiveException, CarriesStandardExceptionsAsThemselves) {
    try {
        RaiseFromWorker([] { throw std::out_of_range("x"); });
        FAIL() << "nothing was raised";
    } catch (const std::out_of_range& failure) {
        EXPECT_STREQ(failure.what(), "x");
    }
    // bad_alloc is checked by type alone, since its text is up to the standard library.
    EXPECT_THROW(RaiseFromWorker([] { throw std::bad_alloc(); }), std::bad_alloc);
    // A standard exception without a code of its own comes back as the toolkit's, with its text.
    try {
        RaiseFromWorker([] { throw std::runtime_error("odd"); });
        FAIL();
    } catch (const basic::std_exception& failure) {
        EXPECT_EQ(failure.type(), basic::std_type::other);
        EXPECT_STREQ(failure.what(), "odd");
    }
}

TEST(ArchiveException, CancelLeavesNothingAndStrangersBecomeThreadErrors) {
    // A cancelled worker counts as an ordinary end, so raise() throws nothing.
    EXPECT_NO_THROW(RaiseFromWorker([] { throw basic::cancel_exception("cancelled writer"); }));
    try {
        // An int has no exception base and no text, so the value is lost and a fixed message takes
        // its place.
        RaiseFromWorker([] { throw 42; });
        FAIL();
    } catch (const basic::thread_exception& failure) {
        EXPECT_STREQ(failure.what(), "unknown thread error");
    }
}

TEST(ArchiveException, UnknownStandardCodeRaisesItselfWithCodeZero) {
    // The code 7 is forced in by a cast. It must come out as std_type::other, while the text stays
    // as given.
    basic::std_exception odd(static_cast<basic::std_type::type>(7), "seven");
    try {
        odd.raise();
    } catch (const basic::std_exception& failure) {
        EXPECT_EQ(failure.type(), basic::std_type::other);
        EXPECT_STREQ(failure.what(), "seven");
    }
    // A clone keeps its own copy of the text.
    std::unique_ptr<basic::cloneable_exception> copy(odd.clone());
    EXPECT_STREQ(static_cast<basic::exception&>(*copy).what(), "seven");
}

}  // namespace
