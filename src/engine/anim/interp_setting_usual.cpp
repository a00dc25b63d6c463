// Reading the record that nearly every key holds.

#include <array>
#include <cstddef>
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

/// The head of a channel's block of one key at frame 0 with the usual record, "[ keys 1 0" and the record, as it is
/// written after a line feed and `indent` tabs, for each indentation up to kMaxHeadIndent.
constexpr int kMaxHeadIndent = 15;
struct UsualHead {
    char text[64] = {};
    size_t size = 0;
};
constexpr std::array<UsualHead, kMaxHeadIndent + 1> UsualHeads(std::string_view record) {
    std::array<UsualHead, kMaxHeadIndent + 1> heads;
    for (int indent = 0; indent <= kMaxHeadIndent; ++indent) {
        UsualHead& head = heads[size_t(indent)];
        const auto put = [&](std::string_view text) {
            for (const char byte : text)
                head.text[head.size++] = byte;
        };
        const auto putTabs = [&](int count) {
            for (int tab = 0; tab < count; ++tab)
                put("\t");
        };
        put("[\n");
        putTabs(indent + 1);
        put("keys 1\n");
        putTabs(indent + 2);
        put("0");
        put(record);
    }
    return heads;
}

constexpr auto kUsualHeadsOnDisk = UsualHeads(kUsualRecordOnDisk);
constexpr auto kUsualHeads = UsualHeads(kUsualRecord);
static_assert(kUsualHeads.back().size <= sizeof(UsualHead::text));

/// The head written after `space` bytes of white space, a line feed and its indentation; empty when there is none.
std::string_view UsualHeadAfter(const std::array<UsualHead, kMaxHeadIndent + 1>& heads, std::ptrdiff_t space) {
    if (space < 1 || space > kMaxHeadIndent + 1)
        return {};
    const UsualHead& head = heads[size_t(space - 1)];
    return {head.text, head.size};
}

}  // namespace

const InterpSetting& InterpSetting::Usual() {
    static const InterpSetting kUsual = [] {
        QK_MemStream text;
        text.OpenRead(kUsualRecordAndEnd);
        text.SetVersion(kVersionOfUsualRecord);
        InterpSetting record;
        if (!record.LoadValues(&text, kMaxDimensions))
            std::abort();  // The text above is wrong.
        return record;
    }();
    return kUsual;
}

bool InterpSetting::Load(QK_IoStream* stream, int dimensions) {
    // Where the usual record's text follows, it is passed over, and gives what reading that text value by value gave
    // once. Anything else is read value by value.
    const bool onDisk = stream->IsDiskFile();
    // Each text is passed as a literal of its own, which the comparison unrolls.
    if (stream->Version() >= kVersionOfUsualRecord &&
        (onDisk ? stream->SkipText(kUsualRecordOnDisk) : stream->SkipText(kUsualRecord))) {
        TakeNumbers(Usual(), !onDisk);
        return true;
    }
    return LoadValues(stream, dimensions);
}

const InterpSetting* InterpSetting::SkipUsualKeyHead(QK_IoStream* stream) {
    if (stream->Version() < kVersionOfUsualRecord)
        return nullptr;
    // What ReadEntries, the count and the frame would read there, and then the record as Load passes over it. As the
    // program writes it, up to kMaxHeadIndent deep, that is one comparison; other white space takes a word at a time.
    const bool onDisk = stream->IsDiskFile();
    const auto& heads = onDisk ? kUsualHeadsOnDisk : kUsualHeads;
    const auto headAfter = [&](std::ptrdiff_t space) { return UsualHeadAfter(heads, space); };
    const bool passed = stream->SkipTextAfterSpace(headAfter) ||
                        (onDisk ? stream->SkipWordsAndText(kUsualRecordOnDisk, "[", "keys", "1", "0")
                                : stream->SkipWordsAndText(kUsualRecord, "[", "keys", "1", "0"));
    if (!passed)
        return nullptr;
    // A new record, with what Load takes from the usual one: a file's without the flags, a copy's with them.
    static const InterpSetting kRecords[2] = {[] {
                                                  InterpSetting record;
                                                  record.TakeNumbers(Usual(), true);
                                                  return record;
                                              }(),
                                              [] {
                                                  InterpSetting record;
                                                  record.TakeNumbers(Usual(), false);
                                                  return record;
                                              }()};
    return &kRecords[onDisk];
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
