#pragma once

#include <memory>
#include <vector>

#include "base/text/qk_string.h"

class AnimChannel;
class AnimVal;
class Mesh3DLayer;
class ZlkActor;
class ZlkParm;
class ZlkScene;

/// One part of a 3D figure in a layer, with the channels that override its parameters. Indices of parameters count
/// the visible ones only, in the part's order. A group finds its part in the scene when it is connected to it.
class ZelkoActorGroup {
    // First, so that no member that scripts reach lies where the group itself does.
    Mesh3DLayer* fLayer;
    ZlkScene* fScene;
    ZlkActor* fActor = nullptr;

public:
    ZelkoActorGroup(Mesh3DLayer* layer, ZlkScene* scene) : fLayer(layer), fScene(scene) {}
    ~ZelkoActorGroup();
    ZelkoActorGroup(const ZelkoActorGroup&) = delete;
    ZelkoActorGroup& operator=(const ZelkoActorGroup&) = delete;

    /// The group that stands for a whole figure.
    void MarkAsRoot() { fRootActor = true; }
    bool IsRootActor() const { return fRootActor; }

    /// Both return the count of visible parameters; a null scene disconnects the group.
    int UpdateZelkoConnection(ZlkScene* scene);
    int UpdateZelkoConnection() { return UpdateZelkoConnection(fScene); }
    /// 0 until the part is found. Fixes the number of slots for channels once there are parameters.
    int CountParameters();
    ZlkActor* Actor() const { return fActor; }

    ZlkParm* ZelkoParm(int index);
    const char* ParameterName(int index);
    float ParameterMinVal(int index);
    float ParameterMaxVal(int index);
    float ParameterSensitivity(int index);
    bool IsAngleParameter(int index);
    /// The override channel, made from the scene's keys when `create` is set and there is none.
    AnimChannel* Parameter(int index, bool create);
    /// Puts a channel read elsewhere in the slot, in place of any there. False when the index names no parameter.
    bool SetParameterChannel(int index, std::unique_ptr<AnimVal> channel);
    /// The parameter that a user most likely wants to move: the first "Bend", or else the last "xRotate"; -1.
    int PrimaryParameterID();

    QK_String fFigureName;
    QK_String fInternalName;
    QK_String fExternalName;
    int fSelectedParameter = -1;
    bool fRootActor = false;

private:
    /// The visible parameter `index`; null without an actor or out of range, which `operation` then reports.
    ZlkParm* VisibleParm(int index, const char* operation);
    std::unique_ptr<AnimVal> ChannelFromScene(const ZlkParm& parm) const;

    /// One slot for each visible parameter; null when not overridden.
    std::vector<std::unique_ptr<AnimVal>> fParameters;
};
