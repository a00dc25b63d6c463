#include "gfx/font/freetype_file.h"

#include <mutex>

#include "gfx/font/freetype_library.h"

namespace {

/// Opening and closing a face changes the library's list of faces.
std::mutex gLibraryLock;
/// Lives while any face is open, so that fonts can be made before start-up and deleted after shut-down.
FT_Library gFTLibrary = nullptr;
int gOpenFaces = 0;

void ReleaseLibrary() {
    if (--gOpenFaces == 0)
        FT_Done_FreeType(gFTLibrary);
}

void SelectCharacterMap(FT_Face face) {
    if (face->charmap || face->num_charmaps == 0)
        return;
    FT_CharMap chosen = face->charmaps[0];
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE)
            chosen = face->charmaps[i];
    }
    FT_Set_Charmap(face, chosen);
}

}  // namespace

void FreeTypeFileCloser::operator()(FT_Face face) const {
    std::lock_guard lock(gLibraryLock);
    FT_Done_Face(face);
    ReleaseLibrary();
}

FreeTypeFile OpenFreeTypeFile(const char* path, int faceIndex) {
    std::lock_guard lock(gLibraryLock);
    // Every other call works on a face, so the library is loaded here, where faces are made.
    if (!path || faceIndex < 0 || !LoadFreeTypeLibrary() || (gOpenFaces == 0 && FT_Init_FreeType(&gFTLibrary) != 0))
        return nullptr;
    ++gOpenFaces;

    FT_Face face = nullptr;
    if (FT_New_Face(gFTLibrary, path, faceIndex, &face) != 0) {
        ReleaseLibrary();
        return nullptr;
    }
    SelectCharacterMap(face);
    return FreeTypeFile(face);
}

std::string FaceName(const FT_FaceRec_* face) {
    return std::string(face->family_name ? face->family_name : "") + ' ' + (face->style_name ? face->style_name : "");
}
