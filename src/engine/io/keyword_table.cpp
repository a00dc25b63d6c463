#include "engine/io/keyword_table.h"

#include <algorithm>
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
    const auto read = [&channel](QK_IoStream* stream) { return channel.Load(stream); };
    const auto write = [keyword, &channel](QK_IoStream* stream) {
        stream->WriteIndentedLine(keyword);
        channel.Save(stream);
    };
    return AddCustom(keyword, read, write, site).Json([keyword, &channel](VexoDocWriter& writer) {
        writer.WriteKey(keyword);
        channel.Save(writer);
    });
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

    std::string_view word;  // Valid until the keyword's values are read.
    while (stream->ReadWord(&word)) {
        if (word == brackets.fClose)
            return true;
        if (word.starts_with('#'))
            stream->SkipLine();
        else if (word != brackets.fOpen && !ReadKeyword(stream, word))
            return false;
    }
    return FailRead(stream, site);
}

bool KeywordTable::ReadKeyword(QK_IoStream* stream, std::string_view keyword) const {
    const auto entry = std::find_if(fKeywords.rbegin(), fKeywords.rend(),
                                    [keyword](const Keyword& candidate) { return candidate.fName == keyword; });
    if (keyword.empty() || entry == fKeywords.rend())
        return stream->FailUnknownKeyword(keyword);
    return entry->Read(stream);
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
