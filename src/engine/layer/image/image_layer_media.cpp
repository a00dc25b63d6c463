/*
 * Reports the layer's picture or movie file to a visitor, takes over a path that the visitor
 * changed, and reopens the source when its file is modified.
 */
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/psd_reference.h"

void ImageLayer::VisitMedia(const MediaVisitor& visit) {
    VexoLayer::VisitMedia(visit);
    const PsdReference source(fSourceImage);
    if (source.fFile.IsEmpty())
        return;

    QK_Path file = source.fFile;
    const bool movie = IsMovieLayer();
    visit({file, movie ? MediaReference::kMovie : MediaReference::kImage,
           movie ? "/Layers/ImageLayer/Movies=Movies" : "/Layers/ImageLayer/Images=Images", source.fSuffix.c_str()});
    // The visitor may have rewritten the path. If so, the suffix is put back on, and a movie's
    // sound follows to the new file.
    if (file == source.fFile)
        return;
    fSourceImage = source.In(file);
    if (movie && !fAudioFile.IsEmpty())
        fAudioFile = fSourceImage;
}

bool ImageLayer::ReferencesMediaOutsideDir(const char* folder) {
    return VexoLayer::ReferencesMediaOutsideDir(folder) || (!fAudioFile.IsEmpty() && !fAudioFile.IsInside(folder));
}

bool ImageLayer::MediaModifiedAtPath(const QK_Path& path) {
    const bool used = VexoLayer::MediaModifiedAtPath(path);
    // The base class may use other files, and a change to one of those does not reopen the
    // picture.
    if (used && SourceFile() == path)
        ReopenSource();
    return used;
}

void ImageLayer::UpdateExternalDependencies(bool force) {
    if (force || SourceFile().ModificationDate() > fSourceModDate)
        ReopenSource();
}
