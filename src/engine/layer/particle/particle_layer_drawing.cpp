/*
 * Draws the particles, in the edit view through DrawMe and in the final image through RenderMe.
 * Both bring the layer to the document's frame, enter its space, and then take the particles one
 * at a time: pose the child, enter the particle's space, draw. Several particles can point to the
 * same child, so the pose holds only until the next one and must come right before the drawing.
 * The edit view adds the source shape and shows a child that is being edited once, instead of the
 * particles.
 */
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/particle/particle_system.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/shape_painter.h"
#include "engine/vexo_globals.h"

namespace {

// Draws four quarter arcs, each as one cubic curve. A handle of 9/16 of the radius is close to the
// 0.5523 that suits a circle best: for radius 1 the middle of an arc lies at about (0.711, 0.711)
// instead of (0.707, 0.707).
void FrameEllipse(XGraphics& g, float width, float height) {
    constexpr float kHandle = 9.0f / 16;
    for (const float x : {width / 2, -width / 2}) {
        for (const float y : {height / 2, -height / 2}) {
            const QK_Vector2 quarter[] = {{x, 0}, {x, kHandle * y}, {kHandle * x, y}, {0, y}};
            g.DrawBezier(quarter);
        }
    }
}

bool HasVisibleChild(const Particle& particle) {
    const VexoLayer* child = particle.fChild;
    // The visibility is read at the particle's own child frame, so copies of one child can appear
    // and vanish at different times.
    return child && child->IsVisible() && child->fVisibility.GetValue(particle.fChildFrame);
}

/// Free-floating particles are placed in the document's space, each by where the layer was at its launch.
void LeaveLayerIfFloating(ParticleLayer& layer, LayerSpace& space) {
    if (!layer.FreeFloating())
        return;
    QK_Matrix toDocument;
    // Undoes the transform that the caller has entered, so it must follow the Enter of the layer's
    // space.
    layer.GetFullTransform(layer.CurDocFrame(), &toDocument, nullptr);
    space.Apply(toDocument.Inverse());
}

// Needs a particle that has a child, and one that PoseChild has just posed, because the transform
// is read from the shared child. For a floating particle the transform of its launch goes on
// first, in place of the layer's current one.
void EnterParticle(const ParticleLayer& layer, const Particle& particle, LayerSpace& space) {
    if (layer.FreeFloating())
        space.Apply(particle.fLaunchTransform);
    space.Apply(particle.fChild->fParticleTransform);
}

}  // namespace

void ParticleLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode,
                           VexoLayer* current, VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    const OnionSkinScope onionSkin(call, *this);
    RunLayerScript();
    LayerSpace space(g);
    space.Enter(*this, doc);

    // An overlay shows the source when this layer is the current one, and otherwise only what the
    // children have to add.
    if (call.IsOverlay() && current == this)
        return DrawSource(call);
    if (call.IsOverlay()) {
        for (const auto& child : fLayers)
            call.DrawOverlayIn(*child);
        return;
    }

    // A child that is being edited is shown once, in its own place.
    if (VexoLayer* edited = ChildHolding(current)) {
        if (edited->CurDocFrame() != CurDocFrame())
            edited->SetCurFrame(CurDocFrame());
        // Clears the place that the last particle posed with this child may have left in it.
        edited->fParticleTransform.Identity();
        call.DrawChild(*edited);
    } else {
        DrawParticles(call);
    }
    if (mode->fType != kDrawCurrent && current != this && IsBaseValidSource())
        DrawSourceCurves(call);
}

void ParticleLayer::DrawSource(const LayerDrawCall& call) {
    if (!ConstructionCurvesOn(this))
        return;
    if (IsBaseValidSource()) {
        VexoLayer* base = fLayers.front().get();
        // The source is passed as its own current layer, so it draws its overlay as if it were
        // selected.
        base->DrawMe(call.fDoc, call.fGraphics, call.fTarget, call.fMode, base, call.fStatus, nullptr);
    } else {
        call.fGraphics->SetColor(VexoGlobals::ElemCol);
        FrameEllipse(*call.fGraphics, fSettings.fSourceDimensions.x, fSettings.fSourceDimensions.y);
    }
    call.DrawOrigin(*this);
}

void ParticleLayer::DrawSourceCurves(const LayerDrawCall& call) {
    // Relies on the caller having checked IsBaseValidSource, which ensures that there is a first
    // child and that it has a vector mesh.
    auto& base = static_cast<MeshLayer&>(*fLayers.front());
    // The source is an editing aid, and no part of a preview or a fast render.
    if (call.fMode->fType == kDrawShapesOnly ||
        (!base.ConstructionCurvesOn(call.fCurrent) && !call.fMode->IsOnionSkin()))
        return;
    XGraphics* g = call.fGraphics;
    // The context is shared with whatever is drawn next, so its smoothing is put back at the end.
    const bool smoothing = g->Smoothing();
    g->SetSmoothing(EffectiveQualityFlags(call.fOptions) & LDQ_ANTIALIASING);
    base.DrawCurves({call.fDoc, g, call.fTarget, *call.fMode, call.fStatus, call.fOptions});
    g->SetSmoothing(smoothing);
}

void ParticleLayer::DrawParticles(const LayerDrawCall& call) {
    LayerSpace floating(call.fGraphics);
    LeaveLayerIfFloating(*this, floating);
    // At the first frame, particles that have not started yet are shown too, so the view need not
    // be empty there.
    const bool showsWaiting = call.fDoc->CurFrame() == FirstFrame();
    for (Particle& particle : fSystem->Particles()) {
        if (!(particle.fActive || showsWaiting) || !particle.fPreview || !HasVisibleChild(particle) ||
            !call.Admits(*particle.fChild))
            continue;
        fSystem->PoseChild(particle, call.fDoc->StartFrame());
        LayerSpace space(call.fGraphics);
        EnterParticle(*this, particle, space);
        call.Draw(*particle.fChild);
    }
}

void ParticleLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int,
                             VexoRenderOptions* options) {
    const RenderContext context{doc, g, target, scratch, options};
    SetCurFrameFromDoc(doc);
    LayerSpace layerSpace(context);
    layerSpace.Enter(*this, doc);
    LeaveLayerIfFloating(*this, layerSpace);

    for (Particle& particle : fSystem->Particles()) {
        // Unlike the edit view, a render leaves out particles that are not active at every frame,
        // the first included. The preview limit applies only when the options ask for fewer
        // particles.
        if (!particle.fActive || (options->fFewerParticles && !particle.fPreview) || !HasVisibleChild(particle) ||
            particle.fChild->IsEditOnly())
            continue;
        fSystem->PoseChild(particle, 1);
        LayerRendering rendering(*particle.fChild, context);
        {
            // The inner block ends the particle's space before the effects and the blending, which
            // then work outside its transform. Each particle is blended before the next is posed,
            // so later ones lie over earlier ones.
            LayerSpace space(context);
            EnterParticle(*this, particle, space);
            rendering.RenderPasses();
        }
        rendering.ApplyEffects();
        rendering.Blend();
    }
}
