/*
 * Maps phonemes to mouth shapes through a fixed table and fills the switch channel from a text
 * data file. Setting the source file loads it at once: the header line is checked, the old keys
 * are cleared, and the remaining lines are parsed one by one into keys.
 */
#include <algorithm>
#include <charconv>

#include "base/io/qk_file_stream.h"
#include "base/result_codes.h"
#include "engine/layer/switch/switch_layer.h"

namespace {

/// A mouth shape, the phonemes that it shows, and its claim to a frame for which several compete.
struct Viseme {
    const char* fName;
    std::string_view fPhonemes;
    int fRank;
};

// Order matters: lookups take the first match, and the first entry also serves phonemes that none
// lists. Matching is case-sensitive, so 'W' gives "O" but 'w' gives "WQ".
constexpr Viseme kVisemes[] = {
    {"rest", "", 10},
    {"U", "OUo", 9},
    {"L", "DTl", 8},
    {"MBP", "bmp", 7},
    {"O", "RWru", 6},
    {"FV", "Fv", 5},
    {"etc", "!GJNSZdjknstz", 4},
    {"AI", "ACHI^acei", 0},
    {"E", "Ey", 0},
    {"WQ", "w", 0},
};

constexpr const char* kDataFileHeader = "VexoSwitch1";
constexpr size_t kLongestName = 126;

std::string_view Trimmed(std::string_view text) {
    constexpr const char* kBlanks = " \t";
    // Blank text finds no position, which the minimum turns into its full length; below, npos + 1
    // wraps to 0, so the result is empty.
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

/// A frame number, then a name. Any other line is passed over.
void ReadKeyLine(std::string_view line, AnimString& keys) {
    int frame = 0;
    // Accepts no leading blanks and reports numbers too large for an int as errors. "12 AI" gives
    // frame 12 and "AI".
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), frame);
    const std::string name(Trimmed(line.substr(rest - line.data())));
    if (error == std::errc() && !name.empty() && name.size() <= kLongestName)
        keys.SetValue(frame, name.c_str());
}

}  // namespace

bool SwitchLayer::ContainsVisemes() const {
    return std::ranges::all_of(kVisemes, [this](const Viseme& viseme) { return LayerByName(viseme.fName) != nullptr; });
}

const char* SwitchLayer::PhonemeToViseme(char phoneme) const {
    const auto shows = [=](const Viseme& viseme) { return viseme.fPhonemes.find(phoneme) != std::string_view::npos; };
    const Viseme* found = std::ranges::find_if(kVisemes, shows);
    return found == std::end(kVisemes) ? kVisemes[0].fName : found->fName;
}

int SwitchLayer::RankViseme(const char* viseme) const {
    // Made a string so that the comparison is by text, not by pointer.
    const QK_String name = viseme;
    const Viseme* found = std::ranges::find_if(kVisemes, [&](const Viseme& entry) { return name == entry.fName; });
    return found == std::end(kVisemes) ? 0 : found->fRank;
}

const char* SwitchLayer::SourceFile(QK_SecureAccess** access) const {
    if (access)
        *access = nullptr;
    return fSourceFile;
}

void SwitchLayer::SetSourceFile(const char* path) {
    fSourceFile = QK_Path(path);
    LoadSwitchData();
}

void SwitchLayer::LoadSwitchData() {
    QK_FileStream file;
    QK_String line;
    if (fSourceFile.IsEmpty() || file.Open(fSourceFile, true) != kResultOk || !file.ReadStringLine(&line) ||
        line != kDataFileHeader)
        return;

    fSwitchValues.Clear(TotalTimingOffset());
    while (file.PeekToken() >= 0) {
        // The read's result is not checked, so the line is emptied first; an empty line adds no
        // key.
        line = "";
        file.ReadStringLine(&line);
        // Frames in the file go in as layer frames, without the conversion that SetValue does.
        ReadKeyLine(line.View(), fSwitchValues);
    }
    UpdateCurFrame(false);
}
