#include "engine/io/keyword_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "base/io/stream_guards.h"
#include "engine/anim/anim_channel.h"
#include "engine/io/vexo_doc_writer.h"

namespace {

/// The room of tables that went, which this thread's next tables take. Tables nest a few deep, as blocks do.
class SpareRoom {
public:
    std::vector<Keyword> Take() {
        if (fSpare.empty())
            return {};
        std::vector<Keyword> room = std::move(fSpare.back());
        fSpare.pop_back();
        return room;
    }
    void GiveBack(std::vector<Keyword>&& room) {
        constexpr size_t kMaxKept = 8;
        room.clear();
        if (room.capacity() > 0 && fSpare.size() < kMaxKept)
            fSpare.push_back(std::move(room));
    }

private:
    std::vector<std::vector<Keyword>> fSpare;
};

thread_local SpareRoom gSpareRoom;

}  // namespace

KeywordTable::KeywordTable() : fKeywords(gSpareRoom.Take()) {
    fKeywords.reserve(kUsualCount);
}

KeywordTable::~KeywordTable() {
    gSpareRoom.GiveBack(std::move(fKeywords));
}

Keyword& KeywordTable::Append(const char* keyword, ReadSite site) {
    return fKeywords.emplace_back(Keyword::PassKey(), keyword, site);
}

Keyword& KeywordTable::Add(const char* keyword, FieldRef field, ReadSite site) {
    return Add(keyword, {field}, site);
}

Keyword& KeywordTable::Add(const char* keyword, std::initializer_list<FieldRef> fields, ReadSite site) {
    Keyword& entry = Append(keyword, site);
    entry.fFields = fields;
    return entry;
}

Keyword& KeywordTable::Add(const char* keyword, AnimChannel& channel, ReadSite site) {
    Keyword& entry = Append(keyword, site);
    entry.fChannel = &channel;
    return entry;
}

Keyword& KeywordTable::AddBlock(const char* keyword, Keyword::Reader read, Keyword::Writer write, ReadSite site) {
    auto writeAll = [keyword, write = std::move(write)](QK_IoStream* stream) {
        stream->WriteIndentedLine(keyword);
        write(stream);
    };
    return AddCustom(keyword, std::move(read), std::move(writeAll), site);
}

Keyword& KeywordTable::AddList(const char* keyword, int count, Keyword::Reader readItem,
                               std::function<void(QK_IoStream*, int)> writeItem, ReadSite site) {
    auto read = [readItem = std::move(readItem)](QK_IoStream* stream) {
        int remaining = 0;
        if (!stream->ReadCount(&remaining))
            return false;
        while (remaining > 0 && readItem(stream))
            --remaining;
        return remaining == 0;
    };
    auto write = [keyword, count, writeItem = std::move(writeItem)](QK_IoStream* stream) {
        stream->WriteIndentedLine(keyword, count);
        const ScopedIndent indent(*stream);
        for (int index = 0; index < count; ++index)
            writeItem(stream, index);
    };
    return AddCustom(keyword, std::move(read), std::move(write), site);
}

Keyword& KeywordTable::AddCustom(const char* keyword, Keyword::Reader read, Keyword::Writer write, ReadSite site) {
    Keyword& entry = Append(keyword, site);
    entry.fReader = std::move(read);
    entry.fWriter = std::move(write);
    return entry;
}

Keyword& KeywordTable::Comment(const char* text) {
    return AddCustom("", nullptr, [text](QK_IoStream* stream) { stream->WriteIndentedLine(text); });
}

Keyword& KeywordTable::BlankLine() {
    return AddCustom("", nullptr, [](QK_IoStream* stream) { stream->Newline(); });
}

Keyword& KeywordTable::Heading(const char* text) {
    return AddCustom("", nullptr, [text](QK_IoStream* stream) {
        stream->Newline();
        stream->WriteIndentedLine(text);
    });
}

/// An open table at most half full, of a power of two slots, in which names are told apart first by their length and
/// their first and last bytes, which few of one table share. A slot holds the last entry of its name.
class KeywordTable::NameIndex {
public:
    /// The most entries that an index takes.
    static constexpr size_t kMaxEntries = 256;

    explicit NameIndex(const std::vector<Keyword>& keywords)
        : fBits(std::bit_width(std::max<size_t>(2 * keywords.size(), 15))) {
        fNames.reserve(keywords.size());
        fSlots.assign(size_t{1} << fBits, 0);
        for (size_t index = 0; index < keywords.size(); ++index) {
            const std::string_view name = keywords[index].fName;
            fNames.push_back(name);
            if (name.empty())
                continue;
            for (size_t slot = FirstSlot(name);; slot = NextSlot(slot)) {
                if (fSlots[slot] == 0 || keywords[fSlots[slot] - 1].fName == name) {
                    fSlots[slot] = static_cast<std::uint16_t>(index + 1);
                    break;
                }
            }
        }
    }

    /// Whether the index is that of a table with these names. The names of a table are literals, which the index
    /// knows by the addresses of their bytes.
    bool Indexes(const std::vector<Keyword>& keywords) const {
        return keywords.size() == fNames.size() && std::equal(keywords.begin(), keywords.end(), fNames.begin(),
                                                              [](const Keyword& entry, std::string_view name) {
                                                                  return entry.fName.data() == name.data() &&
                                                                         entry.fName.size() == name.size();
                                                              });
    }

    /// As FindLast, in `keywords`, which this indexes.
    const Keyword* Find(const std::vector<Keyword>& keywords, std::string_view keyword) const {
        if (keyword.empty())
            return nullptr;
        for (size_t slot = FirstSlot(keyword); fSlots[slot] != 0; slot = NextSlot(slot)) {
            const Keyword& entry = keywords[fSlots[slot] - 1];
            if (entry.fName == keyword)
                return &entry;
        }
        return nullptr;
    }

private:
    size_t FirstSlot(std::string_view name) const {
        const std::uint32_t key = static_cast<std::uint32_t>(name.size()) << 16 |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(name.front())) << 8 |
                                  static_cast<unsigned char>(name.back());
        return (key * 0x9E3779B1u) >> (32 - fBits);
    }
    size_t NextSlot(size_t slot) const { return (slot + 1) & (fSlots.size() - 1); }

    int fBits;
    std::vector<std::string_view> fNames;
    std::vector<std::uint16_t> fSlots;  // An entry's index and 1; 0 for none.
};

bool KeywordTable::ReadBlock(QK_IoStream* stream, Brackets brackets, ReadSite site) const {
    const StreamNesting nesting(*stream);
    if (!nesting)
        return false;

    // A keyword reads the last entry of its name, as a subclass's entry hides its base's. The index of the names is
    // looked up once a second keyword comes, since most blocks of small tables hold one or two.
    const NameIndex* index = nullptr;
    std::unique_ptr<NameIndex> ownIndex;
    int met = 0;  // Keywords met so far.
    const std::string_view open = brackets.fOpen;
    const std::string_view close = brackets.fClose;
    std::string_view word;  // Valid until the keyword's values are read.
    while (stream->ReadWord(&word)) {
        if (word == close)
            return true;
        if (word.starts_with('#')) {
            stream->SkipLine();
            continue;
        }
        if (word == open)
            continue;
        if (met++ == 1)
            index = IndexNames(ownIndex);
        const Keyword* entry = index ? index->Find(fKeywords, word) : nullptr;
        entry = entry ? entry : FindLast(word);
        if (!entry)
            return stream->FailUnknownKeyword(word);
        if (!entry->Read(stream))
            return false;
    }
    return FailRead(stream, site);
}

bool KeywordTable::ReadKeyword(QK_IoStream* stream, std::string_view keyword) const {
    const Keyword* entry = FindLast(keyword);
    return entry ? entry->Read(stream) : stream->FailUnknownKeyword(keyword);
}

const Keyword* KeywordTable::FindLast(std::string_view keyword) const {
    const auto entry = std::find_if(fKeywords.rbegin(), fKeywords.rend(),
                                    [keyword](const Keyword& candidate) { return candidate.fName == keyword; });
    return keyword.empty() || entry == fKeywords.rend() ? nullptr : &*entry;
}

const KeywordTable::NameIndex* KeywordTable::IndexNames(std::unique_ptr<NameIndex>& own) const {
    // The indexes are kept for the thread's life, so that one in use is never replaced; past this many kinds of
    // table, an index is made for each block.
    constexpr size_t kMaxKept = 32;
    thread_local std::vector<std::unique_ptr<NameIndex>> kept;
    if (fKeywords.size() >= NameIndex::kMaxEntries)
        return nullptr;
    for (const auto& index : kept) {
        if (index->Indexes(fKeywords))
            return index.get();
    }
    auto made = std::make_unique<NameIndex>(fKeywords);
    if (kept.size() == kMaxKept)
        return (own = std::move(made)).get();
    return kept.emplace_back(std::move(made)).get();
}

void KeywordTable::WriteBlock(QK_IoStream* stream, Brackets brackets) const {
    stream->WriteIndentedLine(brackets.fOpen);
    stream->PushIndent();
    WriteLines(stream);
    stream->PopIndent();
    stream->WriteIndentedLine(brackets.fClose);
}

void KeywordTable::WriteLines(QK_IoStream* stream) const {
    for (const Keyword& entry : fKeywords)
        entry.Write(stream);
}

void KeywordTable::WriteMembers(VexoDocWriter& writer) const {
    for (const Keyword& entry : fKeywords)
        entry.Write(writer);
}
