#include <algorithm>
#include <string_view>

#include "base/io/stream_guards.h"
#include "base/math/numeric.h"
#include "engine/anim/anim_channel.h"
#include "engine/io/field_ref.h"
#include "engine/io/file_version.h"
#include "engine/io/read_error.h"
#include "engine/io/vexo_doc_writer.h"

namespace {

/// Before this version, a cycle key named the frame before the one it goes back to.
constexpr int kVersionCycleStart = 16;
/// We never write actions inside actions, and each level multiplies the work of evaluating a frame.
constexpr int kMaxPoseDepth = 4;

void ConvertOldCycle(InterpSetting& interp) {
    if (interp.val2 > -kEpsilon)
        interp.val2 += 1;
    else
        interp.val1 -= 1;
}

/// Hands `write` the name and the value of each field of a record that the JSON forms carry.
template <class Write>
void WriteInterpMembers(const InterpSetting& interp, Write write) {
    write("mode", interp.interpMode, true);
    write("hold", interp.hold, true);
    write("val1", interp.val1, true);
    write("val2", interp.val2, false);
}

template <class WriteItem>
void ExportArray(QK_IoStream* stream, const char* key, int count, WriteItem writeItem) {
    stream->JSONWriteKey(key);
    stream->Write('[');
    for (int index = 0; index < count; ++index) {
        if (index > 0)
            stream->Comma();
        writeItem(index);
    }
    stream->Write(']');
}

}  // namespace

void AnimChannel::ChangeKeyCount(int count) {
    EraseKeys(count, KeyCount());
    while (KeyCount() < count) {
        InsertKey(KeyCount(), {0, InterpSetting()});
        AppendValue();
    }
}

bool AnimChannel::ReadKeys(QK_IoStream* stream, const InterpSetting* usualHead) {
    int count = 1;  // What the usual head holds.
    if (!usualHead && !stream->ReadCount(&count))
        return FailRead(stream);
    ResizeKeys(std::min(count, 1));

    for (int id = 0; id < count; ++id) {
        ResizeKeys(id + 1);
        // Read aside, for KeepReadKey, which spares a channel of one key a store. The usual head holds a frame 0.
        KeyTiming key = {0, usualHead ? *usualHead : InterpSetting()};
        if (!(usualHead || (ReadKeyFrame(stream, &key.fWhen) && key.fInterp.Load(stream, Kind().fBezierDimensions))) ||
            !ReadValue(id, stream))
            return FailRead(stream);
        const bool oldCycleForm = stream->Version() < kVersionCycleStart;
        KeepReadKey(id, count == 1, key, oldCycleForm, usualHead);
    }
    return true;
}

bool AnimChannel::ReadPoses(QK_IoStream* stream, int depth) {
    int count = 0;
    if (depth >= kMaxPoseDepth || !stream->ReadCount(&count) || count > kMaxPoses - PoseCount())
        return FailRead(stream);
    for (int index = 0; index < count; ++index) {
        NamedPose pose = {"", NewOfSameType()};
        if (!stream->ReadQuoteString(&pose.fName) || !pose.fChannel->ReadBlock(stream, depth + 1))
            return FailRead(stream);
        Store().fPoses.push_back(std::move(pose));
    }
    return true;
}

// Channels make up most of a document, so their two keywords are read without the cost of a table.
bool AnimChannel::ReadEntries(QK_IoStream* stream, int depth) {
    // The block of a 3D vector may hold words that we do not know, but it must have its closing bracket.
    const bool skipsUnknownWords = ChannelType() == CHANNEL_VEC3;
    std::string_view word;
    while (stream->ReadWord(&word)) {
        if (word == "]")
            return true;
        if (word == "keys") {
            if (!ReadKeys(stream, nullptr))
                return false;
        } else if (word == "actions") {
            if (!ReadPoses(stream, depth))
                return false;
        } else if (word != "[" && !skipsUnknownWords) {
            return stream->FailUnknownKeyword(word);
        }
    }
    // Older files may end a block with the file; a document of the present version that does so was cut short.
    const bool mayEndWithFile = stream->Version() < gVersion10File && !skipsUnknownWords;
    return (stream->AtEOF() && mayEndWithFile) || FailRead(stream);
}

// Nearly every block is "[ keys N ... ]", whose words are passed over where they lie, and nearly every one of those
// "[ keys 1 0 RECORD VALUE ]", whose head up to the value is passed over at once. Anything else is read word by word,
// from where this stopped, which is what the loop of ReadEntries would have read there too.
bool AnimChannel::ReadUsualEntries(QK_IoStream* stream, int depth) {
    const InterpSetting* usualHead = InterpSetting::SkipUsualKeyHead(stream);
    if (!usualHead && (!stream->SkipWord("[") || !stream->SkipWord("keys")))
        return ReadEntries(stream, depth);
    return ReadKeys(stream, usualHead) && (stream->SkipWord("]") || ReadEntries(stream, depth));
}

bool AnimChannel::ReadBlock(QK_IoStream* stream, int depth) {
    fActivePose = kNoPose;
    const auto clearPoses = [&] {
        if (fStore)
            fStore->fPoses.clear();
    };
    clearPoses();
    ResizeKeys(1);

    const bool read = ReadUsualEntries(stream, depth);
    if (!read) {
        clearPoses();
        ResizeKeys(1);
    } else if (KeyCount() > 1 && stream->IsDiskFile()) {  // One key is in order, and has no duplicate.
        MakeKeyframesConsistent(true);
    }
    MirrorFirstValue();
    ShareRecords();
    SetCurFrame(fCurFrame);
    return read;
}

bool AnimChannel::Load(QK_IoStream* stream, bool) {
    return ReadBlock(stream, 0);
}

void AnimChannel::WriteKeys(QK_IoStream* stream) {
    stream->WriteIndentedLine(std::string_view("keys"), KeyCount());
    const ScopedIndent indent(*stream);
    for (int id = 0; id < KeyCount(); ++id) {
        stream->Indent();
        stream->Write(Key(id).fWhen);
        stream->Space();
        InterpSetting interp = Key(id).fInterp;
        interp.Save(stream, Kind().fBezierDimensions, this, stream->IsDiskFile());
        ValueField(id).Write(stream);
        stream->Newline();
    }
}

void AnimChannel::WritePoses(QK_IoStream* stream) {
    const auto isWritten = [&](const NamedPose& pose) {
        return !stream->IsDiskFile() || pose.fChannel->Duration() > 0;
    };
    const std::vector<NamedPose>& poses = fStore->fPoses;
    const int count = static_cast<int>(std::count_if(poses.begin(), poses.end(), isWritten));
    if (count == 0)
        return;

    stream->WriteIndentedLine("actions", count);
    const ScopedIndent indent(*stream);
    for (const NamedPose& pose : poses) {
        if (!isWritten(pose))
            continue;
        stream->Indent();
        stream->WriteQuoteString(pose.fName);
        stream->Newline();
        pose.fChannel->Save(stream, false);
    }
}

void AnimChannel::Save(QK_IoStream* stream, bool withPoses) {
    MirrorFirstValue();
    stream->WriteIndentedLine(std::string_view("["));
    stream->PushIndent();
    WriteKeys(stream);
    if (withPoses && PoseCount() > 0)
        WritePoses(stream);
    stream->PopIndent();
    stream->WriteIndentedLine(std::string_view("]"));
}

void AnimChannel::Save(VexoDocWriter& writer, bool) {
    writer.StartTypedObject(Kind().fClassName);
    writer.WriteArray("when", Keys(), [&](const KeyTiming& key) { writer.Write(key.fWhen); });
    int id = 0;
    writer.WriteArray("val", Keys(), [&](const KeyTiming&) { ValueField(id++).Write(writer); });
    writer.WriteArray("interp", Keys(), [&](const KeyTiming& key) {
        writer.StartObject();
        WriteInterpMembers(key.fInterp, [&](const char* name, auto number, bool) { writer.Write(name, number); });
        writer.EndObject();
    });
    writer.EndObject();
}

bool AnimChannel::PlayerFollowsKeys() const {
    const auto followed = [&](int id) {
        const InterpSetting& interp = Key(id).fInterp;
        if (interp.interpMode == INTERP_POSE && Pose(interp.PoseIndex()))
            return false;
        // After the last key only an action plays, and a switch or a text holds its value whatever its key says.
        if (id == KeyCount() - 1 || ChannelType() == CHANNEL_BOOL || ChannelType() == CHANNEL_STRING)
            return true;
        if (interp.interval > 1 || interp.stagger)
            return false;
        // The player's Bezier keys have the handles of a new record.
        const InterpSetting resting;
        for (int d = 0; d < Kind().fBezierDimensions; ++d) {
            if (interp.BezierOutAngle(d) != resting.BezierOutAngle(d) ||
                interp.BezierInAngle(d) != resting.BezierInAngle(d) ||
                interp.BezierOutPercentage(d) != resting.BezierOutPercentage(d) ||
                interp.BezierInPercentage(d) != resting.BezierInPercentage(d))
                return false;
        }
        return true;
    };
    for (int id = 0; id < KeyCount(); ++id) {
        if (!followed(id))
            return false;
    }
    return true;
}

void AnimChannel::ExportHTML5(QK_IoStream* stream, QK_Message&) const {
    // The web player does not animate colours.
    if (ChannelType() == CHANNEL_COLOR)
        return;
    const std::unique_ptr<AnimChannel> keyed = PlayerFollowsKeys() ? nullptr : KeyedForPlayer();
    if (keyed)
        keyed->WriteKeysForPlayer(stream, KeyCount());
    else
        WriteKeysForPlayer(stream, std::nullopt);
}

void AnimChannel::WriteKeysForPlayer(QK_IoStream* stream, std::optional<int> ownKeyCount) const {
    stream->Write('{');
    stream->JSONWrite(kTypeTagKey, Kind().fClassName, true);
    // Noise after the last key draws its seed from the number of keys, which keying for the player changes.
    if (ownKeyCount)
        stream->JSONWrite("seedKeys", *ownKeyCount, true);
    ExportArray(stream, "when", KeyCount(), [&](int id) { stream->Write(Key(id).fWhen); });
    stream->JSONContinue();
    ExportArray(stream, "val", KeyCount(), [&](int id) { ExportValue(stream, id); });
    stream->JSONContinue();
    ExportArray(stream, "interp", KeyCount(), [&](int id) {
        stream->Write('{');
        WriteInterpMembers(Key(id).fInterp, [&](const char* name, auto number, bool more) {
            stream->JSONWrite(name, number, false);
            stream->Write(more ? ',' : '}');
        });
    });
    stream->Write('}');
}

// After the read sites of this file, so that the lines that their errors name stay where they were.
void AnimChannel::KeepReadKey(int id, bool onlyKey, KeyTiming& key, bool oldCycleForm, const InterpSetting* usualHead) {
    if (oldCycleForm && key.fInterp.interpMode == INTERP_CYCLE)
        ConvertOldCycle(key.fInterp);
    // Most channels have one key with a record that the pool holds, and then need no store.
    const KeyRecordPool::Index pooled = !onlyKey || HasOwnRecords() ? KeyRecordPool::kNotPooled
                                        : usualHead                 ? PooledUsualKey(key, usualHead)
                                                                    : KeyRecordPool::Find(key);
    if (pooled != KeyRecordPool::kNotPooled)
        fFirstRecord = pooled;
    else
        EditKey(id) = std::move(key);
}

// The key of a usual head is the same one again and again: its entry, once found, is the answer for good, as entries
// never go and never equal each other.
KeyRecordPool::Index AnimChannel::PooledUsualKey(const KeyTiming& key, const InterpSetting* usualHead) {
    thread_local const InterpSetting* lastHead = nullptr;
    thread_local KeyRecordPool::Index lastEntry = KeyRecordPool::kNotPooled;
    if (usualHead == lastHead)
        return lastEntry;
    lastEntry = KeyRecordPool::Find(key);
    lastHead = lastEntry != KeyRecordPool::kNotPooled ? usualHead : nullptr;
    return lastEntry;
}

// Nearly every key is at frame 0, and begins a line, where a number costs most to read.
bool AnimChannel::ReadKeyFrame(QK_IoStream* stream, int* frame) {
    if (!stream->SkipWord("0"))
        return stream->Read(frame);
    *frame = 0;
    return true;
}
