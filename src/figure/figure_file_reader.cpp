/*
 * Turns the JSON text of a figure file into figures, parts, parameters and meshes, and adds them
 * to a scene. The text passes a size check, a bracket count and the parser before Reader walks the
 * tree from scene to figure, part, shape and polygon. Each step returns false after Fail has set
 * the reason, and its caller passes that false straight up. Figures and texture paths are gathered
 * aside and joined to the scene at the very end of Reader::Read, so a refused file changes
 * nothing. Size limits are kept by running totals that span the whole file.
 */
#include "figure/figure_file_reader.h"

#include <rapidjson/document.h>

#include <cmath>
#include <map>

#include "figure/figure_file_names.h"
#include "figure/figure_limits.h"

namespace {

using namespace figure_limits;
using Json = rapidjson::Value;

/// Thrown nowhere: each step returns false with the reason set.
class Reader {
public:
    explicit Reader(ZlkSceneContents& into) : fInto(into) {}

    bool Read(const Json& root);
    const std::string& Error() const { return fError; }

private:
    // Returns false in every case, so a caller can write `return Fail(...)`. The place goes in
    // front of the reason, as in: figure 1 "Robot", part "Arm": a corner names no point.
    bool Fail(const std::string& what) {
        fError = fWhere.empty() ? what : fWhere + ": " + what;
        return false;
    }
    bool ReadFigure(const Json& value, ZlkFigure& figure);
    bool ReadMaterial(const Json& value, ZlkMaterial& material);
    bool ReadPart(const Json& value, ZlkFigure& figure, int parentIndex, int depth);
    bool ReadParameter(const Json& value, ZlkActor& actor);
    bool ReadShape(const Json& value, const ZlkFigure& figure, ZlkShape& shape);
    bool ReadPolygon(const Json& value, const ZlkFigure& figure, ZlkShape& shape, std::map<int, int>& materials);
    bool ReadCorners(const Json& list, size_t pointCount, std::vector<int32_t>& corners);
    bool ReadPoints(const Json* list, size_t dimensions, std::vector<float>& values);

    // Members that may be absent
    const Json* Member(const Json& object, const char* name) const;
    bool Text(const Json& object, const char* name, std::string& out, bool required);
    bool Number(const Json& object, const char* name, float& out);
    bool Colour(const Json& object, const char* name, float* out);
    bool Integer(const Json& object, const char* name, int least, int most, int& out);
    bool Flag(const Json& object, const char* name, bool& out);
    bool List(const Json& object, const char* name, size_t most, const Json*& out);
    int TextureIndex(const std::string& path);

    // Until the end of Read this is used for its sizes and present values alone; nothing is
    // written to it earlier.
    ZlkSceneContents& fInto;
    // Paths first met in this file, in order of their future places behind the scene's own
    // textures.
    std::vector<std::string> fNewTextures;
    // The place being read, for messages. It is empty while the file's header is read; ReadPart
    // puts it back when a part is done, so that siblings do not pile up in it.
    std::string fWhere;
    std::string fError;
    // Totals over all figures and parts of the file. They are never reset between parts, since
    // many small parts could otherwise pass a limit together that each one keeps alone.
    size_t fParts = 0;
    size_t fVertices = 0;
    size_t fTexVertices = 0;
    // Counts the corners of polygons and of their texture polygons together.
    size_t fCorners = 0;
};

// The object must already be known to be a JSON object, which the callers check first, because
// FindMember requires it. A member whose value is null counts as present, so the type checks below
// refuse it.
const Json* Reader::Member(const Json& object, const char* name) const {
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A missing optional member leaves `out` untouched, so callers put the default there beforehand.
// The other helpers for single values work the same way.
bool Reader::Text(const Json& object, const char* name, std::string& out, bool required) {
    const Json* value = Member(object, name);
    if (!value)
        return !required || Fail(std::string("\"") + name + "\" is missing");
    if (!value->IsString())
        return Fail(std::string("\"") + name + "\" is not a text");
    // Copied by length, so a text with a zero character inside is taken whole.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool Reader::Number(const Json& object, const char* name, float& out) {
    const Json* value = Member(object, name);
    if (!value)
        return true;
    // A value of the wrong type becomes NAN, so that the one test below refuses it together with a
    // number too large for a float, such as 1e39.
    const float number = value->IsNumber() ? float(value->GetDouble()) : NAN;
    if (!std::isfinite(number))
        return Fail(std::string("\"") + name + "\" is not a number");
    out = number;
    return true;
}

// Reads any three finite numbers, without holding them to a colour's range; ReadPart uses it for
// the pivot too. On failure the first values may already be stored, which does no harm as the
// whole figure is then dropped.
bool Reader::Colour(const Json& object, const char* name, float* out) {
    const Json* value = Member(object, name);
    if (!value)
        return true;
    if (!value->IsArray() || value->Size() != 3)
        return Fail(std::string("\"") + name + "\" is not three numbers");
    for (unsigned i = 0; i < 3; ++i) {
        const float number = (*value)[i].IsNumber() ? float((*value)[i].GetDouble()) : NAN;
        if (!std::isfinite(number))
            return Fail(std::string("\"") + name + "\" is not three numbers");
        out[i] = number;
    }
    return true;
}

bool Reader::Integer(const Json& object, const char* name, int least, int most, int& out) {
    const Json* value = Member(object, name);
    if (!value)
        return true;
    // IsInt comes first because GetInt may be called on nothing else. It also refuses 2.0, which
    // the parser holds as a double, and whole numbers that do not fit an int.
    if (!value->IsInt() || value->GetInt() < least || value->GetInt() > most)
        return Fail(std::string("\"") + name + "\" is not a whole number from " + std::to_string(least) + " to " +
                    std::to_string(most));
    out = value->GetInt();
    return true;
}

bool Reader::Flag(const Json& object, const char* name, bool& out) {
    const Json* value = Member(object, name);
    if (!value)
        return true;
    if (!value->IsBool())
        return Fail(std::string("\"") + name + "\" is not true or false");
    out = value->GetBool();
    return true;
}

// An absent list is a success with `out` null, so callers test the pointer before they loop. The
// limit applies to this one list; totals over the file are checked elsewhere.
bool Reader::List(const Json& object, const char* name, size_t most, const Json*& out) {
    out = Member(object, name);
    if (!out)
        return true;
    if (!out->IsArray())
        return Fail(std::string("\"") + name + "\" is not a list");
    if (out->Size() > most)
        return Fail(std::string("\"") + name + "\" holds more than " + std::to_string(most) + " items");
    return true;
}

// Returns the index the path will have once Read has appended fNewTextures. With 4 textures in the
// scene, the second new path gets 4 + 2 - 1 = 5, and gets 5 again if another material names it.
// This holds because the scene's texture list does not change before then.
int Reader::TextureIndex(const std::string& path) {
    for (size_t i = 0; i < fNewTextures.size(); ++i) {
        if (fNewTextures[i] == path)
            return int(fInto.fTextures.size() + i);
    }
    fNewTextures.push_back(path);
    return int(fInto.fTextures.size() + fNewTextures.size() - 1);
}

// Checks the header first, then reads every figure, then changes the scene. A step that can fail
// must stay above the point where the scene is first written.
bool Reader::Read(const Json& root) {
    if (!root.IsObject())
        return Fail("the file holds no figure scene");
    std::string format;
    // Stays 0 when the file has no version, which the range from 1 up cannot yield otherwise, so
    // the test for 0 below catches the missing member.
    int version = 0;
    if (!Text(root, "format", format, true) || !Integer(root, "version", 1, INT32_MAX, version))
        return false;
    if (format != kFigureFormatName)
        return Fail("the file holds no figure scene");
    if (version == 0 || version > kFormatVersion)
        return Fail("the file's version is not known");

    // A file that leaves these out keeps the scene's present values; one that gives them replaces
    // the scene's, even when its figures are added to others.
    int fps = fInto.fFramesPerSecond;
    int frames = fInto.fNumFrames;
    const Json* figures = nullptr;
    if (!Integer(root, "frames_per_second", 1, kMostFramesPerSecond, fps) ||
        !Integer(root, "frames", 1, kMostFrames, frames) || !List(root, "figures", kMostFigures, figures))
        return false;
    // List has limited the file's own figures; this limits them together with those already in the
    // scene.
    if (figures && figures->Size() + fInto.fFigures.size() > kMostFigures)
        return Fail("there are too many figures");

    // Holds the figures until all of them are read. Each is on the heap, so its address stays the
    // same when this list grows and when the pointer moves into the scene.
    std::vector<std::unique_ptr<ZlkFigure>> read;
    for (unsigned i = 0; figures && i < figures->Size(); ++i) {
        fWhere = "figure " + std::to_string(i + 1);
        read.push_back(std::make_unique<ZlkFigure>());
        if (!ReadFigure((*figures)[i], *read.back()))
            return false;
    }
    // From here on no step returns false.
    fInto.fFramesPerSecond = fps;
    fInto.fNumFrames = frames;
    for (auto& figure : read)
        fInto.fFigures.push_back(std::move(figure));
    // Must append the paths in the order they were found, or the indices that TextureIndex gave to
    // the materials would point at other textures.
    fInto.fTextures.insert(fInto.fTextures.end(), fNewTextures.begin(), fNewTextures.end());
    return true;
}

// Materials are read before the parts because polygons name them by index, and ReadPolygon checks
// that index against the finished list.
bool Reader::ReadFigure(const Json& value, ZlkFigure& figure) {
    const Json* materials = nullptr;
    if (!value.IsObject())
        return Fail("not an object");
    if (!Text(value, "name", figure.fName, true) || !List(value, "materials", kMostMaterials, materials))
        return false;
    // Added once the name is known, giving for example: figure 2 "Robot". Read starts the text
    // afresh for the next figure.
    fWhere += " \"" + figure.fName + "\"";
    for (unsigned i = 0; materials && i < materials->Size(); ++i) {
        figure.fMaterials.emplace_back();
        if (!ReadMaterial((*materials)[i], figure.fMaterials.back()))
            return false;
    }
    // Guarantees at least one material, so that index 0, which a polygon gets when it names none,
    // is valid.
    if (figure.fMaterials.empty())
        figure.fMaterials.push_back({.fName = "Default"});
    const Json* root = Member(value, "root");
    if (!root)
        return Fail("\"root\" is missing");
    // The root has no parent, hence -1, and is the first actor of the figure, which the writer
    // relies on.
    return ReadPart(*root, figure, -1, 0);
}

bool Reader::ReadMaterial(const Json& value, ZlkMaterial& material) {
    if (!value.IsObject())
        return Fail("a material is not an object");
    std::string texture;
    std::string opacity;
    if (!Text(value, "name", material.fName, true) || !Colour(value, "color", material.fColor) ||
        !Colour(value, "edge_color", material.fEdgeColor) || !Number(value, "transparency", material.fTransparency) ||
        !Text(value, "texture", texture, false) || !Text(value, "opacity_map", opacity, false))
        return false;
    // An empty text counts as no texture and leaves the index as ZlkMaterial sets it.
    if (!texture.empty())
        material.fTexture = TextureIndex(texture);
    if (!opacity.empty())
        material.fOpacityMap = TextureIndex(opacity);
    return true;
}

// Adds the part to the figure and then, by recursion, its children. Actors thus lie in depth-first
// order: a root with children A and C, where A has a child B, gives root 0, A 1, B 2, C 3 with
// parents -1, 0, 1, 0. A parent's index is therefore below those of its children.
bool Reader::ReadPart(const Json& value, ZlkFigure& figure, int parentIndex, int depth) {
    if (!value.IsObject())
        return Fail("a part is not an object");
    // The root has depth 0. This bounds the recursion.
    if (depth > kDeepestPart)
        return Fail("parts are nested too deeply");
    if (++fParts > kMostParts)
        return Fail("there are too many parts");
    std::string name;
    std::string label;
    if (!Text(value, "name", name, true) || !Text(value, "label", label, false))
        return false;
    ZlkActor* parent = parentIndex >= 0 ? figure.fActors[size_t(parentIndex)].get() : nullptr;
    // Taken before the push, so it is the place the new actor gets; the children receive it as
    // their parent's index.
    const int index = int(figure.fActors.size());
    figure.fActors.push_back(std::make_unique<ZlkActor>(figure, parent, name, label.empty() ? name : label));
    // Refers to the actor itself and not to its slot in the list, so it stays valid when the
    // children make the list grow.
    ZlkActor& actor = *figure.fActors.back();
    actor.fParentIndex = parentIndex;
    if (parent)
        parent->fChildren.push_back(&actor);

    // Kept for the end of the part. Inside it, nested parts add to the text, so a message shows
    // the path from the figure down.
    const std::string outer = fWhere;
    fWhere = outer + ", part \"" + name + "\"";
    float pivot[3] = {0, 0, 0};
    const Json* parameters = nullptr;
    if (!Colour(value, "pivot", pivot) || !List(value, "parameters", kMostParameters, parameters))
        return false;
    actor.fPivot = {pivot[0], pivot[1], pivot[2]};
    for (unsigned i = 0; parameters && i < parameters->Size(); ++i) {
        if (!ReadParameter((*parameters)[i], actor))
            return false;
    }
    if (!ReadShape(value, figure, actor.fShape))
        return false;

    const Json* children = nullptr;
    if (!List(value, "children", kMostParts, children))
        return false;
    for (unsigned i = 0; children && i < children->Size(); ++i) {
        if (!ReadPart((*children)[i], figure, index, depth + 1))
            return false;
    }
    fWhere = outer;
    return true;
}

struct NamedCode {
    const char* fName;
    int fCode;
};

// The names must match those in the writer's EffectName, or a saved file would not read back.
constexpr NamedCode kEffects[] = {
    {"none", kZlkParmNone},
    {"x_rotate", kZlkParmXRotate},
    {"y_rotate", kZlkParmYRotate},
    {"z_rotate", kZlkParmZRotate},
    {"x_translate", kZlkParmXTranslate},
    {"y_translate", kZlkParmYTranslate},
    {"z_translate", kZlkParmZTranslate},
    {"scale", kZlkParmScale},
};

// The names must match those of the writer's InterpolationName.
constexpr NamedCode kInterpolations[] = {
    {"smooth", kZlkKeySmooth},
    {"linear", kZlkKeyLinear},
    {"step", kZlkKeyStep},
};

// Compares exactly, with case. The callers take a negative result as an unknown name, so no entry
// may have a negative code.
template <size_t N>
int CodeOf(const NamedCode (&table)[N], const std::string& name) {
    for (const NamedCode& entry : table) {
        if (name == entry.fName)
            return entry.fCode;
    }
    return -1;
}

// Reads all members into locals with their defaults first, then builds the parameter, and hands it
// to the actor when its keys are read too.
bool Reader::ReadParameter(const Json& value, ZlkActor& actor) {
    if (!value.IsObject())
        return Fail("a parameter is not an object");
    std::string name;
    std::string effect = "none";
    float rest = 0;
    if (!Text(value, "name", name, true) || !Text(value, "effect", effect, false))
        return false;
    const int code = CodeOf(kEffects, effect);
    if (code < 0)
        return Fail("parameter \"" + name + "\" has an unknown effect");
    // The default for a scale is 1, as 0 would shrink the part to nothing. It must be set before
    // "value" is read, which then replaces it if present.
    if (code == kZlkParmScale)
        rest = 1;
    float least = -1;
    float most = 1;
    float sensitivity = 1;
    bool hidden = false;
    const Json* keys = nullptr;
    if (!Number(value, "value", rest) || !Number(value, "min", least) || !Number(value, "max", most) ||
        !Number(value, "sensitivity", sensitivity) || !Flag(value, "hidden", hidden) ||
        !List(value, "keys", ZlkParm::kMostKeys, keys))
        return false;

    auto parm = std::make_unique<ZlkParm>(name, code, rest);
    parm->SetLimits(least, most);
    parm->SetSensitivity(sensitivity);
    parm->SetHidden(hidden);
    std::vector<_Zlkkey> read;
    for (unsigned i = 0; keys && i < keys->Size(); ++i) {
        const Json& key = (*keys)[i];
        if (!key.IsObject())
            return Fail("a key of \"" + name + "\" is not an object");
        // A key without a frame lies at frame 0, and one without a value takes the parameter's
        // rest value, so `rest` must be final by now.
        _Zlkkey entry{0, kZlkKeySmooth, rest};
        std::string interpolation = "smooth";
        if (!Integer(key, "frame", -kFurthestKeyFrame, kFurthestKeyFrame, entry.frame) ||
            !Number(key, "value", entry.value) || !Text(key, "interpolation", interpolation, false))
            return false;
        entry.kind = CodeOf(kInterpolations, interpolation);
        if (entry.kind < 0)
            return Fail("a key of \"" + name + "\" has an unknown interpolation");
        read.push_back(entry);
    }
    parm->SetKeys(read);
    actor.fParms.push_back(std::move(parm));
    return true;
}

// Reads a flat list of numbers. With 3 dimensions, 9 numbers are three points and 8 are refused.
// List has already made sure that a list that is not null is an array.
bool Reader::ReadPoints(const Json* list, size_t dimensions, std::vector<float>& values) {
    if (!list)
        return true;
    if (list->Size() % dimensions != 0)
        return Fail("a list of points does not hold whole points");
    values.reserve(list->Size());
    for (const Json& number : list->GetArray()) {
        const float value = number.IsNumber() ? float(number.GetDouble()) : NAN;
        if (!std::isfinite(value))
            return Fail("a point is not made of numbers");
        values.push_back(value);
    }
    return true;
}

// Points come before polygons, because the corners of a polygon are checked against the number of
// points read.
bool Reader::ReadShape(const Json& value, const ZlkFigure& figure, ZlkShape& shape) {
    const Json* vertices = nullptr;
    const Json* uvs = nullptr;
    const Json* polygons = nullptr;
    if (!List(value, "vertices", 3 * kMostVertices, vertices) || !List(value, "uvs", 2 * kMostVertices, uvs) ||
        !List(value, "polygons", kMostVertices, polygons))
        return false;
    std::vector<float> numbers;
    if (!ReadPoints(vertices, 3, numbers))
        return false;
    // Added to the file's total before the test, so the part that crosses the limit is the one
    // refused.
    fVertices += numbers.size() / 3;
    if (fVertices > kMostVertices)
        return Fail("there are too many vertices");
    for (size_t i = 0; i < numbers.size(); i += 3)
        shape.fVertices.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
    // Without this the vertices would stand in front of the texture points and be taken for them.
    numbers.clear();
    if (!ReadPoints(uvs, 2, numbers))
        return false;
    fTexVertices += numbers.size() / 2;
    if (fTexVertices > kMostVertices)
        return Fail("there are too many texture points");
    for (size_t i = 0; i < numbers.size(); i += 2)
        shape.fTexture.fVertices.push_back({numbers[i], numbers[i + 1]});

    std::map<int, int> materials;  // From the figure's index to the part's.
    for (unsigned i = 0; polygons && i < polygons->Size(); ++i) {
        if (!ReadPolygon((*polygons)[i], figure, shape, materials))
            return false;
    }
    return true;
}

// Appends to `corners`, which holds those of all polygons of the part. The caller has checked that
// the list is an array. With no points, pointCount is 0 and every corner is refused.
bool Reader::ReadCorners(const Json& list, size_t pointCount, std::vector<int32_t>& corners) {
    if (list.Size() == 0 || list.Size() > kMostCornersOfPolygon)
        return Fail("a polygon has no corners, or too many");
    fCorners += list.Size();
    if (fCorners > kMostVertices)
        return Fail("there are too many corners");
    for (const Json& corner : list.GetArray()) {
        if (!corner.IsInt() || corner.GetInt() < 0 || size_t(corner.GetInt()) >= pointCount)
            return Fail("a corner names no point");
        corners.push_back(corner.GetInt());
    }
    return true;
}

// Adds one polygon and its texture polygon, so that both lists keep the same length. `materials`
// is shared by the polygons of one part.
bool Reader::ReadPolygon(const Json& value, const ZlkFigure& figure, ZlkShape& shape, std::map<int, int>& materials) {
    if (!value.IsObject())
        return Fail("a polygon is not an object");
    int material = 0;
    std::string kind = "face";
    bool hidden = false;
    // The upper bound is never below 0, since ReadFigure has made sure of one material.
    if (!Integer(value, "material", 0, int(figure.fMaterials.size()) - 1, material) ||
        !Text(value, "kind", kind, false) || !Flag(value, "hidden", hidden))
        return false;
    const Json* corners = Member(value, "corners");
    if (!corners || !corners->IsArray())
        return Fail("a polygon has no list of corners");

    // The first corner is the present length of the corner list, so this must come before
    // ReadCorners appends to it. With 7 corners stored, a polygon of 4 gets first corner 7 and
    // count 4.
    ZlkPolygon polygon{int64_t(shape.fCorners.size()), corners->Size(), uint8_t(hidden ? kZlkPolygonHidden : 0),
                       kZlkPolygonFace, 0};
    if (kind == "line")
        polygon.kind = kZlkPolygonLine;
    else if (kind == "guide")
        polygon.kind = kZlkPolygonGuide;
    else if (kind != "face")
        return Fail("a polygon has an unknown kind");
    if (!ReadCorners(*corners, shape.fVertices.size(), shape.fCorners))
        return false;
    // A part lists the materials it uses once each, in order of first use, and its polygons index
    // that list. Polygons with the figure's materials 5, 2 and 5 make the part's list 5, 2 and get
    // 0, 1 and 0. For a known material emplace adds nothing and returns the earlier entry.
    const auto [place, added] = materials.emplace(material, int(shape.fMaterials.size()));
    if (added)
        shape.fMaterials.push_back(material);
    polygon.material = uint16_t(place->second);
    shape.fPolygons.push_back(polygon);

    // Texture polygon i goes with polygon i, so each polygon has one, if only of no corners.
    ZlkTexGeom& texture = shape.fTexture;
    texture.fPolygons.push_back({int64_t(texture.fCorners.size()), 0});
    if (const Json* uvs = Member(value, "uvs")) {
        // The polygon has at least one corner by now, so an empty "uvs" list is refused as well; a
        // polygon without texture leaves the member out.
        if (!uvs->IsArray() || uvs->Size() != corners->Size())
            return Fail("a polygon's texture corners do not match its corners");
        if (!ReadCorners(*uvs, texture.fVertices.size(), texture.fCorners))
            return false;
        // Set after the corners are stored; until then the count is 0, as for a polygon without
        // texture.
        texture.fPolygons.back().cornerCount = uvs->Size();
    }
    return true;
}

/// Whether brackets nest deeper than any figure file needs, which is looked at before a tree is built.
bool NestsTooDeeply(std::string_view text) {
    // A part is three levels below its parent: the part, its "children" list, and the next part.
    constexpr int kDeepest = 3 * kDeepestPart + 16;
    // Drops below zero when closing brackets outnumber opening ones. That needs no test here, as
    // the parser then rejects the text.
    int depth = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // text and let brackets within it be counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kDeepest)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

// The cheap checks on the raw text come first, so that an oversized or deeply nested file is
// refused before the parser allocates a tree for it. Only Reader::Read touches `contents`.
bool ReadFigureText(std::string_view text, ZlkSceneContents& contents, std::string& error) {
    if (text.size() > kMostTextBytes) {
        error = "the file is too large";
        return false;
    }
    if (NestsTooDeeply(text)) {
        error = "parts are nested too deeply";
        return false;
    }
    rapidjson::Document document;
    // Iterative, so that deep nesting cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError()) {
        error = "the file is not valid JSON (at byte " + std::to_string(document.GetErrorOffset()) + ")";
        return false;
    }
    Reader reader(contents);
    if (reader.Read(document))
        return true;
    error = reader.Error();
    return false;
}
