/*
 * Reads a request's form variables and writes its HTTP reply, header first and then body, with all
 * output passing through Write to the request.
 */
#include "library/library_connection.h"

#include "library/library_http_server.h"

// Keeps only a reference, so the request must outlive this object.
LibraryConnection::LibraryConnection(LibraryRequest& request) : fRequest(request) {}

std::string LibraryConnection::GetVar(const char* name) const {
    if (fRequest.Method() == "POST")
        if (std::optional<std::string> value = FormVariable(fRequest.Body(), name))
            return *value;
    // Reached without a POST, or when the body lacks the name; a value found in the body, even an
    // empty one, has already been returned.
    return FormVariable(fRequest.Query(), name).value_or("");
}

void LibraryConnection::PrintResponseHeader() {
    Print(
        "HTTP/1.1 200 OK\r\n"
        "Content-type: text/xml\r\n"
        "Expires: -1: \r\n"
        "Cache-Control: no-store,no-cache,must-revalidate\r\n"
        "Cache-Control: post-check=o,pre-check=o\r\n"
        "Pragma: no-cache\r\n\r\n");
}

void LibraryConnection::PrintPngResponseHeader(size_t length, bool noCache) {
    std::string header = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(length) +
                         "\r\nConnection: keep-alive\r\nAccept-Ranges: bytes\r\n";
    if (noCache)
        header += "Cache-Control: no-cache\r\nPragma: no-cache\r\n";
    // This last line break makes the blank line that ends the header, so optional fields must come
    // before it.
    Print(header + "\r\n");
}

void LibraryConnection::Print(const std::string& text) {
    Write(text.data(), text.size());
}

void LibraryConnection::Write(const void* bytes, size_t length) {
    // One call: the reply is written once, not copied in pieces.
    fRequest.Write(bytes, length);
}
