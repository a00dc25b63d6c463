/*
 * Reads OpenEXR pictures through functions found in a separately opened module. SourceFromFile
 * tests the file's first bytes before OpenExr loads that module, then lets the module check the
 * file and opens it once as a trial. The source opens the file anew for each image, and the image
 * keeps it open, reading a row whenever one is asked for.
 */
#include "media/image/library/ov_open_exr_format.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/io/app_paths.h"
#include "media/image/image_limits.h"
#include "media/image/library/open_exr_module.h"

namespace {

// Applies the macro to each function listed in open_exr_module.h, so one added there is looked up
// without a change here.
void FindOpenExr(OpenedLibraries& libraries, OpenExrFunctions& table, bool& found) {
    PANELVIA_OPEN_EXR_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

/// The first four bytes of every OpenEXR file; the module checks the rest.
constexpr unsigned char kMagic[] = {0x76, 0x2f, 0x31, 0x01};

bool BeginsAsOpenExr(const char* path) {
    FILE* const file = std::fopen(path, "rbe");
    unsigned char start[sizeof(kMagic)] = {};
    // A file shorter than the signature gives a short read and is declined.
    const bool read = file && std::fread(start, 1, sizeof(start), file) == sizeof(start);
    if (file)
        std::fclose(file);
    return read && std::memcmp(start, kMagic, sizeof(kMagic)) == 0;
}

/// Opened on first use; null, having said why once, when it cannot be.
const OpenExrFunctions* OpenExr() {
    // Static and made before the table, so the pointer handed to the table stays valid as long as
    // the table lives.
    static const std::string path = QK_ModulePath(kOpenExrModuleName);
    static const LibraryTable<OpenExrFunctions> library({path.c_str()}, FindOpenExr, "The OpenEXR reader");
    return library.Load() ? &library.Get() : nullptr;
}

/// Reads its rows from the file as they are asked for.
class OvIOpenEXR : public OvImage {
public:
    // Takes over the open file, which the destructor closes; a copy would close it a second time.
    OvIOpenEXR(const OpenExrFunctions& functions, PanelviaExrFile* file) : fFunctions(functions), fFile(file) {
        fFunctions.PanelviaExrDescribe(fFile, &fWidth, &fHeight, &fChannels, &fBitsPerPixel);
        fOrder = kRGBA;
        fPixelType = kFloats;
    }
    ~OvIOpenEXR() override { fFunctions.PanelviaExrClose(fFile); }
    OvIOpenEXR(const OvIOpenEXR&) = delete;
    OvIOpenEXR& operator=(const OvIOpenEXR&) = delete;

    // No pixels are kept in memory and RawData stays null, so the inherited ScanLine would give
    // nothing. The inherited ScanLine32 comes here too.
    uint8_t* ScanLine(unsigned y) override {
        if (y >= fHeight)
            return nullptr;
        fLine.resize(size_t{4} * fWidth);
        fFunctions.PanelviaExrReadBytes(fFile, y, fLine.data());
        return fLine.data();
    }

    /// Alpha first, and linear.
    float* ScanLineFloat(unsigned y) override {
        // The module requires a row inside the data window, so the test must come before the call.
        if (y >= fHeight)
            return nullptr;
        fFloatLine.resize(size_t{4} * fWidth);
        fFunctions.PanelviaExrReadFloats(fFile, y, fFloatLine.data());
        return fFloatLine.data();
    }

protected:
    // The depth described is that of the file, for example 48 bits for three channels of 16, yet
    // the byte rows have 32. The inherited test would compare with 48 and refuse them.
    const uint8_t* RowAtDepth(unsigned y, unsigned bitsPerPixel) override {
        return bitsPerPixel == 32 ? ScanLine(y) : nullptr;
    }

private:
    // Refers to the static table in OpenExr, which outlives the images made during the program's
    // run.
    const OpenExrFunctions& fFunctions;
    PanelviaExrFile* fFile;
    std::vector<uint8_t> fLine;
};

class OvIOpenEXRSource : public OvImageSource {
public:
    OvIOpenEXRSource(const OpenExrFunctions& functions, const char* path) : fFunctions(functions), fPath(path) {}

    const char* Type() const override { return "exr"; }

    std::unique_ptr<OvImage> Image(unsigned) override {
        PanelviaExrFile* const file = fFunctions.PanelviaExrOpen(fPath.c_str());
        if (!file)
            return nullptr;
        // The image owns the file from here on, so refusing its size below also closes the file.
        auto image = std::make_unique<OvIOpenEXR>(fFunctions, file);
        return IsLoadableSize(image->Width(), image->Height()) ? std::move(image) : nullptr;
    }

private:
    const OpenExrFunctions& fFunctions;
    std::string fPath;
};

}  // namespace

OvIOpenEXRFormat::OvIOpenEXRFormat() = default;

std::unique_ptr<OvImageSource> OvIOpenEXRFormat::SourceFromFile(const char* path) const {
    if (!path || !BeginsAsOpenExr(path))
        return nullptr;
    const OpenExrFunctions* functions = OpenExr();
    if (!functions || !functions->PanelviaExrIsFile(path))
        return nullptr;
    auto source = std::make_unique<OvIOpenEXRSource>(*functions, path);
    // The trial image is dropped at once, which closes its file. A file that cannot be opened, or
    // is too large, is thus declined here and not later by the source.
    return source->Image(0) ? std::move(source) : nullptr;
}
