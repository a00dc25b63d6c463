#pragma once

class MeshLayer;
class VexoDoc;

/// Points rest at frame 0, but the user can try out bones or a path there. For its lifetime this moves them as the
/// current tool would have it.
class [[nodiscard]] RestPosePreview {
public:
    RestPosePreview(MeshLayer& layer, const VexoDoc& doc);
    ~RestPosePreview();
    RestPosePreview(const RestPosePreview&) = delete;
    RestPosePreview& operator=(const RestPosePreview&) = delete;

private:
    void SavePoints();

    MeshLayer& fLayer;
    bool fSaved = false;
    bool fBlended = false;
};
