#!/usr/bin/python3
"""Loopback HTTP(S) peer of the online tests.

Binds 127.0.0.1 on a free port, prints "PORT <n>" on its first line and
serves until killed. Every request is appended to the record file as one JSON
line: method, raw target, headers and body (latin-1 text).

Answers come from the routes file, read afresh for every request: a JSON
object whose keys are path prefixes (the longest matching prefix wins, the
query left out of the match) or whole targets with their query (an exact
target wins over any prefix) and whose values are objects with
  "status"  the status code (200)
  "body"    the body text, sent as UTF-8
  "delay"   seconds to wait before answering
  "silent"  true: read the request, then never answer
  "file"    serve this file of the served folder (with its time)
  "nolength" true: send no Content-Length (the body ends with the connection)
  "cut"     announce the whole length, send only this many bytes and close
  "length"  announce this Content-Length whatever the body, send the body
            and close
  "repeat"  the body is this many bytes "x" (with "nolength" the length is
            not announced), sent in pieces
  "drip"    send the body one byte at a time, this many seconds apart
  "upload"  a folder: the file part of a multipart/form-data body is saved
            there under its file name, and the body answered (unless the
            route gives one) is the saved file's byte count
A request no route matches gets a file of the served folder (with
Last-Modified from the file's time), or 404.
"""

import argparse
import email.parser
import email.policy
import email.utils
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

record_lock = threading.Lock()


def save_upload(content_type, body, folder):
    """Saves the file parts of a multipart/form-data body into folder; the
    byte count of the last one, -1 when there was none."""
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    saved = -1
    for part in message.iter_parts() if message.is_multipart() else []:
        name = part.get_filename()
        if not name:
            continue
        data = part.get_payload(decode=True) or b""
        with open(os.path.join(folder, os.path.basename(name)), "wb") as out:
            out.write(data)
        saved = len(data)
    return saved


def make_handler(options):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def record(self, body):
            entry = {
                "method": self.command,
                "target": self.path,
                "headers": {k: v for k, v in self.headers.items()},
                "body": body.decode("latin-1"),
            }
            with record_lock:
                with open(options.record, "a", encoding="utf-8") as out:
                    out.write(json.dumps(entry) + "\n")

        def route(self):
            try:
                with open(options.routes, encoding="utf-8") as source:
                    routes = json.load(source)
            except (OSError, ValueError):
                routes = {}
            if "?" in self.path and self.path in routes:
                return routes[self.path]
            path = urlsplit(self.path).path if not self.path.startswith("/") else self.path.split("?", 1)[0]
            best = None
            for prefix, answer in routes.items():
                if "?" not in prefix and path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
                    best = (prefix, answer)
            return best[1] if best else None

        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            self.record(body)
            route = self.route()
            wanted = route.get("file") if route else None
            if route is None or wanted:
                name = os.path.join(options.folder, unquote(wanted or self.path.split("?", 1)[0]).lstrip("/"))
                if options.folder and os.path.isfile(name):
                    with open(name, "rb") as source:
                        served = {"status": 200, "raw": source.read(),
                                  "modified": email.utils.formatdate(os.path.getmtime(name), usegmt=True)}
                    route = dict(route or {}, **served)
                else:
                    route = {"status": 404, "body": "not found"}
            if route.get("silent"):
                time.sleep(3600)
                return
            if route.get("delay"):
                time.sleep(float(route["delay"]))
            if route.get("upload"):
                saved = save_upload(self.headers.get("Content-Type", ""), body, route["upload"])
                if "body" not in route:
                    route = dict(route, body=str(saved))
            data = route.get("raw")
            if data is None and route.get("repeat") is not None:
                data = b"x" * int(route["repeat"])
            if data is None:
                data = str(route.get("body", "")).encode("utf-8")
            self.send_response(int(route.get("status", 200)))
            self.send_header("Content-Type", route.get("type", "text/html; charset=utf-8"))
            if route.get("length") is not None:
                self.send_header("Content-Length", str(int(route["length"])))
                self.close_connection = True
            elif not route.get("nolength"):
                self.send_header("Content-Length", str(len(data)))
            if route.get("modified"):
                self.send_header("Last-Modified", route["modified"])
            self.end_headers()
            if self.command != "HEAD":
                if route.get("cut") is not None:
                    self.wfile.write(data[:int(route["cut"])])
                    self.wfile.flush()
                    self.close_connection = True
                    return
                try:
                    if route.get("drip"):
                        for index in range(len(data)):
                            self.wfile.write(data[index:index + 1])
                            self.wfile.flush()
                            time.sleep(float(route["drip"]))
                        return
                    for start in range(0, len(data), 65536):
                        self.wfile.write(data[start:start + 65536])
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    self.close_connection = True

        do_GET = answer
        do_HEAD = answer
        do_POST = answer
        do_PUT = answer

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--routes", required=True)
    parser.add_argument("--folder", default="")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--tls-max", choices=["1.1"], help="cap the TLS version (old-server peer)")
    options = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(options))
    server.daemon_threads = True
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if options.tls_max == "1.1":
            context.set_ciphers("DEFAULT:@SECLEVEL=0")
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        context.load_cert_chain(options.cert, options.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
