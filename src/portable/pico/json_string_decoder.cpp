/*
 * Turns the bytes between a JSON string's quotes into UTF-8 fragments for a sink, keeping all
 * progress in members so that the input may stop at any byte. Read alternates between plain runs,
 * which go through DeliverPlain, and escapes, which are consumed one byte at a time as fPlace
 * directs. Two things may be pending between steps or calls: a high surrogate in fHighSurrogate,
 * and an unfinished UTF-8 character in fNeeded and fPartial. Each is completed or becomes U+FFFD
 * before later text is delivered, so fragments keep the order of the input.
 */
#include "portable/pico/json_string_decoder.h"

#include <charconv>
#include <utility>

#include "portable/pico/pico_utf8.h"

namespace {

// Pairs by index with kEscapeMeanings, so both must keep the same order: n is at 5 in the one, the
// line feed at 5 in the other. The letter u is absent because ReadEscapeLetter handles it first.
constexpr std::string_view kEscapeLetters = "\"/\\bfnrt";
constexpr std::string_view kEscapeMeanings = "\"/\\\b\f\n\r\t";
constexpr int kDigitsInCode = 4;

constexpr wchar_t kFirstHighSurrogate = 0xD800;
constexpr wchar_t kFirstLowSurrogate = 0xDC00;
constexpr wchar_t kLastSurrogate = 0xDFFF;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr unsigned char kFirstContinuation = 0x80, kLastContinuation = 0xBF;

/// What the leading bytes from `first` to `last` begin: the continuation bytes they need, and the range of the first
/// of them, narrower where a longer form than needed or a surrogate would follow. A byte in no row begins nothing.
struct Lead {
    unsigned char first, last;
    int needed;
    unsigned char low, high;
};
// 0xE0 0x80 would start a longer form than needed, and 0xED 0xA0 would start U+D800. The limit
// after 0xF4 stops at U+10FFFF.
constexpr Lead kLeads[] = {
    {0xC2, 0xDF, 1, kFirstContinuation, kLastContinuation}, {0xE0, 0xE0, 2, 0xA0, kLastContinuation},
    {0xE1, 0xEC, 2, kFirstContinuation, kLastContinuation}, {0xED, 0xED, 2, kFirstContinuation, 0x9F},
    {0xEE, 0xEF, 2, kFirstContinuation, kLastContinuation}, {0xF0, 0xF0, 3, 0x90, kLastContinuation},
    {0xF1, 0xF3, 3, kFirstContinuation, kLastContinuation}, {0xF4, 0xF4, 3, kFirstContinuation, 0x8F},
};

const Lead* LeadOf(unsigned char byte) {
    for (const Lead& lead : kLeads)
        if (byte >= lead.first && byte <= lead.last)
            return &lead;
    return nullptr;
}

// Zero goes apart, since in the zero-terminated wide array it would look like an empty text.
void DeliverCharacter(wchar_t character, const JsonStringDecoder::Sink& sink) {
    if (character == 0)
        return sink(std::string_view("", 1));
    const wchar_t wide[] = {character, 0};
    char bytes[8];
    sink({bytes, pico_wide_to_utf8(bytes, sizeof bytes, wide) - 1});
}

}  // namespace

JsonStringDecoder::Outcome JsonStringDecoder::Read(std::string_view& text, const Sink& sink) {
    while (!text.empty()) {
        if (fPlace != Place::Plain) {
            if (!(fPlace == Place::InCode ? ReadCodeDigit(text[0], sink) : ReadEscapeLetter(text[0], sink)))
                return Outcome::BadEscape;
            text.remove_prefix(1);
            continue;
        }

        // Only a backslash can start the other half of a pair, so any other byte ends the wait for
        // it.
        if (text[0] != '\\')
            GiveUpSurrogate(sink);
        // Without a quote or backslash the run is all that is left. It may also be empty, as in
        // "", which still gives the sink one empty fragment.
        const std::string_view run = text.substr(0, text.find_first_of("\"\\"));
        DeliverPlain(run, sink);
        text.remove_prefix(run.size());
        if (text.empty())
            break;
        // A quote or backslash is never a continuation byte, so a character still unfinished here
        // can't be completed.
        GiveUpSequence(sink);

        const bool closing = text[0] == '"';
        text.remove_prefix(1);
        if (closing)
            return Outcome::Closed;
        fPlace = Place::AfterBackslash;
    }
    return Outcome::NeedsMore;
}

bool JsonStringDecoder::ReadEscapeLetter(char letter, const Sink& sink) {
    if (letter == 'u') {
        // A held high surrogate is left alone here, because this code may be its low half.
        fPlace = Place::InCode;
        fCode = 0;
        fCodeDigits = 0;
        return true;
    }
    const std::size_t index = kEscapeLetters.find(letter);
    if (index == std::string_view::npos)
        return false;
    GiveUpSurrogate(sink);
    sink(kEscapeMeanings.substr(index, 1));
    fPlace = Place::Plain;
    return true;
}

bool JsonStringDecoder::ReadCodeDigit(char digit, const Sink& sink) {
    unsigned value = 0;
    if (std::from_chars(&digit, &digit + 1, value, 16).ec != std::errc())
        return false;
    fCode = wchar_t(fCode * 16 + value);
    if (++fCodeDigits == kDigitsInCode) {
        DeliverCode(fCode, sink);
        fPlace = Place::Plain;
    }
    return true;
}

void JsonStringDecoder::DeliverCode(wchar_t code, const Sink& sink) {
    const bool isHigh = code >= kFirstHighSurrogate && code < kFirstLowSurrogate;
    const bool isLow = code >= kFirstLowSurrogate && code <= kLastSurrogate;
    if (isLow && fHighSurrogate) {
        const wchar_t high = std::exchange(fHighSurrogate, 0);
        DeliverCharacter(0x10000 + ((high - kFirstHighSurrogate) << 10) + (code - kFirstLowSurrogate), sink);
        return;
    }
    // Two high halves in a row give U+FFFD for the first and hold the second.
    GiveUpSurrogate(sink);
    if (isHigh)
        fHighSurrogate = code;
    else
        DeliverCharacter(isLow ? pico_replacement_character : code, sink);
}

void JsonStringDecoder::GiveUpSurrogate(const Sink& sink) {
    if (std::exchange(fHighSurrogate, 0))
        DeliverCharacter(pico_replacement_character, sink);
}

void JsonStringDecoder::GiveUpSequence(const Sink& sink) {
    if (!fNeeded)
        return;
    fNeeded = 0;
    fLow = kFirstContinuation;
    fHigh = kLastContinuation;
    fPartial.clear();
    sink(kReplacement);
}

// Given "a" 0xE2 0x82, it delivers "a" and keeps the other two bytes in fPartial. If the next run
// is 0xAC "b", it delivers the three joined bytes, then "b".
void JsonStringDecoder::DeliverPlain(std::string_view run, const Sink& sink) {
    std::size_t from = 0;   // the first byte not yet delivered
    std::size_t begun = 0;  // where the unfinished character began, when it began in this run
    const auto deliver = [&](std::size_t end) {
        if (end > from)
            sink(run.substr(from, end - from));
    };
    for (std::size_t i = 0; i < run.size(); ++i) {
        const auto byte = static_cast<unsigned char>(run[i]);
        if (fNeeded) {
            if (byte >= fLow && byte <= fHigh) {
                fLow = kFirstContinuation;
                fHigh = kLastContinuation;
                // With fPartial empty the character began in this run, so it simply stays part of
                // the stretch that starts at `from`.
                if (--fNeeded == 0 && !fPartial.empty()) {
                    sink(fPartial.append(run.substr(0, i + 1)));
                    fPartial.clear();
                    from = i + 1;
                }
                continue;
            }
            // The character stops short; this byte may begin the next one.
            if (fPartial.empty())
                deliver(begun);
            // This clears fPartial, so the check above has to come first. The byte then falls
            // through to be judged as a new beginning.
            GiveUpSequence(sink);
            from = i;
        }
        if (byte < 0x80)
            continue;
        const Lead* lead = LeadOf(byte);
        if (!lead) {
            deliver(i);
            sink(kReplacement);
            from = i + 1;
            continue;
        }
        fNeeded = lead->needed;
        fLow = lead->low;
        fHigh = lead->high;
        begun = i;
    }
    if (fNeeded && fPartial.empty()) {
        deliver(begun);
        fPartial = run.substr(begun);
    } else if (fNeeded) {
        // The character began earlier and is still open, so the whole run belongs to it.
        fPartial.append(run);
    } else if (from == 0) {
        sink(run);  // also an empty run, as a string's only fragment
    } else {
        deliver(run.size());
    }
}
