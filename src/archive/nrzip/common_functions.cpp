/*
 * Serves checksums, error texts and warnings to callers; an error text kept without a handle
 * belongs to one thread and is read once, through a null handle.
 */
#include <string>

#include "archive/crc/digest.h"
#include "archive/nrzip/error.h"
#include "archive/nrzip/functions.h"
#include "archive/nrzip/nrzip.h"

namespace {

thread_local std::string gReleasedError;
thread_local std::string gHandedOut;

}  // namespace

void nrzip::KeepReleasedError(const char* text) {
    gReleasedError = text ? text : "";
}

uint32_t NRZipCRC(uint32_t crc, const unsigned char* buffer, size_t length) {
    if (length == 0)
        return crc;
    return crc::update_crc32(crc, reinterpret_cast<const char*>(buffer), length);
}

const char* NRZipGetLastErrorMessage(NRZipHandle handle) {
    if (!handle) {
        if (gReleasedError.empty())
            return "empty archive handle has been specified (function NRZipGetLastErrorMessage)";
        // The second string keeps the returned pointer valid until this thread next collects a
        // kept error.
        gHandedOut = std::move(gReleasedError);
        // A moved-from string's content is unspecified, and the emptiness test above relies on it.
        gReleasedError.clear();
        return gHandedOut.c_str();
    }
    try {
        return static_cast<CNRZipError*>(handle)->GetLastErrorMessage();
    } catch (...) {
        return "error message processing problem";
    }
}

const char* NRZipGetWarnings(NRZipHandle handle) {
    auto* error = static_cast<CNRZipError*>(handle);
    if (!error)
        return nullptr;
    const std::string& warnings = error->Warnings();
    // Null therefore means either no handle or no warnings.
    return warnings.empty() ? nullptr : warnings.c_str();
}
