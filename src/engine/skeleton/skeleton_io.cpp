#include "base/io/qk_mem_stream.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/io/record_io.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/skeleton/skeleton.h"

namespace {

void TransferDynamicsState(RecordIo io, BoneRange bones) {
    for (auto [id, bone] : bones) {
        if (bone.fBoneDynamics.value)
            io.Line({bone.fDynPrevBase, bone.fDynPrevTip, bone.fDynAngle, bone.fDynAccel, bone.fDynVelocity});
    }
}

}  // namespace

KeywordTable M_Skeleton::Keywords(BoneSlots& bonesRead) {
    const auto readBone = [this, &bonesRead](QK_IoStream* stream) {
        return bonesRead.emplace_back(std::make_unique<M_Bone>(0))->Load(stream, GetNumBones());
    };
    const auto writeBone = [this](QK_IoStream* stream, int id) { fBones[id]->Save(stream); };

    KeywordTable table;
    table.Add("binding_mode", fBindingMode);
    table.AddList("bones", GetNumBones(), readBone, writeBone);
    return table;
}

bool M_Skeleton::Load(QK_IoStream* stream) {
    BoneSlots bonesRead;
    if (!Keywords(bonesRead).ReadBlock(stream, kSquareBrackets))
        return false;

    for (std::unique_ptr<M_Bone>& bone : bonesRead) {
        bone->fSkeleton = this;
        fBones.push_back(std::move(bone));
    }
    IncrementBoneNames();
    int number = 1;
    for (auto [id, bone] : Bones())
        number = NameIfUnnamed(bone, number);
    return true;
}

void M_Skeleton::Save(QK_IoStream* stream) {
    CloseEmptySlots();
    BoneSlots unused;
    Keywords(unused).WriteBlock(stream, kSquareBrackets);
}

void M_Skeleton::Save(VexoDocWriter& writer) {
    CloseEmptySlots();
    writer.StartTypedObject("M_Skeleton");
    writer.Write("bindingMode", fBindingMode);
    writer.WriteArray("bones", fBones, [&](const std::unique_ptr<M_Bone>& bone) { bone->Save(writer); });
    writer.EndObject();
}

void M_Skeleton::ExportHTML5(QK_IoStream* stream, QK_Message& options) {
    CloseEmptySlots();
    stream->Write('{');
    stream->JSONWrite(kTypeTagKey, "M_Skeleton", true);
    stream->JSONWrite("bindingMode", fBindingMode, true);
    stream->Write("\"bones\":[\\\n");
    const std::vector<BakedBone> baked = BakedBones(options);
    for (auto [id, bone] : Bones()) {
        const BakedBone& channels = baked[size_t(id)];
        bone.ExportHTML5(stream, options, channels.fPos ? *channels.fPos : bone.fAnimPos,
                         channels.fAngle ? *channels.fAngle : bone.fAnimAngle,
                         channels.fScale ? *channels.fScale : bone.fAnimScale);
        stream->Write(id + 1 < GetNumBones() ? ",\\\n" : "\\\n");
    }
    stream->Write("]\\\n}");
}

void M_Skeleton::SaveDynamics(QK_MemStream* stream) const {
    if (!stream->IsOpen())
        stream->OpenWrite();
    stream->SetVersion(gProjFileVersion);
    // The state is put back as it was, so that the dynamics go on as if it had not been kept.
    stream->SetExactFloats(true);
    stream->Rewind();
    stream->Write(GetNumBones());
    stream->Newline();
    TransferDynamicsState(RecordIo::Writing(stream), Bones());
}

void M_Skeleton::RestoreDynamics(QK_MemStream* stream) {
    if (!stream->IsOpen())
        return;
    stream->Rewind();
    int count = 0;
    if (stream->Read(&count) && count == GetNumBones())
        TransferDynamicsState(RecordIo::Reading(stream), Bones());
}
