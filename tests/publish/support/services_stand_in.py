#!/usr/bin/env python3
"""Stand-ins for the publishing portal, its redirect service, the two video services and the update feed, on a free
port of 127.0.0.1.

Usage: services_stand_in.py LOG [--tls CERTIFICATE KEY] [--option VALUE]...

Prints its port on the first line of standard output, then serves until it is ended. Each request is logged to LOG
as one line: the method, the path with its query, "auth" when it carried an Authorization header, and the length of
its body. Options change what it answers; see OPTIONS.
"""

import base64
import email.parser
import email.policy
import hashlib
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse

OPTIONS = {
    "portal": "",              # the address the redirect service answers with; "" for this server's /portal/
    "redirect-status": "200",
    "user": "ann@example.org",
    "password": "s3cret pass",
    "token": "tok/1 +",
    "user-id": "user@1",
    "valid-token": "",         # a stored token that the check calls valid
    "token-status": "",        # answer the token request with this status instead
    "json-type": "application/json; charset=utf-8",
    "series": "Alpha,Beta,Gamma",
    "series-reply": "",        # what the series request answers instead
    "upload-status": "200",
    "upload-reply": '{"submissionId": "sub 7"}',
    "upload-refusals": "0",    # how many uploads are answered 401, as for a token that expired meanwhile
    "hang": "",                # a path prefix that is never answered
    "slow": "",                # a path prefix answered only after a second, as by a portal under load
    "huge": "",                # a path prefix answered with more than a client should hold of a reply
    "drop": "",                # a path prefix whose connection is closed, unanswered, halfway through the request's body
    "framing": "",             # "chunked", "unframed" (ended by closing) or "short" (closed before its length), then
                               # a blank and the path prefix whose replies are sent so
    "save": "",                # a folder for what uploads bring
    "fb-reply": '{"id": "1234"}',
    "fb-status": "200",
    "fb-check": "authenticated",  # or "rejected", "pending"
    "fb-check-reply": "",      # what a poll after the sign-in answers instead
    "yt-status": "200",
    "yt-reply": '{"id": "video-1"}',
    "yt-session": "",          # the upload session's address; "" for this server's
    "yt-token-reply": "",      # what the token service answers instead, with status 400
    "yt-access-token": "ya-1",  # the access token that a granted sign-in brings
    "feed": "",                # a file whose text the feed answers with
    "discard": "",             # with "1", bodies are read and dropped, as a benchmark wants
}
STATE = {"fb-signed-in": set(), "yt-codes": {}, "count": 0}
LOCK = threading.Lock()


def log(line):
    with LOCK, open(sys.argv[1], "a") as out:
        out.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A reply's head and body are written apart; on a connection kept open, the body would otherwise wait for the
    # client's delayed acknowledgement of the head.
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        pass

    def reply(self, status, body=b"", content_type="text/plain", headers=()):
        if isinstance(body, str):
            body = body.encode()
        framing, _, prefix = OPTIONS["framing"].partition(" ")
        if not framing or not self.path.startswith(prefix):
            framing = "length"
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        if framing == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        elif framing == "short":
            self.send_header("Content-Length", str(len(body) + 100))
        elif framing == "length":
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if framing == "chunked":
            half = len(body) // 2
            for piece in (body[:half], body[half:]):
                if piece:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(body)
        if framing in ("unframed", "short"):
            self.close_connection = True

    def endless(self):
        """17 MiB of JSON text in chunks, without a length that would warn the client; whatever it still reads of it
        after it has given up goes nowhere."""
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        piece = b" " * (1 << 20)
        try:
            for _ in range(17):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass
        self.close_connection = True

    def json(self, status, value):
        text = value if isinstance(value, str) else json.dumps(value)
        self.reply(status, text, OPTIONS["json-type"])

    def chunked(self):
        return self.headers.get("Transfer-Encoding", "").strip().lower() == "chunked"

    def read_chunked(self, limit=None):
        """The body of a request sent in chunks, or its first chunks once `limit` bytes have come."""
        body = b""
        while limit is None or len(body) < limit:
            size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
            if not size:
                while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                    pass  # the trailer, up to its blank line
                break
            body += self.rfile.read(size)
            self.rfile.readline()
        return body

    def read_body(self):
        if self.chunked():
            return self.read_chunked()
        length = int(self.headers.get("Content-Length") or 0)
        if not length:
            return b""
        if OPTIONS["discard"] and self.command == "PUT":
            left = length
            while left:
                piece = self.rfile.read(min(left, 1 << 20))
                if not piece:
                    break
                left -= len(piece)
            self.put_length = length - left
            return b""
        save = OPTIONS["save"]
        if save and self.command == "PUT":
            # A movie is written as it arrives, not held whole.
            left = length
            with open(os.path.join(save, "put.bin"), "wb") as out:
                while left:
                    piece = self.rfile.read(min(left, 1 << 20))
                    if not piece:
                        break
                    out.write(piece)
                    left -= len(piece)
            self.put_length = length - left
            return b""
        return self.rfile.read(length)

    def handle_any(self):
        path, _, query = self.path.partition("?")
        args = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        if OPTIONS["hang"] and path.startswith(OPTIONS["hang"]):
            log(f"{self.command} {self.path} hang")
            time.sleep(600)
            return
        if OPTIONS["slow"] and path.startswith(OPTIONS["slow"]):
            time.sleep(1)
        if OPTIONS["drop"] and path.startswith(OPTIONS["drop"]):
            # Half of the length that the request declares; of one sent in chunks, which declares none, its first MiB.
            if self.chunked():
                got, whole = len(self.read_chunked(1 << 20)), "chunked"
            else:
                length = int(self.headers.get("Content-Length") or 0)
                got, whole = len(self.rfile.read(length // 2)), str(length)
            log(f"{self.command} {self.path} dropped after {got} of {whole}")
            self.close_connection = True
            return
        self.__dict__.pop("put_length", None)
        body = self.read_body()
        if OPTIONS["huge"] and path.startswith(OPTIONS["huge"]):
            log(f"{self.command} {self.path} huge")
            return self.endless()
        auth = "auth" if "Authorization" in self.headers else "-"
        log(f"{self.command} {self.path} {auth} {getattr(self, 'put_length', len(body))}")
        route = getattr(self, "route_" + path.strip("/").split("/")[0].replace("-", "_"), None)
        if route:
            route(path, args, body)
        else:
            self.reply(404, "not here")

    do_GET = do_POST = do_PUT = handle_any

    # The maker's redirect service: the portal's address, account pages and the browser sign-in of the video service.
    def route_redirect(self, path, args, body):
        action = args.get("f", "")
        if action == "portal":
            scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
            portal = OPTIONS["portal"] or f"{scheme}://127.0.0.1:{self.server.server_address[1]}/portal"
            self.reply(int(OPTIONS["redirect-status"]), portal + "\n")
        elif action == "fbauth":
            STATE["fb-signed-in"].add(args.get("state", ""))
            self.reply(200, "signed in")
        elif action == "fbcheck":
            if args.get("state") not in STATE["fb-signed-in"] or OPTIONS["fb-check"] == "pending":
                self.json(200, {"status": "pending"})
            elif OPTIONS["fb-check-reply"]:
                self.json(200, OPTIONS["fb-check-reply"])
            elif OPTIONS["fb-check"] == "rejected":
                self.json(200, {"status": "rejected", "reason": "The user said no"})
            else:
                self.json(200, {"status": "authenticated", "accessToken": "fb token&1"})
        elif action == "fbclear":
            self.reply(200, "cleared")
        elif action == "update":
            feed = open(OPTIONS["feed"]).read() if OPTIONS["feed"] else ""
            self.reply(200, feed, "application/rss+xml")
        else:
            self.reply(200, "page")

    def route_updates(self, path, args, body):
        # The private update feed answers as the public one does.
        if path == "/updates/private" and args.get("f") == "update":
            self.route_redirect(path, args, body)
        else:
            self.reply(404, "not here")

    def route_portal(self, path, args, body):
        api = path[len("/portal/api/"):]
        if api == "validateAccessToken.json":
            valid = OPTIONS["valid-token"] and args.get("access_token") == OPTIONS["valid-token"]
            self.json(200, {"result": bool(valid), "user_id": OPTIONS["user-id"]})
        elif api == "requestAccessToken.json":
            if OPTIONS["token-status"]:
                return self.json(int(OPTIONS["token-status"]), {"error": "down"})
            expected = base64.b64encode(f"{OPTIONS['user']}:{OPTIONS['password']}".encode()).decode()
            if self.headers.get("Authorization") != "Basic " + expected:
                return self.json(401, {"error": "who are you"})
            self.json(200, {"access_token": OPTIONS["token"], "user_id": OPTIONS["user-id"]})
        elif api.startswith("getUserSeriesNames.json/"):
            self.json(200, OPTIONS["series-reply"] or {"seriesNames": [n for n in OPTIONS["series"].split(",") if n]})
        elif api == "uploadSubmission.json":
            with LOCK:
                refused = int(OPTIONS["upload-refusals"]) > 0
                if refused:
                    OPTIONS["upload-refusals"] = str(int(OPTIONS["upload-refusals"]) - 1)
            if refused:
                return self.json(401, {"error": "token expired"})
            self.save_form(body)
            self.json(int(OPTIONS["upload-status"]), OPTIONS["upload-reply"])
        elif api.startswith("getSubmission.json/"):
            self.json(200, {"submission": api.split("/", 1)[1]})
        else:
            self.reply(404, "no such call")

    def save_form(self, body):
        if not OPTIONS["save"]:
            return
        head = f"Content-Type: {self.headers.get('Content-Type')}\r\n\r\n".encode()
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
        fields = {}
        for part in message.iter_parts():
            name = part.get_param("name", header="content-disposition")
            data = part.get_payload(decode=True) or b""
            if name in ("zipfile", "thumbnail"):
                open(os.path.join(OPTIONS["save"], name), "wb").write(data)
            else:
                fields[name] = data.decode()
        json.dump(fields, open(os.path.join(OPTIONS["save"], "fields.json"), "w"))

    # The video service of the Facebook uploader.
    def route_me(self, path, args, body):
        if OPTIONS["save"]:
            open(os.path.join(OPTIONS["save"], "fb-body.bin"), "wb").write(body)
            json.dump({"content-type": self.headers.get("Content-Type"), **args},
                      open(os.path.join(OPTIONS["save"], "fb-query.json"), "w"))
        self.reply(int(OPTIONS["fb-status"]), OPTIONS["fb-reply"], "application/json")

    # The YouTube sign-in: the browser's page sends it back to the program's loopback address.
    def route_o(self, path, args, body):
        code = "code-%d" % len(STATE["yt-codes"])
        STATE["yt-codes"][code] = args.get("code_challenge", "")
        target = args.get("redirect_uri", "") + "?" + urllib.parse.urlencode({"code": code, "state": args.get("state", "")})
        self.reply(302, "", headers=[("Location", target)])

    def route_token(self, path, args, body):
        if OPTIONS["yt-token-reply"]:
            return self.reply(400, OPTIONS["yt-token-reply"], "application/json")
        form = dict(urllib.parse.parse_qsl(body.decode()))
        if form.get("grant_type") == "refresh_token":
            ok = form.get("refresh_token") == "refresh-1"
        else:
            verifier = form.get("code_verifier", "").encode()
            challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
            ok = STATE["yt-codes"].get(form.get("code")) == challenge and form.get("client_secret") == "secret-1"
        if not ok:
            return self.reply(400, '{"error": "invalid_grant"}', "application/json")
        self.reply(200, json.dumps({"access_token": OPTIONS["yt-access-token"], "refresh_token": "refresh-1", "expires_in": 3600}),
                   "application/json")

    def route_revoke(self, path, args, body):
        self.reply(200, "{}", "application/json")

    def route_upload(self, path, args, body):
        if OPTIONS["save"]:
            # The types that the session request announces and that the movie goes up with.
            with open(os.path.join(OPTIONS["save"], "yt-types.txt"), "a") as out:
                out.write(f"{self.command} {self.headers.get('X-Upload-Content-Type', '-')}"
                          f" {self.headers.get('Content-Type', '-')}\n")
        if self.command == "POST":
            if OPTIONS["save"]:
                open(os.path.join(OPTIONS["save"], "yt-meta.json"), "wb").write(body)
            if int(OPTIONS["yt-status"]) != 200:
                return self.reply(int(OPTIONS["yt-status"]),
                                  '{"error": {"code": 403, "message": "The channel may not upload"}}',
                                  "application/json")
            scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
            location = OPTIONS["yt-session"] or f"{scheme}://127.0.0.1:{self.server.server_address[1]}/upload/session/1"
            return self.reply(200, "", headers=[("Location", location)])
        self.reply(int(OPTIONS["yt-status"]), OPTIONS["yt-reply"], "application/json")


def main():
    arguments = sys.argv[2:]
    certificate = None
    while arguments:
        name = arguments.pop(0)[2:]
        if name == "tls":
            certificate = (arguments.pop(0), arguments.pop(0))
        else:
            OPTIONS[name] = arguments.pop(0)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*certificate)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
