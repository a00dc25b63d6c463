#pragma once

#include <functional>
#include <string>
#include <vector>

/// A modal question for files or a folder.
struct FileDialog {
    enum Kind { kOpenFile, kOpenFiles, kSaveFile, kChooseFolder };

    /// A further labelled row of the dialog. Running the dialog leaves the user's entry in `text` or `choice`.
    struct Option {
        enum Kind { kText, kChoice, kCheckBox };
        Kind kind = kText;
        std::string label = {};
        std::string text = {};
        std::vector<std::string> choices = {};
        int choice = 0;  ///< An index into `choices`; for a check box 0 or 1.
        /// Whether the row shows, given the present state of all rows. Without one it always does.
        std::function<bool(const std::vector<Option>&)> applies = {};
    };

    Kind kind = kOpenFile;
    std::string title = {};
    std::string acceptLabel = {};  ///< Empty for the usual one.
    std::string startFolder = {};
    std::string defaultName = {};
    /// Lower-case extensions without the dot; none allows every file. A saved file gets the first if it has none.
    std::vector<std::string> extensions = {};
    std::vector<Option> options = {};

    /// The chosen paths; none after Cancel.
    std::vector<std::string> Run();

    using Answerer = std::function<std::vector<std::string>(FileDialog&)>;
    /// Lets a function answer in the user's place; an empty one brings the dialogs back.
    static void ReplaceUser(Answerer answerer);
};
