/*
 * Ties the bzip2 codec to the archive interfaces: one path is packed into a target file, and a
 * packed stream is offered as a single item. In sequential use the reader hands out the decoded
 * input itself; otherwise it gives a stream position that the decoder later opens.
 */
#include "archive/bz2/bz2_format.h"

#include "archive/basic/exception.h"
#include "archive/fs/attributes.h"
#include "archive/nio/progress_input.h"
#include "archive/nio/stream_helpers.h"

namespace bz2 {

namespace {

constexpr int kDefaultLevel = 5;
constexpr uint64_t kProgressStep = 65536;

}  // namespace

writer::writer(fs::file& target) : fTarget(target), fStart(target.tell()) {}

void writer::copy(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    const std::string& path = paths.front();
    item_event(path);
    fs::file source(path, fs::file::kRead);
    nio::progress_input counted(source, kProgressStep);
    counted.set_listener(this);
    output packed(fTarget, fLevel == -1 ? kDefaultLevel : fLevel);
    counted.begin();
    packed.begin();
    nio::copy(counted, packed);
    packed.end();
    counted.end();
    source.close();
    // The target keeps the source's time, with the permissions of a new file.
    fs::attributes const from(path);
    // Applied after the copy, because writing to the target would change its modification time
    // again.
    fs::attributes plain;
    plain.modification_time = from.modification_time;
    plain.creation_time = from.creation_time;
    plain.apply(fTarget.path());
}

void reader::_run() {
    fBuffered.begin();
    _acquire();
    fFile = generic::file();
    fFile.name = kItemName;
    _offer(&fFile);
    _acquire();
    fFork = generic::fork();
    fFork.name = kItemName;
    // A negative size means the input's length is not known, which is passed on as UINT64_MAX.
    fFork.packed_size = fInput.size() < 0 ? UINT64_MAX : uint64_t(fInput.size());
    if (fSequential) {
        fItemInput = std::make_unique<input>(fBuffered);
        fItemInput->begin();
        fFork.input = fItemInput.get();
        _offer(&fFork);
        _acquire();
        nio::skip(*fItemInput, UINT64_MAX);  // what the consumer left, so that the stream's checks run
        // Ownership moves to a local first, so the member is already empty should end() throw.
        std::unique_ptr<input> item = std::move(fItemInput);
        item->end();
        done();
        return;
    }
    fFork.locator.position = uint64_t(fBuffered.tell());
    _offer(&fFork);
}

nio::input* decoder::open(const generic::data& locator) {
    // The previous item's input reads from the same fBuffered, so it is closed before the position
    // is compared. Seeking is tried only when the position differs, so a source already in place
    // need not support it.
    close();
    if (uint64_t(fBuffered.tell()) != locator.position && !fBuffered.seek(locator.position))
        throw basic::format_exception("bz2 decoder cannot seek within the archive");
    fOpen = std::make_unique<input>(fBuffered);
    fOpen->begin();
    return fOpen.get();
}

}  // namespace bz2
