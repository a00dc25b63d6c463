#pragma once

#include "engine/mesh/m_mesh.h"

/// Holds a mesh's clean-up off while geometry is built step by step. The outermost one cleans up as it ends.
class [[nodiscard]] CleanupPause {
public:
    explicit CleanupPause(M_Mesh& mesh) : fMesh(mesh), fWasEnabled(mesh.IsCleanupEnabled()) {
        mesh.EnableCleanup(false);
    }
    CleanupPause(const CleanupPause&) = delete;
    CleanupPause& operator=(const CleanupPause&) = delete;
    ~CleanupPause() { fMesh.EnableCleanup(fWasEnabled); }

private:
    M_Mesh& fMesh;
    bool fWasEnabled;
};
