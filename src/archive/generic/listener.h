#pragma once

#include <string>
#include <vector>

#include "archive/nio/progress_input.h"

namespace generic {

/// Told what a writer is doing: the item it starts and the bytes it has read of it. Both do nothing by default.
class listener {
public:
    virtual ~listener() = default;
    virtual void item_event(const std::string& /*name*/) {}
    virtual void progress_event(uint64_t /*bytes*/) {}
};

/// A listener that passes the events on to another one, when it has one.
class dispatcher : public listener {
public:
    void set_listener(listener* to) { fListener = to; }
    listener* get_listener() const { return fListener; }
    void item_event(const std::string& name) override {
        if (fListener)
            fListener->item_event(name);
    }
    void progress_event(uint64_t bytes) override {
        if (fListener)
            fListener->progress_event(bytes);
    }

private:
    listener* fListener = nullptr;
};

/// The older single-stream writer: it packs a list of paths in one call, reporting as it reads them.
class old_writer : public dispatcher, public nio::progress_listener {
public:
    virtual void copy(const std::vector<std::string>& paths) = 0;
    void progress(uint64_t bytes) override { progress_event(bytes); }
};

}  // namespace generic
