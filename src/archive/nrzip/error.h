#pragma once

#include <cstdint>
#include <string>

/// The first part of every handle: what kind of handle it is, and the text of its last failure.
class CNRZipError {
public:
    static constexpr uint32_t kWriting = 0x20202020;
    static constexpr uint32_t kReading = 0x30303030;

    explicit CNRZipError(uint32_t class_id) : fClassId(class_id) {}
    virtual ~CNRZipError() = default;

    /// Null while the text is "OK".
    const char* GetLastErrorMessage() const;
    void SetLastErrorMessage(const char* text);
    bool HasError() const { return fLastError != "OK"; }
    /// True when the handle is of the expected kind; otherwise records why not.
    bool ValidateClassID(uint32_t expected);
    /// Records that `path` was passed over, and why.
    void Warn(const std::string& path, const std::string& why) { Tell("skipped " + path + ": " + why); }
    /// Records one line of warning.
    void Tell(const std::string& line) { fWarnings += line + "\n"; }
    /// What was passed over so far: one line an entry, empty when nothing was.
    const std::string& Warnings() const { return fWarnings; }

private:
    std::string fWarnings;
    uint32_t fClassId;
    std::string fLastError = "OK";
};
