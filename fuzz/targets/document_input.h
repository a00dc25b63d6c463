#pragma once

// The body of the targets for documents, which differ in the name that the file is read under.

#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_to_image.h"
#include "fuzz/support/fuzz_input.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"

/// Opens the input as the file `name`, draws a frame, saves it and opens the saved copy, which must open.
inline int ReadDocumentInput(const char* name, const uint8_t* data, size_t size) {
    constexpr int kLongSide = 48;
    const std::unique_ptr<VexoDoc> doc = OpenDocument(InputFile(name, data, size).c_str());
    if (!doc)
        return 0;
    QK_BaseImage image;
    RenderSingleFrameToImage(doc.get(), doc->StartFrame(), &image, kLongSide, false);

    const std::string saved = ScratchPath(std::string("saved_") + name);
    doc->SetPath(saved.c_str());
    FUZZ_CHECK(doc->Save(doc->Name()) == 0);
    QK_String error;
    const std::unique_ptr<VexoDoc> again = OpenDocument(saved.c_str(), &error);
    if (!again)
        std::fprintf(stderr, "%s\n", error.Buffer());
    FUZZ_CHECK(again != nullptr);
    return 0;
}

inline int InitializeDocumentReading() {
    QK_ImageIo::InitImageLoader();
    return 0;
}
