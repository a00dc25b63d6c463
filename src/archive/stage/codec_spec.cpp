#include "archive/stage/codec_spec.h"

#include "archive/basic/number_text.h"
#include "archive/basic/tokenizer.h"

namespace nio {

// Picks one number from a comma-separated text: in "15,6,0" index 1 gives 6, while index 3 gives
// `fallback`.
int spec_field(const std::string& spec, size_t index, int fallback) {
    basic::tokenizer<char> fields(spec, ',');
    if (index >= fields.count() || fields.field(index).empty())
        return fallback;
    return basic::read<int>(fields.field(index), 10);
}

}  // namespace nio
