#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/vexo_globals.h"

namespace {

/// One of a shape's two references to a style of the document.
struct StyleLink {
    QK_String& fName;
    M_Style*& fStyle;
};

std::array<StyleLink, 2> LinksOf(M_Shape& shape) {
    return {{{shape.fInheritedStyleName, shape.fInheritedStyle}, {shape.fInheritedStyleName2, shape.fInheritedStyle2}}};
}

M_Mesh* StyledMesh(VexoLayer& layer) {
    VexoLayer* art = layer.LayerType() == LT_TEXT ? static_cast<TextLayer&>(layer).GetMeshLayer() : &layer;
    return art ? art->VectorMesh() : nullptr;
}

/// As StyledMesh, but null for a text's art that reading left for later, which is linked when it is read.
M_Mesh* StyledMeshIfRead(VexoLayer& layer) {
    VexoLayer* art = layer.LayerType() == LT_TEXT ? static_cast<TextLayer&>(layer).ArtIfRead() : &layer;
    return art ? art->VectorMesh() : nullptr;
}

template <class Visit>
void ForEachLink(M_Mesh* mesh, Visit visit) {
    if (!mesh)
        return;
    for (const auto& shape : mesh->Shapes())
        std::ranges::for_each(LinksOf(*shape), visit);
}

/// The style names in a text layer's settings, from which its art is made anew.
template <class Visit>
void ForEachTextStyleName(VexoLayer& layer, Visit visit) {
    if (layer.LayerType() != LT_TEXT)
        return;
    InsertTextParams& params = static_cast<TextLayer&>(layer).fTextParams;
    visit(params.fInheritedStyleName);
    visit(params.fInheritedStyleName2);
}

template <class Visit>
void ForEachLayerFrom(const VexoDoc& doc, VexoLayer* top, Visit visit) {
    if (top)
        visit(*top);
    ForEachLayer(top ? top->Children() : doc.Layers(), visit);
}

float LineWidthOf(M_Shape& shape) {
    float width = shape.fMyStyle.fLineWidth;
    for (const StyleLink& link : LinksOf(shape)) {
        if (link.fStyle && link.fStyle->fDefineLineWidth && !shape.fMyStyle.fDefineLineWidth)
            width = link.fStyle->fLineWidth;
    }
    return width;
}

/// A point's width becomes a multiple of that of the first outline through it.
void ConvertOldPointWidths(M_Mesh& mesh) {
    std::unordered_set<M_Point*> converted;
    const auto convert = [&converted](M_Point* point, float lineWidth) {
        if (point && converted.insert(point).second)
            point->fWidth.ConvertOldWidthToNew(lineWidth);
    };
    for (const auto& shape : mesh.Shapes()) {
        for (const ShapeEdge& edge : shape->Edges()) {
            const M_Curve* curve = shape->CurveOf(edge);
            if (!curve || !shape->fHasOutline)
                continue;
            convert(curve->GetPoint(edge.segment), LineWidthOf(*shape));
            convert(curve->GetPoint((edge.segment + 1) % curve->GetNumPoints()), LineWidthOf(*shape));
        }
    }
    for (const auto& point : mesh.Points())
        convert(point.get(), VexoGlobals::LineWidth);
}

/// What a style without a name is called in a file.
constexpr const char* kUnnamedStyle = "Style";

M_Style* StyleOfLink(const VexoDoc& doc, const StyleLink& link) {
    return link.fName.IsEmpty() ? nullptr : doc.Style(link.fName.Buffer());
}

}  // namespace

M_Style* VexoDoc::AddStyle(std::unique_ptr<M_Style> style) {
    M_Style* added = fStyles.emplace_back(std::move(style)).get();
    Notify(QK_Message(NOTIFY_STYLES_CHANGED));
    return added;
}

M_Style* VexoDoc::Style(int index) const {
    return index >= 0 && index < CountStyles() ? fStyles[index].get() : nullptr;
}

M_Style* VexoDoc::Style(const char* uuidOrName) const {
    for (const auto field : {&M_Style::fUUID, &M_Style::fName}) {
        for (const auto& style : fStyles) {
            if (*style.*field == uuidOrName)
                return style.get();
        }
    }
    return nullptr;
}

int VexoDoc::StyleID(const M_Style* style) const {
    const auto found = std::ranges::find(fStyles, style, &std::unique_ptr<M_Style>::get);
    return found == fStyles.end() ? -1 : int(found - fStyles.begin());
}

void VexoDoc::RelinkStyles(VexoLayer* layer, bool oldWidths) {
    ForEachLayerFrom(*this, layer, [&](VexoLayer& each) {
        M_Mesh* mesh = StyledMeshIfRead(each);
        ForEachLink(mesh, [this](const StyleLink& link) {
            link.fStyle = StyleOfLink(*this, link);
            if (link.fStyle)
                link.fName = link.fStyle->fUUID;
        });
        ForEachTextStyleName(each, [this](QK_String& name) {
            if (const M_Style* style = name.IsEmpty() ? nullptr : Style(name.Buffer()))
                name = style->fUUID;
        });
        if (mesh && oldWidths)
            ConvertOldPointWidths(*mesh);
    });
    if (!layer)
        RelinkTemplateShapes();
}

/// The templates for new shapes would outlive any document but the one being edited, such as a copy for rendering.
void VexoDoc::RelinkTemplateShapes() {
    if (!VexoGlobals::IsEditedDocument(this))
        return;
    for (M_Shape* shape : {VexoGlobals::NewShapeProperties, VexoGlobals::NewShapePropertiesWhenNULL.get()}) {
        if (shape)
            std::ranges::for_each(LinksOf(*shape), [this](auto& link) { link.fStyle = StyleOfLink(*this, link); });
    }
}

/// Observers hear of it only when nothing points at the old styles any more.
void VexoDoc::ReplaceStyles(StyleList styles) {
    const bool hadSelection = IsValidStyle(gSelectedStyle);
    fStyles.swap(styles);
    if (hadSelection)
        gSelectedStyle = Style(gSelectedStyle->fUUID.Buffer());
    RelinkStyles();
    if (!styles.empty() || !fStyles.empty())
        Notify(QK_Message(NOTIFY_STYLES_CHANGED));
    if (hadSelection && gSelectedStyle)
        Notify(QK_Message(NOTIFY_SELECTED_STYLE_RESTORED));
}

std::unique_ptr<M_Style> VexoDoc::RemoveStyle(M_Style* style, VexoLayer* layer) {
    if (!style)
        return nullptr;
    ForEachLayerFrom(*this, layer, [style](VexoLayer& each) {
        ForEachTextStyleName(each, [style](QK_String& name) {
            if (name == style->fUUID)
                name = "";
        });
        ForEachLink(StyledMesh(each), [style](const StyleLink& link) {
            if (link.fStyle == style) {
                link.fStyle = nullptr;
                link.fName = "";
            }
        });
    });

    std::unique_ptr<M_Style> removed;
    if (const int index = StyleID(style); !layer && index >= 0) {
        removed = std::move(fStyles[index]);
        fStyles.erase(fStyles.begin() + index);
        if (gSelectedStyle == style)
            gSelectedStyle = nullptr;
        RelinkStyles();
    }
    Notify(QK_Message(NOTIFY_STYLES_CHANGED));
    return removed;
}

void VexoDoc::RenameStyle(const char* oldName, const char* newName, VexoLayer* layer) {
    // Copies, as either may be one of the names that are about to change.
    const QK_String from = oldName;
    const QK_String to = newName;
    const auto rename = [&](QK_String& name) {
        if (!name.IsEmpty() && name == from)
            name = to;
    };
    ForEachLayerFrom(*this, layer, [&](VexoLayer& each) {
        ForEachTextStyleName(each, rename);
        ForEachLink(StyledMesh(each), [&](const StyleLink& link) { rename(link.fName); });
    });
    if (!layer)
        RelinkStyles();

    QK_Message message(NOTIFY_STYLES_CHANGED);
    message.Set("OldName", from.Buffer());
    message.Set("NewName", to.Buffer());
    Notify(std::move(message));
}

bool VexoDoc::IsStyleUsed(const M_Style* style, VexoLayer* layer) const {
    if (!style)
        return false;
    bool used = false;
    ForEachLayerFrom(*this, layer, [&](VexoLayer& each) {
        ForEachTextStyleName(each, [&](const QK_String& name) { used |= !name.IsEmpty() && name == style->fUUID; });
        ForEachLink(each.VectorMesh(), [&](const StyleLink& link) { used |= link.fStyle == style; });
    });
    return used;
}

// A file names a shape's styles, and a reader finds the first style of the name: a style with no name, or with that
// of an earlier one, would lose its shapes. The first style of each name keeps it, so other files stay as they were.
std::vector<QK_String> VexoDoc::NameStylesApart() {
    std::vector<QK_String> names;
    std::unordered_set<std::string> taken;
    std::vector<M_Style*> clashing;
    for (const auto& style : fStyles) {
        names.push_back(style->fName);
        if (style->fName.IsEmpty() || !taken.insert(style->fName.Buffer()).second)
            clashing.push_back(style.get());
    }
    for (M_Style* style : clashing) {
        const QK_String base = style->fName.IsEmpty() ? QK_String(kUnnamedStyle) : style->fName;
        QK_String name = base;
        for (int number = 2; !taken.insert(name.Buffer()).second; ++number)
            (name = base + " ") += number;
        style->fName = name;
    }
    return names;
}

void VexoDoc::RestoreStyleNames(const std::vector<QK_String>& names) {
    for (size_t index = 0; index < names.size() && index < fStyles.size(); ++index)
        fStyles[index]->fName = names[index];
}
