#pragma once

class AnimString;

// A file has no keyword for the document's markers. They travel in an action of the bottom layer's own marker channel,
// each one frame later.

void StowMarkers(const AnimString& markers, AnimString& carrier);
/// Adds any stowed markers to `markers`, and takes them out of the carrier.
void UnstowMarkers(AnimString& carrier, AnimString& markers);
