#!/usr/bin/env python3
"""A loopback double of the resource server: serves a folder over HTTP/1.1 on an ephemeral
127.0.0.1 port (threaded), logs each request, and on command misbehaves as a server can.

Prints one JSON line with its ports: {"http": port, "control": port}. Control commands are JSON
lines on the control port; each gets one JSON answer:
  {"cmd": "fault", "kind": "delay", "seconds": s}     answers after a delay
  {"cmd": "fault", "kind": "cut", "bytes": n}          sends n bytes of the body, then closes
  {"cmd": "fault", "kind": "404" | "500"}              answers with that status
  {"cmd": "fault", "kind": "size", "bytes": n}         announces n more bytes than it sends, then closes
  {"cmd": "fault", "kind": "hold"}                     answers once released (a download in flight)
  {"cmd": "release"}                                   answers every held request
  {"cmd": "fault", ..., "path": "/x", "once": true}    only for that path, only the next time
  {"cmd": "fault", "kind": "none"}                     serves properly again
  {"cmd": "requests"}                                  the requests so far
  {"cmd": "quit"}
Paths never leave the folder: a path with ".." or a link out of it answers 404.
"""
import argparse
import http.server
import json
import os
import socket
import sys
import threading
import time
import urllib.parse

from control import serve_control

STARTED = time.monotonic()


class Double:
    def __init__(self, folder, log_path):
        self.folder = os.path.realpath(folder)
        self.log_path = log_path
        self.lock = threading.Lock()
        self.faults = []  # each {"kind", "path" or None, "once", ...}
        self.released = threading.Event()
        self.requests = []

    def take_fault(self, path):
        with self.lock:
            for fault in self.faults:
                if fault.get("path") in (None, path):
                    if fault.get("once"):
                        self.faults.remove(fault)
                    return fault
        return None

    def record(self, method, path, status, fault):
        entry = {"time": round(time.monotonic() - STARTED, 3), "method": method, "path": path, "status": status,
                 "fault": fault["kind"] if fault else ""}
        with self.lock:
            self.requests.append(entry)
            if self.log_path:
                with open(self.log_path, "a", encoding="utf-8") as log:
                    log.write(json.dumps(entry, sort_keys=True) + "\n")

    def file_of(self, path):
        """The file a request path names inside the folder, or None."""
        relative = urllib.parse.unquote(urllib.parse.urlsplit(path).path).lstrip("/")
        full = os.path.realpath(os.path.join(self.folder, relative))
        if os.path.commonpath([full, self.folder]) != self.folder or not os.path.isfile(full):
            return None
        return full


def make_handler(double):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # The head and the body go out in two writes: without this the body waits for the
        # client's delayed acknowledgement of the head, some 40 ms an answer.
        disable_nagle_algorithm = True

        def log_message(self, format, *args):  # the request log is the double's own
            pass

        def do_HEAD(self):
            self.answer(head=True)

        def do_GET(self):
            self.answer(head=False)

        def answer(self, head):
            fault = double.take_fault(urllib.parse.urlsplit(self.path).path)
            kind = fault["kind"] if fault else ""
            if kind == "delay":
                time.sleep(float(fault.get("seconds", 1)))
            elif kind == "hold":
                double.released.wait()
            file = double.file_of(self.path)
            status = int(kind) if kind in ("404", "500") else (200 if file else 404)
            body = b""
            if status == 200:
                with open(file, "rb") as data:
                    body = data.read()
            else:
                body = ("%d\n" % status).encode()
            double.record(self.command, self.path, status, fault)
            announced = len(body) + (int(fault.get("bytes", 1)) if kind == "size" else 0)
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(announced))
            if kind in ("cut", "size"):
                self.send_header("Connection", "close")
            self.end_headers()
            if head:
                return
            sent = body[:int(fault.get("bytes", 0))] if kind == "cut" else body
            try:
                self.wfile.write(sent)
                self.wfile.flush()
            except OSError:
                return
            if kind in ("cut", "size"):
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    return Handler


def handle(double, command):
    cmd = command.get("cmd")
    if cmd == "fault":
        kind = str(command.get("kind", ""))
        if kind == "none":
            with double.lock:
                double.faults.clear()
            return {"ok": True}
        if kind not in ("delay", "cut", "404", "500", "size", "hold"):
            return {"ok": False, "error": "fault kinds: delay, cut, 404, 500, size, hold, none"}
        with double.lock:
            double.faults.insert(0, dict(command, kind=kind))
        return {"ok": True}
    if cmd == "release":
        double.released.set()
        return {"ok": True}
    if cmd == "requests":
        with double.lock:
            return {"ok": True, "requests": list(double.requests)}
    return {"ok": False, "error": "unknown command"}


def main():
    parser = argparse.ArgumentParser(description="A loopback double of the resource server.")
    parser.add_argument("folder", help="the folder served as the resource server's root")
    parser.add_argument("--log", help="write every request as a JSON line to this file")
    parser.add_argument("--serve", action="store_true", help="serve until stopped, with or without a control client")
    arguments = parser.parse_args()
    if not os.path.isdir(arguments.folder):
        print("http_server: %s: no such folder" % arguments.folder, file=sys.stderr)
        return 2
    double = Double(arguments.folder, arguments.log)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(double))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return serve_control({"http": server.server_address[1]}, lambda command: handle(double, command), arguments.serve)


if __name__ == "__main__":
    sys.exit(main())
