/*
 * Drives the socket, address and selection-set calls over real sockets and pipes inside one
 * process. The Loopback fixture makes a complete TCP connection in its constructor, so its tests
 * begin with fClient and fServer already joined. What a test writes on one end it waits for or
 * reads on the other, sometimes with a second thread reading or closing. The plain Sockets tests
 * need no connection and build their own objects. Timeouts of 0 serve as polls, while the long
 * ones are upper limits that a passing run does not use up.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "portable/pico/pico_socket.h"
#include "portable/pico/pico_thread.h"
#include "tests/support/temp_dir.h"

namespace {

// A listening socket on a free port of 127.0.0.1, a client connected to it and the server's end of the connection.
class Loopback : public testing::Test {
protected:
    // Fatal assertions cannot be used in a constructor, so a failed step is recorded and the
    // following steps still run.
    Loopback() {
        pico_ip_address* local = pico_ip_address_create(pico_family_ipv4);
        // Port 0 lets the kernel choose a free port at the bind, so that runs side by side do not
        // collide.
        EXPECT_TRUE(pico_ip_address_resolve(local, "127.0.0.1", 0, nullptr, 0));
        EXPECT_TRUE(pico_socket_open_from_address(fListener, local, pico_protocol_tcp));
        EXPECT_TRUE(pico_socket_bind(fListener, local));
        EXPECT_TRUE(pico_socket_listen(fListener, 0));
        sockaddr_in bound;
        socklen_t length = sizeof bound;
        // The chosen port is known only after the bind. It comes back in network byte order, and
        // resolving the address again with it gives the client its target.
        getsockname(pico_socket_handle_native_get(fListener), reinterpret_cast<sockaddr*>(&bound), &length);
        EXPECT_TRUE(pico_ip_address_resolve(local, "127.0.0.1", ntohs(bound.sin_port), nullptr, 0));
        EXPECT_TRUE(pico_socket_open(fClient, pico_family_ipv4, pico_protocol_tcp));
        // The kernel completes the handshake for a listening socket by itself, so one thread can
        // connect first and accept afterwards.
        EXPECT_TRUE(pico_socket_connect_timeout(fClient, local, 5000));
        EXPECT_EQ(pico_socket_wait_accept(fListener, 5000), pico_wait_ready);
        int descriptor = -1;
        EXPECT_TRUE(pico_socket_accept(fListener, fPeer, &descriptor));
        pico_socket_set(fServer, descriptor);
        pico_ip_address_destroy(local);
    }
    ~Loopback() override {
        for (pico_socket* s : {fListener, fClient, fServer})
            pico_socket_destroy(s);
        pico_ip_address_destroy(fPeer);
    }

    pico_socket* fListener = pico_socket_create();
    pico_socket* fClient = pico_socket_create();
    pico_socket* fServer = pico_socket_create();
    // Filled by the accept with the client's address, so its port is the client's own and not the
    // listener's.
    pico_ip_address* fPeer = pico_ip_address_create(pico_family_ipv4);
};

TEST_F(Loopback, TransfersAndSeesThePeerClose) {
    char text[48];
    EXPECT_STREQ(pico_ip_address_to_string(fPeer, text, sizeof text), "127.0.0.1");
    EXPECT_TRUE(pico_socket_is_connected(fClient));
    EXPECT_TRUE(pico_socket_connect(fClient, fPeer));  // already connected: nothing more happens
    EXPECT_EQ(pico_socket_wait_read(fServer, 0), pico_wait_timeout);
    EXPECT_EQ(pico_socket_send(fClient, "ping", 4), 4u);
    EXPECT_EQ(pico_socket_wait_read(fServer, 5000), pico_wait_ready);
    // Zeroed, so that the four bytes received are followed by a terminator for the string
    // comparison.
    char buffer[8] = {};
    EXPECT_EQ(pico_socket_recv(fServer, buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(pico_socket_wait_write(fServer, 1000), pico_wait_ready);

    pico_socket_close(fClient);
    // A wait begun on a closed socket is an error, whereas a close during a wait gives
    // pico_wait_closed, as the next test shows.
    EXPECT_EQ(pico_socket_wait_read(fClient, 0), pico_wait_error);
    EXPECT_EQ(pico_socket_error(fClient), ENOTSOCK);
    // Reading the error clears it: ENOTSOCK the first time, 0 the second.
    EXPECT_EQ(pico_socket_error(fClient), 0);
    pico_socket_set(fServer, pico_socket_handle_native_get(fServer));  // counts as connected again below
    // The client's close makes the server readable with no bytes left, which is told apart from
    // data and also ends the connected state.
    EXPECT_EQ(pico_socket_wait_read(fServer, 5000), pico_wait_peer_closed);
    EXPECT_FALSE(pico_socket_is_connected(fServer));
}

TEST_F(Loopback, CloseFromAnotherThreadEndsAWait) {
    std::thread closer([this] {
        // Gives the main thread time to enter its wait, since a socket closed beforehand gives
        // another result.
        pico_sleep(50);
        pico_socket_close(fServer);
    });
    // The client stays open and sends nothing, so the close is what ends this endless wait.
    EXPECT_EQ(pico_socket_wait_read(fServer, pico_infinite), pico_wait_closed);
    closer.join();
}

TEST_F(Loopback, SendsAFileWholeToASlowReader) {
    TempDir dir;
    std::string contents;
    // The repeating alphabet makes bytes that are swapped or sent twice show up in the final
    // comparison.
    for (int i = 0; i < 64 * 1024; ++i)
        contents += char('a' + i % 26);
    const std::string path = dir.Write("file", contents);
    const int small = 4096;
    // The file is sixteen times the size asked for these buffers (65536 against 4096), which makes
    // partial sends likely.
    pico_socket_option_set(fClient, pico_option_send_buffer, &small, sizeof small);
    pico_socket_option_set(fServer, pico_option_receive_buffer, &small, sizeof small);
    // Without blocking, the sender's sends take only what fits while the reader lags.
    const int client = pico_socket_handle_native_get(fClient);
    fcntl(client, F_SETFL, fcntl(client, F_GETFL) | O_NONBLOCK);

    std::string received;
    // Ends when a receive returns 0, after the client has closed. Until the join, `received`
    // belongs to this thread, so it needs no lock.
    std::thread reader([&] {
        char piece[100];
        while (std::size_t got = pico_socket_recv(fServer, piece, sizeof piece)) {
            received.append(piece, got);
            // Slows the reader unevenly: with full pieces of 100 bytes it yields at 200 and 400
            // bytes, but not at 100 or 300.
            if (received.size() % 8 == 0)
                pico_thread_yield();
        }
    });
    const int file = open(path.c_str(), O_RDONLY);
    EXPECT_TRUE(pico_socket_send_file(fClient, file, true));
    EXPECT_FALSE(pico_socket_is_connected(fClient));  // closed afterwards
    pico_socket_close(fClient);                       // also when sending failed, so that the reader ends
    reader.join();
    close(file);
    // The size is compared apart from the contents, and the contents as a bool, so a failure does
    // not print 64 KiB of text.
    EXPECT_EQ(received.size(), contents.size());
    EXPECT_TRUE(received == contents);
}

// Descriptors above 1023 would have written past a fixed descriptor set.
TEST_F(Loopback, WaitsOnDescriptorsAbove1024) {
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2048) {
        // A process may raise its soft limit up to the hard one. With a hard limit of 1024 the
        // value stays at 1024 and the test is skipped; the limit is read again because the raise
        // can fail.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2048);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 2048)
        GTEST_SKIP() << "the descriptor limit cannot be raised to 2048";
    const int high = 1500;
    // The copy numbered 1500 refers to the same connection as fServer, so what the client sends
    // makes it readable too.
    ASSERT_EQ(dup2(pico_socket_handle_native_get(fServer), high), high);
    pico_socket* server = pico_socket_create();
    pico_socket_set(server, high);
    EXPECT_EQ(pico_socket_wait_read(server, 0), pico_wait_timeout);
    EXPECT_EQ(pico_socket_wait_write(server, 1000), pico_wait_ready);

    pico_socket_select* set = pico_socket_select_create();
    // The addresses of these elements identify the entries; their values play no part.
    int contexts[2] = {1, 2};
    pico_socket_select_add(set, pico_socket_handle_native_get(fListener), &contexts[0]);
    pico_socket_select_add(set, high, &contexts[1]);
    EXPECT_EQ(pico_socket_select_wait(set, 0), pico_wait_timeout);
    pico_socket_send(fClient, "x", 1);
    EXPECT_EQ(pico_socket_select_wait(set, 5000), pico_wait_ready);
    void* context = nullptr;
    EXPECT_TRUE(pico_socket_select_first(set, &context));
    EXPECT_EQ(context, &contexts[1]);
    // The listener has no connection pending, so the walk over the ready entries ends after the
    // first.
    EXPECT_FALSE(pico_socket_select_next(set, &context));
    pico_socket_select_destroy(set);
    pico_socket_destroy(server);
}

TEST(Sockets, SelectionSetHolds64AndAnEmptyOneFails) {
    pico_socket_select* set = pico_socket_select_create();
    EXPECT_EQ(pico_socket_select_wait(set, 0), pico_wait_error);
    int pipes[65][2];
    for (auto& ends : pipes) {
        ASSERT_EQ(pipe(ends), 0);
        // `ends` is a reference to the array element, so the context equals &pipes[i] and tells
        // below which pipe was ready.
        pico_socket_select_add(set, ends[0], &ends);
    }
    ASSERT_EQ(write(pipes[64][1], "x", 1), 1);  // the 65th is not in the set
    EXPECT_EQ(pico_socket_select_wait(set, 0), pico_wait_timeout);
    // Index 63 is the 64th pipe, the last that fits.
    ASSERT_EQ(write(pipes[63][1], "x", 1), 1);
    EXPECT_EQ(pico_socket_select_wait(set, 0), pico_wait_ready);
    void* context = nullptr;
    EXPECT_TRUE(pico_socket_select_first(set, &context));
    EXPECT_EQ(context, &pipes[63]);
    pico_socket_select_destroy(set);
    for (auto& ends : pipes) {
        close(ends[0]);
        close(ends[1]);
    }

    // A descriptor closed since it was added fails the wait.
    set = pico_socket_select_create();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pico_socket_select_add(set, ends[0], &ends);
    // Nothing is opened between these closes and the wait, so the number cannot have come to mean
    // another descriptor.
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(pico_socket_select_wait(set, 0), pico_wait_error);
    pico_socket_select_destroy(set);
}

TEST(Sockets, RefusedConnectionLeavesTheSocketUnconnected) {
    pico_ip_address* nobody = pico_ip_address_create(pico_family_ipv4);
    ASSERT_TRUE(pico_ip_address_resolve(nobody, "127.0.0.1", 1, nullptr, 0));
    pico_socket* s = pico_socket_create();
    ASSERT_TRUE(pico_socket_open_from_address(s, nobody, pico_protocol_tcp));
    // Loopback refuses at once when nobody listens on the port, so this does not last the 5000
    // allowed.
    EXPECT_FALSE(pico_socket_connect_timeout(s, nobody, 5000));
    EXPECT_FALSE(pico_socket_is_connected(s));
    EXPECT_EQ(pico_socket_error(s), ECONNREFUSED);
    pico_socket_destroy(s);
    pico_ip_address_destroy(nobody);
}

TEST(Sockets, AddressesConvertTheirRawForms) {
    pico_ip_address* v6 = pico_ip_address_create(pico_family_ipv6);
    ASSERT_TRUE(pico_ip_address_resolve(v6, "::1", 80, nullptr, 0));
    char text[48];
    EXPECT_STREQ(pico_ip_address_to_string(v6, text, sizeof text), "::1");
    EXPECT_EQ(pico_ip_address_get_port(v6), 80);
    char raw[28];
    EXPECT_FALSE(pico_ip_address_get_data(v6, raw, 16));
    EXPECT_TRUE(pico_ip_address_get_data(v6, raw, 26));
    pico_ip_address* v4 = pico_ip_address_create(pico_family_unspecified);
    const unsigned char loopback[4] = {127, 0, 0, 1};
    // The length given decides the family: 4 bytes turn the unspecified address into IPv4, and the
    // 26 bytes taken from v6 later turn the same object into IPv6.
    EXPECT_TRUE(pico_ip_address_set_data(v4, loopback, 4));
    EXPECT_EQ(pico_ip_address_family(v4), pico_family_ipv4);
    EXPECT_STREQ(pico_ip_address_to_string(v4, text, sizeof text), "127.0.0.1");
    EXPECT_TRUE(pico_ip_address_set_data(v4, raw, 26));
    EXPECT_EQ(pico_ip_address_family(v4), pico_family_ipv6);
    // Names under .invalid are reserved and never resolve.
    EXPECT_FALSE(pico_ip_address_resolve(v4, "no-such-host.invalid", 0, nullptr, 0));
    pico_ip_address_destroy(v4);
    pico_ip_address_destroy(v6);
}

}  // namespace
