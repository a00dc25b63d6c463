// Keys, texts and sub-messages.

#include "base/message/qk_message.h"

#include <algorithm>

#include "base/io/qk_path.h"

namespace {

// The text kept beside a sub-message, so a text getter on such a key finds "msg". The pair's
// `fMessage`, not this text, decides what the value is.
constexpr const char* kSubMessageText = "msg";
/// Below this many keys a scan is quicker than a hash, and events stay light.
constexpr size_t kIndexedFromKeys = 16;

}  // namespace

QK_Message& QK_Message::operator=(const QK_Message& other) {
    Copy(&other);
    return *this;
}

void QK_Message::Copy(const QK_Message* from) {
    if (!from || from == this)
        return;
    // Built on the side, because `from` may be one of our own sub-messages.
    std::vector<Pair> pairs;
    pairs.reserve(from->fPairs.size());
    for (const Pair& pair : from->fPairs)
        pairs.push_back(
            {pair.fKey, pair.fText, pair.fMessage ? std::make_unique<QK_Message>(*pair.fMessage) : nullptr});
    fWhat = from->fWhat;
    // The old pairs die here, and `from` with them when it is one of our own sub-messages, so its
    // code has to be read before this line.
    fPairs = std::move(pairs);
    ForgetIndex();
}

// Needed after any change that moves or renames a pair. Appending needs no call, because
// `GetKeyId` indexes the new pairs at its next lookup.
void QK_Message::ForgetIndex() const {
    fIndex.clear();
    fIndexed = 0;
}

void QK_Message::ClearKeys() {
    fPairs.clear();
    ForgetIndex();
}

const QK_Message::Pair* QK_Message::FindPair(const char* key) const {
    const int index = GetKeyId(key);
    return index < 0 ? nullptr : &fPairs[index];
}

// A known key keeps its place in the order, and its old sub-message is destroyed. The reference
// lasts only until the list of pairs next changes.
QK_Message::Pair& QK_Message::SetText(const char* key, QK_String text) {
    const int index = GetKeyId(key);
    Pair& pair = index < 0 ? fPairs.emplace_back(Pair{key, {}, nullptr}) : fPairs[index];
    pair.fText = std::move(text);
    pair.fMessage.reset();
    return pair;
}

const char* QK_Message::GetKeyName(int index) const {
    return index >= 0 && index < CountKeys() ? fPairs[index].fKey.Buffer() : "";
}

void QK_Message::SetKeyName(int index, const char* name) {
    if (index >= 0 && index < CountKeys()) {
        fPairs[index].fKey = name;
        ForgetIndex();
    }
}

int QK_Message::GetKeyId(const char* key) const {
    const std::string_view wanted = key ? key : "";
    if (fPairs.size() < kIndexedFromKeys) {
        const auto found = std::ranges::find(fPairs, wanted, [](const Pair& pair) { return pair.fKey.View(); });
        return found == fPairs.end() ? -1 : static_cast<int>(found - fPairs.begin());
    }
    // Brings the index up to date with what was appended since the last lookup. Setting a 17th key
    // indexes pairs 0 to 15, and setting the 18th adds only pair 16. `try_emplace` keeps the first
    // of two equal keys, as the scan above does. Even a const lookup writes here, so threads that
    // share a large message need a lock of their own.
    for (; fIndexed < fPairs.size(); ++fIndexed)
        fIndex.try_emplace(fPairs[fIndexed].fKey.Std(), static_cast<int>(fIndexed));
    const auto found = fIndex.find(wanted);
    return found == fIndex.end() ? -1 : found->second;
}

bool QK_Message::ValueIsQK_Message(int index) const {
    return index >= 0 && index < CountKeys() && fPairs[index].fMessage;
}

void QK_Message::Remove(const char* key) {
    if (const int index = GetKeyId(key); index >= 0) {
        // The pairs behind the erased one move down by one, so their indexed positions no longer
        // hold. The index is cleared even when fewer than 16 keys remain, since the message may
        // grow past that again.
        fPairs.erase(fPairs.begin() + index);
        ForgetIndex();
    }
}

// Compares values, not the keys of `a` and `b` themselves. Inside sub-messages the keys count, and
// so does their order, but the codes do not.
bool QK_Message::SamePair(const Pair& a, const Pair& b) {
    if (a.fText != b.fText || !a.fMessage != !b.fMessage)
        return false;
    return !a.fMessage || std::ranges::equal(a.fMessage->fPairs, b.fMessage->fPairs, [](const Pair& x, const Pair& y) {
        return x.fKey == y.fKey && SamePair(x, y);
    });
}

bool QK_Message::SameValue(const char* key, const QK_Message& other) const {
    const Pair* ours = FindPair(key);
    const Pair* theirs = other.FindPair(key);
    return !ours || !theirs ? !ours && !theirs : SamePair(*ours, *theirs);
}

void QK_Message::CopyValue(const char* key, const QK_Message& from) {
    const Pair* source = from.FindPair(key);
    if (!source)
        Remove(key);
    else if (source->fMessage)
        Set(key, std::make_unique<QK_Message>(*source->fMessage));
    else
        SetText(key, source->fText);
}

void QK_Message::Set(const char* key, const char* text) {
    SetText(key, text);
}

void QK_Message::Set(const char* key, QK_Message* subMessage) {
    // `SetText` destroys the sub-message that the key holds, so setting the same pointer again
    // would leave it dangling. A message cannot own itself either.
    if (subMessage == this || (subMessage && subMessage == GetMessage(key)))
        return;
    // With null the key stays and holds the plain text "msg", for which `ValueIsQK_Message` is
    // false.
    SetText(key, kSubMessageText).fMessage.reset(subMessage);
}

bool QK_Message::Get(const char* key, const char** text) const {
    const Pair* pair = FindPair(key);
    if (pair)
        *text = pair->fText;
    return pair != nullptr;
}

bool QK_Message::Get(const char* key, QK_String* text) const {
    const Pair* pair = FindPair(key);
    if (pair)
        *text = pair->fText;
    return pair != nullptr;
}

bool QK_Message::Get(const char* key, QK_Message** subMessage) const {
    const Pair* pair = FindPair(key);
    if (!pair || !pair->fMessage)
        return false;
    *subMessage = pair->fMessage.get();
    return true;
}

// The message owns the result. The pointer survives the adding of other keys, as pairs move but
// their sub-messages do not; replacing or removing this key ends it.
QK_Message* QK_Message::GetOrAddMessage(const char* key) {
    QK_Message* subMessage = GetMessage(key);
    if (!subMessage) {
        subMessage = new QK_Message;
        Set(key, subMessage);
    }
    return subMessage;
}

void QK_Message::SetSecurePath(const char* key, const char* path, QK_Path*, bool, QK_SecureAccess** access) {
    if (access)
        *access = nullptr;
    Set(key, path);
}

bool QK_Message::GetSecurePath(const char* key, QK_Path& path, QK_Path*, bool, QK_SecureAccess** access) const {
    if (access)
        *access = nullptr;
    return Get(key, &path);
}
