#pragma once

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"

namespace pico_detail {

/// The handle itself, once it is known to be live: not null, and stamped.
template <typename Record>
Record* Live(Record* record) {
    PICO_ASSERT(record);
    PICO_ASSERT(record->_version == pico_version);
    return record;
}

}  // namespace pico_detail
