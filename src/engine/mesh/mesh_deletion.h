#pragma once

class M_Mesh;

// What the Delete key removes from a drawing while a tool has picked points or shapes in it.

/// Deletes the selected points with the segments through them. Returns how many points went.
int DeleteSelectedPoints(M_Mesh& mesh);
/// Deletes the selected shapes, and the curves that they ran along where no other shape runs along them, so that no
/// invisible outline stays behind. Returns how many shapes went.
int DeleteSelectedShapes(M_Mesh& mesh);
