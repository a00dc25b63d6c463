#include "app/view/anim_wnd.h"

#include <algorithm>
#include <set>
#include <string>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/desktop_opening.h"
#include "app/shell/plix.h"
#include "app/view/background_render.h"
#include "app/view/picture_view.h"
#include "app/view/preview_view.h"
#include "app/view/view_painter.h"
#include "base/io/app_paths.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/soundtrack.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/render/render_job.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_menu_bar.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/window/qk_screen.h"
#include "media/movie/movie_errors.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_writer.h"

namespace {

constexpr int kCloseTick = 6502;
constexpr float kProgressSeconds = 0.1f;
constexpr float kCloseSeconds = 1;
constexpr int kAVIWidthStep = 4;
constexpr size_t kMostThreadBars = 32;
constexpr QK_Point kScreenMargin(32, 64);  ///< Room for the title bar and the desktop's own bars.

/// Progress bars stand one pixel apart.
int BarStep() {
    return QK_ProgressBar::WidgetHeight() + 1;
}

void LimitSide(int& side, int& otherSide) {
    if (side <= AnimWnd::kLargestQuickTimeSide)
        return;
    otherSide = int(std::lround(double(otherSide) * AnimWnd::kLargestQuickTimeSide / side));
    side = AnimWnd::kLargestQuickTimeSide;
}

QK_String TitleFor(const VexoRenderOptions& options) {
    QK_String title = QK_String(AppString("/Windows/Animation/Exporting=Exporting")) + " " + options.fOutputPath.Name();
    if (!options.fExportFormat.IsType(kExportFormatImage))
        title += QK_String(" - ") + options.fExportFormat.DisplayName();
    return title;
}

void AddFileMenu(QK_Layer& layer) {
    auto* menu = new QK_Menu(AppString("/Menus/File/File=File"));
    menu->AddItem(AppString("/Menus/File/CloseRender=Close"), 'W', Msg::Close, 0, "/Menus/File/Close");
    auto* bar = new QK_MenuBar;
    bar->AddMenu(menu);
    bar->SetLocation(0, -bar->Height());  // The layer owns it, and the desktop shows it.
    layer.AddChild(bar);
    layer.AddMenuBar(bar);
}

/// "Rendering frames: 45%", or "... on thread 2" when there are several.
QK_String ThreadBarLabel(size_t thread, size_t threads, float done) {
    QK_String label(threads > 1 ? AppString("/Windows/Animation/RenderingOnThread=Rendering frames on thread") +
                                      std::string(" ") + std::to_string(thread + 1)
                                : std::string(AppString("/Windows/Animation/Rendering=Rendering frames")));
    return label + ": " + std::to_string(RoundToInt(std::clamp(done, 0.0f, 1.0f) * 100)).c_str() + "%";
}

QK_String MovieBarLabel(float done) {
    return QK_String(AppString("/Windows/Animation/WritingMovie=Writing the movie")) + ": " +
           std::to_string(RoundToInt(std::clamp(done, 0.0f, 1.0f) * 100)).c_str() + "%";
}

constexpr char kUnableToCreateMovie[] = "/Windows/Animation/UnableToCreateMovie=Unable to create movie";

/// `format` is the preset's name, `frame` the picture that every frame is rendered into, and `path` the movie's.
void ReportOpenFailure(const QK_Error* error, const char* format, const QK_BaseImage& frame, const QK_Path& path) {
    if (error && error->fCode == kErrorFramesTooLarge.code) {
        const std::string size = std::to_string(frame.Width()) + " x " + std::to_string(frame.Height());
        const FrameSideLimits limits = QK_GetPresetSideLimits(format);
        // The program's own format has no preset: its writer's reason names the limits.
        QK_String takes = error->fReason;
        if (limits.width > 0 && limits.width == limits.height)
            takes = AppString("/Windows/Animation/FramesTooLarge2=It takes at most this many pixels a side:") +
                    (" " + std::to_string(limits.width) + ".");
        else if (limits.width > 0)
            takes = AppString("/Windows/Animation/FramesTooLarge3=It takes frames at most this wide and this high:") +
                    (" " + std::to_string(limits.width) + " x " + std::to_string(limits.height) + ".");
        Warn(AppString(kUnableToCreateMovie),
             (AppString("/Windows/Animation/FramesTooLarge1=The frames are too large for this movie format:") +
              (" " + size + "."))
                 .c_str(),
             takes.Buffer());
    } else if (error && error->fCode == kErrorQTCompression.code) {
        Warn(AppString("/Windows/Animation/IncompaticleCompression=The compression method you chose does not appear to "
                       "be compatible"),
             AppString("/Windows/Animation/IncompatibleCompression2=with Zephra Studio. Please choose another type of "
                       "movie compression."));
    } else {
        // The system's reason tells a folder that may not be written, or has gone, from a full disk, or a pipe that
        // nobody reads from one that cannot take the movie's kind of file. The alert runs its lines together, so the
        // file and the reasons make one, as the render tool prints them.
        const QK_String refusal = MovieSystemReason(error, path);
        QK_String told = error ? path.Name() + ": " + error->fReason : QK_String();
        if (!refusal.IsEmpty())
            told = (told.IsEmpty() ? path.Name() : told) + ": " + refusal;
        Warn(AppString(kUnableToCreateMovie), told.IsEmpty() ? nullptr : told.Buffer());
    }
}

/// A sound that cannot be read is left out of the movie, which is made all the same, as the render tool makes it; the
/// user is told, once for each file, as when the story was opened. One that is hidden or silenced is not heard anyway,
/// and a movie's sound goes with its picture, whose failure the picture shows.
void WarnOfSoundsLeftOut(const std::vector<VexoLayer*>& sounds) {
    std::set<std::string> told;
    for (VexoLayer* layer : sounds) {
        const auto& sound = static_cast<const AudioLayer&>(*layer);
        const QK_Path file(sound.AudioFile());
        if (layer->LayerType() != LT_AUDIO || file.IsEmpty() || !sound.IsFullyVisible() || sound.IsSilent() ||
            sound.AudioData() || !told.insert(file.Std()).second)
            continue;
        Warn(AppString("/Windows/Animation/SoundLeftOut=The movie is made without a sound that could not be read."),
             (file.Name() + ": " + PlixUtils::UnreadableSoundReason(file)).Buffer());
    }
}

}  // namespace

AnimWnd::AnimWnd(QK_Rect rect, VexoDoc* doc, std::unique_ptr<VexoRenderOptions> options, QK_Handler* handler,
                 bool adjustSize, bool menuBar)
    : QK_Wnd(TitleFor(*options), rect, true), fOptions(std::move(options)), fReportsClosing(handler != nullptr) {
    int width = doc->Width();
    int height = doc->Height();
    if (adjustSize)
        AdjustDocumentDimensions(*fOptions, width, height);
    fPicture.Initialize(width, height, 32);
    fPicture.Clear(doc->BackCol());
    LayOut(rect.Size(), doc->BackCol(), menuBar);
    CenterOnScreen();
    Show();
    Start(CopyDocument(*doc));
}

AnimWnd::~AnimWnd() {
    StopRender();
    DestroyLayers();  // The view refers to the picture.
}

void AnimWnd::AdjustDocumentDimensions(const VexoRenderOptions& options, int& width, int& height) {
    const VexoExportFormat& format = options.fExportFormat;
    unsigned presetWidth = 0;
    unsigned presetHeight = 0;
    if (format.IsType(kExportFormatPreset) && QK_GetPresetResolution(format.Name(), &presetWidth, &presetHeight)) {
        width = int(presetWidth);
        height = int(presetHeight);
    } else if (options.fHalfSize) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    if (format.IsEqual("Movie|AVI Movie"))
        width = (width + kAVIWidthStep - 1) / kAVIWidthStep * kAVIWidthStep;
    if (ReducesLargeFrames(format)) {
        LimitSide(width, height);
        LimitSide(height, width);
    }
}

bool AnimWnd::ReducesLargeFrames(const VexoExportFormat& format) {
    return format.IsEqual("Movie|QuickTime Movie");
}

bool AnimWnd::MakesMovie() const {
    return fOptions->fExportFormat.IsType(kExportFormatMovie) || fOptions->fExportFormat.IsType(kExportFormatPreset);
}

void AnimWnd::LayOut(QK_Point size, rgb_color background, bool menuBar) {
    const int threads =
        fOptions->fMultithreaded ? std::min(QK_ProcessorCount(), VexoThreadedRenderMgr::kMostThreads) : 1;
    const int bars = threads + MakesMovie();
    const int step = BarStep();
    size.y += (bars - 1) * step;
    // The bars come on top of what the caller allowed for; the picture shrinks to fit what is left.
    const QK_Point room = QK_Screen::MainScreenSafeBounds().Size() - kScreenMargin;
    size = {std::min(size.x, room.x), std::min(size.y, room.y)};
    SetShape(size.x, size.y);

    auto* layer = new BackdropLayer(size);
    for (int index = 0; index < bars; ++index) {
        auto* bar = new QK_ProgressBar(size.x, FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
        bar->SetLocation(0, index * step);
        layer->AddChild(bar);
        if (index < threads)
            fThreadBars.push_back(bar);
        else
            fMovieBar = bar;
    }
    LabelBars();
    fView = new PictureView({0, bars * step, size.x - 1, size.y - 1}, fPicture, background);
    layer->AddChild(fView);
    if (menuBar)
        AddFileMenu(*layer);
    AddLayer(layer);
}

void AnimWnd::Start(std::unique_ptr<VexoDoc> doc) {
    if (!doc || !fPicture.IsValid())
        return Warn(MemoryFailureText());
    // The copy simulates its physics, as the edit view and the render tool do: played baked, it would hold each body
    // still after the last frame that the edit view happened to simulate, where the simulation left its keys.
    PlixUtils::BeginPlaybackTiming(doc.get());
    doc->SetShape(fPicture.Width(), fPicture.Height());
    if (MakesMovie()) {
        DrawFirstFrame(*doc);
        if (!OpenMovie(*doc))
            return;
    }
    fRender = std::make_unique<BackgroundRender>(std::move(doc), *fOptions, true);
    fTimer = SetTimer(kProgressSeconds, this, MSG_TIMER);
}

void AnimWnd::DrawFirstFrame(VexoDoc& doc) {
    const ScopedValue quality(VexoGlobals::QualityFlags, PreviewQualityFlags());
    const int frame = doc.CurFrame();
    doc.SetCurFrame(fOptions->fStartFrame, false);
    XGraphics g;
    g.AttachToImage(fPicture);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.BeginDraw();
    g.SetSmoothing(true);
    const QK_BaseImage scratch(fPicture.Width(), fPicture.Height());
    VexoDrawStatus status;
    DrawDocumentLayers(doc, g, scratch, status);
    g.EndDraw();
    doc.SetCurFrame(frame, false);
    fView->Refresh();
}

bool AnimWnd::OpenMovie(VexoDoc& doc) {
    const int step = fOptions->fHalfFrameRate ? 2 : 1;
    const int frames = (fOptions->fEndFrame - fOptions->fStartFrame) / step + 1;
    fWriter = std::make_unique<QK_MovieWriter>();
    fWriter->fCodecQuality = fOptions->fMovieQuality;
    fWriter->fDepth = fOptions->fMovieDepth;
    fWriter->fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
    const int cores = fOptions->fMultithreaded ? QK_ProcessorCount() : 1;
    // For the workers that the job will render on, as render_document counts them: x264's pictures follow the number
    // of its threads, and the movie is the one that the tool makes on those workers.
    const int workers = VexoThreadedRenderMgr::WorkersForRange(BackgroundRender::WorkerLimitFor(doc, *fOptions),
                                                               fPicture.Width(), fPicture.Height(), frames, true);
    fWriter->fEncoderThreads = EncoderThreadsFor(cores, workers);
    const QK_MovieLibrariesLoading loading;  // While the sound is mixed.
    fSoundtrack = Plix::MixSoundtrack(&doc, fOptions->fStartFrame, fOptions->fEndFrame);
    std::vector<VexoLayer*> sounds;
    doc.GatherAudioLayers(sounds);
    // The mix of a story with sound fails only where it cannot be written, as on a full disk: the movie would be
    // silent.
    if (!fSoundtrack && !sounds.empty()) {
        const int why = SoundtrackWriteErrorNumber();
        Warn(AppString(kUnableToCreateMovie),
             why != 0 ? FileFailureText(QK_TempFolder(), why) : WriteFailureText(QK_TempFolder()));
        return false;
    }
    WarnOfSoundsLeftOut(sounds);
    if (fSoundtrack)
        fWriter->SetSoundtrack(fSoundtrack->OpenablePath().c_str());
    fOptions->fMovieWriter = fWriter.get();
    const bool opened = fWriter->Open(fOptions->fOutputPath, doc.Fps() / step, frames, &fPicture,
                                      VexoExportFormat::ToString(fOptions->fExportFormat));
    if (!opened)
        ReportOpenFailure(fWriter->GetError(), fOptions->fExportFormat.Name(), fPicture, fOptions->fOutputPath);
    return opened;
}

void AnimWnd::ShowProgress() {
    const BackgroundRender::Progress progress = fRender->Poll(fPicture);
    const bool succeeded = progress.fDone && progress.fFailure.IsEmpty();
    MatchThreadBars(progress.fThreads.size());
    for (size_t bar = 0; bar < fThreadBars.size() && bar < progress.fThreads.size(); ++bar)
        fThreadBars[bar]->SetValue(succeeded ? 1 : progress.fThreads[bar]);
    if (fMovieBar)
        fMovieBar->SetValue(succeeded ? 1 : progress.fMovie);
    LabelBars();
    fView->Refresh();
    if (!progress.fDone || fAsking)
        return;
    if (succeeded)
        ShowFinished();

    fMovieWritten = succeeded && MakesMovie();
    StopRender();
    if (!succeeded)
        Warn(progress.fFailure);
    fTimer = SetTimer(kCloseSeconds, this, kCloseTick);
}

/// Each bar says what it measures and how far it is, from the moment it is there.
void AnimWnd::LabelBars() {
    for (size_t bar = 0; bar < fThreadBars.size(); ++bar)
        fThreadBars[bar]->SetLabel(ThreadBarLabel(bar, fThreadBars.size(), fThreadBars[bar]->Value()));
    if (fMovieBar)
        fMovieBar->SetLabel(MovieBarLabel(fMovieBar->Value()));
}

/// The first bar says where the export went, and the title that it is done.
void AnimWnd::ShowFinished() {
    const QK_String where = fOptions->fExportFormat.IsType(kExportFormatImage) ? fOptions->fOutputPath.Parent().Std()
                                                                               : fOptions->fOutputPath.Std();
    fThreadBars.front()->SetLabel(QK_String(AppString("/Windows/Animation/SavedIn=Finished, saved in")) + " " + where);
    SetTitle(QK_String(AppString("/Windows/Animation/Exported=Exported")) + " " + fOptions->fOutputPath.Name());
    fThreadBars.front()->Refresh();
}

/// The job may use fewer threads than expected, as a large frame or a 3D scene renders on one. Each thread has a bar,
/// and the movie's comes next; the preview stays where it is.
void AnimWnd::MatchThreadBars(size_t threads) {
    threads = std::min(threads, kMostThreadBars);
    if (threads == 0 || threads == fThreadBars.size())
        return;
    QK_Layer& layer = *fThreadBars.front()->Layer();
    const int step = BarStep();
    for (; fThreadBars.size() > threads; fThreadBars.pop_back()) {
        layer.RemoveChild(fThreadBars.back());
        delete fThreadBars.back();
    }
    while (fThreadBars.size() < threads) {
        auto* bar = new QK_ProgressBar(layer.Shape().x, FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
        bar->SetLocation(0, int(fThreadBars.size()) * step);
        layer.AddChild(bar);
        fThreadBars.push_back(bar);
    }
    if (fMovieBar)
        fMovieBar->SetLocation(0, int(fThreadBars.size()) * step);
    LabelBars();
    layer.InitBackground();
    layer.Refresh();
}

bool AnimWnd::StopRender(QK_String* failure) {
    KillTimer(std::exchange(fTimer, 0));
    const QK_String why = fRender ? fRender->Stop().fFailure : QK_String();
    const bool failed = !why.IsEmpty();
    if (failure)
        *failure = why;
    const bool wroteMovie = fRender && !failed && MakesMovie() && fOptions->fOutputPath.FileExists();
    fRender.reset();
    // A failed export leaves an earlier file at the path, or none: what was offered for sharing stays.
    if (wroteMovie)
        VexoGlobals::PreviousExportedMovie = fOptions->fOutputPath;
    fSoundtrack.reset();
    return wroteMovie;
}

void AnimWnd::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_TIMER) {
        if (fRender)
            ShowProgress();
    } else if (message->fWhat == kCloseTick || message->fWhat == Msg::Close) {
        CloseWindow();
    } else {
        QK_Wnd::HandleMessage(message);
    }
}

bool AnimWnd::CloseOK() {
    constexpr int kYes = 1;
    if (!QK_Wnd::CloseOK())
        return false;
    if (!fRender)
        return true;
    const ScopedValue asking(fAsking, true);
    const int answer = ShowAlert(EngineAlert::Kind::Warning,
                                 {AppString("/Windows/Animation/RenderingInProgress=Rendering in progress."),
                                  AppString("/Windows/Animation/AreYouSure=Are you sure you want to quit?")},
                                 {AppString("/Strings/No=No"), AppString("/Strings/Yes=Yes")});
    return answer == kYes;
}

void AnimWnd::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    if (key == KEY_ESCAPE)
        CloseWindow();
    else
        QK_Wnd::OnKeyDown(key, modifiers, rawKey);
}

void AnimWnd::OnClose() {
    Hide();
    // A movie cut short keeps the frames written so far, and is shown all the same. An export that failed while the
    // question whether to stop it was open, or as it stopped, is told as one that fails with the window open is.
    QK_String failure;
    const bool cutShort = StopRender(&failure);
    if (fReportsClosing)
        AppHost::Current().FloaterClosed(this);
    if (!failure.IsEmpty())
        Warn(failure);
    if (fMovieWritten || cutShort)
        OpenOnTheDesktop(fOptions->fOutputPath);
}
