#pragma once

#include <vector>

#include "engine/story/media_target.h"

class QK_PsdReader;

/// Makes an image layer of each layer of a Photoshop file, and a group, a switch or a panel of each folder.
class PsdImport {
public:
    /// The reader has the file open.
    PsdImport(const MediaTarget& target, const char* path, const QK_PsdReader& reader);

    /// False when a layer that would be imported has a mask, or pixels that cannot be read.
    bool IsPossible() const;
    /// Returns the last image layer made that is still there, if any.
    VexoLayer* Run();

private:
    struct OpenFolder {
        GroupLayer* fGroup;
        VexoLayer* fShown = nullptr;  ///< The last visible child, which a switch will show.
    };

    bool IsHidden(int index) const;
    bool IsFolderMarker(int index) const;
    bool IsEmpty(int index) const;
    bool HoldsAlternatives(int start) const;
    template <typename OnLayer, typename OnBegin, typename OnEnd>
    void WalkFolders(OnLayer onLayer, OnBegin onBegin, OnEnd onEnd) const;
    float FitFactor() const;

    VexoLayer* Place(std::unique_ptr<VexoLayer> layer);
    void AddImage(int index, float fit);
    void BeginFolder(int index);
    void EndFolder(int index);
    void Discard(GroupLayer& group);

    const MediaTarget& fTarget;
    const char* const fPath;
    const QK_PsdReader& fReader;
    std::vector<OpenFolder> fFolders;  ///< Outermost first.
    std::vector<VexoLayer*> fImages;
};
