#pragma once

#include "media/support/b_string.h"

/// Cuts a text into tokens at any of a set of bytes. Delimiters at the very end make no empty tokens.
class BStringTokenizer {
public:
    BStringTokenizer(const BString& text, const BString& delimiters, bool keepDelimiter = false,
                     bool skipLeading = false) {
        SetString(text, delimiters, keepDelimiter, skipLeading);
    }
    void SetString(const BString& text, const BString& delimiters, bool keepDelimiter, bool skipLeading);

    bool HasMoreTokens() const { return fHasMore; }
    BString GetNextToken();
    /// Without skipping, one more than there are delimiters; with it, the tokens still to come.
    int CountTokens() const;
    /// The bytes taken so far.
    long Position() const { return fPosition; }

private:
    BString Take(BString::Size count);

    BString fRest;
    BString fDelimiters;
    long fPosition = 0;
    bool fKeepDelimiter = false;
    bool fSkipLeading = false;
    bool fHasMore = false;
};
