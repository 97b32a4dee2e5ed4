#!/usr/bin/env python3
"""A loopback double of the game's servers for the network client's tests.

Listens on two ephemeral 127.0.0.1 ports (GATE and GAME) and on a control port, and prints one
JSON line with the three ports. Control commands are JSON lines; each gets one JSON answer:
  {"cmd": "send", "server": "GATE", "hex": "..."}           raw bytes to the accepted client
  {"cmd": "send", ..., "chunks": [1, 1, 3]}                  the same bytes cut into sends
  {"cmd": "requests", "server": "GAME", "count": n}          waits (bounded) for n checked requests
  {"cmd": "count", "server": "GAME"}                         how many requests (and faults) so far
  {"cmd": "close", "server": "GAME", "how": "fin" | "rst"}   ends the accepted connection
  {"cmd": "read", "server": "GAME", "on": false}             stops (or resumes) reading requests
  {"cmd": "send", ..., "async": true}                        answers before the bytes are sent
  {"cmd": "burst", "server": "GATE", "count": n, "size": s}  n answer frames of s bytes at once
  {"cmd": "quit"}
Each request is checked: L <= 1020, L = 0 or strict Base64 text, and heartbeats only on GAME; a
request that breaks a rule is answered in the "requests" list with its fault.
"""
import base64
import binascii
import json
import socket
import struct
import sys
import threading
import time

TIMEOUT = 10.0


class Server:
    def __init__(self, name):
        self.name = name
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        # Small, so that a client whose server stops reading backs up quickly (accepted sockets
        # inherit it).
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.client = None
        self.reader = None
        self.accepted = threading.Condition()
        self.requests = []
        self.reading = threading.Event()
        self.reading.set()
        threading.Thread(target=self.accept_loop, daemon=True).start()

    def accept_loop(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            reader = threading.Thread(target=self.read_loop, args=(client,), daemon=True)
            with self.accepted:
                self.client = client
                self.reader = reader
                self.accepted.notify_all()
            reader.start()

    def wait_client(self):
        with self.accepted:
            self.accepted.wait_for(lambda: self.client is not None, TIMEOUT)
            return self.client

    def read_loop(self, client):
        pending = b""
        while True:
            self.reading.wait()
            try:
                data = client.recv(65536)
            except OSError:
                return
            if not data:
                return
            pending += data
            while len(pending) >= 4:
                length, msg_id = struct.unpack(">HH", pending[:4])
                if len(pending) < 4 + length:
                    break
                payload = pending[4:4 + length]
                pending = pending[4 + length:]
                self.record(msg_id, payload)

    def record(self, msg_id, payload):
        fault = ""
        body = b""
        if len(payload) > 1020:
            fault = "payload over 1020 bytes"
        elif payload:
            try:
                body = base64.b64decode(payload, validate=True)
            except (binascii.Error, ValueError):
                fault = "payload is not strict Base64"
        if msg_id == 1 and self.name != "GAME":
            fault = "heartbeat on " + self.name
        with self.accepted:
            self.requests.append({"id": msg_id, "length": len(payload), "body": body.hex(), "fault": fault})
            self.accepted.notify_all()

    def wait_requests(self, count):
        with self.accepted:
            self.accepted.wait_for(lambda: len(self.requests) >= count, TIMEOUT)
            return list(self.requests)


def handle(servers, command):
    server = servers.get(command.get("server", "GATE"))
    cmd = command["cmd"]
    if cmd == "send":
        client = server.wait_client()
        data = bytes.fromhex(command["hex"])
        chunks = command.get("chunks") or [len(data)]

        def send_all():
            offset = 0
            for size in chunks:
                client.sendall(data[offset:offset + size])
                offset += size
                if len(chunks) > 1:
                    # Separate sends reach the client as separate receives.
                    time.sleep(0.002)
            if offset < len(data):
                client.sendall(data[offset:])

        if command.get("async"):
            threading.Thread(target=send_all, daemon=True).start()
        else:
            send_all()
        return {"ok": True}
    if cmd == "burst":
        # count frames of size bytes (id and payload), each payload a run of one byte value (the
        # frame's index mod 251), sent without waiting for the client.
        client = server.wait_client()
        count, size = command["count"], command["size"]
        data = b"".join(struct.pack(">HH", size, 9) + bytes([i % 251]) * (size - 2) for i in range(count))
        threading.Thread(target=client.sendall, args=(data,), daemon=True).start()
        return {"ok": True}
    if cmd == "requests":
        return {"ok": True, "requests": server.wait_requests(command.get("count", 0))}
    if cmd == "count":
        with server.accepted:
            faults = sum(1 for request in server.requests if request["fault"])
            return {"ok": True, "count": len(server.requests), "faults": faults}
    if cmd == "close":
        client = server.wait_client()
        # The reader's blocked recv keeps the connection open past close: end it first. A
        # shut-down of the reading side sends nothing, so the close after it can still reset.
        if command.get("how") == "rst":
            client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            client.shutdown(socket.SHUT_RD)
        else:
            client.shutdown(socket.SHUT_RDWR)
        server.reading.set()
        server.reader.join(TIMEOUT)
        client.close()
        with server.accepted:
            server.client = None
        return {"ok": True}
    if cmd == "read":
        if command.get("on", True):
            server.reading.set()
        else:
            server.reading.clear()
        return {"ok": True}
    return {"ok": False, "error": "unknown command"}


def main():
    servers = {"GATE": Server("GATE"), "GAME": Server("GAME")}
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.bind(("127.0.0.1", 0))
    control.listen(1)
    print(json.dumps({"gate": servers["GATE"].port, "game": servers["GAME"].port,
                      "control": control.getsockname()[1]}), flush=True)
    connection, _ = control.accept()
    stream = connection.makefile("rw")
    for line in stream:
        command = json.loads(line)
        if command["cmd"] == "quit":
            break
        stream.write(json.dumps(handle(servers, command)) + "\n")
        stream.flush()


if __name__ == "__main__":
    sys.exit(main())
