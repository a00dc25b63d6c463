#include <mutex>

#include "base/hooks.h"
#include "base/io/qk_io_stream.h"
#include "base/io/stream_guards.h"
#include "engine/anim/anim_val.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"
#include "figure/zlk_scene.h"

namespace {

/// Older documents rely on the OBJ file for the model, and know no scale compensation.
constexpr int kFirstVersionWithStoredModel = 20;

bool SkipBool(QK_IoStream* stream) {
    bool ignored = false;
    return FieldRef(ignored).Read(stream);
}

}  // namespace

const char* Mesh3DLayer::BasePath(const QK_IoStream* stream) const {
    if (stream->IsDiskFile())
        return stream->Pathname();
    return fDoc ? fDoc->Path() : "";
}

void Mesh3DLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### mesh3d layer values");
    table.Add("external_model", fSourceMesh);
    table.AddCustom(
        "3d_options", [this](QK_IoStream* stream) { return f3DOptions.Load(stream); },
        [this](QK_IoStream* stream) {
            stream->WriteIndentedLine("3d_options ");
            f3DOptions.Save(stream);
        });
    table.Add("edge_offset", fEdgeOffset);
    table.AddCustom("reset_z", SkipBool, nullptr);
    AddFigureKeywords(table);
    // A figure scene is stored in its own file.
    table
        .AddBlock(
            "mesh", [this](QK_IoStream* stream) { return fMesh.Load(stream, BasePath(stream)); },
            [this](QK_IoStream* stream) { fMesh.Save(stream, true, BasePath(stream)); })
        .WriteIf(!fZelkoScene);
}

void Mesh3DLayer::AddFigureKeywords(KeywordTable& table) {
    const auto read = [this](QK_IoStream* stream) {
        int count = 0;
        bool read = FieldRef(count).Read(stream);
        for (int i = 0; read && i < count; ++i)
            read = ReadOverride(stream);
        return read;
    };
    table.AddCustom("num_override_parms", read, [this](QK_IoStream* stream) { WriteOverrides(stream); });
}

/// Three names, the parameter's index and its channel. The records of a file that is read into a layer without its
/// scene are dropped, as the scene file holds their keys; those of a copy in memory wait for the scene.
bool Mesh3DLayer::ReadOverride(QK_IoStream* stream) {
    HeldOverride record;
    if (!stream->ReadQuoteString(&record.fFigure) || !stream->ReadQuoteString(&record.fInternal) ||
        !stream->ReadQuoteString(&record.fExternal) || !FieldRef(record.fIndex).Read(stream))
        return FailRead(stream);

    AnimChannel* channel = nullptr;
    if (fZelkoScene) {
        const std::lock_guard lock(ZelkoLock());
        ZelkoActorGroup& group =
            *fActorGroups[size_t(CreateZelkoActorGroup(record.fFigure, record.fInternal, record.fExternal))];
        if (record.fIndex >= 0 && record.fIndex < group.UpdateZelkoConnection(fZelkoScene.get()))
            channel = group.Parameter(record.fIndex, true);
    }
    if (channel)
        return channel->Load(stream, true);
    record.fChannel = std::make_unique<AnimVal>();
    if (!record.fChannel->Load(stream, true))
        return false;
    if (!fZelkoScene && !stream->IsDiskFile())
        fHeldOverrides.push_back(std::move(record));
    return true;
}

void Mesh3DLayer::WriteOverrides(QK_IoStream* stream) {
    if (!WriteOverrideRecords(stream))
        return;
    // Reported after the lock is released, as the alert waits for the user.
    if (!SaveZelkoScene())
        ReportWriteError(fSourceMesh);
}

/// True when the scene is to be written back, which is done for a document file with overrides.
bool Mesh3DLayer::WriteOverrideRecords(QK_IoStream* stream) {
    const std::lock_guard lock(ZelkoLock());
    if (!fZelkoScene)
        return false;
    const int count = CountOverrideZelkoParms();
    if (count <= 0)
        return false;
    stream->WriteIndentedLine("num_override_parms", count);
    {
        const ScopedIndent indent(*stream);
        for (const auto& group : fActorGroups) {
            const int parameters = group->UpdateZelkoConnection(fZelkoScene.get());
            for (int j = 0; j < parameters; ++j) {
                AnimChannel* channel = group->Parameter(j, false);
                if (!channel)
                    continue;
                stream->Indent();
                stream->WriteQuoteString(group->fFigureName);
                stream->Space();
                stream->WriteQuoteString(group->fInternalName);
                stream->Space();
                stream->WriteQuoteString(group->fExternalName);
                stream->Space();
                stream->WriteInt(j);
                stream->WriteLine("");
                channel->Save(stream, true);
            }
        }
    }
    return stream->IsDiskFile() && !stream->IsTempFile();
}

bool Mesh3DLayer::SaveZelkoScene() {
    const std::lock_guard lock(ZelkoLock());
    if (!fZelkoScene)
        return true;
    UpdateZelkoParameters(true);
    if (fZelkoScene->SaveSceneFile(fSourceMesh, false) != kZlkOk)
        return false;
    fSourceModDate = fSourceMesh.ModificationDate();
    return true;
}

bool Mesh3DLayer::Load(QK_IoStream* stream) {
    const QK_Path previous = fSourceMesh;
    fSourceMesh = "";
    fHeldOverrides.clear();
    if (!VexoLayer::Load(stream))
        return false;
    // A layer read again in place keeps its scene, and with it the overrides just read.
    const bool sameScene = fZelkoScene && previous.Std() == fSourceMesh.Std();
    if (HasFigureSource() && !stream->IsUndoFile() && !sameScene) {
        LocateMedia(stream, fSourceMesh);
        SetSourceMesh(fSourceMesh, true);
    }
    fHeldOverrides.clear();
    if (stream->Version() >= kFirstVersionWithStoredModel)
        return true;
    SetScaleCompensation(false);
    if (fSourceMesh.Extension() == "obj") {
        LocateMedia(stream, fSourceMesh);
        SetSourceMesh(fSourceMesh, true);
    }
    return true;
}

void Mesh3DLayer::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("Mesh3DLayer");
    SaveGenerics(writer);
    writer.Write("external_model", SourceMesh());
    writer.WriteKey("3d_options");
    f3DOptions.Save(writer);
    writer.Write("edge_offset", fEdgeOffset);
    writer.EndObject();
}
