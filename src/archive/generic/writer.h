#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/generic/element.h"
#include "archive/generic/writer_specs.h"
#include "archive/nio/buffered_input.h"
#include "archive/sys/event.h"
#include "archive/sys/thread.h"

namespace generic {

/// A pair of a cipher method and its key size in bytes.
using cipher_pair = std::pair<int, int>;

/// The cipher settings of a writer: the pairs text "method,key size,..." is read into pairs.
struct cipher_spec {
    cipher_spec() = default;
    /// Throws "incorrect cipher spec, methods and key sizes go in pairs" for an odd number of pieces.
    cipher_spec(bool flag, std::string passphrase, const std::string& pairs_text);

    bool flag = false;
    std::string passphrase;
    std::vector<cipher_pair> pairs;
};

/// The default compression of a writer's items; -1 is unset.
struct multi_compressor_spec {
    int method = -1;
    int param = -1;
    int level = -1;
};

/// The base of archive writers. The format's code runs on a worker thread; caller and worker hand control to each
/// other through two events, so that one side runs at a time. The worker offers the caller an element (a fork that
/// needs its data) at each yield, or nothing once the archive is done or has failed.
class writer : public basic::runnable {
public:
    explicit writer(nio::output& out);
    ~writer() override;

    /// Queues a copy: folders and files in order, forks by name and type (a second equal fork is not queued).
    virtual void add(const element& e);
    /// Starts the worker, which waits for the first resume.
    virtual void begin();
    /// Lets the worker finish, joins it and raises what it failed with.
    virtual void end();
    /// Resumes the worker and returns what it offers at its next yield (null: nothing more).
    virtual element* next();
    virtual void resume();
    /// Resumes the worker without waiting; `wait` for its next yield later.
    virtual void resume_and_return();
    virtual void wait();
    /// Takes effect at the worker's next yield.
    virtual void cancel() { fCancelled = true; }
    /// Stops a running worker and joins it; its failures are dropped. The format's destructor calls it, so that the
    /// worker never runs on a half-destroyed writer.
    void stop();

    void set_compression(const multi_compressor_spec& spec) { fCompression = spec; }
    void set_ciphers(const cipher_spec& spec) { fCiphers = spec; }
    void set_test_mode(bool on) { fTestMode = on; }
    // Stored for the formats that use them; zip does not.
    void set_item_compression(const std::vector<compressor_spec>& specs) { fItemCompression = specs; }
    void set_digests(const digest_spec& spec) { fDigests = spec; }
    void set_filter(const filter_spec& spec) { fFilter = spec; }
    void set_ecc_coder(const ecc_coder_spec& spec) { fEccCoder = spec; }
    void set_text_coder(const text_coder_spec& spec) { fTextCoder = spec; }
    void set_attributes(const attributes_spec& spec) { fAttributes = spec; }
    void set_block(const block_spec& spec) { fBlock = spec; }
    void set_index(const index_spec& spec) { fIndex = spec; }
    void set_segments(const segment_spec& spec) { fSegments = spec; }
    void set_modes(const mode_flags& modes) { fModes = modes; }
    void set_archive_comment(const std::string& text) { fArchiveComment = text; }
    void set_item_comment(const std::string& text) { fItemComment = text; }
    void set_receipt(const std::string& text) { fReceipt = text; }
    /// Whether the worker has ended, normally or by a failure.
    bool finished() const { return fFinished.load(std::memory_order_acquire); }

protected:
    void run() override;
    /// The format's code, on the worker thread.
    virtual void _run() = 0;
    /// Hands control back to the caller and waits to be resumed; throws "cancelled writer" after a cancel.
    void _yield();
    /// The queued fork of that name and type, or null.
    fork* _find_fork(const std::string& name, int type);
    void _drop_fork(const fork* f);

    nio::output& fOutput;
    nio::buffered_output fBuffered;
    multi_compressor_spec fCompression;
    cipher_spec fCiphers;
    bool fTestMode = false;
    std::vector<compressor_spec> fItemCompression;
    digest_spec fDigests;
    filter_spec fFilter;
    ecc_coder_spec fEccCoder;
    text_coder_spec fTextCoder;
    attributes_spec fAttributes;
    block_spec fBlock;
    index_spec fIndex;
    segment_spec fSegments;
    mode_flags fModes;
    std::string fArchiveComment;
    std::string fItemComment;
    std::string fReceipt;
    std::vector<std::unique_ptr<item>> fItems;
    std::map<std::pair<std::string, int32_t>, std::unique_ptr<fork>> fForks;  // by name, then type
    element* fCurrent = nullptr;

private:
    sys::thread fThread;
    sys::event fGo{true};
    sys::event fBack{true};
    std::atomic<bool> fCancelled{false};
    std::atomic<bool> fFinished{false};
    bool fStarted = false;
};

}  // namespace generic
