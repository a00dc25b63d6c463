#!/usr/bin/env python3
"""A SOCKS 5 proxy stand-in on a free port of 127.0.0.1 for the proxy lookup's tests.

Usage: socks_stand_in.py LOG

Prints its port on the first line of standard output, then serves until it is ended. It takes a CONNECT without
authentication, logs "CONNECT host:port" to the file LOG, and then answers the HTTP request that comes through itself,
in place of the server it was asked for, with the body "through socks".
"""

import socketserver
import struct
import sys


class Handler(socketserver.StreamRequestHandler):
    def read(self, count):
        data = self.rfile.read(count)
        if len(data) != count:
            raise EOFError
        return data

    def handle(self):
        try:
            version, methods = self.read(2)
            self.read(methods)
            self.wfile.write(bytes([5, 0]))  # no authentication
            version, command, _, kind = self.read(4)
            if kind == 1:
                host = ".".join(str(part) for part in self.read(4))
            elif kind == 3:
                host = self.read(self.read(1)[0]).decode()
            else:
                host = "[" + self.read(16).hex() + "]"
            (port,) = struct.unpack("!H", self.read(2))
            with open(sys.argv[1], "a") as log:
                log.write(f"CONNECT {host}:{port}\n")
            self.wfile.write(bytes([5, 0, 0, 1, 0, 0, 0, 0, 0, 0]))
            while self.rfile.readline() not in (b"\r\n", b""):
                pass
            body = b"through socks"
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s" % (len(body), body))
        except (EOFError, OSError, ValueError):
            pass


if __name__ == "__main__":
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()
