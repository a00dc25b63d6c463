// Wavefront OBJ models and their MTL material libraries.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/io/file_replacement.h"
#include "base/io/travelled_path.h"
#include "base/text/number_text.h"
#include "engine/mesh/mesh_support.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/mesh3d/model_polygon.h"
#include "engine/mesh3d/model_text.h"

namespace {

/// An index counted from 1, or from the end of the `count` items read so far when it is negative (-1 is the last);
/// -1 when the text holds no number, or one of no item.
int ParseIndex(std::string_view text, int count) {
    long long number = 0;
    if (!NumberScanner(text).Read(&number) || number == 0)
        return -1;
    return number > 0 ? SaturateToInt(number - 1) : number >= -count ? SaturateToInt(count + number) : -1;
}

/// "vertex", "vertex/texture", "vertex//normal" or "vertex/texture/normal".
std::optional<ModelCorner> ParseCorner(std::string_view word, const M_Mesh3D& mesh) {
    if (int number = 0; !NumberScanner(word).Read(&number))
        return std::nullopt;
    ModelCorner corner;
    const std::pair<int*, int> kIndices[] = {{&corner.vertex, mesh.CountPoints()},
                                             {&corner.texturePoint, mesh.CountTexturePoints()},
                                             {&corner.normal, mesh.CountNormals()}};
    for (const auto& [index, count] : kIndices) {
        *index = ParseIndex(word, count);
        const size_t slash = word.find('/');
        word = slash == word.npos ? std::string_view() : word.substr(slash + 1);
    }
    return corner;
}

void AddPolygon(M_Mesh3D& mesh, std::string_view line, int material) {
    std::vector<ModelCorner> corners;
    while (const std::optional<ModelCorner> corner = ParseCorner(TakeWord(line), mesh))
        corners.push_back(*corner);
    AddPolygonFan(mesh, corners, material);
}

/// A file that the file at `referrer` names: a full path as given when that exists; a relative one beside the
/// referrer, as the writers of the format mean it, and not a file of that name in the folder the program started in,
/// which is taken only where there is none beside the referrer, as it always was.
QK_Path ReferredFileAsWritten(std::string_view name, const char* referrer) {
    const QK_Path given = QK_String(name);
    if (given.IsEmpty() || (!given.IsRelativePath() && given.FileExists()))
        return given;
    const QK_Path beside = QK_Path(referrer).AbsolutePath().Parent().Child(given);
    return beside.FileExists() || !given.FileExists() ? beside : given;
}

/// The referred file as above; a name written on a system that separates folders with backslashes, such as
/// "textures\wood.png", is taken with slashes where no file has the name as written.
QK_Path FileNamed(std::string_view name, const char* referrer) {
    const QK_Path written = ReferredFileAsWritten(name, referrer);
    if (name.find('\\') == name.npos || written.FileExists())
        return written;
    std::string slashed(name);
    std::ranges::replace(slashed, '\\', '/');
    const QK_Path separated = ReferredFileAsWritten(slashed, referrer);
    return separated.FileExists() ? separated : written;
}

/// Whether a name is a full path on some system: "/Users/ann/wood.png", "C:\Users\ann\wood.png" or "\\server\art".
bool IsFullPathOfAnySystem(std::string_view name) {
    const bool driveLetter = name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
                             (name[2] == '\\' || name[2] == '/');
    return driveLetter || name.starts_with('/') || name.starts_with('\\');
}

/// The named file as above; where there is none, a path of the machine the model was made on, such as
/// "C:\Users\ann\model\textures\wood.png" or "/Users/ann/model/wood.png", is looked for where it travelled with the
/// model, beside the referrer and in its folders, and then from the story's folder (may be empty) by the same rule,
/// as a story keeps its models in folders of their own and their pictures in one that they share.
QK_Path ReferredFile(std::string_view name, const char* referrer, const QK_Path& storyFolder = {}) {
    const QK_Path named = FileNamed(name, referrer);
    if (named.FileExists())
        return named;
    QK_Path travelled = FindTravelledFile(QK_Path(referrer).AbsolutePath().Parent(), name);
    if (travelled.IsEmpty() && !storyFolder.IsEmpty())
        travelled = FindTravelledFile(storyFolder, name);
    if (!travelled.IsEmpty() || name.empty())
        return travelled.IsEmpty() ? named : travelled;
    // Where it is found nowhere, a full path stays the one the model names, and a name of folders is taken beside the
    // model with slashes: joined to the model's folder as it stood, either named a file that none had meant, such as
    // "model/C:\Users\ann\wood.png", which the user was told was missing.
    if (IsFullPathOfAnySystem(name))
        return QK_Path(QK_String(name));
    std::string slashed(name);
    std::ranges::replace(slashed, '\\', '/');
    return QK_Path(referrer).AbsolutePath().Parent().Child(QK_Path(QK_String(slashed)));
}

/// The material libraries that an "mtllib" line names: the whole line when a file has that name, as one that holds
/// spaces; otherwise each of its words, as the format's writers list several, and where none of them is found, the
/// whole line again as a path of another machine.
std::vector<QK_Path> MaterialLibraries(std::string_view line, const char* referrer) {
    if (line.find_first_of(" \t") == line.npos)
        return {ReferredFile(line, referrer)};
    if (QK_Path whole = FileNamed(line, referrer); whole.FileExists())
        return {whole};
    std::vector<QK_Path> libraries;
    for (std::string_view words = line, word = TakeWord(words); !word.empty(); word = TakeWord(words))
        libraries.push_back(ReferredFile(word, referrer));
    if (std::ranges::none_of(libraries, &QK_Path::FileExists)) {
        if (QK_Path whole = ReferredFile(line, referrer); whole.FileExists())
            return {whole};
    }
    return libraries;
}

bool IsNumberWord(std::string_view word) {
    double number = 0;
    NumberScanner scanner(word);
    return !word.empty() && scanner.Read(&number) && scanner.Rest().empty();
}

/// The file that a map statement names, after the options that may come before it, such as "-s 2 2 1 skin.png": the
/// rest of the line, which may hold spaces.
std::string_view MapFileName(std::string_view line) {
    // Each option with the number of words it takes; -o, -s and -t take one to three numbers.
    constexpr int kOneToThreeNumbers = -3;
    constexpr std::pair<std::string_view, int> kOptions[] = {
        {"-blendu", 1},
        {"-blendv", 1},
        {"-bm", 1},
        {"-boost", 1},
        {"-cc", 1},
        {"-clamp", 1},
        {"-imfchan", 1},
        {"-mm", 2},
        {"-texres", 1},
        {"-type", 1},
        {"-o", kOneToThreeNumbers},
        {"-s", kOneToThreeNumbers},
        {"-t", kOneToThreeNumbers},
    };
    for (;;) {
        std::string_view rest = line;
        const std::string_view word = TakeWord(rest);
        const auto option = std::ranges::find(kOptions, word, [](const auto& entry) { return entry.first; });
        if (option == std::end(kOptions) || rest.empty())
            return line;
        // The last word is the name, whatever comes before it.
        const int words = option->second;
        for (int taken = 0; taken < std::abs(words); ++taken) {
            std::string_view after = rest;
            const std::string_view value = TakeWord(after);
            if (after.empty() || (words < 0 && !IsNumberWord(value)))
                break;
            rest = after;
        }
        line = rest;
    }
}

/// Joins each line that ends in a backslash to the next one, as the format's writers break long face lines; a comment
/// that ends in one, as a folder's name may, stays on its own.
/// The text is gone through once, as a file of a line of many backslashes would otherwise cost its length for each.
void JoinContinuedLines(std::string& contents) {
    bool inComment = false;
    size_t scanned = 0;  // Where a line may begin that the last backslash did not see.
    for (size_t slash = contents.find('\\'); slash != contents.npos; slash = contents.find('\\', slash + 1)) {
        const std::string_view before = std::string_view(contents).substr(scanned, slash - scanned);
        if (const size_t newline = before.rfind('\n'); newline != before.npos || scanned == 0) {
            const size_t lineStart = newline == before.npos ? 0 : scanned + newline + 1;
            inComment = contents[contents.find_first_not_of(" \t", lineStart)] == '#';
        }
        scanned = slash;
        const size_t end = contents.find_first_not_of(" \t\r", slash + 1);
        if (end != contents.npos && contents[end] == '\n' && !inComment)
            std::fill(contents.begin() + std::ptrdiff_t(slash), contents.begin() + std::ptrdiff_t(end) + 1, ' ');
    }
}

int MaterialNamed(const M_Mesh3D& mesh, std::string_view name) {
    for (int index = 0; index < mesh.CountMaterials(); ++index) {
        if (mesh.Materials()[index]->name.View() == name)
            return index;
    }
    return -1;
}

}  // namespace

bool M_Mesh3D::ImportOBJ(const char* path, const QK_Path& storyFolder) {
    std::string contents;
    if (!ReadFileContents(path, &contents))
        return false;
    JoinContinuedLines(contents);
    Empty();
    int material = -1;
    std::string_view text = WithoutByteOrderMark(contents);
    for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
        const std::string_view keyword = TakeWord(line);
        NumberScanner numbers(line);
        QK_Vector3 vector;
        // Every "v", "vn" and "vt" line takes its number, so that the faces after one that cannot be read name the
        // items that they mean.
        if (keyword == "v")
            fPoints.push_back(numbers.ReadAll(&vector.x, &vector.y, &vector.z) ? vector : kUnreadVector3);
        else if (keyword == "vn")
            fNormals.push_back(numbers.ReadAll(&vector.x, &vector.y, &vector.z) ? vector.Norm() : kUnreadVector3);
        else if (keyword == "vt")
            fTexturePoints.push_back(numbers.ReadAll(&vector.x, &vector.y) ? QK_Vector2(vector.x, 1 - vector.y)
                                                                           : kUnreadVector2);
        else if (keyword == "f")
            AddPolygon(*this, line, material);
        else if (keyword == "mtllib") {
            for (const QK_Path& library : MaterialLibraries(line, path))
                ImportOBJMaterials(library, storyFolder);
        } else if (keyword == "usemtl")
            material = MaterialNamed(*this, line);
    }
    FinishImport();
    return true;
}

void M_Mesh3D::FinishImport() {
    DropUnreadItems();
    std::erase_if(fFaces, [&](const auto& face) { return !HasValidCorners(*face); });
    for (const auto& face : fFaces) {
        for (int corner = 0; corner < face->numP; ++corner) {
            if (face->Normal(corner) >= CountNormals())
                (*face).*M_Face3D::kNormals[corner] = -1;
            if (face->TexturePoint(corner) >= CountTexturePoints())
                (*face).*M_Face3D::kTexturePoints[corner] = -1;
        }
    }
    StartQuadsAtATurn();
    RebuildEdgeList();
    RebuildNormals(false);
}

bool M_Mesh3D::ImportOBJMaterials(const char* path, const QK_Path& storyFolder) {
    std::string contents;
    if (!ReadFileContents(path, &contents))
        return false;
    JoinContinuedLines(contents);
    M_Material3D* material = nullptr;
    std::string_view text = WithoutByteOrderMark(contents);
    for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
        const std::string_view keyword = TakeWord(line);
        if (keyword == "newmtl") {
            material = fMaterials.emplace_back(std::make_unique<M_Material3D>()).get();
            material->name = QK_String(line);
        }
        if (!material)
            continue;
        QK_ColorVector color;
        if (keyword == "Kd" && NumberScanner(line).ReadAll(&color.r, &color.g, &color.b))
            material->color = color.AsColorStruct();
        else if (keyword == "map_Kd")
            material->SetTexturePath(ReferredFile(MapFileName(line), path, storyFolder));
        else if (keyword == "map_D" || keyword == "map_d")  // "map_d" as the format's own writers spell it
            material->SetOpacityPath(ReferredFile(MapFileName(line), path, storyFolder));
    }
    return true;
}

bool M_Mesh3D::ExportOBJ(const char* path) const {
    std::string text;
    for (const QK_Vector3& point : fPoints)
        text += "v " + FixedText(point.x) + ' ' + FixedText(point.y) + ' ' + FixedText(point.z) + '\n';
    text += '\n';
    for (const auto& face : fFaces) {
        if (face->numP < 3 || !HasValidCorners(*face))
            continue;
        text += 'f';
        for (int corner = 0; corner < face->numP; ++corner)
            text += ' ' + std::to_string(face->Vertex(corner) + 1);
        text += '\n';
    }
    return ReplaceFileContents(path, text);
}
