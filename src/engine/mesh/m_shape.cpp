// A shape's record and its styles.

#include "engine/mesh/m_shape.h"

#include <algorithm>

#include "base/io/qk_mem_stream.h"
#include "engine/io/file_version.h"
#include "engine/style/m_shape_style.h"

namespace {

// Both an unset style link and an empty effect slot count as not dependent.
bool IsPositionDependent(const M_Style* style) {
    const auto dependsOnPosition = [](const M_ShapeStyle* effect) { return effect && effect->IsPositionDependent(); };
    return style && std::ranges::any_of(style->Effects(), dependsOnPosition);
}

/// Unlike assignment, this leaves the target its own current frame.
void CopyThroughText(AnimChannel& source, AnimChannel& target) {
    QK_MemStream stream;
    stream.OpenWrite();
    // The version and the float mode are set before saving: the text has to be read back in the
    // format it was written in, and without exact floats the values could be rounded on the way.
    stream.SetVersion(gProjFileVersion);
    stream.SetExactFloats(true);
    source.Save(&stream);
    stream.Rewind();
    target.Load(&stream);
}

}  // namespace

M_Shape::M_Shape(int frame) : fMyStyle(frame) {
    fEffectScale.StartAt(frame, 1.0f);
    fEffectRotation.StartAt(frame, 0.0f);
    fEffectOffset.StartAt(frame, QK_Vector2());
    f3DThickness.StartAt(frame, kDefaultThickness);
    // With these off, a document style that defines a colour wins over the shape's own when
    // `ColorAtPoint` picks the base colour.
    fMyStyle.fDefineFillCol = false;
    fMyStyle.fDefineLineWidth = false;
    fMyStyle.fDefineLineCol = false;
}

void M_Shape::SetName(const char* name) {
    fName = name;
    fName.Trim('"');
}

// A channel added to the shape must be added here too, or it stays at its old frame. Inherited
// styles belong to the document and aren't moved.
void M_Shape::SetCurFrame(int frame) {
    fMyStyle.SetCurFrame(frame);
    fEffectScale.SetCurFrame(frame);
    fEffectRotation.SetCurFrame(frame);
    fEffectOffset.SetCurFrame(frame);
    f3DThickness.SetCurFrame(frame);
}

// The shape's own effect and thickness channels don't count. A missing inherited style counts as
// 0.
int M_Shape::Duration() const {
    return std::max({0, fMyStyle.Duration(), fInheritedStyle ? fInheritedStyle->Duration() : 0,
                     fInheritedStyle2 ? fInheritedStyle2->Duration() : 0});
}

void M_Shape::CopyStyleProperties(M_Shape* source, bool skipFill, bool skipLine, const char* docPath) {
    // Copying from itself would load the thickness channel from its own text, so it is skipped.
    if (!source || source == this)
        return;
    fMyStyle.CopyFrom(source->fMyStyle, skipFill, skipLine, docPath);
    CopyThroughText(source->f3DThickness, f3DThickness);
    // Names and pointers are copied as pairs, so the links work at once without being resolved
    // again. The effects' scale, rotation and offset stay the target's own.
    fInheritedStyleName = source->fInheritedStyleName;
    fInheritedStyle = source->fInheritedStyle;
    fInheritedStyleName2 = source->fInheritedStyleName2;
    fInheritedStyle2 = source->fInheritedStyle2;
}

void M_Shape::RemoveStyles() {
    // The name has to go with the pointer, since links are resolved from names.
    fInheritedStyleName = "";
    fInheritedStyle = nullptr;
    fInheritedStyleName2 = "";
    fInheritedStyle2 = nullptr;
}

void M_Shape::MakePlain() {
    RemoveStyles();
    fMyStyle.fBrushName = "";
    fMyStyle.ClearBrushCache();
    fMyStyle.fFillEffect.reset();
    fMyStyle.fFillEffect2.reset();
    fMyStyle.fLineEffect.reset();
}

bool M_Shape::HasPositionDependentStyles() const {
    return IsPositionDependent(&fMyStyle) || IsPositionDependent(fInheritedStyle) ||
           IsPositionDependent(fInheritedStyle2);
}
