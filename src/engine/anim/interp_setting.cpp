/*
 * Keeps a key's interpolation settings and turns them into a record of numbers and back. Loading
 * and saving share TransferTail, so one sequence of fields serves both directions, and the
 * stream's version decides which fields it holds. The Bezier setters clamp their input and
 * allocate the handles on first use, while the getters fall back to defaults. Save remembers the
 * last text written on each thread and repeats it when an equal record follows.
 */
#include "engine/anim/interp_setting.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/math/numeric.h"
#include "engine/anim/anim_channel.h"
#include "engine/io/record_io.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/vexo_globals.h"

namespace {

// The format versions that brought each field.
constexpr int kVersionHold = 34;
constexpr int kVersionInterval = 35;
constexpr int kVersionTags = 36;
constexpr int kVersionBezier = 37;
constexpr int kVersionStagger = 40;

// A quarter turn from the time axis is vertical; a steeper handle would point backward in time.
constexpr float kMaxHandleAngle = kPiF / 2;

// kAllDimensions is -1 and fails the range test, so a getter given it returns the default.
bool HasHandle(int mode, int dimension) {
    return mode == INTERP_BEZIER && dimension >= 0 && dimension < InterpSetting::kMaxDimensions;
}

void SetHandle(int mode, std::span<float> handles, int dimension, float value) {
    if (mode == INTERP_BEZIER && dimension == InterpSetting::kAllDimensions)
        std::fill(handles.begin(), handles.end(), value);
    else if (HasHandle(mode, dimension))
        handles[dimension] = value;
}

float LimitAngle(float angle) {
    return std::clamp(angle, -kMaxHandleAngle, kMaxHandleAngle);
}

// The sign is dropped before the cap: -0.4 becomes 0.4 and 1.7 becomes 1.
float LimitPercentage(float percentage) {
    return std::min(std::fabs(percentage), 1.0f);
}

// An index for which the channel has no pose counts as not empty.
bool IsEmptyPose(const AnimChannel& channel, int index) {
    const AnimChannel* pose = channel.Pose(index);
    return pose && pose->Duration() <= 0;
}

// With actions 0 and 2 empty, index 3 gives 2, so Save writes 3 - 2 = 1. The bound by PoseCount
// keeps an index past the end from looking up actions that don't exist.
int CountEmptyPosesBefore(const AnimChannel& channel, int index) {
    int count = 0;
    for (int earlier = 0; earlier < std::min(index, channel.PoseCount()); ++earlier)
        count += IsEmptyPose(channel, earlier);
    return count;
}

}  // namespace

InterpSetting::InterpSetting() : interval(VexoGlobals::DefaultInterval) {}

// The interval preference comes from the constructor, the mode preference from SetDefaultMode.
InterpSetting InterpSetting::ForNewKey() {
    InterpSetting interp;
    interp.SetDefaultMode();
    return interp;
}

void InterpSetting::SetMode(int mode, float newVal1, float newVal2) {
    interpMode = mode;
    val1 = newVal1;
    val2 = newVal2;
}

void InterpSetting::SetDefaultMode() {
    SetMode(VexoGlobals::DefaultInterp, kDefaultVal1, kDefaultVal2);
}

void InterpSetting::SetSelected(bool selected) {
    flags = selected ? flags | KEY_SELECTED : flags & ~KEY_SELECTED;
}

int InterpSetting::PoseIndex() const {
    return RoundToInt(val1);
}

auto InterpSetting::HandleStore::Get() const -> const BezierHandles& {
    static const BezierHandles kDefaults;
    return fHandles ? *fHandles : kDefaults;
}

// New handles start at the defaults, so setting one dimension leaves the others as the getters
// reported them before.
auto InterpSetting::HandleStore::Edit() -> BezierHandles& {
    if (!fHandles)
        fHandles = std::make_unique<BezierHandles>();
    return *fHandles;
}

float InterpSetting::BezierOutAngle(int dimension) const {
    return HasHandle(interpMode, dimension) ? fBezier.Get().outAngle[dimension] : 0;
}

float InterpSetting::BezierInAngle(int dimension) const {
    return HasHandle(interpMode, dimension) ? fBezier.Get().inAngle[dimension] : 0;
}

float InterpSetting::BezierOutPercentage(int dimension) const {
    return HasHandle(interpMode, dimension) ? fBezier.Get().outPercentage[dimension] : kDefaultPercentage;
}

float InterpSetting::BezierInPercentage(int dimension) const {
    return HasHandle(interpMode, dimension) ? fBezier.Get().inPercentage[dimension] : kDefaultPercentage;
}

void InterpSetting::SetBezierOutAngle(int dimension, float angle) {
    // Tested here although SetHandle tests it too, because Edit allocates before SetHandle runs.
    if (interpMode == INTERP_BEZIER)
        SetHandle(interpMode, fBezier.Edit().outAngle, dimension, LimitAngle(angle));
}

void InterpSetting::SetBezierInAngle(int dimension, float angle) {
    if (interpMode == INTERP_BEZIER)
        SetHandle(interpMode, fBezier.Edit().inAngle, dimension, LimitAngle(angle));
}

void InterpSetting::SetBezierOutPercentage(int dimension, float percentage) {
    if (interpMode == INTERP_BEZIER)
        SetHandle(interpMode, fBezier.Edit().outPercentage, dimension, LimitPercentage(percentage));
}

void InterpSetting::SetBezierInPercentage(int dimension, float percentage) {
    if (interpMode == INTERP_BEZIER)
        SetHandle(interpMode, fBezier.Edit().inPercentage, dimension, LimitPercentage(percentage));
}

// Everything after the mode and its first parameter.
void InterpSetting::TransferTail(RecordIo& io, int dimensions) {
    io.Values(val2);
    // Relies on interpMode having been transferred already. Edit allocates even when writing,
    // which is one reason Save is not const.
    if (interpMode == INTERP_BEZIER && io.Since(kVersionBezier)) {
        BezierHandles& h = fBezier.Edit();
        // Reader and writer must pass the same dimensions, or the numbers after the handles are
        // taken for the wrong fields.
        for (int d = 0; d < std::min(dimensions, kMaxDimensions); ++d)
            io.Values({h.outAngle[d], h.inAngle[d], h.outPercentage[d], h.inPercentage[d]});
    }
    // The fields follow their order in the record, not that of their versions, so they must not be
    // sorted. A version 36 stream has interval, hold and tags but no stagger; fields a stream
    // lacks keep their present value.
    if (io.Since(kVersionInterval))
        io.Values(interval);
    if (io.Since(kVersionHold))
        io.Values(hold);
    if (io.Since(kVersionStagger)) {
        int staggerNumber = stagger;
        io.Values(staggerNumber);
        stagger = staggerNumber != 0;
    }
    if (io.Since(kVersionTags))
        io.Values(tags);
    // The selection travels with copies in memory but stays out of files.
    if (!io.IsDiskFile())
        io.Values(flags);
    io.Space();
}

bool InterpSetting::LoadValues(QK_IoStream* stream, int dimensions) {
    RecordIo io = RecordIo::Reading(stream);
    io.Values(interpMode, val1);
    TransferTail(io, dimensions);
    return io.Ok();
}

namespace {

/// The text of the record written last on this thread, which nearly every key of a document shares with the key
/// before it. What a record other than a pose's writes depends only on its numbers, the stream's version, whether the
/// stream is a file, and for a Bezier record the dimensions; equal numbers are written alike, 0 and -0 too.
struct WrittenRecord {
    /// 15 numbers of at most 47 bytes ("%.6f" of the largest float, signed) and 6 of at most 11, each with a space.
    static constexpr std::ptrdiff_t kMostBytes = 15 * 48 + 6 * 12;

    // The text is empty until a record is kept, so the initial fields never match. Flags are
    // compared even for files, which omit them; that costs at most a rewrite. A record with a NaN
    // never equals itself and is written afresh each time.
    bool Matches(const InterpSetting& record, int version, bool onDisk, int dimensions) const {
        return !fText.empty() && fVersion == version && fOnDisk == onDisk &&
               (record.interpMode != INTERP_BEZIER || fDimensions == dimensions) && fRecord == record;
    }

    InterpSetting fRecord;
    int fVersion = 0;
    bool fOnDisk = false;
    int fDimensions = 0;
    std::string fText;
};

thread_local WrittenRecord gWrittenRecord;

}  // namespace

void InterpSetting::Save(QK_IoStream* stream, int dimensions, const AnimChannel* channel, bool onDisk) {
    RecordIo io = RecordIo::Writing(stream);
    // Pose records bypass the remembered text, since theirs also depends on which of the channel's
    // actions are empty.
    if (interpMode == INTERP_POSE) {
        // Locals carry the changes, so the key keeps its mode and index.
        int mode = interpMode;
        int index = PoseIndex();
        if (channel && onDisk) {
            if (IsEmptyPose(*channel, index))
                mode = INTERP_SMOOTH;
            else
                index -= CountEmptyPosesBefore(*channel, index);
        }
        io.Values({mode, index});
        TransferTail(io, dimensions);
        return;
    }

    WrittenRecord& last = gWrittenRecord;
    const int version = stream->Version();
    const bool file = stream->IsDiskFile();
    if (last.Matches(*this, version, file, dimensions)) {
        stream->WriteVerbatim(last.fText);
        return;
    }
    const std::string_view text = stream->WriteViewed(WrittenRecord::kMostBytes, [&] {
        io.Values(interpMode, val1);
        TransferTail(io, dimensions);
    });
    // Assigned even when empty, which makes Matches fail and keeps the older fields below from
    // being paired with the wrong text.
    last.fText = text;
    if (!text.empty()) {
        last.fRecord = *this;
        last.fVersion = version;
        last.fOnDisk = file;
        last.fDimensions = dimensions;
    }
}

void InterpSetting::Save(VexoDocWriter& writer, int, const AnimChannel*, bool) const {
    writer.WriteTypeTagObject("InterpSetting");
}

// These point at the live preferences, so a changed setting shows at once. Constant initialization
// makes them usable by other static initializers.
constinit const int* const InterpSetting::kPreferredMode = &VexoGlobals::DefaultInterp;
constinit const int* const InterpSetting::kPreferredInterval = &VexoGlobals::DefaultInterval;
