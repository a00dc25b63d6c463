#pragma once

#include <string>

class LibraryRequest;

/// One request to the library's server and its reply.
class LibraryConnection {
public:
    explicit LibraryConnection(LibraryRequest& request);

    /// A form variable of the query or of a form-encoded body (the body wins), decoded; empty when absent.
    std::string GetVar(const char* name) const;

    /// The XML reply header. The body follows with Print and ends with the connection.
    void PrintResponseHeader();
    void PrintPngResponseHeader(size_t length, bool noCache);
    void Print(const std::string& text);
    void Write(const void* bytes, size_t length);

private:
    LibraryRequest& fRequest;
};
