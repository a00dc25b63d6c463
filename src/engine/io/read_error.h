#pragma once

#include <source_location>

class QK_IoStream;

/// The place in the program that a read error names: by default, the caller's.
struct ReadSite {
    ReadSite(std::source_location where = std::source_location::current())
        : fFile(where.file_name()), fLine(static_cast<int>(where.line())) {}

    /// The same file, with a fixed number in place of the line.
    ReadSite Numbered(int number) const {
        ReadSite site = *this;
        site.fLine = number;
        return site;
    }

    const char* fFile;
    int fLine;
};

/// Records "Read error at line N. In code file F, line L." and returns false. A stream keeps its first error, so the
/// innermost reader's message is the one that the user sees.
bool FailRead(QK_IoStream* stream, ReadSite site = {});
