#!/usr/bin/env python3
"""Serves proxy configuration scripts from a folder on a free port of 127.0.0.1, for the proxy lookup's tests.

Usage: pac_stand_in.py LOG FOLDER [CERTIFICATE KEY]

Prints its port on the first line of standard output, then serves until it is ended. GET /NAME answers with the file
NAME of FOLDER, or 404 when there is none. Each request is logged to the file LOG as one line: the method and the
path. With a certificate and key it speaks https.
"""

import http.server
import os
import sys

from http_stand_in import serve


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


if __name__ == "__main__":
    serve(Handler, *sys.argv[3:5])
