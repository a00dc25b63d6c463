#pragma once

#include <deque>

#include "platform/file_dialog.h"

/// While it lives, file dialogs do not show: each takes the next answer, and is cancelled when there is none.
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs() {
        FileDialog::ReplaceUser([this](FileDialog& dialog) {
            fAsked.push_back(dialog);
            if (fAnswers.empty())
                return std::vector<std::string>();
            const FileDialog::Answerer answer = std::move(fAnswers.front());
            fAnswers.pop_front();
            return answer(dialog);
        });
    }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;
    ~ScriptedFileDialogs() { FileDialog::ReplaceUser({}); }

    void WillChoose(std::vector<std::string> paths) {
        WillAnswer([paths](FileDialog&) { return paths; });
    }
    /// For an answer that fills in the dialog's options too.
    void WillAnswer(FileDialog::Answerer answer) { fAnswers.push_back(std::move(answer)); }
    /// The dialogs as they were put.
    const std::vector<FileDialog>& Asked() const { return fAsked; }

private:
    std::deque<FileDialog::Answerer> fAnswers;
    std::vector<FileDialog> fAsked;
};
