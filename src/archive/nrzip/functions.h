#pragma once

#include <exception>

#include "archive/basic/exception.h"
#include "archive/nrzip/error.h"

namespace nrzip {

/// Runs `operation` on a handle of the expected kind, turning what it throws into the handle's error text: a
/// toolkit failure gives its own text, anything else `unexpected`. Returns whether it succeeded.
template <class Handle, class Operation>
bool Guarded(void* handle, uint32_t kind, const char* unexpected, Operation operation) {
    auto* error = static_cast<CNRZipError*>(handle);
    if (!error || !error->ValidateClassID(kind))
        return false;
    try {
        operation(*static_cast<Handle*>(error));
        return true;
    } catch (const basic::exception& failure) {
        error->SetLastErrorMessage(failure.what());
    } catch (...) {
        error->SetLastErrorMessage(unexpected);
    }
    return false;
}

/// Keeps the text of a handle that failed as it was released, for NRZipGetLastErrorMessage(nullptr).
void KeepReleasedError(const char* text);

}  // namespace nrzip
