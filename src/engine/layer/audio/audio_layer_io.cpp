/*
 * Reads and writes an audio layer through a keyword table whose entries are bound to its fields,
 * and saves it through a writer of named members. AddSoundKeywords lists the sound's fields once
 * for both forms, while the text is added to each separately. The media methods keep the sound in
 * step with its file by setting the path that the layer already has.
 */
#include "base/io/qk_io_stream.h"
#include "base/text/qk_string_list.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/audio/audio_layer.h"

namespace {

/// Read errors name these places, which stay the same from one release to the next.
enum ErrorSite { kFileSite = 122, kPositioningSite = 126, kLevelSite = 127, kJumpSite = 128, kTextSite = 132 };

ReadSite At(ErrorSite number) {
    ReadSite site;
    site.fFile = "audiolayer";
    site.fLine = number;
    return site;
}

}  // namespace

void AudioLayer::AddSoundKeywords(KeywordTable& table) {
    table.Add("audio_file", fAudioFile, At(kFileSite));
    table.Add("spatial_positioning", fSpatialPositioning, At(kPositioningSite));
    table.Add("audio_level", fAudioLevel, At(kLevelSite));
    table.Add("audio_jump", fJumpToFrame, At(kJumpSite));
}

void AudioLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### audio layer values");
    AddSoundKeywords(table);
    // The text starts its line, since it may run over several.
    const auto write = [this](QK_IoStream* stream) {
        stream->WriteIndentedLine("audio_text ");
        stream->WriteQuoteString(fAudioText);
    };
    table.AddCustom(
        "audio_text", [this](QK_IoStream* stream) { return FieldRef(fAudioText).Read(stream); }, write, At(kTextSite));
}

bool AudioLayer::Load(QK_IoStream* stream) {
    // Cleared before the base class reads, so that an earlier path cannot outlive a load that
    // brings none.
    fAudioFile = "";
    if (!VexoLayer::Load(stream))
        return false;
    LocateMedia(stream, fAudioFile);
    SetAudioFile(fAudioFile, false, true);
    return true;
}

void AudioLayer::WriteSoundMembers(VexoDocWriter& writer) {
    // A fresh table holds just the sound's four fields, without those that AddKeywords takes from
    // the base class.
    KeywordTable table;
    AddSoundKeywords(table);
    table.WriteMembers(writer);
}

void AudioLayer::Save(VexoDocWriter& writer) {
    writer.StartTypedObject("AudioLayer");
    SaveGenerics(writer);
    WriteSoundMembers(writer);
    writer.Write("audio_text", AudioText());
    writer.EndObject();
}

void AudioLayer::VisitMedia(const MediaVisitor& visit) {
    VexoLayer::VisitMedia(visit);
    if (!fAudioFile.IsEmpty())
        visit({fAudioFile, MediaReference::kSound, "/Layers/AudioLayer/Audio=Audio"});
}

void AudioLayer::GetAllMediaUsed(QK_StringList* paths) {
    VexoLayer::GetAllMediaUsed(paths);
    // This sorts the whole list, including paths that the caller had put in before.
    paths->Sort();
}

bool AudioLayer::MediaModifiedAtPath(const QK_Path& path) {
    const bool used = VexoLayer::MediaModifiedAtPath(path);
    // A path that the base class does not report as used is not set again, even if it equals
    // fAudioFile.
    if (used && fAudioFile == path)
        SetAudioFile(fAudioFile);
    return used;
}

void AudioLayer::UpdateExternalDependencies(bool force) {
    if (force || AudioFileChanged())
        SetAudioFile(fAudioFile);
}
