#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <string_view>
#include <type_traits>

#include "engine/io/field_ref.h"
#include "engine/io/read_error.h"

/// The values of one keyword, at most kCapacity of them. A table is made for every object that is read or written,
/// so they are kept inline.
class FieldList {
public:
    static constexpr std::size_t kCapacity = 4;

    FieldList() = default;
    /// More than kCapacity fields is a fault of the table, and ends the program.
    FieldList(std::initializer_list<FieldRef> fields);

    const FieldRef* begin() const { return std::launder(reinterpret_cast<const FieldRef*>(fBytes)); }
    const FieldRef* end() const { return begin() + fCount; }
    std::size_t size() const { return fCount; }
    bool empty() const { return fCount == 0; }
    const FieldRef& front() const { return *begin(); }

private:
    static_assert(std::is_trivially_copyable_v<FieldRef>, "fields are copied as bytes");

    alignas(FieldRef) std::byte fBytes[kCapacity * sizeof(FieldRef)] = {};
    std::uint8_t fCount = 0;
};

/// One line of a KeywordTable. The conditions govern writing only: every keyword is read wherever it stands.
class Keyword {
public:
    using Reader = std::function<bool(QK_IoStream*)>;
    using Writer = std::function<void(QK_IoStream*)>;
    using JsonWriter = std::function<void(VexoDocWriter&)>;

    Keyword& WriteIf(bool condition);
    Keyword& NeverWritten() { return WriteIf(false); }
    /// Written from this format version on.
    Keyword& Since(int version);
    /// Written up to and including this format version.
    Keyword& Until(int version);
    /// Editor state: written for undo and copies, never to a file.
    Keyword& MemoryOnly();

    /// Runs each time the keyword has been read.
    Keyword& AfterRead(std::function<void(QK_IoStream*)> action);
    /// Streams older than `version` hold the value in another form, which `reader` reads.
    Keyword& ReadBefore(int version, Reader reader);
    /// The number that a read error gives for the first value, in place of the line of the table; the second value
    /// has the next number, and so on.
    Keyword& Site(int number);

    /// Replaces the keyword's JSON form. `writer` writes keys and values; null leaves the keyword out.
    Keyword& Json(JsonWriter writer);

    /// Only a table makes keywords.
    class PassKey {
        friend class KeywordTable;
        PassKey() = default;
    };
    Keyword(PassKey, std::string_view name, ReadSite site) : fName(name), fSite(site) {}

private:
    friend class KeywordTable;

    bool IsWritten(int version, bool toDisk) const;
    bool ReadValues(QK_IoStream* stream) const;
    bool Read(QK_IoStream* stream) const;
    void Write(QK_IoStream* stream) const;
    void Write(VexoDocWriter& writer) const;

    std::string_view fName;  // Ends in a null; empty for a line that is only written.
    ReadSite fSite;
    bool fSiteCountsValues = false;
    FieldList fFields;
    /// A channel's block, which a document holds in every object, read and written without a Reader's indirection.
    AnimChannel* fChannel = nullptr;
    Reader fReader;  // With fWriter and fJsonWriter, serves a keyword without fields or channel.
    Writer fWriter;
    JsonWriter fJsonWriter;
    Reader fOldReader;
    int fOldReaderBefore = INT_MIN;
    std::function<void(QK_IoStream*)> fAfterRead;
    int fFirstVersion = INT_MIN;
    int fLastVersion = INT_MAX;
    bool fWritten = true;
    bool fMemoryOnly = false;
    bool fInJson = true;
};
