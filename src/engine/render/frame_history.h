#pragma once

class VexoDoc;

/// What a document's state at a frame may keep of the frames it was set to before.
enum class FrameCarry {
    /// Nothing: it shows the same at a frame however it came there.
    Nothing,
    /// Only the orders in which sorting by depth draws layers, each sorted on from the order before: at a frame where
    /// no two layers that one sorts lie at depths too close to tell apart, but top-level layers that stay at one point
    /// and so keep their order, those orders are the same however the document came there.
    DrawingOrders,
    /// More than that.
    More,
};

/// Physics, particles and bone dynamics go on from the frame before, a layer script may keep what it likes, a layer
/// that follows another reads that layer as it was left, a sorted order (a gradient's stops too) starts from the order
/// before, a switch that morphs changes its children, and tracking points search from the picture before. A document
/// of vector, text, sound, picture and movie layers in groups, and in switches and skeletons without bones, none of
/// which follows another, runs a script, has a gradient or tracks points, carries nothing; one that also sorts the
/// document's or groups' layers by depth carries their drawing orders.
FrameCarry WhatFramesCarry(VexoDoc& doc);

/// Whether what a document shows at a frame may depend on the frames it was set to before.
bool FramesBuildOnThoseBefore(VexoDoc& doc);

/// Whether a document that carries only drawing orders may go to `frame` at once: whether the orders are decided there.
/// `leap` leaves it at the frame when they are; otherwise, and whenever they are not, it is left as it was, orders and
/// all.
bool DrawingOrdersDecidedAt(VexoDoc& doc, int frame, bool leap, bool notify);

/// Sets a document whose layers were read anew (an undo, a redo, a preview put back) or edited to its frame again.
/// Their orders sorted by depth start from the stacking order, and an edit may have changed the frames before this
/// one, so where they are not decided at the frame the document goes there through the frames before it, as a render
/// does, and the edit view stacks its layers as the exports do.
void ReachFrameAgain(VexoDoc& doc);
