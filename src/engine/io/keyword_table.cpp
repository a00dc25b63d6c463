#include "engine/io/keyword_table.h"

#include <algorithm>
#include <array>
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

bool KeywordTable::ReadBlock(QK_IoStream* stream, Brackets brackets, ReadSite site) const {
    const StreamNesting nesting(*stream);
    if (!nesting)
        return false;

    // A block is written in the order of its table, so the keyword read next is nearly always one of the entries after
    // the last one read. The first that matches from there on is the one to read unless a later entry of its name
    // hides it, as a subclass's entry hides its base's; which entries are hidden is known once a second keyword comes,
    // since most blocks of small tables hold one or two.
    enum class Names { kUnknown, kDiffer, kShadowed, kUntold } names = Names::kUnknown;
    Shadowed shadowed;
    size_t next = 0;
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
        if (names == Names::kUnknown && next > 0)
            names = !MarkShadowed(shadowed) ? Names::kUntold : shadowed.none() ? Names::kDiffer : Names::kShadowed;
        const Keyword* entry = names == Names::kDiffer     ? FindFrom(next, word)
                               : names == Names::kShadowed ? FindUnshadowed(next, word, shadowed)
                                                           : FindLast(word);
        if (!entry)
            return stream->FailUnknownKeyword(word);
        next = static_cast<size_t>(entry - fKeywords.data()) + 1;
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

const Keyword* KeywordTable::FindFrom(size_t from, std::string_view keyword) const {
    if (keyword.empty())
        return nullptr;
    const auto named = [keyword](const Keyword& candidate) { return candidate.fName == keyword; };
    const auto start = fKeywords.begin() + static_cast<std::ptrdiff_t>(std::min(from, fKeywords.size()));
    if (const auto entry = std::find_if(start, fKeywords.end(), named); entry != fKeywords.end())
        return &*entry;
    if (const auto entry = std::find_if(fKeywords.begin(), start, named); entry != start)
        return &*entry;
    return nullptr;
}

const Keyword* KeywordTable::FindUnshadowed(size_t from, std::string_view keyword, const Shadowed& shadowed) const {
    const Keyword* entry = FindFrom(from, keyword);
    return entry && shadowed[static_cast<size_t>(entry - fKeywords.data())] ? FindLast(keyword) : entry;
}

bool KeywordTable::MarkShadowed(Shadowed& shadowed) const {
    // Names are told apart first by their length and their first and last bytes, which few of one table share, in an
    // open table at most half full, of a power of two slots. A slot holds the last entry of its name so far.
    if (fKeywords.size() >= kMaxTold)
        return false;
    const int bits = std::bit_width(std::max<size_t>(2 * fKeywords.size(), 15));
    const size_t mask = (size_t{1} << bits) - 1;
    std::array<std::uint16_t, 2 * kMaxTold> slots;  // An entry's index and 1; 0 for none.
    std::fill_n(slots.begin(), mask + 1, 0);
    for (size_t index = 0; index < fKeywords.size(); ++index) {
        const std::string_view name = fKeywords[index].fName;
        if (name.empty())
            continue;
        const std::uint32_t key = static_cast<std::uint32_t>(name.size()) << 16 |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(name.front())) << 8 |
                                  static_cast<unsigned char>(name.back());
        for (size_t slot = (key * 0x9E3779B1u) >> (32 - bits);; slot = (slot + 1) & mask) {
            if (slots[slot] == 0) {
                slots[slot] = static_cast<std::uint16_t>(index + 1);
                break;
            }
            if (fKeywords[slots[slot] - 1].fName == name) {
                shadowed.set(slots[slot] - 1);
                slots[slot] = static_cast<std::uint16_t>(index + 1);
                break;
            }
        }
    }
    return true;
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
