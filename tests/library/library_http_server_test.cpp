// The library's HTTP server, spoken to by curl, with handlers of the test's own.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "library/library_http_server.h"
#include "tests/support/free_port.h"
#include "tests/support/run_program.h"

namespace {

/// The status that curl saw for `path`.
int StatusOf(unsigned short port, const std::string& path) {
    const ProgramResult result = RunProgram({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20",
                                             "http://127.0.0.1:" + std::to_string(port) + path});
    return std::atoi(result.output.c_str());
}

// A handler that threw, as when memory runs out while a reply is made, ended the program through its worker, and with
// it the story being edited. Now that request fails with 500, and the worker answers the next one.
TEST(LibraryHttpServer, AHandlerThatThrowsFailsOnlyItsOwnRequest) {
    LibraryHttpServer::Options options;
    options.port = FreeLoopbackPort();
    options.workers = 1;
    const auto server = LibraryHttpServer::Start(options, [](LibraryRequest& request) {
        if (request.Path() == "/fails")
            throw std::bad_alloc();
        request.Write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    ASSERT_TRUE(server);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(StatusOf(options.port, "/fails"), 500);
        EXPECT_EQ(StatusOf(options.port, "/answers"), 200);
    }
}

}  // namespace
