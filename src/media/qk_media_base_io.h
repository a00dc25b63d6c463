#pragma once

#include <memory>

#include "base/util/qk_error.h"

/// The domains of the errors that the back ends record.
inline constexpr char kMediaPluginErrorDomain[] = "MediaPluginErrorDomain";
inline constexpr char kQTKitErrorDomain[] = "QTKitErrorDomain";
/// Of an error beneath one of theirs: its code is the system's `errno`, its reason the system's words for it.
inline constexpr char kSystemErrorDomain[] = "SystemErrorDomain";

/// The base of the readers and writers of sound and movies: it keeps the reason for the last failure.
class QK_MediaBaseIO {
public:
    /// Takes over `error`, which may be null.
    void SetError(QK_Error* error) { fError.reset(error); }

    /// Success does not clear it, so it means something only right after a call that failed.
    QK_Error* GetError() const { return fError.get(); }

private:
    std::unique_ptr<QK_Error> fError;
};
