/*
 * Stands in for the application so that code calling AppHost::Current() can be tested without a
 * window. Queries return public fields that the test sets. Sent messages, posted codes and other
 * requests go into three separate lists, so order is kept within a list but not between them.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_host.h"
#include "base/message/qk_message.h"

/// The current AppHost while it lives. It answers from its fields and keeps what it is sent.
class FakeAppHost : public AppHost {
public:
    explicit FakeAppHost(VexoDoc* doc = nullptr) : fDoc(doc) {}

    VexoDoc* Doc() override { return fDoc; }
    QK_Wnd* Window() override { return fWindow; }
    PlixView* CurEditView() override { return fView; }
    ScriptManager* Scripts() override { return fScripts; }
    bool IsPlaying() override { return fPlaying; }
    bool IsSpaceDown() override { return fSpaceDown; }
    bool IsCopyable() override { return fCopyable; }
    bool IsPasteable() override { return fPasteable; }
    bool IsTimelineDragging() override { return fTimelineDragging; }
    QK_AudioMixer* SoundMixer() override { return fMixer; }

    void SendToWindow(QK_Message& message) override { Receive(message); }
    void SendToMainLayer(QK_Message& message) override { Receive(message); }
    // Only recorded: fOnMessage does not run, and TakeCodes does not report the code.
    void PostToWindow(int code) override { fPosted.push_back(code); }

    void UpdateSoundMixer() override { fCalls.push_back("UpdateSoundMixer"); }
    void UpdatePageTabs() override { fCalls.push_back("UpdatePageTabs"); }
    void UpdateSelChannels() override { fCalls.push_back("UpdateSelChannels"); }
    void MakeLayerVisible(VexoLayer*) override { fCalls.push_back("MakeLayerVisible"); }
    void FloaterClosed(void*) override { fCalls.push_back("FloaterClosed"); }
    void DoCameraStopPointDlog(int frame, bool, bool) override {
        // The frame becomes part of the text and the two flags are dropped: frame 12 is kept as
        // "DoCameraStopPointDlog 12".
        fCalls.push_back("DoCameraStopPointDlog " + std::to_string(frame));
    }
    void DoObjectStopPointDlog(int frame, bool, bool) override {
        fCalls.push_back("DoObjectStopPointDlog " + std::to_string(frame));
    }

    /// The codes that were sent since the last call.
    std::vector<int> TakeCodes() {
        std::vector<int> codes;
        for (const QK_Message& message : fMessages)
            codes.push_back(message.fWhat);
        // The whole messages go too, so a test that checks their contents reads fMessages first.
        // fPosted and fCalls stay as they are.
        fMessages.clear();
        return codes;
    }

    // The host deletes none of the objects these pointers name; the test keeps them alive.
    VexoDoc* fDoc;
    QK_Wnd* fWindow = nullptr;
    PlixView* fView = nullptr;
    ScriptManager* fScripts = nullptr;
    QK_AudioMixer* fMixer = nullptr;
    bool fPlaying = false;
    bool fSpaceDown = false;
    bool fCopyable = false;
    bool fPasteable = false;
    bool fTimelineDragging = false;

    std::vector<QK_Message> fMessages;  ///< To the window and to the main layer alike.
    std::vector<int> fPosted;
    std::vector<std::string> fCalls;
    /// Lets a test answer a message as the window would.
    std::function<void(QK_Message&)> fOnMessage;

private:
    void Receive(QK_Message& message) {
        // Stored before the handler runs, so a message sent from inside the handler comes after
        // the one that caused it: if 5 is answered by sending 7, TakeCodes gives 5, 7.
        fMessages.push_back(message);
        if (fOnMessage)
            fOnMessage(message);
    }

    // Declared last, so it is built after the other fields and destroyed before them; the host is
    // not current while they are missing.
    ScopedAppHost fInstalled{*this};
};
