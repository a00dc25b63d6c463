/*
 * Reads and writes a bone's record through one routine, Transfer, so both directions share a
 * single field order. Load first gives settings newer than the stream the values of a new bone,
 * then transfers, shifts the bone IDs and copies the rest values into the current pose. Save
 * reduces the target channel to its frame-0 value before it writes.
 */
#include "base/io/qk_io_stream.h"
#include "engine/io/record_io.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/skeleton/bone.h"

namespace {

// The format versions that brought each field.
constexpr int kVersionDynamicsChannel = 13;
constexpr int kVersionPhysicsRadius = 21;
constexpr int kVersionPhysicsMotor = 22;
constexpr int kVersionLockTip = 24;
constexpr int kVersionMotorChannel = 25;
constexpr int kVersionHidden = 39;
constexpr int kVersionFixedAngle = 41;
constexpr int kVersionTarget = 42;
constexpr int kVersionScalingMode = 43;
constexpr int kVersionSquash = 44;
constexpr int kVersionShy = 46;

/// Before `firstVersion`, one value stood in the place of the channel's block.
template <class Channel>
void TransferChannelSince(RecordIo& io, int firstVersion, Channel& channel) {
    if (io.Since(firstVersion))
        return io.Channel(channel);
    // An older stream is read into this local value, and the channel is then rebuilt from it,
    // which drops its earlier keys. When writing, the channel stays as it is.
    auto value = channel.GetValue(0);
    io.Line({value});
    if (io.IsReading())
        channel = Channel(value);
}

// Negative IDs such as kNone stay: with offset 10, -1 is still -1 while 3 becomes 13. The sum is
// made in 64 bits, so a huge ID from a file is clamped instead of overflowing.
int OffsetID(int id, int offset) {
    return id < 0 ? id : SaturateToInt(int64_t{id} + offset);
}

}  // namespace

void M_Bone::TransferPhysics(RecordIo& io) {
    if (io.Since(kVersionPhysicsRadius))
        io.Values({fPhysicsRadius});
    if (!io.Since(kVersionPhysicsMotor))
        return;
    io.Values({fPhysicsReturnToZero});
    io.Space();
    TransferChannelSince(io, kVersionMotorChannel, fPhysicsMotorSpeed);
    io.Values({fPhysicsTorque});
    if (io.Since(kVersionLockTip))
        io.Values({fPhysicsLockTip});
}

void M_Bone::TransferPlacement(RecordIo& io) {
    io.Values({fOffset});
    if (io.Since(kVersionFixedAngle)) {
        io.Values({fFixedAngle});
        if (io.Since(kVersionScalingMode)) {
            io.Values({fScalingMode});
            if (io.Since(kVersionSquash))
                io.Values({fSquashStretchScaling});
            // This field came with the scaling mode in version 43, so it is transferred even where
            // the squash factor of version 44 does not stand before it.
            io.Values({fMaxAutoScaling});
        }
        io.EndLine();
    } else {
        io.Space();
    }
    io.Line({fConstraints, fMinConstraint, fMaxConstraint});
}

void M_Bone::TransferDynamics(RecordIo& io) {
    TransferChannelSince(io, kVersionDynamicsChannel, fBoneDynamics);
    io.Line({fTorqueForce, fSpringForce, fDampingForce});
}

void M_Bone::Transfer(RecordIo& io) {
    // The order of the calls below is the file layout: moving one breaks existing files, and a new
    // field needs its own version test.
    io.BeginLine();
    io.Values({fName, fParent, fAngleControlParent, fAngleControlScale, fPosControlParent, fPosControlScale,
               fScaleControlParent, fScaleControlScale, fSelected});
    if (io.Since(kVersionHidden))
        io.Values({fHidden});
    if (io.Since(kVersionShy))
        io.Values({fShy});
    io.Values({fLength, fStrength});
    TransferPhysics(io);
    TransferPlacement(io);
    TransferDynamics(io);

    io.Channel(fAnimPos);
    io.Channel(fAnimAngle);
    io.Channel(fAnimScale);
    if (io.Since(kVersionTarget))
        io.Channel(fTargetBone);
    io.Channel(fIKLock);
    io.Channel(fIKParentTarget);
    io.Channel(fIKGlobalAngle);
}

/// Gives the settings that a stream of this version lacks the values of a new bone.
void M_Bone::ResetNewerSettings(int version) {
    // Squash has the highest version among the settings reset below, so from there on no fresh
    // bone is needed.
    if (version >= kVersionSquash)
        return;
    const M_Bone fresh(0);
    // For version 42 this resets the scaling mode, the greatest automatic scaling and the squash
    // factor, and leaves the others alone.
    const auto resetBefore = [&](int firstVersion, auto... settings) {
        if (version < firstVersion)
            ((this->*settings = fresh.*settings), ...);
    };
    resetBefore(kVersionPhysicsRadius, &M_Bone::fPhysicsRadius);
    resetBefore(kVersionPhysicsMotor, &M_Bone::fPhysicsReturnToZero, &M_Bone::fPhysicsMotorSpeed,
                &M_Bone::fPhysicsTorque);
    resetBefore(kVersionLockTip, &M_Bone::fPhysicsLockTip);
    resetBefore(kVersionFixedAngle, &M_Bone::fFixedAngle);
    resetBefore(kVersionTarget, &M_Bone::fTargetBone);
    resetBefore(kVersionScalingMode, &M_Bone::fScalingMode, &M_Bone::fMaxAutoScaling);
    resetBefore(kVersionSquash, &M_Bone::fSquashStretchScaling);
}

void M_Bone::CollapseTarget() {
    // Only the frame-0 value is kept, so it must be read before the channel is cleared.
    const float target = fTargetBone.GetValue(0);
    fTargetBone.Clear(0);
    fTargetBone.SetValue(0, target);
}

bool M_Bone::Load(QK_IoStream* stream, int idOffset) {
    ResetNewerSettings(stream->Version());
    RecordIo io = RecordIo::Reading(stream);
    Transfer(io);
    // A failed read returns before the IDs are shifted and the current pose is updated.
    if (!io.Ok())
        return false;

    for (int* id : {&fParent, &fAngleControlParent, &fPosControlParent, &fScaleControlParent})
        *id = OffsetID(*id, idOffset);
    // The channel holds IDs as floats, so each is rounded to an integer for the shift.
    fTargetBone.TransformValues([&](float id) { return static_cast<float>(OffsetID(RoundToInt(id), idOffset)); });
    CollapseTarget();

    fPos = RestPos();
    fAngle = RestAngle();
    fScale = RestScale();
    return true;
}

void M_Bone::Save(QK_IoStream* stream) {
    // Saving changes the bone itself, which is why this overload is not const.
    CollapseTarget();
    RecordIo io = RecordIo::Writing(stream);
    Transfer(io);
}

void M_Bone::Save(VexoDocWriter& writer) const {
    writer.WriteTypeTagObject("M_Bone");
}
