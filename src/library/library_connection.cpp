#include "library/library_connection.h"

#include <civetweb.h>
#include <cstring>
#include <vector>

#include "base/text/ascii.h"

namespace {

std::string ReadBody(mg_connection* connection) {
    const mg_request_info* info = mg_get_request_info(connection);
    std::string body;
    if (!info || !info->request_method || std::strcmp(info->request_method, "POST") != 0)
        return body;
    char buffer[8192];
    for (int read; (read = mg_read(connection, buffer, sizeof buffer)) > 0;)
        body.append(buffer, static_cast<size_t>(read));
    return body;
}

/// mg_get_var with a buffer that grows until the value fits.
bool GetVarFrom(const std::string& data, const char* name, std::string* value) {
    if (data.empty())
        return false;
    std::vector<char> buffer(data.size() + 1);
    const int length = mg_get_var(data.data(), data.size(), name, buffer.data(), buffer.size());
    if (length < 0)
        return false;
    value->assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

}  // namespace

LibraryConnection::LibraryConnection(mg_connection* connection)
    : fConnection(connection), fBody(ReadBody(connection)) {}

std::string LibraryConnection::GetVar(const char* name) const {
    std::string value;
    if (GetVarFrom(fBody, name, &value))
        return value;
    const mg_request_info* info = mg_get_request_info(fConnection);
    if (info && info->query_string)
        GetVarFrom(info->query_string, name, &value);
    return value;
}

std::string LibraryConnection::Uri() const {
    const mg_request_info* info = mg_get_request_info(fConnection);
    return info && info->local_uri ? info->local_uri : "";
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
    Print(header + "\r\n");
}

void LibraryConnection::Print(const std::string& text) {
    Write(text.data(), text.size());
}

void LibraryConnection::Write(const void* bytes, size_t length) {
    // One call: the reply is written once, not copied in pieces.
    if (length > 0)
        mg_write(fConnection, bytes, length);
}
