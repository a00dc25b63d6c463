/*
 * Puts a finished folder in another's place by renaming. The old folder first moves to a free
 * sibling name, the new one takes over its name, and the old one is deleted only after the
 * caller's last step succeeds. A failure on the way renames back what was moved.
 */
#include "app/shell/folder_copy.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxNameBytes = 255;
/// What a number for a conflict adds: its separator and up to seven digits.
constexpr size_t kConflictNumberBytes = 8;

/// Whether the byte continues a character of UTF-8 rather than starting one.
bool ContinuesCharacter(char byte) {
    constexpr unsigned kContinuationMask = 0xC0;
    constexpr unsigned kContinuation = 0x80;
    return (static_cast<unsigned char>(byte) & kContinuationMask) == kContinuation;
}

}  // namespace

QK_String NameWithRoomFor(const QK_String& name, const char* more) {
    std::string cut = name.Std();
    // With "-replaced", 9 bytes and 8 for the number leave 255 - 17 = 238 bytes for the name.
    const size_t room = kMaxNameBytes - std::min(std::strlen(more) + kConflictNumberBytes, kMaxNameBytes);
    if (cut.size() > room) {
        size_t end = room;
        // Looks at the first byte to be dropped: if a three-byte character fills bytes 237 to 239
        // and room is 238, end steps back to 237 and the whole character goes.
        while (end > 0 && ContinuesCharacter(cut[end]))
            --end;
        cut.resize(end);
    }
    return cut.c_str();
}

QK_Path FreeSiblingFolder(const QK_Path& target, const char* suffix) {
    return target.Parent().Child(NameWithRoomFor(target.Name(), suffix) + suffix).RenameOnConflict("-");
}

bool ReplaceFolder(const QK_Path& target, QK_Path fresh, const std::function<bool()>& finish) {
    const QK_String freshName = fresh.Name();
    const auto finished = [&] {
        if (!finish || finish())
            return true;
        // The new folder must give up the target's name first, or the old one could not take it
        // back.
        fresh.RenameFile(freshName);
        return false;
    };
    if (!target.DirExists())
        return fresh.RenameFile(target.Name()) && finished();

    QK_Path old = target;
    if (!old.RenameFile(FreeSiblingFolder(target, "-replaced").Name()))
        return false;
    if (!fresh.RenameFile(target.Name()) || !finished()) {
        old.RenameFile(target.Name());
        return false;
    }
    old.RemoveDir(false);
    return true;
}
