/*
 * Puts plain functions over the archive encoder, one method to a call, with Guarded checking the
 * handle's kind and turning exceptions into false plus a stored text. Creating makes the encoder
 * and finishing deletes it. In between, a caller may change compression or encryption, add whole
 * paths, or build entries by hand: a folder in one call, a file as a create, any number of writes
 * and a finish.
 */
#include "archive/nrzip/encoder.h"
#include "archive/nrzip/functions.h"
#include "archive/nrzip/nrzip.h"

using nrzip::Guarded;

namespace {

constexpr uint32_t kWriting = CNRZipError::kWriting;

}  // namespace

bool NRZipArchiveCreate(const char* path, bool overwrite, int method, int level, const char* password, int encryption,
                        NRZipHandle* handle) {
    // The encoder is handed out before Init can fail, so the caller can read the error text and
    // must release the handle with NRZipArchiveFinish even after a failed create.
    auto* encoder = new CNRZipArchiveEncoder;
    *handle = static_cast<CNRZipError*>(encoder);
    return Guarded<CNRZipArchiveEncoder>(
        *handle, kWriting, "unidentified problem while creating an archive", [&](CNRZipArchiveEncoder& e) {
            // The casts let a negative number through as a huge one: a method of -1 arrives as
            // 4294967295, so it is for the encoder to judge the range.
            e.Init(path, uint32_t(method), uint32_t(level), password, encryption, overwrite);
        });
}

bool NRZipSpecifyCompression(NRZipHandle handle, int method, int level) {
    return Guarded<CNRZipArchiveEncoder>(
        handle, kWriting, "unidentified problem while specifying compression parameters",
        [&](CNRZipArchiveEncoder& e) { e.SpecifyCompression(uint32_t(method), uint32_t(level)); });
}

bool NRZipSpecifyEncryption(NRZipHandle handle, const char* password, int encryption) {
    return Guarded<CNRZipArchiveEncoder>(
        handle, kWriting, "unidentified problem while specifying encryption parameters", [&](CNRZipArchiveEncoder& e) {
            // A null password is refused before the encoder sees it; the exception is raised
            // within Guarded, so its text ends up in the handle.
            if (!password)
                throw basic::exception("encryption key is not specified (function NRZipSpecifyEncryption)");
            e.SpecifyEncryption(password, uint32_t(encryption));
        });
}

bool NRZipGetCurrentArchiveSize(NRZipHandle handle, uint64_t* size) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "unidentified problem while returning current archive size",
                                         [&](CNRZipArchiveEncoder& e) { e.GetCurrentArchiveSize(size); });
}

bool NRZipSetProgressCallback(NRZipHandle handle, NRZipProgressCallback callback, void* user_data) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "",
                                         [&](CNRZipArchiveEncoder& e) { e.SetProgressCallback(callback, user_data); });
}

// The check is also asked on the writer's thread, so it and whatever `user_data` points to must
// cope with calls from there and stay alive as long as the encoder may ask.
bool NRZipSetCancelCheck(NRZipHandle handle, NRZipCancelCheck check, void* user_data) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "",
                                         [&](CNRZipArchiveEncoder& e) { e.SetCancelCheck(check, user_data); });
}

bool NRZipAddPath(NRZipHandle handle, const char* path, const char* root, bool encrypt) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "unidentified problem while adding path",
                                         [&](CNRZipArchiveEncoder& e) { e.AddPath(path, root, encrypt); });
}

bool NRZipDirectoryCreate(NRZipHandle handle, const char* name, _NRZipItemInfo* info) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "unidentified problem while creating directory in archive",
                                         [&](CNRZipArchiveEncoder& e) { e.CreateDirectory(name, info); });
}

bool NRZipFileCreate(NRZipHandle handle, const char* name, _NRZipItemInfo* info, bool encrypt) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "unidentified problem while creating file in archive",
                                         [&](CNRZipArchiveEncoder& e) { e.StartFileEncoding(name, info, encrypt); });
}

bool NRZipFileWrite(NRZipHandle handle, const void* data, size_t length) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "unidentified problem during file encoding",
                                         [&](CNRZipArchiveEncoder& e) { e.EncodeNextPortion(data, length); });
}

bool NRZipFileFinish(NRZipHandle handle) {
    return Guarded<CNRZipArchiveEncoder>(handle, kWriting, "unidentified problem during file encoding",
                                         [&](CNRZipArchiveEncoder& e) { e.FinishFileEncoding(); });
}

bool NRZipArchiveFinish(NRZipHandle handle, uint64_t* archive_size) {
    auto* error = static_cast<CNRZipError*>(handle);
    // A null handle or a reading one is refused before anything is finished or deleted.
    if (!error || !error->ValidateClassID(kWriting))
        return false;
    auto* encoder = static_cast<CNRZipArchiveEncoder*>(error);
    // Done reports failure by its result, with the text left in the encoder, so no exception is
    // translated here.
    bool done = encoder->Done(archive_size);
    // This has to come before the delete, since the text is obtained from the encoder.
    if (!done)
        nrzip::KeepReleasedError(encoder->GetLastErrorMessage());
    delete encoder;
    return done;
}
