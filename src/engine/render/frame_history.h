#pragma once

class VexoDoc;

/// Whether what a document shows at a frame may depend on the frames it was set to before: physics, particles and bone
/// dynamics go on from the frame before, a layer script may keep what it likes, a layer that follows another reads
/// that layer as it was left, a sorted order (a gradient's stops too) starts from the order before, and a switch that
/// morphs changes its children. A document of vector, text and sound layers in groups, and in switches and skeletons
/// without bones, none of which follows another, runs a script or has a gradient, in an order that nothing sorts,
/// shows the same at a frame however it came there, so it can go there at once.
bool FramesBuildOnThoseBefore(VexoDoc& doc);
