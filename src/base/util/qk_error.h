#pragma once

#include <memory>

#include "base/text/qk_string.h"

/// Why an operation that reaches outside the program failed. One handed back through a `QK_Error**` is the caller's
/// to delete.
class QK_Error {
public:
    QK_Error(int code, const QK_String& reason, const char* domain) : fCode(code), fDomain(domain), fReason(reason) {}

    [[nodiscard]] static QK_Error* errorWithCodeAndReason(int code, const QK_String& reason, const char* domain) {
        return new QK_Error(code, reason, domain);
    }

    int fCode;
    QK_String fDomain;  ///< Names the family that the code belongs to.
    QK_String fReason;  ///< For the user or the log.
    std::unique_ptr<QK_Error> fUnderlyingError;
};
