// Pieces of a text, and searches in it.

#include <algorithm>

#include "base/text/qk_string.h"
#include "base/text/qk_string_list.h"

namespace {

int IndexOrNone(size_t position) {
    return position == std::string::npos ? -1 : static_cast<int>(position);
}

}  // namespace

QK_String QK_String::Slice(int from, int to) const {
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    return fText.substr(from, to - from);
}

QK_String QK_String::Left(int count) const {
    return Slice(0, count);
}

QK_String QK_String::Right(int count) const {
    return Slice(Length() - std::max(count, 0), Length());
}

QK_String QK_String::LeftTo(char byte) const {
    return Left(Find(byte));
}

QK_String QK_String::LeftToLast(char byte) const {
    return fText.substr(0, fText.rfind(byte));
}

QK_String QK_String::RightAfter(char byte) const {
    const int index = ReverseFind(byte);
    return index < 0 ? QK_String() : Slice(index + 1, Length());
}

QK_String QK_String::RightAfterFirst(char byte) const {
    const int index = Find(byte);
    return index < 0 ? QK_String() : Slice(index + 1, Length());
}

QK_String QK_String::Substring(int field, char separator) const {
    if (field < 0)
        return {};
    size_t start = 0;
    for (int skipped = 0; skipped < field; ++skipped) {
        const size_t next = fText.find(separator, start);
        if (next == std::string::npos)
            return {};
        start = next + 1;
    }
    const std::string_view rest = View().substr(start);
    return QK_String(rest.substr(0, rest.find(separator)));
}

QK_StringList QK_String::Split(const char* separator) const {
    const std::string_view mark = separator ? separator : "";
    QK_StringList fields;
    size_t start = 0;
    while (!mark.empty()) {
        const size_t next = fText.find(mark, start);
        if (next == std::string::npos)
            break;
        fields.Add(fText.substr(start, next - start).c_str());
        start = next + mark.size();
    }
    fields.Add(Buffer() + start);
    return fields;
}

QK_String QK_String::Join(const QK_StringList& items, const char* separator) {
    QK_String joined;
    for (int i = 0; i < items.Count(); ++i) {
        if (i > 0)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

QK_StringList* QK_String::ComponentsSeparatedByString(const char* separator) const {
    return new QK_StringList(Split(separator));
}

QK_String* QK_String::JoinComponentsWithString(const QK_StringList& items, const char* separator) {
    return new QK_String(Join(items, separator));
}

int QK_String::Find(char byte) const {
    return IndexOrNone(fText.find(byte));
}

int QK_String::ReverseFind(char byte) const {
    return IndexOrNone(fText.rfind(byte));
}

int QK_String::Count(char byte) const {
    return static_cast<int>(std::ranges::count(fText, byte));
}

bool QK_String::Contains(const char* text) const {
    return text && fText.find(text) != std::string::npos;
}

bool QK_String::BeginsWith(const char* text) const {
    return text && fText.starts_with(text);
}

bool QK_String::EndsWith(const char* text) const {
    return text && fText.ends_with(text);
}
