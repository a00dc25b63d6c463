#include "archive/nrzip/error.h"

#include <new>

const char* CNRZipError::GetLastErrorMessage() const {
    return fLastError == "OK" ? nullptr : fLastError.c_str();
}

void CNRZipError::SetLastErrorMessage(const char* text) {
    if (!text)
        return;
    try {
        fLastError = text;
    } catch (const std::bad_alloc&) {
        fLastError = "error message processing problem";
    }
}

bool CNRZipError::ValidateClassID(uint32_t expected) {
    if (fClassId == expected)
        return true;
    SetLastErrorMessage(expected == kReading ? "inadmissible usage of archive handle obtained for reading"
                                             : "inadmissible usage of archive handle obtained for writing");
    return false;
}
