/*
 * Answers each question of LibraryHost with a refusal, nullopt or an empty list and lets warnings
 * and requests pass without effect, so library code runs with no user present. It keeps no state,
 * so a test that must see a call has to override that method.
 */
#pragma once

#include "library/library_host.h"

/// A user who cancels every question of the library, in a library window of 400 by 300.
class CancellingHost : public LibraryHost {
public:
    bool ConfirmDelete() override { return false; }
    std::optional<std::string> AskFolderName(const std::string&) override { return std::nullopt; }
    bool AskAddToMyLibrary() override { return false; }
    void WarnProjectReadOnly() override {}
    void WarnFolderExists() override {}
    void WarnFolderNameRefused() override {}
    void WarnFolderGone() override {}
    void WarnNotSaved() override {}
    std::vector<std::string> ChooseFiles() override { return {}; }
    void AddToStory(const std::string&) override {}
    void OpenAddress(const std::string&) override {}
    void RevealFile(const std::string&) override {}
    void PreviewSound(const std::string&) override {}
    // The far edges lie outside: x 399 is in, 400 is not.
    bool IsInsideWindow(int x, int y) override { return x >= 0 && y >= 0 && x < 400 && y < 300; }
    void WarnNoPort() override {}
    void WarnMapUnreadable(const std::string&) override {}
};
