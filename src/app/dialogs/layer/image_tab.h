#pragma once

#include "app/dialogs/layer/layer_tab.h"
#include "base/io/qk_path.h"

class ImageLayer;
class QK_Button;

/// The Image tab: an image or movie layer's file, how a movie plays, how the picture is sampled, and the toon effect.
///
/// While the dialog is the active window, a still picture shows the toon effect as the dialog has it; the settings
/// stored in the layer come back whenever that preview ends.
class ImageTab : public LayerTab {
public:
    /// The toon effect, as a layer holds it or as the dialog shows it.
    struct Toon {
        bool on = false;
        int minEdge = 0;
        int maxEdge = 0;
        int gray = 0;
        int black = 0;
        int saturation = 0;
        int lightness = 0;
        int quantize = 0;
        bool operator==(const Toon&) const = default;
    };

    explicit ImageTab(LayerDlog& dialog);
    ~ImageTab() override;

    const char* Label() const override { return "/Dialogs/LayerSettings/Image=Image"; }
    void Fill() override;
    bool Validate() override;
    bool HandleControl(int code, QK_Message& message) override;

    /// A still picture, not a movie.
    bool IsStill() const { return fStill; }
    /// Shows the dialog's toon settings on a still picture.
    void ShowPreview();
    /// Gives the picture its stored toon settings back.
    void EndPreview();

    QK_CheckBox* ToonBox() const { return fToonOn; }
    QK_TextControl* ToonField(int index) const { return fToonFields[index]; }
    QK_TextControl* MovieFpsField() const { return fMovieFps; }

private:
    void AddControls(QK_LayoutView& page) override;
    const char* CopyAllLabel() const override;
    void AddImageSettings(QK_LayoutView& row);
    void AddToonSettings(QK_LayoutView& row);
    void AddMovieNote(QK_LayoutView& page);
    /// Each target that is an image layer.
    void ForEachImage(const std::function<void(ImageLayer&)>& write) const;
    void BindSource();
    void BindMovie();
    void BindPicture();
    /// The dialog's toon settings, as they are written.
    Toon ToonShown();
    void EnableMovieControls(const QK_Path& file);
    void EnableToonFields();
    void ChooseSource(const QK_Message& message);
    void RevealSource();

    ImageLayer* fImage;  ///< The dialog's shown layer: the tab acts only while the dialog Shows() it.
    bool fStill;
    bool fPreviewing = false;
    Toon fStoredToon;
    QK_Path fSourcePath;  ///< The file to set on Apply.

    QK_CheckBox* fAviAlpha = nullptr;
    QK_CheckBox* fLoop = nullptr;
    QK_CheckBox* fBackwards = nullptr;
    QK_CheckBox* fPersistFirst = nullptr;
    QK_CheckBox* fPersistLast = nullptr;
    QK_TextControl* fMovieFps = nullptr;
    QK_CheckBox* fNearestNeighbor = nullptr;
    QK_CheckBox* fUnwrapped = nullptr;
    QK_CheckBox* fToonOn = nullptr;
    /// Edge, gray and black level, saturation, lightness and quantization.
    QK_TextControl* fToonFields[6] = {};
};
