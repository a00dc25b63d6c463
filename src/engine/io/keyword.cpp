#include "engine/io/keyword.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "base/io/qk_io_stream.h"
#include "engine/anim/anim_channel.h"
#include "engine/io/file_version.h"
#include "engine/io/vexo_doc_writer.h"

FieldList::FieldList(std::initializer_list<FieldRef> fields) : fCount(static_cast<std::uint8_t>(fields.size())) {
    if (fields.size() > kCapacity)
        std::abort();
    std::uninitialized_copy(fields.begin(), fields.end(), reinterpret_cast<FieldRef*>(fBytes));
}

Keyword& Keyword::WriteIf(bool condition) {
    fWritten = fWritten && condition;
    return *this;
}

Keyword& Keyword::Since(int version) {
    fFirstVersion = version;
    return *this;
}

Keyword& Keyword::Until(int version) {
    fLastVersion = version;
    return *this;
}

Keyword& Keyword::MemoryOnly() {
    fMemoryOnly = true;
    return *this;
}

Keyword& Keyword::AfterRead(std::function<void(QK_IoStream*)> action) {
    fAfterRead = std::move(action);
    return *this;
}

Keyword& Keyword::ReadBefore(int version, Reader reader) {
    fOldReaderBefore = version;
    fOldReader = std::move(reader);
    return *this;
}

Keyword& Keyword::Site(int number) {
    fSite.fLine = number;
    fSiteCountsValues = true;
    return *this;
}

Keyword& Keyword::Json(JsonWriter writer) {
    fInJson = writer != nullptr;
    fJsonWriter = std::move(writer);
    return *this;
}

bool Keyword::IsWritten(int version, bool toDisk) const {
    return fWritten && version >= fFirstVersion && version <= fLastVersion && !(fMemoryOnly && toDisk);
}

bool Keyword::ReadValues(QK_IoStream* stream) const {
    const bool old = stream->Version() < fOldReaderBefore;
    if (fChannel && !old)
        return fChannel->Load(stream) || FailRead(stream, fSite);
    const Reader& reader = old ? fOldReader : fReader;
    if (reader)
        return reader(stream) || FailRead(stream, fSite);

    ReadSite site = fSite;
    for (const FieldRef& field : fFields) {
        if (!field.Read(stream))
            return FailRead(stream, site);
        if (fSiteCountsValues)
            ++site.fLine;
    }
    return true;
}

bool Keyword::Read(QK_IoStream* stream) const {
    if (!ReadValues(stream))
        return false;
    if (fAfterRead)
        fAfterRead(stream);
    return true;
}

void Keyword::Write(QK_IoStream* stream) const {
    if (!IsWritten(stream->Version(), stream->IsDiskFile()))
        return;
    if (fFields.empty()) {
        if (fWriter) {
            fWriter(stream);
        } else if (fChannel) {
            stream->WriteIndentedLine(fName);
            fChannel->Save(stream);
        }
        return;
    }
    stream->Indent();
    stream->Write(fName);
    for (const FieldRef& field : fFields) {
        stream->Space();
        field.Write(stream);
    }
    stream->Newline();
}

void Keyword::Write(VexoDocWriter& writer) const {
    if (!fInJson || !IsWritten(gProjFileVersion, true))
        return;
    if (fJsonWriter) {
        fJsonWriter(writer);
    } else if (fChannel) {
        writer.WriteKey(fName.data());
        fChannel->Save(writer);
    } else if (fFields.size() == 1) {
        writer.WriteKey(fName.data());
        fFields.front().Write(writer);
    } else if (!fFields.empty()) {
        writer.WriteArray(fName.data(), fFields, [&](const FieldRef& field) { field.Write(writer); });
    }
}
