#pragma once

#include "base/io/qk_path.h"

class M_Mesh;
class QK_BBox;
class VexoLayer;
struct InsertTextParams;

/// Puts a word balloon around a text.
///
/// A balloon style is a document in a "Word Balloons" folder. Its first layer is the drawing, in which the point group
/// "Text Region" marks where the text goes; the layer's actions vary the drawing.
class QK_WordBalloon {
public:
    QK_WordBalloon() = delete;

    static constexpr const char* kExtension = "zphr";
    static constexpr const char* kTextRegionGroup = "Text Region";

    /// The program's own folder, or the user's. Empty when there is none.
    static QK_Path BalloonsDir(bool builtIn);
    /// The user's file comes first. Empty when there is none, and for a name that holds a path separator.
    static QK_Path PathToBalloonFile(const char* style);

    /// A pose string holds action names and percentages in turn, each followed by a tab. 0 for a name that it lacks.
    static int ValueFromBalloonPoseString(const char* name, const QK_String& poses);
    /// Mixes the layer's actions into its frame 0.
    static void ApplyPoseSettings(const QK_String& poses, VexoLayer* layer);

    /// Adds the balloon to `mesh` and gives its text region. False, with the mesh as it was, when the style names no
    /// usable balloon.
    static bool CreateBalloon(const InsertTextParams& params, M_Mesh* mesh, QK_BBox& region, const char* docPath);
    /// Fits the balloon, which is the first `balloonPoints` points, around the text, which is the rest. It keys
    /// nothing.
    static void AdjustMeshForText(const InsertTextParams& params, M_Mesh* mesh, int balloonPoints, QK_BBox& region);
};
