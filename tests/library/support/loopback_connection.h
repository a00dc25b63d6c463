#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

/// A connection to a port of 127.0.0.1, or -1 when nothing answers there.
inline int ConnectToLoopback(unsigned short port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

/// All that the other side sends until it closes (or the socket's receive time-out passes); the socket is closed.
inline std::string ReadUntilClosed(int socket) {
    std::string reply;
    char bytes[65536];
    for (ssize_t got; (got = ::recv(socket, bytes, sizeof bytes, 0)) > 0;)
        reply.append(bytes, static_cast<size_t>(got));
    ::close(socket);
    return reply;
}
