/*
 * Cuts tokens off the front of a shrinking copy of the text. Take does each cut and advances the
 * position, so GetNextToken needs no index of its own. The flag for more tokens is worked out
 * after each cut, by looking for a byte that is no delimiter.
 */
#include "media/support/b_string_tokenizer.h"

#include <algorithm>

void BStringTokenizer::SetString(const BString& text, const BString& delimiters, bool keepDelimiter, bool skipLeading) {
    fRest = text;
    fDelimiters = delimiters;
    fPosition = 0;
    fKeepDelimiter = keepDelimiter;
    fSkipLeading = skipLeading;
    fHasMore = !text.IsEmpty();
}

BString BStringTokenizer::Take(BString::Size count) {
    BString taken = fRest.Left(count);
    fRest.erase(0, count);
    fPosition += static_cast<long>(taken.Length());
    return taken;
}

BString BStringTokenizer::GetNextToken() {
    if (!fHasMore)
        return {};
    const char* delimiters = fDelimiters.c_str();
    // With only delimiters left there is no start, so nothing is skipped and the token comes out
    // empty.
    if (const BString::Size start = fRest.find_first_not_of(delimiters); fSkipLeading && start != BString::npos)
        Take(start);
    const BString token = Take(fRest.find_first_of(delimiters));
    const BString delimiter = Take(1);
    // After "b" is taken from "a,b,," the rest is ",", so no more tokens are announced.
    fHasMore = fRest.find_first_not_of(delimiters) != BString::npos;
    return fKeepDelimiter ? token + delimiter : token;
}

int BStringTokenizer::CountTokens() const {
    if (!fSkipLeading) {
        const auto isDelimiter = [this](char byte) { return fDelimiters.Find(byte) >= 0; };
        return static_cast<int>(std::ranges::count_if(fRest.Std(), isDelimiter)) + !fRest.IsEmpty();
    }
    int count = 0;
    // Counts on a copy, so that this tokenizer does not move.
    for (BStringTokenizer rest = *this; rest.HasMoreTokens(); rest.GetNextToken())
        ++count;
    return count;
}
