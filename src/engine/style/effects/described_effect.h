#pragma once

#include <optional>

#include "engine/style/effects/effect_field.h"
#include "engine/style/m_shape_style.h"

/// An effect whose settings are listed in a description, from which its file block, its channels and its editor follow.
class DescribedEffect : public M_ShapeStyle {
public:
    virtual EffectDescription Description() const = 0;

    using M_ShapeStyle::Load;
    using M_ShapeStyle::Save;
    bool Load(QK_IoStream* stream, const char* activePose, const char* docPath) override;
    void Save(QK_IoStream* stream, const char* docPath) override;

    /// Does nothing when the effect is at that frame already, so that values blended in from actions stay.
    void SetCurFrame(int frame) override;
    int CountChannels() const override;
    AnimChannel* GetChannel(int index) override;

protected:
    /// Called when the channels have moved to another frame.
    virtual void FrameChanged() {}
    /// Takes the frame of the layer, if there is one.
    void FollowLayer(const MeshLayer* layer);
    /// The last keyed frame of any setting.
    int LongestChannel() const;

private:
    std::vector<AnimChannel*> AllChannels() const;
    std::vector<AnimChannel*> LayerChannels() const;

    std::optional<int> fLastFrame;
};
