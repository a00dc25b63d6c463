#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/io/keyword.h"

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
/// The Keyword that each addition returns is valid until the next one. Names and texts are not copied, and names are
/// literals, which reading knows by their addresses.
class KeywordTable {
public:
    struct Brackets {
        const char* fOpen;
        const char* fClose;
    };

    KeywordTable();
    ~KeywordTable();
    KeywordTable(KeywordTable&&) noexcept = default;
    KeywordTable& operator=(KeywordTable&&) noexcept = default;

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
    bool ReadKeyword(QK_IoStream* stream, std::string_view keyword) const;

    /// The lines between the brackets, one level deeper.
    void WriteBlock(QK_IoStream* stream, Brackets brackets) const;
    void WriteLines(QK_IoStream* stream) const;
    /// The keywords of a current document file as members of the open JSON object. Blocks, lists and custom forms
    /// appear only when they have been given a JSON form.
    void WriteMembers(VexoDocWriter& writer) const;

private:
    /// Room enough for a layer's keywords, which are the most, so that a table is not moved as it grows: one is made
    /// for every object that is read or written, and each thread keeps the room of those that went for the next.
    static constexpr size_t kUsualCount = 64;

    Keyword& Append(const char* keyword, ReadSite site);
    /// The entry that reading `keyword` reads: the last of that name. Null for none, and for an empty keyword.
    const Keyword* FindLast(std::string_view keyword) const;
    /// Where FindLast finds each name of a table, by the names alone: one kind of object makes the same table every
    /// time, so each thread works it out once for each kind, and then only compares the names.
    class NameIndex;
    /// The index of this table's names, or null for a table too large for one; `own` holds one that the thread does
    /// not keep.
    const NameIndex* IndexNames(std::unique_ptr<NameIndex>& own) const;

    std::vector<Keyword> fKeywords;
};

inline constexpr KeywordTable::Brackets kBraces = {"{", "}"};
inline constexpr KeywordTable::Brackets kSquareBrackets = {"[", "]"};
