#pragma once

#include <concepts>
#include <initializer_list>

#include "base/io/qk_io_stream.h"
#include "engine/io/field_ref.h"
#include "engine/io/read_error.h"

/// The types that a stream reads and writes as one plain token, as their FieldRefs do.
template <class Value>
concept PlainValue = std::same_as<Value, int> || std::same_as<Value, float> || std::same_as<Value, bool> ||
    std::same_as<Value, unsigned char>;

/// Reads or writes a record whose values are known by their order, so that one function describes both directions:
///
///     void Arrow::Transfer(RecordIo& io) {
///         io.Line({fName, fLength});
///         if (io.Since(kVersionArrowTint))
///             io.Channel(fTint);
///     }
///     bool Arrow::Load(QK_IoStream* stream) {
///         RecordIo io = RecordIo::Reading(stream);
///         Transfer(io);
///         return io.Ok();
///     }
///
/// The first value that cannot be read records a read error on the stream, and nothing is read after it.
/// The operations that only lay the text out do nothing while reading.
class RecordIo {
public:
    using Fields = std::initializer_list<FieldRef>;

    static RecordIo Reading(QK_IoStream* stream) { return RecordIo(stream, true); }
    static RecordIo Writing(QK_IoStream* stream) { return RecordIo(stream, false); }

    QK_IoStream* Stream() const { return fStream; }
    bool IsReading() const { return fReading; }
    bool Ok() const { return fOk; }
    /// Whether the stream has this format version or a later one.
    bool Since(int version) const { return fStream->Version() >= version; }
    /// For a value that came with `version` and is written whatever the stream's version: whether the text has it.
    bool Holds(int version) const { return !fReading || Since(version); }
    bool IsDiskFile() const { return fStream->IsDiskFile(); }

    /// Values that continue the line, with one space between any two. Inline, since records are read and written by
    /// the million, a few values at a time.
    void Values(Fields fields, ReadSite site = {}) {
        for (const FieldRef& field : fields) {
            if (fReading) {
                fOk = fOk && (field.Read(fStream) || FailRead(fStream, site));
                continue;
            }
            if (fAfterValue)
                fStream->Space();
            field.Write(fStream);
            fAfterValue = true;
        }
    }
    /// The same for numbers and booleans, without the indirect calls of a FieldRef: the records of keys and points are
    /// made of them, and read by the million. `io.Values(a, b)` reads or writes what `io.Values({a, b})` does.
    template <PlainValue Value>
    void Values(Value& value, ReadSite site = {}) {
        if (fReading) {
            fOk = fOk && (fStream->Read(&value) || FailRead(fStream, site));
            return;
        }
        if (fAfterValue)
            fStream->Space();
        fStream->Write(value);
        fAfterValue = true;
    }
    template <PlainValue First, PlainValue Second>
    void Values(First& first, Second& second, ReadSite site = {}) {
        Values(first, site);
        Values(second, site);
    }
    /// Values on an indented line of their own.
    void Line(Fields fields, ReadSite site = {});
    template <PlainValue Value>
    void Line(Value& value, ReadSite site = {}) {
        BeginLine();
        Values(value, site);
        EndLine();
    }
    template <PlainValue First, PlainValue Second>
    void Line(First& first, Second& second, ReadSite site = {}) {
        BeginLine();
        Values(first, second, site);
        EndLine();
    }
    /// A channel's block, with its actions.
    void Channel(AnimChannel& channel);

    void BeginLine() {
        if (!fReading)
            fStream->Indent();
        fAfterValue = false;
    }
    void EndLine() {
        if (!fReading)
            fStream->Newline();
        fAfterValue = false;
    }
    /// A space after the last value.
    void Space() {
        if (!fReading)
            fStream->Space();
        fAfterValue = false;
    }

private:
    RecordIo(QK_IoStream* stream, bool reading) : fStream(stream), fReading(reading) {}

    QK_IoStream* fStream;
    bool fReading;
    bool fOk = true;
    bool fAfterValue = false;
};
