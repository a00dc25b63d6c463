#pragma once

#include <vector>

#include "base/math/qk_bbox.h"
#include "base/math/qk_rect.h"
#include "base/math/rgb_color.h"

class AnimChannel;
class M_Shape;
class MeshLayer;
class QK_IoStream;
class QK_Message;
class QK_Path;
class QK_StringList;
class QK_Wnd;
class VexoDoc;
class VexoDocReader;
class VexoDocWriter;
class XGraphics;
struct QK_image;

/// The number under which a document stores each kind of shape effect.
enum ShapeStyleID : int {
    kStyleShaded = 0,
    kStyleSplotchy = 1,
    kStyleSoft = 2,
    kStyleSpots = 3,
    kStyleHalo = 4,
    kStyleGradient = 5,
    kStyleTexture = 6,
    kStyleSketchy = 7,
    kStyleAngledPen = 8,
    kStyleGradient2 = 9,
    kStyleTexture2 = 10,
    kStyleShadow = 11,
    kStyleCrayon = 12,
    kStyleVertexGradient = 13,
    kShapeStyleCount
};

/// An effect that changes the pixels of a shape's fill or line after they have been drawn.
///
/// Stored lengths are fractions of the document's height and angles are radians. An effect belongs to one slot of
/// one M_Style and changes its own state while drawing, so only one thread may draw it at a time.
class M_ShapeStyle {
public:
    virtual ~M_ShapeStyle() = default;

    /// A ShapeStyleID.
    virtual int StyleID() const { return kStyleShaded; }

    /// The effect's own block in a style's text. Channels are switched to the action `activePose` after reading
    /// (null or empty for the main timeline); image paths are relative to `docPath`.
    virtual bool Load(QK_IoStream* /*stream*/, const char* /*activePose*/, const char* /*docPath*/) { return true; }
    virtual void Save(QK_IoStream* /*stream*/, const char* /*docPath*/) {}
    /// The keyed document form, in which no effect has any content.
    virtual bool Load(VexoDocReader& /*reader*/, const char* /*activePose*/, const char* /*docPath*/) { return true; }
    virtual void Save(VexoDocWriter& /*writer*/, const char* /*docPath*/) {}

    virtual void SetCurFrame(int /*frame*/) {}
    /// The last keyed frame.
    virtual int Duration() const { return 0; }
    virtual int CountChannels() const { return 0; }
    /// Null for an index out of range.
    virtual AnimChannel* GetChannel(int /*index*/) { return nullptr; }

    /// Draws the effect. Unless overridden it calls Process on the shape's window.
    ///
    /// @param g        attached to the layer image that the shape was just drawn into
    /// @param img      that image's window at `rect` when rendering, the whole image on the canvas
    /// @param rect     the layer image's pixels that the shape covers, grown by the padding
    /// @param bbox     the shape's bounds in drawing space
    /// @param scratch  a work image of the layer image's size
    /// @param layer    null in an editor's preview, like `shape`
    /// @param scale    output pixels per document pixel
    /// @param render   false on the edit view's canvas
    virtual void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch,
                          VexoDoc* doc, MeshLayer* layer, float scale, M_Shape* shape, bool render);
    /// Draws an effect that needs only pixels: changes `img` in place. `rect` and `scratch` match its size.
    virtual void Process(const QK_image* /*img*/, QK_Rect /*rect*/, const QK_image* /*scratch*/, VexoDoc* /*doc*/,
                         float /*scale*/) {}
    /// How far the effect draws outside the shape, as a fraction of the document's height.
    virtual float Padding() const { return 0; }
    /// The result depends on where the shape is.
    virtual bool IsPositionDependent() const { return false; }
    virtual bool CanDisplayOnCanvas() const { return false; }
    /// The effect's own transparency shows what lies behind the shape, not the shape's colour.
    virtual bool IsSeeThrough() const { return false; }

    /// Runs the effect's editor, modally. Its preview shows a disc of `color`, or a ring if `lineWidth` is above 0.
    /// The application supplies the editors, through EngineHost; one that is confirmed marks the document dirty.
    virtual void Edit(rgb_color color, rgb_color backColor, float lineWidth, QK_Wnd* owner, VexoDoc* doc);

    // The effect's part in the document's bookkeeping of media files.

    virtual void GetAllMediaUsed(QK_StringList* /*paths*/) {}
    /// Copies the files into `folder` and refers to the copies. A file that cannot be copied keeps its old path and
    /// makes the result false.
    virtual bool GatherMediaFiles(VexoDoc* /*doc*/, const char* /*folder*/, const char* /*keepFolder*/) { return true; }
    virtual void GatherMediaFileDescriptors(VexoDoc* /*doc*/, std::vector<QK_Message>* /*descriptors*/) {}
    /// Whether the effect uses the file.
    virtual bool MediaModifiedAtPath(const QK_Path& /*path*/) { return false; }
    virtual bool IsMissingMedia() { return false; }
    virtual bool ReferencesMediaOutsideDir(const char* /*folder*/) { return false; }
};
