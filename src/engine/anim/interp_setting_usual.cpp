// Reading the record that nearly every key holds.

#include <cstdlib>
#include <string_view>

#include "base/io/qk_mem_stream.h"
#include "engine/anim/interp_setting.h"

namespace {

/// What a copy in memory writes after a key's frame for a smooth key with the usual parameters and nothing else set:
/// the mode, the two parameters, the interval, the hold, the stagger, the tags and the flags. A file leaves the flags
/// out.
constexpr std::string_view kUsualRecordAndEnd = " 1 0.1 0.5 1 0 0 0 0\n";
constexpr std::string_view kUsualRecord = kUsualRecordAndEnd.substr(0, kUsualRecordAndEnd.size() - 1);
constexpr std::string_view kUsualRecordOnDisk = kUsualRecord.substr(0, kUsualRecord.size() - 2);
/// The format version from which a record holds each of those values: the stagger came last. A version that adds one
/// must be read value by value until the text above has it.
constexpr int kVersionOfUsualRecord = 40;

}  // namespace

bool InterpSetting::Load(QK_IoStream* stream, int dimensions) {
    // Where the usual record's text follows, it is passed over, and gives what reading that text value by value gave
    // once. Anything else is read value by value.
    const bool onDisk = stream->IsDiskFile();
    // Each text is passed as a literal of its own, which the comparison unrolls.
    if (stream->Version() >= kVersionOfUsualRecord &&
        (onDisk ? stream->SkipText(kUsualRecordOnDisk) : stream->SkipText(kUsualRecord))) {
        static const InterpSetting kUsual = [] {
            QK_MemStream text;
            text.OpenRead(kUsualRecordAndEnd);
            text.SetVersion(kVersionOfUsualRecord);
            InterpSetting record;
            if (!record.LoadValues(&text, kMaxDimensions))
                std::abort();  // The text above is wrong.
            return record;
        }();
        TakeNumbers(kUsual, !onDisk);
        return true;
    }
    return LoadValues(stream, dimensions);
}

void InterpSetting::TakeNumbers(const InterpSetting& record, bool withFlags) {
    interpMode = record.interpMode;
    val1 = record.val1;
    val2 = record.val2;
    interval = record.interval;
    hold = record.hold;
    stagger = record.stagger;
    tags = record.tags;
    if (withFlags)
        flags = record.flags;
}
