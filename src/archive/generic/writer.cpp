/*
 * Runs a format's packing code on a worker thread in turns with the caller: fGo gives the worker
 * its turn and fBack returns it. The queues and fCurrent have no lock, so the caller may touch
 * them only during its own turn. After begin, next is called until it returns null, then end joins
 * the thread.
 */
#include "archive/generic/writer.h"

#include "archive/basic/exception.h"

namespace generic {

cipher_spec::cipher_spec(bool f, std::string phrase, const std::string& pairs_text)
    : flag(f), passphrase(std::move(phrase)) {
    std::vector<std::string> pieces;
    if (!pairs_text.empty()) {
        size_t start = 0;
        while (true) {
            size_t comma = pairs_text.find(',', start);
            pieces.push_back(pairs_text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    if (pieces.size() % 2)
        throw basic::format_exception("incorrect cipher spec, methods and key sizes go in pairs");
    // "3,32,1,16" becomes (3,32) and (1,16); a piece that does not start with a number reads as 0.
    for (size_t i = 0; i < pieces.size(); i += 2)
        pairs.emplace_back(std::atoi(pieces[i].c_str()), std::atoi(pieces[i + 1].c_str()));
}

writer::writer(nio::output& out) : fOutput(out), fBuffered(out, 65536) {}

writer::~writer() {
    stop();
}

void writer::stop() {
    if (fStarted && fThread.running()) {
        fCancelled = true;
        fGo.set();
        fThread.join();
    }
}

void writer::add(const element& e) {
    if (e.kind == kForkElement) {
        const auto& f = static_cast<const fork&>(e);
        fForks.try_emplace({f.name, f.type}, std::make_unique<fork>(f));
    } else if (e.kind == kDirectoryElement || e.kind == kFileElement) {
        // The cast holds because both kinds derive from item; fItems takes over the copy.
        fItems.emplace_back(static_cast<item*>(e.copy().release()));
    }
}

void writer::begin() {
    fGo.reset();
    fBack.reset();
    fFinished = false;
    fStarted = true;
    fThread.start(*this);
}

void writer::end() {
    // One signal releases one wait, so end belongs after the last yield or a cancel; a further
    // _yield would leave the join waiting.
    fGo.set();
    fThread.join();
    fThread.raise();
}

element* writer::next() {
    resume();
    return finished() ? nullptr : fCurrent;
}

void writer::resume() {
    if (finished())
        return;
    fGo.set();
    fBack.wait();
}

void writer::resume_and_return() {
    if (!finished())
        fGo.set();
}

void writer::wait() {
    if (!finished())
        fBack.wait();
}

void writer::run() {
    try {
        fGo.wait();
        if (fCancelled)
            throw basic::cancel_exception("cancelled writer");
        _run();
    } catch (...) {
        fCurrent = nullptr;
        // Stored before fBack is set, so that next, once woken, sees the end and returns null.
        fFinished.store(true, std::memory_order_release);
        fBack.set();
        throw;
    }
    fCurrent = nullptr;
    fFinished.store(true, std::memory_order_release);
    fBack.set();
}

void writer::_yield() {
    fBack.set();
    fGo.wait();
    if (fCancelled)
        throw basic::cancel_exception("cancelled writer");
}

fork* writer::_find_fork(const std::string& name, int type) {
    auto found = fForks.find({name, type});
    return found == fForks.end() ? nullptr : found->second.get();
}

void writer::_drop_fork(const fork* f) {
    // Destroys the fork: f and pointers to it from _find_fork dangle afterwards.
    fForks.erase({f->name, f->type});
}

}  // namespace generic
