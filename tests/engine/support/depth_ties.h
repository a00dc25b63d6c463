#pragma once

#include <string>
#include <vector>

class VexoDoc;
class VexoLayer;

/// Sorts the current page by depth, and gives it "Near" on top, which sinks behind the others at frame 5 and is level
/// with them again from frame 10 to `last`: from frame 10 on, where they meet, the frames before decide that "Near"
/// stays behind them.
VexoLayer* SinkingLayer(VexoDoc& doc, int last = 40);

/// The names of the current page's layers, in the order they are drawn.
std::vector<std::string> DepthOrder(VexoDoc& doc);

/// That order in a render of the saved story at the document's frame.
std::vector<std::string> RenderedDepthOrder(VexoDoc& doc);
