#!/usr/bin/env python3
"""A small web server on a free port of 127.0.0.1 for the HTTP client's tests.

Usage: http_stand_in.py LOG [CERTIFICATE KEY]

Prints its port on the first line of standard output, then serves until it is ended. Each request is logged to the
file LOG as one line: the method, the path and the length of the body. With a certificate and key it speaks https.
"""

import http.server
import socket
import ssl
import struct
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with open(sys.argv[1], "a") as log:
            log.write(f"{self.command} {self.path} {len(body)}\n")
        # A proxy is asked for a whole address; answer for its path.
        path = self.path.split("//", 1)[1].split("/", 1)[1] if "//" in self.path else self.path[1:]
        path = "/" + path
        if path == "/hello":
            self.reply(200, b"hello world", [("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT")])
        elif path == "/echo":
            self.reply(200, self.command.encode() + b" " + body)
        elif path == "/proxy-authorization":
            # As an authenticating proxy answers; the body says what the client sent.
            sent = self.headers.get("Proxy-Authorization")
            if sent:
                self.reply(200, sent.encode())
            else:
                self.reply(407, b"none", [("Proxy-Authenticate", 'Basic realm="stand-in"')])
        elif path.startswith("/status/"):
            self.reply(int(path[8:]), b"status")
        elif path == "/redirect":
            self.reply(302, b"", [("Location", "/hello")])
        elif path == "/redirect-elsewhere":
            self.reply(302, b"", [("Location", "gopher://127.0.0.1:1/x")])
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"abc", b"defg"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif path in ("/large", "/large-announced"):
            # 17 MiB, more than a client should hold of a reply: in chunks, or with its length announced.
            piece, count = b"x" * (1 << 20), 17
            self.send_response(200)
            if path == "/large":
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(len(piece) * count))
            self.end_headers()
            try:
                for _ in range(count):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if path == "/large" else piece)
                if path == "/large":
                    self.wfile.write(b"0\r\n\r\n")
            except OSError:
                pass
            self.close_connection = True
        elif path in ("/cut", "/overflow"):
            # The status line and part of the body, then the connection ends; for /overflow the length announced is
            # beyond 64 bits.
            self.send_response(200)
            self.send_header("Content-Length", "100" if path == "/cut" else "99999999999999999999")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/reset":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
        elif path == "/slow":
            # A byte every tenth of a second, for a minute.
            self.send_response(200)
            self.send_header("Content-Length", "600")
            self.end_headers()
            try:
                for _ in range(600):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
        else:
            self.reply(404, b"not here")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def serve(handler, certificate=None, key=None):
    """Serves with the handler on a free port of 127.0.0.1, in https with a certificate and key, after printing the
    port on the first line of standard output."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    serve(Handler, *sys.argv[2:4])
