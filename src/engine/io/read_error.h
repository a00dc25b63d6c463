#pragma once

class QK_IoStream;

/// The place in the program that a read error names: by default, the caller's.
struct ReadSite {
    // In a default argument the builtins name the place of the call. They stand in for std::source_location, which
    // not every compiler that we build with can give.
    ReadSite(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : fFile(file), fLine(line) {}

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
