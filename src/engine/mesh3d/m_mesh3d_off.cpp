// Models in the Object File Format: the counts, then the vertices, then the faces.

#include <algorithm>
#include <string>
#include <vector>

#include "base/io/file_replacement.h"
#include "base/text/number_text.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/mesh3d/model_polygon.h"
#include "engine/mesh3d/model_text.h"

namespace {

/// The first line that begins with a digit, or what follows "OFF" on its own line.
std::string_view TakeCounts(std::string_view& text) {
    constexpr std::string_view kMagic = "OFF";
    for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
        if (line.starts_with(kMagic))
            line = TrimAsciiSpace(line.substr(kMagic.size()));
        if (!line.empty() && IsAsciiDigit(line[0]))
            return line;
    }
    return {};
}

/// Each line but a comment is a vertex, one that cannot be read too, so that the faces name the vertices they mean.
void ReadVertices(M_Mesh3D& mesh, std::string_view& text, int count) {
    while (mesh.CountPoints() < count && !text.empty()) {
        const std::string_view line = TakeLine(text);
        if (line.starts_with('#'))
            continue;
        QK_Vector3 point;
        if (NumberScanner(line).ReadAll(&point.x, &point.y, &point.z))
            mesh.AddPoint({point.x, point.z, -point.y});  // The file's z axis points up.
        else
            mesh.AddPoint(kUnreadVector3);
    }
}

/// A face of more than four corners becomes a fan of quads, as in OBJ files, rather than losing the corners past the
/// fourth.
void ReadFaces(M_Mesh3D& mesh, std::string_view& text, int count) {
    while (count > 0 && !text.empty()) {
        NumberScanner numbers(TakeLine(text));
        int cornerCount = 0;
        if (!numbers.Read(&cornerCount) || cornerCount <= 0)
            continue;
        --count;
        // Each corner takes a number of the line, so there are no more than its length allows.
        std::vector<ModelCorner> corners(std::min(size_t(cornerCount), numbers.Rest().size()));
        for (ModelCorner& corner : corners)
            numbers.Read(&corner.vertex);
        AddPolygonFan(mesh, corners, -1);
    }
}

}  // namespace

bool M_Mesh3D::ImportOFF(const char* path) {
    std::string contents;
    if (!ReadFileContents(path, &contents))
        return false;
    Empty();
    std::string_view text = WithoutByteOrderMark(contents);
    int vertexCount = 0;
    int faceCount = 0;
    NumberScanner(TakeCounts(text)).ReadAll(&vertexCount, &faceCount);
    ReadVertices(*this, text, vertexCount);
    ReadFaces(*this, text, faceCount);
    FinishImport();
    return true;
}
