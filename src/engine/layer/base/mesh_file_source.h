#pragma once

/// What a layer offers that shows a 3D model or a scene of figures from a file. Files of those kinds are imported
/// through it, into the layer that the factory makes for LT_3D.
class MeshFileSource {
public:
    virtual void SetSourceMesh(const char* path, bool keepAccess) = 0;

protected:
    ~MeshFileSource() = default;
};
