#!/usr/bin/env python3
"""Serves proxy configuration scripts from a folder on a free port of 127.0.0.1, for the proxy lookup's tests.

Usage: pac_stand_in.py LOG FOLDER [CERTIFICATE KEY]

Prints its port on the first line of standard output, then serves until it is ended. GET /NAME answers with the file
NAME of FOLDER, or 404 when there is none. Each request is logged to the file LOG as one line: the method and the
path. With a certificate and key it speaks https.
"""

import http.server
import os
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        with open(sys.argv[1], "a") as log:
            log.write(f"{self.command} {self.path}\n")
        name = self.path.lstrip("/")
        path = os.path.join(sys.argv[2], name)
        if "/" in name or not os.path.isfile(path):
            body, status = b"not here", 404
        else:
            with open(path, "rb") as script:
                body, status = script.read(), 200
        self.send_response(status)
        self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 5:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
