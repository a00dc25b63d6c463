/*
 * Writes a scene as the indented JSON text that the figure file reader takes in. SceneWriter goes
 * from scene to figure, then through the parts by way of their child lists, and sends everything
 * to one shared rapidjson writer, so the calls must follow the order of the text. Members that
 * equal the reader's defaults, such as a polygon of kind "face", are partly left out. Indices that
 * hold only in memory are turned back into what the file uses: texture paths, and the figure's
 * material indices.
 */
#include "figure/figure_file_writer.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "figure/figure_file_names.h"
#include "figure/figure_limits.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// The code is the index into the names, so their order must follow the numeric codes: 7 gives
// "scale", while -1 or 8 gives "none". A new effect needs its name here at the place of its code,
// and in the reader's kEffects.
const char* EffectName(int code) {
    constexpr const char* kNames[] = {"none",        "x_rotate",    "y_rotate",    "z_rotate",
                                      "x_translate", "y_translate", "z_translate", "scale"};
    return code >= 0 && code < int(std::size(kNames)) ? kNames[code] : "none";
}

// A kind that is neither linear nor step is written as smooth, which is also what the reader
// assumes for a key without the member.
const char* InterpolationName(int kind) {
    if (kind == kZlkKeyLinear)
        return "linear";
    return kind == kZlkKeyStep ? "step" : "smooth";
}

void Key(Writer& w, const char* name) {
    w.Key(name);
}

// Writes three numbers on one line. The option must stay set until after EndArray, which looks at
// it as well, and is then put back for whatever follows.
void Triple(Writer& w, const char* name, const float* values) {
    Key(w, name);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartArray();
    // The float is widened to a double, so 0.1f appears as 0.10000000149011612. The reader narrows
    // it to the same float again.
    for (int i = 0; i < 3; ++i)
        w.Double(values[i]);
    w.EndArray();
    w.SetFormatOptions(rapidjson::kFormatDefault);
}

// Keeps references to the scene and the writer, so both must outlive it.
class SceneWriter {
public:
    SceneWriter(const ZlkSceneContents& contents, Writer& w) : fContents(contents), fW(w) {}

    void Write() {
        fW.StartObject();
        Key(fW, "format");
        fW.String(kFigureFormatName);
        Key(fW, "version");
        // The reader refuses a version above this same constant.
        fW.Int(figure_limits::kFormatVersion);
        Key(fW, "frames_per_second");
        fW.Int(fContents.fFramesPerSecond);
        Key(fW, "frames");
        fW.Int(fContents.fNumFrames);
        Key(fW, "figures");
        fW.StartArray();
        for (const auto& figure : fContents.fFigures)
            WriteFigure(*figure);
        fW.EndArray();
        fW.EndObject();
    }

private:
    // The figure must have at least one actor, with its root first, as ReadPart leaves it. The
    // other actors are reached through the child lists, so one that is in no list is not written.
    void WriteFigure(const ZlkFigure& figure) {
        fW.StartObject();
        Key(fW, "name");
        fW.String(figure.fName.c_str());
        Key(fW, "materials");
        fW.StartArray();
        for (const ZlkMaterial& material : figure.fMaterials)
            WriteMaterial(material);
        fW.EndArray();
        Key(fW, "root");
        WritePart(*figure.fActors.front(), figure);
        fW.EndObject();
    }

    void WriteMaterial(const ZlkMaterial& material) {
        fW.StartObject();
        Key(fW, "name");
        fW.String(material.fName.c_str());
        Triple(fW, "color", material.fColor);
        Triple(fW, "edge_color", material.fEdgeColor);
        Key(fW, "transparency");
        fW.Double(material.fTransparency);
        // A negative index means no texture. The path is written instead of the index, because the
        // index depends on the scene the figure is in and the reader assigns a new one.
        if (material.fTexture >= 0) {
            Key(fW, "texture");
            fW.String(fContents.fTextures[size_t(material.fTexture)].c_str());
        }
        if (material.fOpacityMap >= 0) {
            Key(fW, "opacity_map");
            fW.String(fContents.fTextures[size_t(material.fOpacityMap)].c_str());
        }
        fW.EndObject();
    }

    // Calls itself for each child, so the depth of the calls is that of the part tree. Children
    // keep their order in fChildren.
    void WritePart(const ZlkActor& actor, const ZlkFigure& figure) {
        fW.StartObject();
        Key(fW, "name");
        fW.String(actor.InternalName());
        Key(fW, "label");
        fW.String(actor.ExternalName());
        const float pivot[] = {actor.fPivot.x, actor.fPivot.y, actor.fPivot.z};
        Triple(fW, "pivot", pivot);
        Key(fW, "parameters");
        fW.StartArray();
        for (const auto& parm : actor.fParms)
            WriteParameter(*parm);
        fW.EndArray();
        WriteShape(actor.fShape);
        Key(fW, "children");
        fW.StartArray();
        for (const ZlkActor* child : actor.fChildren)
            WritePart(*child, figure);
        fW.EndArray();
        fW.EndObject();
    }

    // The value written is the rest value; the animation goes into the keys.
    void WriteParameter(const ZlkParm& parm) {
        fW.StartObject();
        Key(fW, "name");
        fW.String(parm.Name());
        Key(fW, "effect");
        fW.String(EffectName(parm.GetCode()));
        Key(fW, "value");
        fW.Double(parm.RestValue());
        Key(fW, "min");
        fW.Double(parm.MinValue());
        Key(fW, "max");
        fW.Double(parm.MaxValue());
        Key(fW, "sensitivity");
        fW.Double(parm.Sensitivity());
        // Left out when false, which is the reader's default.
        if (parm.IsHidden()) {
            Key(fW, "hidden");
            fW.Bool(true);
        }
        Key(fW, "keys");
        fW.StartArray();
        for (const _Zlkkey& key : parm.GetKeys()) {
            fW.SetFormatOptions(rapidjson::kFormatSingleLineArray);
            fW.StartObject();
            Key(fW, "frame");
            fW.Int(key.frame);
            Key(fW, "value");
            fW.Double(key.value);
            Key(fW, "interpolation");
            fW.String(InterpolationName(key.kind));
            fW.EndObject();
            fW.SetFormatOptions(rapidjson::kFormatDefault);
        }
        fW.EndArray();
        fW.EndObject();
    }

    // Coordinates go out as flat lists without inner brackets, so two vertices make six numbers;
    // the reader groups them again by three, and texture points by two.
    void WriteShape(const ZlkShape& shape) {
        fW.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        Key(fW, "vertices");
        fW.StartArray();
        for (const ZlkVertex& vertex : shape.fVertices) {
            fW.Double(vertex.x);
            fW.Double(vertex.y);
            fW.Double(vertex.z);
        }
        fW.EndArray();
        Key(fW, "uvs");
        fW.StartArray();
        for (const ZlkTexVertex& vertex : shape.fTexture.fVertices) {
            fW.Double(vertex.u);
            fW.Double(vertex.v);
        }
        fW.EndArray();
        fW.SetFormatOptions(rapidjson::kFormatDefault);
        Key(fW, "polygons");
        fW.StartArray();
        for (size_t i = 0; i < shape.fPolygons.size(); ++i)
            WritePolygon(shape, i);
        fW.EndArray();
    }

    // Writes polygon `index` together with the texture polygon at the same index, so both lists
    // must be equally long.
    void WritePolygon(const ZlkShape& shape, size_t index) {
        const ZlkPolygon& polygon = shape.fPolygons[index];
        fW.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        fW.StartObject();
        Key(fW, "material");
        // Undoes the reader's mapping: the polygon's number indexes the part's list, which holds
        // the figure's index. With a part's list of 5, 2, a polygon with material 1 is written as
        // 2.
        fW.Int(shape.fMaterials[polygon.material]);
        if (polygon.kind != kZlkPolygonFace) {
            Key(fW, "kind");
            fW.String(polygon.kind == kZlkPolygonLine ? "line" : "guide");
        }
        if (polygon.flags & kZlkPolygonHidden) {
            Key(fW, "hidden");
            fW.Bool(true);
        }
        Key(fW, "corners");
        fW.StartArray();
        // Takes the polygon's stretch of the shared corner list: first corner 7 and count 4 give
        // entries 7 to 10.
        for (int64_t k = 0; k < polygon.cornerCount; ++k)
            fW.Int(shape.fCorners[size_t(polygon.firstCorner + k)]);
        fW.EndArray();
        const ZlkTexPolygon& texture = shape.fTexture.fPolygons[index];
        // A texture polygon of no corners is a placeholder. It is left out, because the reader
        // refuses an empty list, whose length differs from that of the corners.
        if (texture.cornerCount > 0) {
            Key(fW, "uvs");
            fW.StartArray();
            for (int64_t k = 0; k < texture.cornerCount; ++k)
                fW.Int(shape.fTexture.fCorners[size_t(texture.firstCorner + k)]);
            fW.EndArray();
        }
        fW.EndObject();
        fW.SetFormatOptions(rapidjson::kFormatDefault);
    }

    const ZlkSceneContents& fContents;
    Writer& fW;
};

}  // namespace

std::string WriteFigureText(const ZlkSceneContents& contents) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    // The whole scene is written before the buffer is read below, since the buffer holds complete
    // JSON only after the last EndObject.
    SceneWriter(contents, writer).Write();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}
