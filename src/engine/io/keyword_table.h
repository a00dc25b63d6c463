#pragma once

#include <climits>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/io/field_ref.h"
#include "engine/io/read_error.h"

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

private:
    friend class KeywordTable;

    Keyword(std::string_view name, ReadSite site) : fName(name), fSite(site) {}
    bool IsWrittenTo(QK_IoStream* stream) const;
    bool ReadValues(QK_IoStream* stream) const;
    bool Read(QK_IoStream* stream) const;
    void Write(QK_IoStream* stream) const;
    void Write(VexoDocWriter& writer) const;

    std::string_view fName;  // Ends in a null; empty for a line that is only written.
    ReadSite fSite;
    bool fSiteCountsValues = false;
    std::vector<FieldRef> fFields;
    Reader fReader;  // With fWriter and fJsonWriter, serves a keyword without fields.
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

/// The keywords of one block of a document, in the order they are written. The one table drives reading, writing and
/// the JSON form. It refers to the variables of one object, so make it for each use:
///
///     KeywordTable Lamp::Keywords() {
///         KeywordTable table;
///         table.Heading("### lamp values");
///         table.Add("name", fName);
///         table.Add("size", {fWidth, fHeight});
///         table.Add("locked", fLocked).WriteIf(fLocked);
///         table.Add("glow", fGlowChannel).Since(38);
///         return table;
///     }
///     bool Lamp::Load(QK_IoStream* stream) { return Keywords().ReadBlock(stream, kBraces); }
///     void Lamp::Save(QK_IoStream* stream) { Keywords().WriteBlock(stream, kBraces); }
///
/// Of two entries with one name the later is read, so a subclass can override what its base has added.
/// The Keyword that each addition returns is valid until the next one. Names and texts are not copied.
class KeywordTable {
public:
    struct Brackets {
        const char* fOpen;
        const char* fClose;
    };

    /// "keyword value".
    Keyword& Add(const char* keyword, FieldRef field, ReadSite site = {});
    /// "keyword value value ...".
    Keyword& Add(const char* keyword, std::initializer_list<FieldRef> fields, ReadSite site = {});
    /// The keyword on a line of its own, then the channel's block.
    Keyword& Add(const char* keyword, AnimChannel& channel, ReadSite site = {});

    /// The keyword on a line of its own, then whatever `write` writes.
    Keyword& AddBlock(const char* keyword, Keyword::Reader read, Keyword::Writer write, ReadSite site = {});
    /// "keyword count", then the items one level deeper. `readItem` reads one item and appends it.
    Keyword& AddList(const char* keyword, int count, Keyword::Reader readItem,
                     std::function<void(QK_IoStream*, int index)> writeItem, ReadSite site = {});
    /// Any other form. `read` reads what follows the keyword; `write` (may be null) writes whole lines, the keyword
    /// included, as many as it likes.
    Keyword& AddCustom(const char* keyword, Keyword::Reader read, Keyword::Writer write, ReadSite site = {});

    /// An indented comment line; `text` begins with "#".
    Keyword& Comment(const char* text);
    Keyword& BlankLine();
    /// A blank line and a comment.
    Keyword& Heading(const char* text);

    /// Reads keywords up to the closing bracket, passing over the opening one and comments. An unknown keyword, a bad
    /// value, the end of the stream and absurdly deep nesting of blocks record an error on the stream and give false.
    bool ReadBlock(QK_IoStream* stream, Brackets brackets, ReadSite site = {}) const;
    /// Reads the values of one keyword, for a reader with a loop of its own. Fails as ReadBlock does.
    bool ReadKeyword(QK_IoStream* stream, const char* keyword) const;

    /// The lines between the brackets, one level deeper.
    void WriteBlock(QK_IoStream* stream, Brackets brackets) const;
    void WriteLines(QK_IoStream* stream) const;
    /// The keywords of a current document file as members of the open JSON object. Blocks, lists and custom forms
    /// appear only when they have been given a JSON form.
    void WriteMembers(VexoDocWriter& writer) const;

private:
    Keyword& Append(const char* keyword, ReadSite site);

    std::vector<Keyword> fKeywords;
};

inline constexpr KeywordTable::Brackets kBraces = {"{", "}"};
inline constexpr KeywordTable::Brackets kSquareBrackets = {"[", "]"};
