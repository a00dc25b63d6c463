#pragma once

#include <memory>

class VexoLayer;

/// The web player follows no curve: while a layer that follows one is written, its translation, and its turn where it
/// turns to follow its path, hold where the curve takes it, keyed at every other frame to the story's end and at the
/// layer's own keys.
class BakedPath {
public:
    explicit BakedPath(VexoLayer& layer);
    ~BakedPath();
    BakedPath(const BakedPath&) = delete;
    BakedPath& operator=(const BakedPath&) = delete;

private:
    struct Saved;
    VexoLayer& fLayer;
    std::unique_ptr<Saved> fSaved;
};

/// The web player has no actions: while a layer that smart bones pose is written, its channels hold the values that
/// it really takes, keyed at every other frame to the story's end and at its own keys.
class BakedActions {
public:
    explicit BakedActions(VexoLayer& layer);
    ~BakedActions();
    BakedActions(const BakedActions&) = delete;
    BakedActions& operator=(const BakedActions&) = delete;

private:
    struct Channels;
    VexoLayer& fLayer;
    std::unique_ptr<Channels> fSaved;
};
