#pragma once

#include <memory>
#include <string>

#include "figure/zlk_figure.h"
#include "figure/zlk_geometry_enumerator.h"
#include "figure/zlk_path.h"
#include "figure/zlk_status.h"

class ZlkUniverse;

/// Figures read from figure files, posed at one frame. Only files of our own format are read ("zl3", or gzipped as
/// "zlz"; see docs/figure-file.md), and only such files are written over. A scene is used by one thread at a time.
class ZlkScene {
public:
    /// Null unless the universe has begun.
    static std::unique_ptr<ZlkScene> Create(ZlkUniverse* universe);

    /// Forgets all figures.
    int InitEmptyScene();
    /// Replaces the scene by the file's. The two numbers are kept for the callers' sake. On failure the scene is as it
    /// was and LastError says why.
    int ReadSceneFile(const char* path, int unused1, int unused2);
    /// Adds the file's figures to the scene, and takes its frame rate and length.
    int ReadFigureFile(const char* path);
    /// Writes the scene, keys and all, as a figure file: gzipped for the extension "zlz". Another extension, or a file
    /// there that is not a figure file, is refused. The file is replaced safely: a failure leaves the old one whole.
    int SaveSceneFile(const char* path, bool unused);
    const std::string& LastError() const { return fError; }

    int FramesPerSecond() const { return fContents.fFramesPerSecond; }
    /// Frames 0 to NumFrames() - 1.
    int NumFrames() const { return fContents.fNumFrames; }
    void SetFrame(float frame) { fFrame = frame; }
    float CurrentFrame() const { return fFrame; }

    /// While it is on, each part is handed over as the box around its shape.
    void SetPreviewGeometry(bool on) { fPreview = on; }
    /// While it is on, the figures are posed as they were made, with each parameter at its value without keys,
    /// whatever the frame. No key changes that pose, so neither does saving keys into the file.
    void SetRestPose(bool on) { fRestPose = on; }
    /// Hands the geometry of each part, posed at the current frame, to the enumerator; see ZlkGeometryFlags.
    int EnumerateGeometry(ZlkGeometryEnumerator* enumerator, int flags, int actorKinds);

    /// The parts are known from the moment that a file is read, so this only reports success.
    int QuerySceneHierarchy() const { return kZlkOk; }
    /// Null when there is no such part.
    ZlkActor* QueryActorByInternalName(const char* figureName, const char* internalName) const;

    /// The file of texture `index` of kind 0: beside the file that named it, or else in the figure folder's
    /// textures.
    int GetTexturePath(int kind, int index, ZlkPath* path) const;

    const ZlkSceneContents& Contents() const { return fContents; }

private:
    explicit ZlkScene(ZlkUniverse& universe) : fUniverse(universe) {}
    int ReadInto(const char* path, ZlkSceneContents& contents);

    ZlkUniverse& fUniverse;
    ZlkSceneContents fContents;
    std::vector<ZlkPath> fTextureFolders;  ///< For each texture, the folder of the file that named it.
    float fFrame = 0;
    bool fPreview = false;
    bool fRestPose = false;
    std::string fError;
};
