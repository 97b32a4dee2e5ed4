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
  {"cmd": "garbage", "server": "GATE", "size": s, "seed": k}  s pseudo-random bytes at once, no frames
  {"cmd": "quit"}
Each request is checked: L <= 1020, L = 0 for the payload-free ids only, else strict Base64 text
of a body that python3-protobuf parses as the message its id names (msg.proto, compiled with
protoc at start), and heartbeats only on GAME; a request that breaks a rule is answered in the
"requests" list with its fault.

With --sign-in the double also plays the servers' side of a sign-in and prints every frame both
ways with the time since it started: GATE answers the server-list request with one server (GAME's
port), GAME answers the login. The control port then needs no client.
"""
import argparse
import base64
import binascii
import json
import os
import random
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import warnings

from google.protobuf import descriptor_pb2, descriptor_pool, message_factory

TIMEOUT = 10.0
HEARTBEAT, LOGIN, SERVER_LIST = 1, 2, 7
# The requests the client sends with no payload (L = 0); every other request carries a body.
PAYLOAD_FREE = {1, 6, 7, 59, 69, 89, 91, 99, 112, 123, 126, 130, 131, 134, 146, 151, 153, 155, 160, 161, 163, 166,
                170, 185, 186, 187, 189, 191, 193, 203, 204, 205, 206, 208, 209, 212, 213, 214, 215, 218}
STARTED = time.monotonic()
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Game", "Msg", "Schema", "msg.proto")


def message_ids():
    """The names of the message ids, from the schema's MsgId enumeration."""
    try:
        with open(SCHEMA, encoding="utf-8") as schema:
            text = schema.read()
    except OSError:
        return {}
    body = re.search(r"enum MsgId \{(.*?)\}", text, re.S)
    return {int(number): name for name, number in re.findall(r"(\w+)\s*=\s*(\d+);", body.group(1))} if body else {}


NAMES = message_ids()


SECRET_OPTION = 51001


def message_classes():
    """The schema's messages by name ("Msg.Login"), from the descriptors protoc compiles, and the
    full names of the fields marked secret."""
    with tempfile.NamedTemporaryFile(suffix=".pb") as out:
        subprocess.run(["protoc", "-I", os.path.dirname(SCHEMA), "-I", "/usr/include", "--include_imports",
                        "--descriptor_set_out=" + out.name, SCHEMA], check=True)
        files = descriptor_pb2.FileDescriptorSet.FromString(out.read())
    pool = descriptor_pool.DescriptorPool()
    secrets = set()
    # The option is the schema's own extension: in the options it stays an unknown field, true.
    marked = varint(SECRET_OPTION << 3) + b"\x01"
    for proto in files.file:
        pool.Add(proto)
        for message in proto.message_type:
            for field in message.field:
                if marked in field.options.SerializeToString():
                    secrets.add("%s.%s.%s" % (proto.package, message.name, field.name))
    schema = pool.FindFileByName(os.path.basename(SCHEMA))
    make = getattr(message_factory, "GetMessageClass", None) or message_factory.MessageFactory(pool).GetPrototype
    return {descriptor.full_name: make(descriptor) for descriptor in schema.message_types_by_name.values()}, secrets


def message_of(msg_id):
    """The message class an id carries (ID_Login: Msg.Login), or None."""
    name = NAMES.get(msg_id, "")
    return CLASSES.get("Msg." + name[3:]) if name.startswith("ID_") else None


def describe(msg_id, body):
    """The body as its message's fields on one line, secrets by their length only."""
    kind = message_of(msg_id)
    if kind is None or not body:
        return ""
    message = kind.FromString(body)
    parts = []
    for field, value in message.ListFields():
        if field.full_name in SECRETS:
            parts.append("%s: (%d characters)" % (field.name, len(value)))
        elif field.type == field.TYPE_MESSAGE:
            items = value if field.label == field.LABEL_REPEATED else [value]
            parts.append("%s: [%s]" % (field.name, "; ".join(str(item).replace("\n", " ").strip() for item in items)))
        else:
            parts.append("%s: %r" % (field.name, value))
    return " {" + ", ".join(parts) + "}"


def varint(value):
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out += bytes([byte | 0x80])
        else:
            return out + bytes([byte])


def field(number, value):
    """One field of a Protocol Buffers body: a whole number or text (UTF-8)."""
    if isinstance(value, int):
        return varint(number << 3) + varint(value)
    data = value.encode() if isinstance(value, str) else value
    return varint(number << 3 | 2) + varint(len(data)) + data


CLASSES, SECRETS = message_classes()


def show(server, direction, msg_id, payload, body):
    spaced = " ".join("%02x" % b for b in struct.pack(">HH", len(payload), msg_id))
    print("[%7.2f s] %s %s %s  %s, %d byte(s)%s" % (time.monotonic() - STARTED, server, direction, spaced,
                                                     NAMES.get(msg_id, str(msg_id)), len(payload),
                                                     describe(msg_id, body)), flush=True)


class Server:
    def __init__(self, name, sign_in=None):
        self.name = name
        # With the sign-in: called with each checked request, returns the answer frames to send.
        self.sign_in = sign_in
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
                body = self.record(msg_id, payload)
                if self.sign_in is not None:
                    show(self.name, "<-", msg_id, payload, body)
                    for answer_id, body in self.sign_in(self.name, msg_id):
                        show(self.name, "->", answer_id, body, body)
                        try:
                            client.sendall(struct.pack(">HH", len(body) + 2, answer_id) + body)
                        except OSError:
                            return

    def record(self, msg_id, payload):
        fault = ""
        body = b""
        if len(payload) > 1020:
            fault = "payload over 1020 bytes"
        elif not payload and msg_id not in PAYLOAD_FREE:
            fault = "no payload for id %d, which carries a body" % msg_id
        elif payload:
            try:
                body = base64.b64decode(payload, validate=True)
            except (binascii.Error, ValueError):
                fault = "payload is not strict Base64"
            kind = message_of(msg_id)
            if not fault and kind is None:
                fault = "no message for id %d" % msg_id
            elif not fault:
                try:
                    # The library warns, parsing on, at bytes that end the message early.
                    with warnings.catch_warnings():
                        warnings.simplefilter("error")
                        kind.FromString(body)
                except Exception:  # the library's DecodeError, or its warning of bytes left over
                    fault = "body is not a valid " + kind.DESCRIPTOR.full_name
        if msg_id == 1 and self.name != "GAME":
            fault = "heartbeat on " + self.name
        with self.accepted:
            self.requests.append({"id": msg_id, "length": len(payload), "body": body.hex(), "fault": fault})
            self.accepted.notify_all()
        return body if not fault else b""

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
    if cmd == "garbage":
        # Bytes of no frame, from a seeded generator; the client may close while they go out.
        client = server.wait_client()
        data = random.Random(command.get("seed", 1)).randbytes(command["size"])

        def send_garbage():
            try:
                client.sendall(data)
            except OSError:
                pass

        threading.Thread(target=send_garbage, daemon=True).start()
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


def sign_in_answers(ports):
    """The servers' side of a sign-in: the server list on the gate, the login's answer on GAME."""
    def answers(server, msg_id):
        if server == "GATE" and msg_id == SERVER_LIST:
            entry = field(1, 1) + field(2, "127.0.0.1") + field(3, ports["GAME"]) + field(8, "Loopback 1")
            return [(SERVER_LIST, field(1, entry))]
        if server == "GAME" and msg_id == LOGIN:
            # Result 1 (signed in) and the account id.
            return [(LOGIN, field(4, 1) + field(5, 10001))]
        return []
    return answers


def main():
    parser = argparse.ArgumentParser(description="A loopback double of the game's servers.")
    parser.add_argument("--sign-in", action="store_true", help="answer a sign-in and print every frame")
    arguments = parser.parse_args()
    ports = {}
    answers = sign_in_answers(ports) if arguments.sign_in else None
    servers = {"GATE": Server("GATE", answers), "GAME": Server("GAME", answers)}
    ports.update({name: server.port for name, server in servers.items()})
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
