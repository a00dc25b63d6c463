/*
 * Reads and writes one effect setting in the form that the stream's version calls for. A field
 * newer than the stream is not in it; for others, std::visit picks the overload of FieldReader or
 * FieldWriter that fits the setting's type. Both derive from StoredForm, which decides about older
 * units and unkeyed values in one place, so that reading and writing agree. A change to what one
 * of them consumes or emits needs its match in the other, or the fields after it are misread.
 */
#include "engine/style/effects/effect_field_io.h"

#include "base/io/qk_io_stream.h"
#include "engine/io/field_ref.h"
#include "engine/style/effects/gradient_entry.h"
#include "engine/vexo_globals.h"

namespace {

/// How one stream holds one field.
class StoredForm {
protected:
    // A channel with both storage flags is unkeyed and in the old blur unit at version 10, keyed
    // but still in the old unit at version 20, and neither from version 38 on.
    StoredForm(QK_IoStream* stream, const EffectField& field)
        : fStream(stream),
          fOldBlur((field.fStorage & EffectField::kBlurUnit) && stream->Version() < EffectField::kNewerGeneration),
          fUnkeyed((field.fStorage & EffectField::kOnceUnkeyed) &&
                   stream->Version() < EffectField::kFirstKeyedVersion) {}

    QK_IoStream* const fStream;
    const bool fOldBlur;
    const bool fUnkeyed;
};

class FieldReader : StoredForm {
public:
    FieldReader(QK_IoStream* stream, const EffectField& field) : StoredForm(stream, field) {}

    // Serves the plain types without an overload of their own; for float, AnimVal and AnimColor
    // the exact non-template overload wins.
    template <class Plain>
    bool operator()(Plain* value) const {
        return FieldRef(*value).Read(fStream);
    }

    bool operator()(float* value) const {
        if (!FieldRef(*value).Read(fStream))
            return false;
        // Converted on reading, so that the effect itself holds the newer unit whatever the file's
        // version.
        if (fOldBlur)
            *value = VexoGlobals::ConvertOldBlurToNew(*value);
        return true;
    }

    bool operator()(AnimVal* channel) const {
        if (!ReadChannel<float>(*channel))
            return false;
        // Follows ReadChannel in either form, so a plain value just placed at frame 0 is converted
        // as well.
        if (fOldBlur)
            channel->ConvertOldBlurToNew();
        return true;
    }

    bool operator()(AnimColor* channel) const { return ReadChannel<rgb_color>(*channel); }

    // Replaces the stops already there. A stop is added only once both its channels are read, so a
    // failure leaves the complete ones before it.
    bool operator()(GradientStops* stops) const {
        stops->clear();
        int count = 0;
        if (!fStream->ReadCount(&count))
            return false;
        for (int i = 0; i < count; ++i) {
            auto stop = std::make_unique<GradientEntry>();
            if (!stop->fLocation.Load(fStream) || !stop->fColor.Load(fStream))
                return false;
            stops->push_back(std::move(stop));
        }
        return true;
    }

    bool operator()(std::monostate) const {
        // Read and dropped, to move the stream on to the next field.
        QK_String bookmark;
        return FieldRef(bookmark).Read(fStream);
    }

private:
    // `Plain` is named by the caller, as it is the type in the file and cannot be deduced from the
    // channel.
    template <class Plain, class Channel>
    bool ReadChannel(Channel& channel) const {
        if (!fUnkeyed)
            return channel.Load(fStream);
        Plain value{};
        if (!FieldRef(value).Read(fStream))
            return false;
        channel.SetValue(0, value);
        return true;
    }
};

class FieldWriter : StoredForm {
public:
    FieldWriter(QK_IoStream* stream, const EffectField& field) : StoredForm(stream, field) {}

    template <class Plain>
    void operator()(Plain* value) const {
        WritePlain(*value);
    }

    void operator()(float* value) const { WritePlain(fOldBlur ? VexoGlobals::ConvertNewBlurToOld(*value) : *value); }

    void operator()(AnimVal* channel) const {
        if (!fOldBlur)
            return WriteChannel<float>(*channel);
        // The conversion works on a copy: saving to an older version must not change the effect in
        // use.
        AnimVal converted = *channel;
        converted.ConvertNewBlurToOld();
        WriteChannel<float>(converted);
    }

    void operator()(AnimColor* channel) const { WriteChannel<rgb_color>(*channel); }

    void operator()(GradientStops* stops) const {
        // The reader needs the count first, to know how many pairs of location and colour follow.
        fStream->Write(int(stops->size()));
        fStream->Newline();
        for (const auto& stop : *stops) {
            (*this)(&stop->fLocation);
            (*this)(&stop->fColor);
        }
    }

    // Written though the effect keeps nothing for it, because the reader takes a string at this
    // place.
    void operator()(std::monostate) const { WritePlain(QK_String()); }

private:
    template <class Plain>
    void WritePlain(Plain value) const {
        FieldRef(value).Write(fStream);
        fStream->Space();
    }

    template <class Plain, class Channel>
    void WriteChannel(Channel& channel) const {
        // Such a version has room for one value only, so the one at frame 0 stands for the whole
        // animation.
        if (fUnkeyed)
            return WritePlain<Plain>(channel.GetValue(0));
        channel.Save(fStream);
        fStream->Tab();
        fStream->Tab();
    }
};

}  // namespace

bool ReadEffectField(QK_IoStream* stream, const EffectField& field, EffectValue value) {
    if (stream->Version() >= field.fSince)
        return std::visit(FieldReader(stream, field), value);
    // The flag belongs on bool settings only: std::get throws for any other type. Without it an
    // absent setting keeps its value and still counts as read.
    if (field.fStorage & EffectField::kOffInOlderFiles)
        *std::get<bool*>(value) = false;
    return true;
}

void WriteEffectField(QK_IoStream* stream, const EffectField& field, EffectValue value) {
    // The same test as in ReadEffectField, so a field is left out exactly where the reader will
    // not look for it.
    if (stream->Version() >= field.fSince)
        std::visit(FieldWriter(stream, field), value);
}
