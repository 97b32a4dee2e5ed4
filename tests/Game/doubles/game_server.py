#!/usr/bin/env python3
"""A loopback double of the game's servers for the network client's tests.

Listens on two ephemeral 127.0.0.1 ports (GATE and GAME) and on a control port, and prints one
JSON line with the three ports. Control commands are JSON lines; each gets one JSON answer:
  {"cmd": "send", "server": "GATE", "hex": "..."}           raw bytes to the accepted client
  {"cmd": "send", ..., "chunks": [1, 1, 3]}                  the same bytes cut into sends
  {"cmd": "requests", "server": "GAME", "count": n}          waits (bounded) for n checked and logged requests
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

With --world FILE (tests/Game/doubles/worlds/*.json) it is a stateful game server over that world:
GATE answers the server list (its servers, the first one at GAME's port), GAME the login (an
account by its Uid, "" being the empty Uid the client sends until an account service gives one;
unknown ones get Result 1), the server time (the double's clock), and the exchanges of EXCHANGES
for the signed-in account: player data, heroes, equipment strengthening, the formation, friends
(search, requests and agreements, also pushed to the other player when signed in, the blacklist,
deleting on both sides, looking a player up),
rank and glory lists, the camp-fight
result, an account without a player (its record's "new": true: the player-data request gets the
creation answer's Flag 1), suggested names, the player's creation, the liveness, online prize, gift word, chessboard (seeded throws, a cooldown, the prizes of the cells passed), the daily quiz's result, task (a chain's next task
after a finished one), achievement and level-up prize claims, the VIP screen's gold goods, purchases,
gift packs and first top-up gift, the growth fund's purchase and claims, the monthly and seven-day sign-ins, the silver and gold wheels' seeded draws and the gold roulette's
bonus, opening a mail and taking its attachments, compounding fragments into a hero, experience items
used on a hero (one at a time or the level-up screen's run), the altar's seeded draws, the arena's
one ladder for every player (its data, challenges and their results, the entry panel's rank),
the camp battle (entering it onto its camp's list, the other members told of each who comes and
goes, a sign-up fighting the world's next scripted round of bouts: each report and the new scores,
ranking and own records sent to every member),
the PvP sign-up queue and its matches (the first two signed up paired, both started, every battle
sync relayed to both in one order, a team change relayed once when the falls counted support it
(the same change again, with no fall since, taken as a repeat and not relayed: its log line's "repeat"
says so),
the fight ended by the server's end record once a side falls and a client reports the fall, only
that result taken), chat lines
fanned out to the other connected players (the world's to all, its free count and paid lines, a
private line to its named player unless blocked), the team battle rooms (the hall's pages, making,
joining and leaving a room and readiness, the news pushed to the other members and the hall on
their own connections, the owner's start fought as a match of the room's players: every sync relayed
to each member, the end decided as for a pair, the members' results taken for their side; what a
room or fight sends to a closed connection is kept for the player's next login), changing the
world as a server would and refusing what a server would (a claim twice, a
friend request not waiting; the log line's "refused" says why); other requests are logged and left
unanswered. A request on
the wrong server or before the login, a body that does not parse and an unknown id are logged as
faults and not answered; the double keeps serving. With --log FILE every request is one JSON line
there: {"time", "server", "id", "name", "body" (decoded, secrets by their length), "fault",
"refused"}, and "steps_finished" (the tutorial steps the answer's FinishGuide frames named, in
order) when it has any; with --log-accounts FOLDER too, a signed-in account's lines also go to FOLDER/<Accid>.log.
With --serve the control port
needs no client (the player's harness). Control commands of this mode:
  {"cmd": "world", "op": "get"}                             the world as JSON
  {"cmd": "world", "op": "set", "path": "players.10001.Nickname", "value": ...}
  {"cmd": "world", "op": "seed", "file": "worlds/x.json"}    the world afresh from a file
  {"cmd": "push", "server": "GAME", "id": 26, "body": {...}} an unasked answer (only the fields given)
A section of a player's "dungeon" may name its battle data ("battle": a battle file, relative to this
folder): its start request's log line names it, the battle syncs (142) the client sends while it fights
are kept, and a reported win is checked by `GameBattleTool verify` (--battle-tool, by default the plain
build's) before it is paid: a section won with three stars before may be skipped to its win without
records; a win the check refuses is answered as a loss (FinishDungeon Result 2, nothing paid), the log
line's "checked" giving the tool's verdict and "refused" the reason.
A world's "pushes" list (GameWorld.after_login) is sent unasked right after each successful login.
A player with a "heroRoad" is sent its record (119) after them at each of its logins.
A world's "chatter" ({"lines": 200, "per_second": 200, "from": {...}}) is the other players' talk:
the first world line a player writes starts that many world lines to every signed-in player.
  {"cmd": "push", "server": "GAME", "id": 110, "accid": n}  a list sent whole from the world (110 tasks,
                                                             139 achievements, 102 the friend lists), the first
                                                             player's by default
  {"cmd": "log", "path": "FILE"} | {"cmd": "log", "clear": true}
  {"cmd": "clock", "fixed": t} | {"cmd": "clock", "offset": s} | {"cmd": "clock", "rate": r}
  {"cmd": "pvp", "hold": true | false, "drop": n, "delay": s}  the PvP relay steered (answer_pvp_sync)
  {"cmd": "day"}                                             the next day: the clock a day on, the sign-ins'
                                                             signed-today bits cleared, each signed-in
                                                             client told the time and its sign-in bits
A world's "clock": {"fixed": t, "at": [{"request": "ID_CmdEmail", "count": 2, "fixed": t2}]} starts at t
and jumps to t2 once the second ID_CmdEmail is answered (refusals do not count), sending the new
server time unasked after that answer. A world's "silent": {"request": "ID_CmdEmail", "count": 3}
makes the double answer nothing from the third ID_CmdEmail on (it still reads and logs). A world's
"hang_up": {"request": "ID_EquiptIntensify", "count": 1} closes the connection in the place of
answering that request, once: the one sent again after the relogin is answered.
  {"cmd": "fault", "server": "GAME", "kind": "cut", "bytes": n}  the next answer cut after n bytes, then closed
  {"cmd": "fault", "server": "GAME", "kind": "hold" | "fin" | "rst" | "refuse" | "none"}
  {"cmd": "guide", "accid": n, "at": 3010} | {"cmd": "guide", "accid": n, "ids": [...]}
                                                             the player's pending tutorial steps ("guides"): every
                                                             step from "at" on, or the ids; sent (136) after
                                                             each player record answer, and FinishGuide (137)
                                                             takes one off and names it (a non-pending one too);
                                                             a step taught by a request of its own (3008 a won
                                                             section battle, 3010 a strengthening, 3012 an
                                                             accepted arena challenge, 3020 a room's start, the
                                                             others as the list beside GUIDE_IDS gives) is finished,
                                                             announced (137) after its answer;
                                                             a world's "guide_heroes" {"3001": {hero}} gives
                                                             that hero (26) as its pending step finishes
A player's "joins_team" [1, 2] puts the first heroes it gets (a guide's hero, an altar draw) into those
team slots in turn as they arrive, and a task with a "section" is completed by a win of that section.
"""
import argparse
import base64
import binascii
import json
import os
import queue
import random
import re
import select
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import warnings

from control import serve_control
from google.protobuf import descriptor_pb2, descriptor_pool, json_format, message_factory

TIMEOUT = 10.0
HEARTBEAT, LOGIN, SERVER_LIST = 1, 2, 7
# Not a message: the answer that closes the connection in the place of any (the world's "hang_up").
HANG_UP = -1
FINISH_GUIDE = 137
# The requests the client sends with no payload (L = 0); every other request carries a body.
PAYLOAD_FREE = {1, 6, 7, 59, 69, 89, 91, 99, 112, 123, 126, 130, 131, 134, 144, 146, 151, 153, 155, 160, 161, 163, 164,
                166, 170, 184, 185, 186, 187, 189, 191, 193, 203, 204, 205, 206, 208, 209, 211, 212, 213, 214, 215, 218}
STARTED = time.monotonic()
DEFAULT_BATTLE_TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "build", "plain", "bin",
                                   "GameBattleTool")
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Game", "Msg", "Schema", "msg.proto")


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
    def __init__(self, name, sign_in=None, responder=None):
        self.name = name
        # With the sign-in: called with each checked request, returns the answer frames to send.
        self.sign_in = sign_in
        # With a world: called with each request (id, body, fault), returns the answer frames.
        self.responder = responder
        # Requests written to the request log: a wait for requests waits for their log lines too.
        self.logged = 0
        self.connection = threading.local()  # per connection, on its reader thread: its session
        self.cut_after = None  # the next answer is cut after this many bytes, then the connection closed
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
        # The open connections, each with its session and a lock over its sends, for the answers one
        # client's request fans out to the others (chat lines, a room's news): a frame is written
        # whole before the next.
        self.connections = {}
        # With an answer delay, each connection's writes waiting for their time (write_late).
        self.late_writes = {}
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

    @property
    def session(self):
        """The state of the connection whose request is being answered (its signed-in account)."""
        return self.connection.session

    def read_loop(self, client):
        self.connection.session = {}
        self.connection.client = client
        with self.accepted:
            self.connections[client] = (self.connection.session, threading.Lock())
        try:
            self.serve_connection(client)
        finally:
            with self.accepted:
                self.connections.pop(client, None)
                late = self.late_writes.pop(client, None)
            if late is not None:
                late.put(None)

    def serve_connection(self, client):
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
                if self.responder is not None:
                    with self.accepted:
                        fault = self.connection.request["fault"]
                    answers = self.responder(self, msg_id, body, fault)
                    with self.accepted:
                        fault, refused = self.connection.request["fault"], self.connection.request.get("refused", "")
                        extra = {key: self.connection.request[key] for key in ("battle", "checked", "ended", "repeat")
                                 if key in self.connection.request}
                    finished = [CLASSES["Msg.FinishGuide"].FromString(answer).Id for answer_id, answer in answers
                                if answer_id == FINISH_GUIDE]
                    if finished:
                        extra["steps_finished"] = finished
                    REQUEST_LOG.write(self.name, msg_id, body if not fault else b"", fault, refused,
                                      self.connection.session.get("accid"), extra)
                    self.count_logged()
                    if not self.send_answers(client, answers):
                        return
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
            # The connection's own record: another connection's request may be appended meanwhile.
            self.connection.request = {"id": msg_id, "length": len(payload), "body": body.hex(), "fault": fault}
            self.requests.append(self.connection.request)
            self.accepted.notify_all()
        if self.responder is None:  # else logged once the responder has judged it
            REQUEST_LOG.write(self.name, msg_id, body if not fault else b"", fault)
            self.count_logged()
        return body if not fault else b""

    def send_answer(self, client, answer_id, body):
        """One answer frame; a cut fault sends only its first bytes and closes. False once closed."""
        return self.send_answers(client, [(answer_id, body)])

    def send_answers(self, client, answers):
        """A request's answer frames in one write: written one by one, a loaded machine lets the
        client's frames fall between them, and what one request brings shows a frame apart from run
        to run. A hang-up closes after the frames before it; a cut fault sends only the first bytes
        of the first answer that is not a heartbeat's echo, then closes. False once closed. With an
        answer delay the write goes to the connection's late writer and the caller goes on: each
        answer is that late, as over a slow network, not held up by the ones before it (a relay to
        three players written one after the other would take three delays, and every sync after it
        more)."""
        data, close = self.answer_bytes(answers)
        if ANSWER_DELAY > 0 and answers:
            return self.write_late(client, data, close)
        return self.write(client, data, close)

    def answer_bytes(self, answers):
        """The frames of the answers as one write, and whether the connection closes after it."""
        data = b""
        close = False
        for answer_id, body in answers:
            if answer_id == HANG_UP:
                close = True
                break
            frame = struct.pack(">HH", len(body) + 2, answer_id) + body
            with self.accepted:
                # A heartbeat's echo leaves a cut for the answer it was meant for.
                cut = None
                if answer_id != HEARTBEAT:
                    cut, self.cut_after = self.cut_after, None
            if cut is not None:
                data += frame[:cut]
                close = True
                break
            data += frame
        return data, close

    def write(self, client, data, close):
        with self.accepted:
            lock = self.connections.get(client, (None, threading.Lock()))[1]
        with lock:
            try:
                if data:
                    client.sendall(data)
                if close:
                    client.shutdown(socket.SHUT_RDWR)
            except OSError:
                return False
        return not close

    def write_late(self, client, data, close):
        """The write queued for the connection's late writer, which makes it ANSWER_DELAY after
        now, after the writes queued before it. False when the connection is gone or closes."""
        with self.accepted:
            if client not in self.connections:
                return False
            late = self.late_writes.get(client)
            if late is None:
                late = self.late_writes[client] = queue.Queue()
                threading.Thread(target=self.late_write_loop, args=(client, late), daemon=True).start()
        late.put((time.monotonic() + ANSWER_DELAY, data, close))
        return not close

    def late_write_loop(self, client, late):
        """A connection's late writes in order, each at its time; ends with the connection."""
        while (write := late.get()) is not None:
            due, data, close = write
            time.sleep(max(0.0, due - time.monotonic()))
            self.write(client, data, close)

    def is_open(self, client):
        """Whether the connection is still there: its reader has not ended and its peer has not
        closed it (a close not read yet shows as a readable end of stream)."""
        with self.accepted:
            if client not in self.connections:
                return False
        try:
            readable, _, _ = select.select([client], [], [], 0)
            return not readable or client.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) != b""
        except BlockingIOError:
            # The connection's reader took what select saw (a request just sent): still open.
            return True
        except (OSError, ValueError):
            return False

    def signed_in(self, accid):
        """Whether a connection is signed in to that account."""
        with self.accepted:
            return any(session.get("accid") == accid for session, _ in self.connections.values())

    def fan_out(self, answer_id, body, to):
        """The answer frame to every other signed-in connection whose session `to` accepts (to every
        one of them from a thread that answers no request)."""
        frame = struct.pack(">HH", len(body) + 2, answer_id) + body
        own = getattr(self.connection, "session", None)
        with self.accepted:
            others = [(client, lock) for client, (session, lock) in self.connections.items()
                      if session is not own and "accid" in session and to(session)]
        for client, lock in others:
            with lock:
                try:
                    client.sendall(frame)
                except OSError:
                    pass

    def refuse(self, on):
        """Connections refused (the listener closed) or taken again on the same port."""
        if on:
            self.listener.close()
            return
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
        self.listener.bind(("127.0.0.1", self.port))
        self.listener.listen(4)
        threading.Thread(target=self.accept_loop, daemon=True).start()

    def count_logged(self):
        with self.accepted:
            self.logged += 1
            self.accepted.notify_all()

    def wait_requests(self, count):
        with self.accepted:
            self.accepted.wait_for(lambda: self.logged >= count, TIMEOUT)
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
    if cmd in ("world", "push", "log", "clock", "day", "fault", "guide", "pvp"):
        return handle_world_command(servers, server, command)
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



def decoded(msg_id, body):
    """A request body as JSON-ready fields (secrets by their length only), or None."""
    kind = message_of(msg_id)
    if kind is None or not body:
        return None
    message = kind.FromString(body)
    fields = json_format.MessageToDict(message, preserving_proto_field_name=True)
    for field, value in message.ListFields():
        if field.full_name in SECRETS:
            fields[field.name] = "(%d characters)" % len(value)
    return fields


class RequestLog:
    """Every request as one JSON line: time since the double started, server, id, body, fault; with a
    folder for accounts, a signed-in connection's requests also in <folder>/<Accid>.log (each
    player's own, when several share the double)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.path = None
        self.accounts = None

    def open(self, path):
        with self.lock:
            self.path = path
            if path:
                open(path, "a", encoding="utf-8").close()

    def clear(self):
        with self.lock:
            if self.path:
                open(self.path, "w", encoding="utf-8").close()

    def write(self, server, msg_id, body, fault, refused="", accid=None, extra=None):
        with self.lock:
            if not self.path:
                return
            line = {"time": round(time.monotonic() - STARTED, 3), "server": server, "id": msg_id,
                    "name": NAMES.get(msg_id, str(msg_id)), "body": decoded(msg_id, body), "fault": fault,
                    "refused": refused}
            line.update(extra or {})
            text = json.dumps(line, ensure_ascii=False, sort_keys=True) + "\n"
            with open(self.path, "a", encoding="utf-8") as log:
                log.write(text)
            if self.accounts and accid is not None:
                with open(os.path.join(self.accounts, "%d.log" % int(accid)), "a", encoding="utf-8") as log:
                    log.write(text)


REQUEST_LOG = RequestLog()


class WorldError(Exception):
    """A world file that cannot be served: its path and what is wrong."""


# What a world holds, and what each account, server and player record must give.
WORLD_FIELDS = ("accounts", "servers", "players")
RECORD_FIELDS = {"accounts": ("Accid",), "servers": ("_Id", "Name"), "players": ("Nickname", "Lv")}


def read_world(path):
    try:
        with open(path, encoding="utf-8") as file:
            world = json.load(file)
    except OSError as error:
        raise WorldError("%s: cannot be read (%s)" % (path, error.strerror)) from None
    except ValueError as error:
        raise WorldError("%s: not JSON (%s)" % (path, error)) from None
    if not isinstance(world, dict):
        raise WorldError("%s: a world is a JSON object" % path)
    for name in WORLD_FIELDS:
        if name not in world:
            raise WorldError("%s: missing field \"%s\"" % (path, name))
    for name, required in RECORD_FIELDS.items():
        records = world[name].items() if isinstance(world[name], dict) else enumerate(world[name])
        for key, record in records:
            for field_name in required:
                if not isinstance(record, dict) or field_name not in record:
                    raise WorldError("%s: %s[%s] is missing field \"%s\"" % (path, name, key, field_name))
    for accid in world["players"]:
        if not accid.isdigit():
            raise WorldError("%s: players are keyed by their Accid, not \"%s\"" % (path, accid))
    return world


class ServerClock:
    """The server time the double reports, in seconds: the machine's, offset, at a rate, or fixed."""

    def __init__(self):
        self.fixed, self.offset, self.rate = None, 0.0, 1.0
        self.origin_wall, self.origin = time.time(), time.monotonic()

    def now(self):
        if self.fixed is not None:
            return int(self.fixed)
        return int(self.origin_wall + (time.monotonic() - self.origin) * self.rate + self.offset)


class GameWorld:
    """The world the double serves and its answers to the requests of the message tables."""

    def __init__(self, path, ports):
        self.lock = threading.Lock()
        self.world = read_world(path)
        self.ports = ports
        self.clock = ServerClock()
        # A world's "clock": {"fixed": t} starts the double at a set time (a script's shots then read
        # the same countdowns on every run); its "at" rules change it at given requests.
        if "fixed" in self.world.get("clock", {}):
            self.clock.fixed = self.world["clock"]["fixed"]
        # The logins the pushes were sent after: None for the world's first, an account for its own.
        self.pushes_sent = set()
        # Requests answered (not refused) so far by name, for the clock's "at" rules.
        self.requests_seen = {}
        # The prize wheels' and the dice board's generators, each seeded from the world at its first draw.
        self.wheel_draws = {}
        # Requests received so far by name, for the world's "silent" rule.
        self.requests_heard = {}
        # The team rooms' players' connections (accid: (server, socket), the latest sign-in's) and the
        # players in the hall.
        self.room_clients = {}
        self.hall = set()
        # Held through a room request's change and every frame it sends (room_ordered).
        self.room_order = threading.Lock()
        # The PvP players' connections (accid: (server, socket), the latest sign-in's), the relay's
        # order of sends and the test's steering of it (pvp_command).
        self.pvp_clients = {}
        # The camp battle's members' connections (accid: (server, socket), the latest entry's).
        self.camp_clients = {}
        # Room and fight frames a player's connection closed before it could take them (accid:
        # [(id, body)]), sent after its next login answer (send_to_player).
        self.undelivered = {}
        self.pvp_order = threading.Lock()
        self.pvp_steer = {"hold": False, "held": [], "drop": 0, "delay": 0.0}
        self.pvp_steer.update({key: value for key, value in self.world.get("pvp", {}).get("steer", {}).items()
                               if key in ("drop", "delay")})
        self.silent = False
        # The world's "chatter" has begun (start_chatter).
        self.chatter_started = False
        # Suggested names handed out so far.
        self.names_given = 0

    def message(self, name, fields):
        kind = CLASSES["Msg." + name]
        return json_format.ParseDict(fields, kind(), ignore_unknown_fields=False).SerializeToString()

    def answers(self, server, msg_id, body, fault):
        """The answer frames for one request; faulted requests get none."""
        if fault:
            return []
        request = message_of(msg_id)
        request = request.FromString(body or b"") if request is not None else None
        if server.name == "GATE":
            if msg_id == SERVER_LIST:
                return [(SERVER_LIST, self.server_list())]
            return self.fault(server, msg_id, "id %d is not the gate's: the client asks GAME for it" % msg_id)
        if msg_id == HEARTBEAT:
            # Echoed while the server answers at all: the client takes a game server that sends
            # nothing for a few heartbeats as lost, and an idle player gets no other frame.
            return [] if self.silent else [(HEARTBEAT, b"")]
        if msg_id == SERVER_LIST:
            return self.fault(server, msg_id, "the server list is the gate's")
        if msg_id == LOGIN:
            answer = [(LOGIN, self.login(server, request))]
            if "accid" not in server.session:
                return answer
            return answer + self.kept_for(server.session["accid"]) + self.after_login(server.session["accid"])
        if "accid" not in server.session:
            return self.fault(server, msg_id, "request before the login")
        if self.falls_silent(msg_id):
            return []
        if self.hangs_up(msg_id):
            return [(HANG_UP, b"")]
        handler = EXCHANGES.get(msg_id)
        frames = handler(self, server, request) if handler is not None else []
        with server.accepted:
            refused = bool(server.connection.request.get("refused"))
        return frames + self.clock_turns(server, msg_id) if frames and not refused else frames

    def clock_turns(self, server, msg_id):
        """A world's clock "at" rules: {"request": "ID_CmdEmail", "count": n, "fixed": t} sets the
        clock to t once the n-th answered request of that name (the first by default) is answered,
        and tells the client the new time unasked after that answer, so a script reaches a set time
        with no waiting; {"request": ..., "day": true} moves to the next day instead (next_day)."""
        name = NAMES.get(msg_id, "")
        with self.lock:
            turns = self.world.get("clock", {}).get("at", [])
            seen = self.requests_seen[name] = self.requests_seen.get(name, 0) + 1
            due = [turn for turn in turns if turn.get("request") == name and int(turn.get("count", 1)) == seen]
        if not due:
            return []
        if due[-1].get("day"):
            self.next_day()
            return self.new_day_frames(server.session["accid"])
        self.clock.fixed = due[-1]["fixed"]
        return answer_server_time(self, None, None)

    def next_day(self):
        """Midnight on the double: the clock a day on (a fixed one by a day, a running one by its
        offset) and every player's signed-today bits cleared (MonSign's 31, Sign's 7), so each
        sign-in may be made again."""
        with self.lock:
            if self.clock.fixed is not None:
                self.clock.fixed += SECONDS_A_DAY
            else:
                self.clock.offset += SECONDS_A_DAY
            for player in self.world["players"].values():
                for field, today in (("MonSign", MON_SIGNED_TODAY), ("Sign", SIGNED_TODAY)):
                    if field in player:
                        player[field] &= ~today

    def new_day_frames(self, accid):
        """What a client signed in to accid is told of a new day: the server time and its player's
        sign-in bits."""
        with self.lock:
            player = self.world["players"].get(str(accid)) or {}
            change = {field: player[field] for field in ("MonSign", "Sign") if field in player}
        frames = answer_server_time(self, None, None)
        return frames + [(33, self.message("PlayerChange", change))] if change else frames

    def falls_silent(self, msg_id):
        """A world's "silent": {"request": "ID_CmdEmail", "count": n} rule: from the n-th request of
        that name on (the first by default) the double answers nothing more, as a server that stopped
        answering, while it still reads and logs every request."""
        name = NAMES.get(msg_id, "")
        with self.lock:
            rule = self.world.get("silent")
            heard = self.requests_heard[name] = self.requests_heard.get(name, 0) + 1
            if rule is not None and rule.get("request") == name and heard >= int(rule.get("count", 1)):
                self.silent = True
            return self.silent

    def hangs_up(self, msg_id):
        """A world's "hang_up": {"request": "ID_EquiptIntensify", "count": n} rule: the n-th request of
        that name (the first by default, counted as falls_silent counts) is logged and not answered,
        and its connection closed, as a server that dropped the player mid-request; the request sent
        again after the client's relogin is answered."""
        name = NAMES.get(msg_id, "")
        with self.lock:
            rule = self.world.get("hang_up")
            return (rule is not None and rule.get("request") == name and
                    self.requests_heard.get(name, 0) == int(rule.get("count", 1)))

    def fault(self, server, msg_id, text):
        with server.accepted:
            server.connection.request["fault"] = text
        return []

    def server_list(self):
        with self.lock:
            servers = [dict(entry) for entry in self.world["servers"]]
        for index, entry in enumerate(servers):
            entry.setdefault("Ip", "127.0.0.1")
            if index == 0:
                entry["Port"] = self.ports["GAME"]
        return self.message("ServerList", {"Servers": servers})

    def login(self, server, request):
        with self.lock:
            account = self.world["accounts"].get(request.Uid)
        if account is None:
            return self.message("Login", {"Result": 1})
        server.session["accid"] = account["Accid"]
        with self.lock:
            # A player signed in again (a reconnection) hears its room and its fight on the new
            # connection: the old one is gone, and what was sent there would be lost.
            for clients in (self.room_clients, self.pvp_clients, self.camp_clients):
                if account["Accid"] in clients:
                    clients[account["Accid"]] = (server, server.connection.client)
        return self.message("Login", {"Result": 0, "Accid": account["Accid"]})

    def kept_for(self, accid):
        """The frames kept for the player while it had no connection, in order, now its to take."""
        with self.lock:
            return self.undelivered.pop(accid, [])

    def after_login(self, accid):
        """The world's "pushes", sent unasked right after the first successful login, in order. Each is
        {"id", "from": a dotted path in the world, "set": fields, "add": record, "pick": key, "wrap":
        name}: "set" changes the record at the path and "add" appends a record to the list there, as
        the server's own change would, before the push is made; the body is the record's message
        fields (a list's records, the added one, or what the record holds under "pick"), under "wrap"
        as a list when it names the message's list field. A push whose path holds "{accid}" goes to
        each account after its own first login, with its Accid there ("players.{accid}.bag")."""
        with self.lock:
            answers = []
            # Once each: a relogin must not apply the changes again.
            first, own = None not in self.pushes_sent, accid not in self.pushes_sent
            self.pushes_sent.update({None, accid})
            for push in self.world.get("pushes", []):
                per_account = "{accid}" in push["from"]
                if not (own if per_account else first):
                    continue
                if per_account:
                    push = dict(push, **{"from": push["from"].replace("{accid}", str(accid))})
                try:
                    answers.append(self.pushed(push))
                except (KeyError, ValueError, IndexError, TypeError, AttributeError, json_format.ParseError) as error:
                    print("game_server: push %r not sent: %s: %s" % (push, type(error).__name__, error), file=sys.stderr,
                          flush=True)
            # The hero road's record, at every login of a player who has one: the client never asks for it.
            player = self.world["players"].get(str(accid))
            if player is not None and "heroRoad" in player:
                answers.append(road_record(self, player_road(self, player)))
            return answers

    def pushed(self, push):
        """One push's answer frame, the world changed first; the lock is held."""
        target = get_path(self.world, push["from"])
        if "set" in push:
            target.update(push["set"])
        if "add" in push:
            target.append(dict(push["add"]))
            target = target[-1]
        if "pick" in push:
            target = target[push["pick"]]
        records = [message_fields(entry) for entry in target] if isinstance(target, list) else [message_fields(target)]
        if "wrap" in push:
            fields = {push["wrap"]: records} if records else {}
        else:
            fields = records[0]
        return push["id"], self.message(NAMES[push["id"]][3:], fields)

    def player(self, server):
        return self.world["players"].get(str(server.session["accid"]))

    def account_of(self, server):
        """The signed-in account's record."""
        return next((account for account in self.world["accounts"].values() if account["Accid"] == server.session["accid"]), {})


def answer_server_time(world, server, request):
    return [(6, world.message("MsgServerTime", {"Servertime": world.clock.now(), "StartTime": int(world.clock.origin_wall)}))]


def answer_player_data(world, server, request):
    with world.lock:
        if world.player(server) is None and world.account_of(server).get("new"):
            # An account without a player: the creation answer's Flag 1 sends the login to the story.
            return [(9, world.message("CreatePlayer", {"Flag": 1}))]
        player = world.player(server) or {}
        fields = message_fields(player)
        guides = list(player["guides"]) if "guides" in player else None
    fields["Accid"] = server.session["accid"]
    frames = [(8, world.message("PlayerData", fields))]
    # A player with tutorial steps in the world is told which are still pending.
    if guides is not None:
        frames.append((136, world.message("Guide", {"Guides": guides})))
    return frames


# The tutorial's guide ids in use, in order (3005 to 3007, 3014, 3016 and 3033 are no steps).
GUIDE_IDS = [step for step in range(3001, 3036) if step not in (3005, 3006, 3007, 3014, 3016, 3033)]
# The steps whose taught action is a request of its own, finished by the server after its answer
# (the client reports only 3001, 3029, 3030 and 3032 itself): the altar's common and gold draws, a
# hero put into a team slot, the first won section battle, an evolution, a strengthening, a jewel
# inlaid, an accepted arena challenge, a task's reward, a hero compounded from its souls, a rune
# put into battle, an activity dungeon entered, a team room's start, a chapter's star box, a
# sweep, a refine line opened (the first, then the second) and a refine, an item compounded, the
# month's sign-in and the advance of either guided hero.
COMMON_DRAW_STEP, GOLD_DRAW_STEP, TEAM_SLOT_STEP, FIRST_BATTLE_STEP, EVOLUTION_STEP = 3002, 3003, 3004, 3008, 3009
STRENGTHENING_STEP, INLAY_STEP, ARENA_STEP, TASK_STEP, HERO_COMPOUND_STEP = 3010, 3011, 3012, 3013, 3017
RUNE_STEP, ACTIVITY_DUNGEON_STEP, TEAM_ROOM_STEP, STAR_BOX_STEP, SWEEP_STEP = 3018, 3019, 3020, 3022, 3024
REFINE_STEP, OPEN_LINE_STEPS, ITEM_COMPOUND_STEP, SIGN_IN_STEP = 3025, (3026, 3027), 3028, 3031
ADVANCE_STEPS = {203602: 3034, 203603: 3035}


def finish_taught_step(world, player, step):
    """The FinishGuide the server announces after the action that a pending step teaches (the lock
    is held): the step leaves the player's pending "guides"; nothing when it is not pending."""
    pending = player.get("guides", []) if player is not None else []
    if step not in pending:
        return []
    pending.remove(step)
    return [(FINISH_GUIDE, world.message("FinishGuide", {"Id": step}))]


def answer_finish_guide(world, server, request):
    """A finished step leaves the player's pending "guides"; the answer names the id either way, as
    the server's does: the client drops a pending id and only logs one that is not. A step the
    world's "guide_heroes" names (by id) gives its hero first, while the step is still pending on
    the client: finishing 3001 is how the first hero arrives (into its team slot, as a draw's)."""
    frames = []
    with world.lock:
        player = world.player(server)
        pending = player.setdefault("guides", []) if player is not None else []
        if request.Id in pending:
            pending.remove(request.Id)
            given = world.world.get("guide_heroes", {}).get(str(request.Id))
            if given is not None:
                hero = dict(given, PlayerId=server.session["accid"])
                player.setdefault("heroes", []).append(hero)
                frames.append((26, world.message("Hero", message_fields(hero))))
                frames += join_team_on_arrival(world, player, hero["Cid"])
    return frames + [(FINISH_GUIDE, world.message("FinishGuide", {"Id": request.Id}))]


def answer_rand_name(world, server, request):
    """The world's "suggested_names" in turn (again from the first after the last)."""
    with world.lock:
        names = world.world.get("suggested_names") or ["Wanderer"]
        world.names_given += 1
        name = names[(world.names_given - 1) % len(names)]
    return [(19, world.message("GetRandName", {"Name": name}))]


def answer_create_player(world, server, request):
    """Flag 2 for a name of the world's "taken_names", 3 for an empty or over-long name or an account
    that has a player already (logged as refused); else Flag 1, the player made from the world's
    "new_player" record with the name and camp, and its data as the main city reads it."""
    with world.lock:
        name, accid = request.Name, server.session["accid"]
        if name in world.world.get("taken_names", []):
            flag, reason = 2, "the name %s is taken" % name
        elif not name.strip() or len(name.encode("utf-16-le")) // 2 > 7:
            flag, reason = 3, "a name of %d characters" % (len(name.encode("utf-16-le")) // 2)
        elif world.player(server) is not None:
            flag, reason = 3, "account %d has a player" % accid
        else:
            flag, reason = 1, ""
            player = dict(world.world.get("new_player", {}), Nickname=name, Faction=request.Faction)
            world.world["players"][str(accid)] = player
            world.account_of(server).pop("new", None)
            fields = dict(message_fields(player), Accid=accid)
    if reason:
        refuse(server, reason)
        return [(9, world.message("CreatePlayer", {"Flag": flag}))]
    return [(9, world.message("CreatePlayer", {"Flag": 1})), (8, world.message("PlayerData", fields))]


def refuse(server, reason):
    """A request the server turns down as a real one would: logged with the reason, the world unchanged."""
    with server.accepted:
        server.connection.request["refused"] = reason
    return []


def friend_of(world, server, accid):
    """A player as the friend feature shows it (Msg.Friend), or None; online when signed in here or
    when the world says "online": true (a player's online-time prize record shares the key)."""
    player = world.world["players"].get(str(accid))
    if player is None:
        return None
    online = player.get("online") is True or server.signed_in(int(accid))
    return {"Fid": int(accid), "Fname": player["Nickname"], "Lv": player.get("Lv", 0),
            "Fight": player.get("FightCapability", 0), "State": 1 if online else 0}


def friend_lists(player):
    lists = player.setdefault("friends", {})
    for name in ("Myfriends", "Reqfriends", "Banfriends"):
        lists.setdefault(name, [])
    return lists


def holds(entries, fid):
    return next((entry for entry in entries if entry.get("Fid") == fid), None)


def answer_add_hero(world, server, request):
    """A hero the player lacks joins whole; one the player has steps up a quality, which the
    answer carries alone beside its Cid."""
    with world.lock:
        heroes = world.player(server).setdefault("heroes", [])
        known = next((hero for hero in heroes if hero.get("Cid") == request.Id), None)
        if known is None:
            hero = {"Cid": request.Id, "ActorId": request.Id, "PlayerId": server.session["accid"], "Lv": 1,
                    "Quality": 1, "Exp": 0}
            heroes.append(hero)
            return [(26, world.message("Hero", hero))]
        known["Quality"] = known.get("Quality", 1) + 1
        return [(26, world.message("Hero", {"Cid": known["Cid"], "Quality": known["Quality"]}))]


ALTAR_PRICES = {1: 88, 2: 288}


def answer_altar_reward(world, server, request):
    """A draw at the altar: the common chest's (Type 1) free while its state is 1 with free draws
    left, the gold chest's (2) free while its state is 1, else paid in gold; its entry is the next of
    the player's "altar_draws" for that chest. A new hero (Prob 1) the player lacks joins whole (at
    level 1, with the fields of the entry's own "hero", such as its FightCapability) and comes first
    (26), into its team slot if the player's "joins_team" has one left (join_team_on_arrival), then the altar record (62) and the draw (63); a draw not free without the gold, or none
    seeded, is refused."""
    with world.lock:
        player = world.player(server)
        altar = player.setdefault("altar", {}) if player is not None else {}
        draws = (player or {}).get("altar_draws", {}).get(str(request.Type), [])
        free = request.Pay == 1
        if request.Type not in ALTAR_PRICES or not draws:
            return refuse(server, "no altar draw of kind %d" % request.Type)
        if free and request.Type == 1 and not (altar.get("NormalState") == 1 and altar.get("FreeNum", 0) > 0):
            return refuse(server, "no free common draw")
        if free and request.Type == 2 and altar.get("HighState") != 1:
            return refuse(server, "no free gold draw")
        if not free and player.get("Gold", 0) < ALTAR_PRICES[request.Type]:
            return refuse(server, "%d gold short of a draw" % ALTAR_PRICES[request.Type])
        if free and request.Type == 1:
            altar["FreeNum"] -= 1
        elif free:
            altar["HighState"] = 2
        else:
            player["Gold"] -= ALTAR_PRICES[request.Type]
        if request.Type == 2:
            altar["Num"] = altar.get("Num", 0) + 1
        entry = draws.pop(0)
        frames = []
        heroes = player.setdefault("heroes", [])
        if entry.get("Prob") == 1 and not any(hero.get("Cid") == entry["Id"] for hero in heroes):
            hero = {"Cid": entry["Id"], "ActorId": entry["Id"], "PlayerId": server.session["accid"], "Lv": 1, "Quality": 1, "Exp": 0}
            hero.update(entry.get("hero", {}))
            heroes.append(hero)
            frames.append((26, world.message("Hero", hero)))
            frames += join_team_on_arrival(world, player, hero["Cid"])
        if not free:
            frames.append((8, world.message("PlayerData", {"Gold": player["Gold"]})))
        frames.append((62, world.message("Altar", message_fields(altar))))
        frames.append((63, world.message("AltarReward", {"Type": request.Type, "Pay": request.Pay, "Items": [message_fields(entry)]})))
        return frames + finish_taught_step(world, player, COMMON_DRAW_STEP if request.Type == 1 else GOLD_DRAW_STEP)


def answer_search_friend(world, server, request):
    with world.lock:
        found = [friend_of(world, server, accid) for accid, player in world.world["players"].items()
                 if request.Sname and request.Sname in player["Nickname"] and int(accid) != server.session["accid"]]
    answer = {"Sname": request.Sname}
    if found:
        answer["Sfriend"] = found
    return [(103, world.message("SearchFriend", answer))]


def answer_req_friend(world, server, request):
    """Result 0 asked, 1 asked already, 2 friends already, 3 blocked by them, 4 no such player."""
    me = server.session["accid"]
    with world.lock:
        target = world.world["players"].get(str(request.Fid))
        mine = friend_lists(world.player(server))
        if target is None or request.Fid == me:
            result = 4
        elif holds(mine["Myfriends"], request.Fid):
            result = 2
        elif holds(friend_lists(target)["Banfriends"], me):
            result = 3
        elif holds(friend_lists(target)["Reqfriends"], me):
            result = 1
        else:
            friend_lists(target)["Reqfriends"].append(friend_of(world, server, me))
            result = 0
        asker = friend_of(world, server, me)
    if result == 0:
        # The asked player, when signed in, sees the request arrive.
        server.fan_out(104, world.message("ReqFriend", {"Rfriend": asker}), lambda session: session.get("accid") == request.Fid)
    return [(104, world.message("ReqFriend", {"Result": result}))]


def answer_add_friend(world, server, request):
    """Flag 1 accepts a waiting request (both become friends), any other refuses it."""
    me = server.session["accid"]
    with world.lock:
        mine = friend_lists(world.player(server))
        waiting = holds(mine["Reqfriends"], request.Fid)
        if waiting is None:
            return refuse(server, "no friend request from %d" % request.Fid)
        mine["Reqfriends"].remove(waiting)
        agreed = None
        if request.Flag == 1:
            mine["Myfriends"].append(waiting)
            other = world.world["players"].get(str(request.Fid))
            if other is not None and not holds(friend_lists(other)["Myfriends"], me):
                agreed = friend_of(world, server, me)
                friend_lists(other)["Myfriends"].append(agreed)
    if agreed is not None:
        # The asker, when signed in, gets the new friend.
        server.fan_out(105, world.message("AddFriend", {"Flag": 1, "Rfriend": agreed}),
                       lambda session: session.get("accid") == request.Fid)
    return [(105, world.message("AddFriend", {"Fid": request.Fid, "Flag": request.Flag}))]


def answer_ban_friend(world, server, request):
    """Flag 1 blocks (and ends a friendship), 2 unblocks."""
    with world.lock:
        mine = friend_lists(world.player(server))
        other = friend_of(world, server, request.Fid)
        if other is None:
            return refuse(server, "no player %d" % request.Fid)
        if request.Flag == 1:
            mine["Myfriends"] = [entry for entry in mine["Myfriends"] if entry.get("Fid") != request.Fid]
            if not holds(mine["Banfriends"], request.Fid):
                mine["Banfriends"].append(other)
        elif request.Flag == 2:
            mine["Banfriends"] = [entry for entry in mine["Banfriends"] if entry.get("Fid") != request.Fid]
        else:
            return refuse(server, "BanFriend Flag is 1 or 2")
    return [(106, world.message("BanFriend", {"Fid": request.Fid, "Flag": request.Flag, "Rfriend": other}))]


def answer_del_friend(world, server, request):
    """A friend deleted on both sides; a player not on the list is refused."""
    me = server.session["accid"]
    with world.lock:
        mine = friend_lists(world.player(server))
        if holds(mine["Myfriends"], request.Id) is None:
            return refuse(server, "%d is not a friend" % request.Id)
        mine["Myfriends"] = [entry for entry in mine["Myfriends"] if entry.get("Fid") != request.Id]
        other = world.world["players"].get(str(request.Id))
        if other is not None:
            theirs = friend_lists(other)
            theirs["Myfriends"] = [entry for entry in theirs["Myfriends"] if entry.get("Fid") != me]
    # The other player, when signed in, loses the friend too.
    server.fan_out(108, world.message("DelFriend", {"Id": me}), lambda session: session.get("accid") == request.Id)
    return [(108, world.message("DelFriend", {"Id": request.Id}))]


def answer_change_head(world, server, request):
    """The head the player picked becomes the player's HeadIcon (the sign-in's player data and others'
    look-ups show it); the answer names it. Head 0, which stands for the default, is refused."""
    if request.Id == 0:
        return refuse(server, "no head 0")
    with world.lock:
        world.player(server)["HeadIcon"] = request.Id
    return [(28, world.message("ChangeHead", {"Id": request.Id}))]


def answer_lookup_info(world, server, request):
    """Another player's record and team (Msg.LookUpInfo): the heroes of the team's slots, the
    captain marked; an unknown player is refused."""
    with world.lock:
        player = world.world["players"].get(str(request.Id))
        if player is None:
            return refuse(server, "no player %d" % request.Id)
        vip = player.get("Vip", 0)
        info = {"PlayerId": request.Id, "Name": player["Nickname"], "Lv": player.get("Lv", 0),
                "HeadIcon": player.get("HeadIcon", 0), "Camp": player.get("Faction", 0),
                "FightScore": player.get("FightCapability", 0), "Vip": vip.get("Lv", 0) if isinstance(vip, dict) else vip}
        heroes = {hero.get("Cid"): hero for hero in player.get("heroes", [])}
        team = [member for member in player.get("team", []) if member.get("HeroId")]
        shown = [{"Id": member["HeroId"], "HeroId": heroes.get(member["HeroId"], {}).get("ActorId", member["HeroId"]),
                  "Lv": heroes.get(member["HeroId"], {}).get("Lv", 0), "Leader": member.get("Leader", 0)}
                 for member in team]
    return [(107, world.message("LookUpInfo", {"Id": request.Id, "Info": info, "Heros": shown}))]


# The growth fund: bought from this VIP level, its flag Growup's bit 15; row id's claim is bit id - 1.
GROW_UP_VIP, GROW_UP_BOUGHT = 3, 1 << 15


def answer_buy_grow_up(world, server, request):
    """The growth fund bought once, from VIP level 3, for the world's "growUp" price in gold: the new
    Growup and gold in one player change; a VIP too low, a second purchase or too little gold refused."""
    with world.lock:
        player = world.player(server)
        fund = player.get("growUp", {})
        price = fund.get("price", 0)
        if player.get("Vip", {}).get("Lv", 0) < GROW_UP_VIP:
            return refuse(server, "the growth fund needs VIP %d" % GROW_UP_VIP)
        if player.get("Growup", 0) & GROW_UP_BOUGHT:
            return refuse(server, "the growth fund is bought already")
        if player.get("Gold", 0) < price:
            return refuse(server, "%d gold, the growth fund costs %d" % (player.get("Gold", 0), price))
        player["Gold"] = player.get("Gold", 0) - price
        player["Growup"] = player.get("Growup", 0) | GROW_UP_BOUGHT
        return [(33, world.message("PlayerChange", {"Gold": player["Gold"], "Growup": player["Growup"]}))]


def answer_get_grow_up_prize(world, server, request):
    """A growth fund row (the world's "growUp" "rows": id -> {"lv", prize}) claimed once the fund is
    bought and the player has the row's level: its bit set and its prize paid in one player change;
    any other claim is refused."""
    with world.lock:
        player = world.player(server)
        row = player.get("growUp", {}).get("rows", {}).get(str(request.Id))
        growup = player.get("Growup", 0)
        bit = 1 << ((request.Id - 1) % 32) if request.Id >= 1 else 0
        if not growup & GROW_UP_BOUGHT:
            return refuse(server, "the growth fund is not bought")
        if row is None or not bit or bit == GROW_UP_BOUGHT:
            return refuse(server, "no growth fund row %d" % request.Id)
        if player.get("Lv", 0) < row.get("lv", 0):
            return refuse(server, "growth fund row %d needs level %d" % (request.Id, row.get("lv", 0)))
        if growup & bit:
            return refuse(server, "growth fund row %d is claimed already" % request.Id)
        player["Growup"] = growup | bit
        return [(33, world.message("PlayerChange", dict(pay_prize(player, row), Growup=player["Growup"])))]


# A world line's price once the free lines are used up.
WORLD_LINE_GOLD = 20


def answer_chat(world, server, request):
    """A chat line, fanned out as the server would: a world line (Type 1) to every signed-in player,
    free while the sender's TalkNum lasts and then 20 gold (the change answered as PlayerChange); a
    private line (3) to the player named Tname and back to its sender, unless that player blocked the
    sender. An empty text, an unknown target, too little gold and the channels players do not write
    are refused."""
    sender = server.session["accid"]
    with world.lock:
        player = world.player(server) or {}
        if not request.Content:
            return refuse(server, "an empty chat line")
        line = {"Type": request.Type, "Name": player.get("Nickname", ""), "Id": player.get("PlayerId", sender),
                "Lv": player.get("Lv", 0), "Vip": player.get("Vip", 0), "Camp": player.get("Faction", 0),
                "Content": request.Content}
        change = None
        if request.Type == 1:
            if player.get("TalkNum", 0) > 0:
                player["TalkNum"] -= 1
                change = {"TalkNum": player["TalkNum"]}
            elif player.get("Gold", 0) >= WORLD_LINE_GOLD:
                player["Gold"] -= WORLD_LINE_GOLD
                change = {"Gold": player["Gold"]}
            else:
                return refuse(server, "%d gold, a world line costs %d" % (player.get("Gold", 0), WORLD_LINE_GOLD))
            listens = lambda session: True
        elif request.Type == 3:
            target = next((int(accid) for accid, other in world.world["players"].items()
                           if other.get("Nickname") == request.Tname), None)
            if target is None:
                return refuse(server, "no player named %r" % request.Tname)
            if holds(friend_lists(world.world["players"][str(target)])["Banfriends"], sender):
                return refuse(server, "%s blocked the sender" % request.Tname)
            line.update({"Tname": request.Tname, "Tid": target})
            listens = lambda session: session.get("accid") == target
        else:
            return refuse(server, "players do not write to channel %d" % request.Type)
    body = world.message("Chat", line)
    server.fan_out(82, body, listens)
    if request.Type == 1:
        start_chatter(world, server)
    answers = [(82, body)]
    if change is not None:
        answers.append((33, world.message("PlayerChange", change)))
    return answers


def start_chatter(world, server):
    """A world's "chatter" {"lines": n, "per_second": r, "from": {"Name", "Id", "Lv", "Camp"}}: the
    first world line a player writes sets the server's other players talking, n world lines from
    that sender ("chatter 1" to "chatter n", the last ending in the face {1}, which a script can
    wait for), to every signed-in player in order, r a second, from a thread of its own."""
    with world.lock:
        chatter = world.world.get("chatter")
        if chatter is None or world.chatter_started:
            return
        world.chatter_started = True
        count, rate = int(chatter["lines"]), float(chatter["per_second"])
        sender = dict(chatter.get("from", {}), Type=1)

    def talk():
        start = time.monotonic()
        for number in range(1, count + 1):
            wait = start + (number - 1) / rate - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            content = "chatter %d%s" % (number, "{1}" if number == count else "")
            server.fan_out(82, world.message("Chat", dict(sender, Content=content)), lambda session: True)

    threading.Thread(target=talk, daemon=True).start()


def answer_rank_datas(world, server, request):
    """Type 1 to 3 the hall-of-fame boards, 4 the hero road; any other an empty ranking."""
    with world.lock:
        rank = world.world.get("ranks", {}).get(str(request.Type), []) if 1 <= request.Type <= 4 else []
    answer = {"Type": request.Type}
    if rank:
        answer["Rank"] = rank
    return [(113, world.message("RankDatas", answer))]


def answer_glory_datas(world, server, request):
    with world.lock:
        shows = world.world.get("glories", [])
    return [(112, world.message("GloryDatas", {"Shows": shows} if shows else {}))]


def replay_accepts(world, server, result):
    """The server's replay of a PvP battle: its relayed records decide it (answer_pvp_sync)."""
    return True


BATTLE_TOOL = None  # GameBattleTool, for the check of a reported battle (--battle-tool)
ANSWER_DELAY = 0.0  # seconds every answer waits before it is written (--answer-delay), to show late answers
BATTLE_CHECK_SECONDS = 60


def note(server, key, value):
    """A field of the request's log line besides its body ("battle", "checked", "ended", "repeat")."""
    with server.accepted:
        server.connection.request[key] = value


def check_battle(battle, records, result, score, end):
    """GameBattleTool verify over the battle data file and the client's report: (accepted, its line)."""
    if BATTLE_TOOL is None or not os.path.exists(BATTLE_TOOL):
        return False, "no battle tool to check the battle with (--battle-tool)"
    report = {"records": records, "Result": result, "Score": score}
    if end is not None:
        report["Enddata"] = end
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as file:
        json.dump(report, file)
    try:
        # A tool of the sanitized build ends with the engine up, whose holdings at exit are no leak of
        # the battle's: a leak check would turn a verdict's exit code into a failure (the tests run
        # with the check on, which outranks the tool's own default).
        options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
        run = subprocess.run([BATTLE_TOOL, "verify", world_path(battle), file.name], capture_output=True, text=True,
                             timeout=BATTLE_CHECK_SECONDS, env=dict(os.environ, ASAN_OPTIONS=options))
    except subprocess.TimeoutExpired:
        return False, "the battle tool took over %d s" % BATTLE_CHECK_SECONDS
    finally:
        os.unlink(file.name)
    verdict = next((line for line in run.stdout.splitlines() if line.startswith(("verified: ", "refused: "))), None)
    if verdict is None:
        return False, "the battle tool gave no verdict: %s" % (run.stderr.strip().splitlines() or ["exit %d" % run.returncode])[-1]
    return run.returncode == 0 and verdict.startswith("verified: "), verdict


def answer_camp_fight_result(world, server, request):
    """Type 1 arena, 2 friend duel, 3 camp battle, 4 team room; Result 1 won, 2 lost. A PvP match's
    result must be the one the relayed battle ended with."""
    if request.Type not in (1, 2, 3, 4) or request.Result not in (1, 2):
        return refuse(server, "PkFightResult Type is 1 to 4 and Result 1 or 2")
    if not replay_accepts(world, server, request):
        return refuse(server, "the replay disagrees")
    accid = server.session["accid"]
    with world.lock:
        fight = pvp_fight_of(world, accid) if request.Type in (1, 4) else None
        if fight is not None and ("Room" in fight) == (request.Type == 4):
            if "Side" not in fight:
                return refuse(server, "the PvP fight has not ended")
            if (request.Result == 1) != (fight["Sides"][str(accid)] == fight["Side"]):
                if "Winner" in fight:
                    return refuse(server, "the PvP fight ended with player %d's win" % fight["Winner"])
                return refuse(server, "the team fight ended with side %d's win" % fight["Side"])
            fight.setdefault("Results", {})[str(accid)] = request.Result
        items = world.world.get("camp_fight_prizes", []) if request.Result == 1 else []
    answer = {"Type": request.Type, "Result": request.Result}
    if items:
        answer["Items"] = items
    return [(147, world.message("PkFightResult", answer))]


def answer_liveness_prize(world, server, request):
    """A tier (Score 20 to 100 in steps of 20) reached and not claimed yet: its bit is set and the
    new Prize pushed alone; anything else is refused (the client reads no answer under 200)."""
    with world.lock:
        liveness = world.player(server).setdefault("liveness", {"Score": 0, "Prize": 0})
        tier = request.Score // 20
        if request.Score % 20 != 0 or not 1 <= tier <= 5:
            return refuse(server, "no liveness tier at %d points" % request.Score)
        if liveness.get("Score", 0) < request.Score:
            return refuse(server, "liveness tier %d not reached" % tier)
        if liveness.get("Prize", 0) & (1 << (tier - 1)):
            return refuse(server, "liveness tier %d claimed already" % tier)
        liveness["Prize"] = liveness.get("Prize", 0) | (1 << (tier - 1))
        return [(202, world.message("Liveness", {"Prize": liveness["Prize"]}))]


def answer_online_prize(world, server, request):
    """The ready step (State 1, or its Time reached on the double's clock) is collected and the
    next one starts its wait (600 s); a step not ready, or none left (Id 11), is refused and the
    state answered unchanged."""
    with world.lock:
        online = world.player(server).setdefault("online", {"Id": 1, "State": 0, "Time": 0})
        ready = online.get("State") == 1 or online.get("Time", 0) <= world.clock.now()
        if ready and online.get("Id", 1) < 11:
            online["Id"] = online.get("Id", 1) + 1
            online["State"] = 0
            online["Time"] = world.clock.now() + 600
        else:
            refuse(server, "no online prize step ready")
        return [(203, world.message("OnLinePrize", dict(online)))]


MON_SIGNED_TODAY = 1 << 31


def answer_mon_sign_prize(world, server, request):
    """Today's sign-in of the month: the next day of the run (the lowest clear bit of 0 to 30) and
    bit 31 (signed today) are set and the player's change carries the new MonSign; a second
    sign-in the same day, or a month signed through, is refused (no answer is read)."""
    with world.lock:
        player = world.player(server)
        sign = player.get("MonSign", 0)
        if sign & MON_SIGNED_TODAY:
            return refuse(server, "signed in today already")
        day = next((bit for bit in range(31) if not sign & (1 << bit)), None)
        if day is None:
            return refuse(server, "every day of the month is signed")
        player["MonSign"] = sign | (1 << day) | MON_SIGNED_TODAY
        return [(33, world.message("PlayerChange", {"MonSign": player["MonSign"]}))] + finish_taught_step(world, player, SIGN_IN_STEP)


SIGNED_TODAY = 1 << 7


def answer_sign_prize(world, server, request):
    """Today's seven-day sign-in: the first of the seven days not signed (bit d - 1 of Sign) and
    bit 7 (signed today) are set and the player's change carries the new Sign; a second sign-in the
    same day, or all seven signed, is refused with the sign-in's Result 2 (not enough attempts)."""
    with world.lock:
        player = world.player(server)
        sign = player.get("Sign", 0)
        day = next((bit for bit in range(7) if not sign & (1 << bit)), None)
        if sign & SIGNED_TODAY or day is None:
            refuse(server, "seven-day sign-in made today already" if sign & SIGNED_TODAY else "all seven days are signed")
            return [(77, world.message("SignPrize", {"Result": 2}))]
        player["Sign"] = sign | (1 << day) | SIGNED_TODAY
        return [(33, world.message("PlayerChange", {"Sign": player["Sign"]}))]


def spin_wheel(world, server, wheel, currency, cost):
    """One spin of a prize wheel: cost of the currency paid and a prize drawn from the world's
    wheel record {"prizes": ids, "seed": n} by a generator of that seed, so a script's spins draw
    the same prizes on every run; each draw is kept in the player's "<wheel>_draws". Returns the
    player's change and the prize, or None (refused) when the player has less than a spin costs.
    The lock is held."""
    player = world.player(server)
    if player.get(currency, 0) < cost:
        refuse(server, "%d %s, a spin costs %d" % (player.get(currency, 0), currency.lower(), cost))
        return None
    if wheel not in world.wheel_draws:
        world.wheel_draws[wheel] = random.Random(world.world.get(wheel, {}).get("seed", 1))
    prize = world.wheel_draws[wheel].choice(world.world.get(wheel, {}).get("prizes", list(range(1, 9))))
    player[currency] -= cost
    player.setdefault(wheel + "_draws", []).append(prize)
    return (33, world.message("PlayerChange", {currency: player[currency]})), prize


def answer_roulette(world, server, request):
    """The silver wheel: 3,000 silver a spin, its prizes from the world's "roller"."""
    with world.lock:
        spin = spin_wheel(world, server, "roller", "Silver", 3000)
        if spin is None:
            return []
        return [spin[0], (187, world.message("Roulette", {"Id": spin[1]}))]


def answer_gold_roulette(world, server, request):
    """The gold roulette: 50 gold a spin, its prizes from the world's "goldRoller"; the spin counts
    in the activity record's CycleNum, sent as the activity's change."""
    with world.lock:
        spin = spin_wheel(world, server, "goldRoller", "Gold", 50)
        if spin is None:
            return []
        activity = world.player(server).setdefault("activity", {})
        activity["CycleNum"] = activity.get("CycleNum", 0) + 1
        return [spin[0], (211, world.message("ActivityInfo", {"CycleNum": activity["CycleNum"]})),
                (214, world.message("GoldRoulette", {"Id": spin[1]}))]


def answer_get_gold_roulette(world, server, request):
    """The gold roulette's bonus: ten spins of CycleNum used up for it; fewer are refused."""
    with world.lock:
        activity = world.player(server).setdefault("activity", {})
        if activity.get("CycleNum", 0) < 10:
            return refuse(server, "%d of the 10 spins a bonus takes" % activity.get("CycleNum", 0))
        activity["CycleNum"] -= 10
        return [(211, world.message("ActivityInfo", {"CycleNum": activity["CycleNum"]}))]


def answer_activity_info(world, server, request):
    """The player's whole activity record, as the server sends it when asked (the double's own keys left out)."""
    with world.lock:
        activity = world.player(server).setdefault("activity", {})
        return [(211, world.message("ActivityInfo", activity_fields(activity)))]


def activity_fields(activity):
    fields = message_fields(activity)
    for key in ("LoopPrize", "LvPrize", "SerialPrize"):
        if key in fields:
            fields[key] = [message_fields(entry) for entry in fields[key]]
    return fields


def answer_activity_prize(world, server, request):
    """An opening-period top-up row claimed by its kind (Type) and row (Slot), against the goals of
    the world's "opening_goals" {"<kind>": {"<row>": yuan}}: kinds 1 (the total topped up, the
    player's Vip.Rmb) and 2 (today's, DateRmb) once each, their bit (row - 1) set in Addprize or
    DatePrize; kind 3 (looping) each time the total reaches the row's NextRmb, which moves on by a
    hundred for each claim due. A row not reached, claimed already or unknown is refused."""
    with world.lock:
        player = world.player(server)
        activity = player.setdefault("activity", {})
        goal = world.world.get("opening_goals", {}).get(str(request.Type), {}).get(str(request.Slot))
        if goal is None:
            return refuse(server, "no opening-period row %d of kind %d" % (request.Slot, request.Type))
        total = player.get("Vip", {}).get("Rmb", 0)
        if request.Type in (1, 2):
            field = "Addprize" if request.Type == 1 else "DatePrize"
            progress = total if request.Type == 1 else activity.get("DateRmb", 0)
            bit = 1 << ((request.Slot - 1) % 32)
            if activity.get(field, 0) & bit:
                return refuse(server, "opening-period row %d of kind %d claimed already" % (request.Slot, request.Type))
            if progress < goal:
                return refuse(server, "opening-period row %d of kind %d not reached" % (request.Slot, request.Type))
            activity[field] = activity.get(field, 0) | bit
            return [(211, world.message("ActivityInfo", {field: activity[field]}))]
        if request.Type == 3:
            loops = activity.get("LoopPrize", [])
            entry = next((loop for loop in loops if loop.get("Cn") == request.Slot), {"Cn": request.Slot, "NextRmb": goal})
            if total < entry["NextRmb"]:
                return refuse(server, "looping row %d not reached" % request.Slot)
            entry["NextRmb"] += 100 * (int((total - entry["NextRmb"]) // 100) + 1)
            if entry not in loops:
                loops.append(entry)
            activity["LoopPrize"] = loops
            return [(211, world.message("ActivityInfo", {"LoopPrize": [message_fields(loop) for loop in loops]}))]
        return refuse(server, "GetActivityPrize Type is 1, 2 or 3")


def answer_act_con_rank(world, server, request):
    """The spending rank: the world's "consume_rank" list of {"Slot", "PlayerId", "Name", "Gold"}."""
    with world.lock:
        return [(212, world.message("ActConRank", {"Data": world.world.get("consume_rank", [])}))]


def answer_collect_gold(world, server, request):
    """One cornucopia investment: the gold of the next row of the world's "cornucopia" list of
    {"gold", "magnification"} (investment 11 - CollectNum) paid, one of the row's multipliers drawn
    by a generator of the world's "cornucopia_seed", the pay-back (CollectGold) raised by the gold
    times it in percent; answered as the player's change, the activity's counters and the
    multiplier. None left, or too little gold, is refused."""
    with world.lock:
        player = world.player(server)
        activity = player.setdefault("activity", {})
        left = activity.get("CollectNum", 10)
        rows = world.world.get("cornucopia", [])
        number = 11 - left
        if left == 0 or number > len(rows):
            return refuse(server, "no cornucopia investment left")
        row = rows[number - 1]
        if player.get("Gold", 0) < row["gold"]:
            return refuse(server, "%d gold, investment %d costs %d" % (player.get("Gold", 0), number, row["gold"]))
        if "cornucopia" not in world.wheel_draws:
            world.wheel_draws["cornucopia"] = random.Random(world.world.get("cornucopia_seed", 1))
        value = world.wheel_draws["cornucopia"].choice(row["magnification"])
        player["Gold"] -= row["gold"]
        activity["CollectNum"] = left - 1
        activity["CollectGold"] = activity.get("CollectGold", 0) + row["gold"] * value // 100
        return [(33, world.message("PlayerChange", {"Gold": player["Gold"]})),
                (211, world.message("ActivityInfo", {"CollectGold": activity["CollectGold"],
                                                     "CollectNum": activity["CollectNum"]})),
                (213, world.message("CollectGold", {"Value": value}))]


def answer_serial_prize(world, server, request):
    """A consecutive-spending day claimed (Id, the day): its record in the activity's SerialPrize
    must have spent the world's "spending_goals" {"<day>": gold} and won nothing yet; a prize is
    drawn, by a generator of the world's "spending_seed", from the cells of "spending_prizes" not
    won on another day. Answered with the prize, then the days' records; any other claim is refused."""
    with world.lock:
        days = world.player(server).setdefault("activity", {}).setdefault("SerialPrize", [])
        day = next((entry for entry in days if entry.get("Id") == request.Id), None)
        goal = world.world.get("spending_goals", {}).get(str(request.Id))
        if day is None or goal is None:
            return refuse(server, "no consecutive-spending day %d" % request.Id)
        if day.get("Prize", 0) != 0:
            return refuse(server, "consecutive-spending day %d claimed already" % request.Id)
        if day.get("Gold", 0) < goal:
            return refuse(server, "consecutive-spending day %d not reached" % request.Id)
        won = {entry.get("Prize", 0) for entry in days}
        left = [cell for cell in world.world.get("spending_prizes", []) if cell not in won]
        if not left:
            return refuse(server, "no consecutive-spending prize left")
        if "spending" not in world.wheel_draws:
            world.wheel_draws["spending"] = random.Random(world.world.get("spending_seed", 1))
        day["Prize"] = world.wheel_draws["spending"].choice(left)
        return [(220, world.message("GetSerialPrize", {"Id": day["Prize"]})),
                (211, world.message("ActivityInfo", {"SerialPrize": [message_fields(entry) for entry in days]}))]


def answer_gift_word(world, server, request):
    """A known, unused code is used up; an unknown or used one is refused (no answer is read)."""
    with world.lock:
        word = world.world.get("giftwords", {}).get(request.Word)
        if word is None:
            return refuse(server, "no gift word \"%s\"" % request.Word)
        used = word.setdefault("used_by", [])
        if server.session["accid"] in used:
            return refuse(server, "gift word \"%s\" used already" % request.Word)
        used.append(server.session["accid"])
    return []


def answer_cmd_email(world, server, request):
    """Cmd 1 opens an unopened mail (State 1 to 2, the mail answered whole); Cmd 2 takes an open
    mail's attachments: each joins the bag's stack of that item (or a new stack), the changed stacks
    are answered, then the mail's removal. An unknown mail, one in another state, a mail without
    attachments and any other Cmd are refused."""
    with world.lock:
        player = world.player(server)
        mails = player.setdefault("mail", [])
        mail = next((entry for entry in mails if entry.get("EmailId") == request.Id), None)
        if mail is None:
            return refuse(server, "no mail %d" % request.Id)
        if request.Cmd == 1:
            if mail.get("State") != 1:
                return refuse(server, "mail %d is opened already" % request.Id)
            mail["State"] = 2
            return [(53, world.message("Email", message_fields(mail)))]
        if request.Cmd != 2:
            return refuse(server, "CmdEmail Cmd is 1 or 2")
        if mail.get("State") == 1:
            return refuse(server, "mail %d is not opened" % request.Id)
        attachments = mail.get("Items", [])
        if not attachments:
            return refuse(server, "mail %d has no attachments" % request.Id)
        bag = player.setdefault("bag", [])
        changed = []
        for item in attachments:
            stack = add_to_bag(bag, item["Id"], item.get("Num", 0))
            if stack not in changed:
                changed.append(stack)
        mails.remove(mail)
        return [(20, world.message("ItemChange", {"Items": [dict(stack) for stack in changed]})),
                (56, world.message("DeleteEmail", {"Id": request.Id}))]


def add_to_bag(bag, item_id, num):
    """Adds num of the item to the bag's stack of it (a new stack when there is none); returns the stack."""
    stack = next((entry for entry in bag if entry.get("ItemId") == item_id), None)
    if stack is None:
        stack = {"NetId": max([entry.get("NetId", 0) for entry in bag] + [0]) + 1, "ItemId": item_id, "Num": 0}
        bag.append(stack)
    stack["Num"] += num
    return stack


def shop_of(world, server, shop_id):
    """The player's shop of that data id, from the player's "shops": records of Msg.ShopData whose
    goods carry the double's own "item", "count", "money" (the player's currency field) and
    "price", and whose shop carries "costs" (the gold of the day's 1st, 2nd, ... restock, the last
    for any later one), "restock" (the goods a restock puts up) and "period" (seconds to the next
    restock). The lock is held."""
    return next((shop for shop in world.player(server).get("shops", []) if shop.get("Id") == shop_id), None)


def shop_fields(shop):
    fields = message_fields(shop)
    fields["Items"] = [message_fields(goods) for goods in shop.get("Items", [])]
    return fields


def answer_shop_data(world, server, request):
    """The shop asked for, whole; a shop the player has not is refused."""
    with world.lock:
        shop = shop_of(world, server, request.Id)
        if shop is None:
            return refuse(server, "no shop %d" % request.Id)
        return [(15, world.message("ShopData", shop_fields(shop)))]


def answer_buy_item(world, server, request):
    """One purchase of a slot's goods: the price (halved, the remainder dropped, for discounted
    goods) paid in the goods' currency, the goods in the bag and the slot sold out; answered with
    the currency's change, the bag's stack and the slot's new flag. An unknown shop or slot, goods
    sold out and a balance below the price are refused."""
    with world.lock:
        shop = shop_of(world, server, request.ShopId)
        if shop is None:
            return refuse(server, "no shop %d" % request.ShopId)
        goods = next((entry for entry in shop.get("Items", []) if entry.get("Slot") == request.Slot), None)
        if goods is None:
            return refuse(server, "shop %d has no slot %d" % (request.ShopId, request.Slot))
        if goods.get("Flag") != 1:
            return refuse(server, "slot %d of shop %d is sold out" % (request.Slot, request.ShopId))
        player = world.player(server)
        money, price = goods.get("money", "Gold"), goods.get("price", 0)
        if goods.get("Discount", 0) != 0:
            price //= 2
        if player.get(money, 0) < price:
            return refuse(server, "%d %s, the goods cost %d" % (player.get(money, 0), money.lower(), price))
        player[money] = player.get(money, 0) - price
        goods["Flag"] = 0
        stack = add_to_bag(player.setdefault("bag", []), goods.get("item", 0), goods.get("count", 1))
        return [(33, world.message("PlayerChange", {money: player[money]})),
                (20, world.message("ItemChange", {"Items": [message_fields(stack)]})),
                (61, world.message("ShopItem", {"Slot": goods["Slot"], "Flag": 0}))]


def answer_fresh_shop(world, server, request):
    """An early restock for gold: the day's restock cost by the shop's Fresh, the goods put up
    again (the shop's "restock", or the same goods all for sale), Fresh counted on and the next
    restock a period from now; answered with the gold's change and the whole shop. An unknown shop
    and too little gold are refused."""
    with world.lock:
        shop = shop_of(world, server, request.Id)
        if shop is None:
            return refuse(server, "no shop %d" % request.Id)
        costs = shop.get("costs", [0])
        cost = costs[min(max(shop.get("Fresh", 1), 1), len(costs)) - 1]
        player = world.player(server)
        if player.get("Gold", 0) < cost:
            return refuse(server, "%d gold, the restock costs %d" % (player.get("Gold", 0), cost))
        player["Gold"] = player.get("Gold", 0) - cost
        if "restock" in shop:
            shop["Items"] = [dict(goods) for goods in shop["restock"]]
        else:
            for goods in shop.get("Items", []):
                goods["Flag"] = 1
        shop["Fresh"] = shop.get("Fresh", 1) + 1
        shop["Time"] = world.clock.now() + shop.get("period", 10800)
        return [(33, world.message("PlayerChange", {"Gold": player["Gold"]})),
                (15, world.message("ShopData", shop_fields(shop)))]


def answer_chessboard(world, server, request):
    """A throw while throws are left and the last cell is not reached: the next of the world's
    moves ("chessboard_moves", in turn) or, with "chessboard_seed", a die of 1 to 6 drawn by a
    generator of that seed (a script's throws come out the same on every run), never past 100; the
    board state and the items of every cell passed or reached ("chessboard_items" by cell). With
    "chessboard_cooldown" the next throw waits that many seconds (a throw before Time is refused);
    without it Time is 60 s on and not checked. A refusal answers the board unchanged."""
    with world.lock:
        board = world.player(server).setdefault("chessboard", {"Post": 0, "Num": 0, "Time": 0})
        cooldown = world.world.get("chessboard_cooldown")
        unchanged = [(209, world.message("ChessBoard", {k: board[k] for k in ("Post", "Num", "Time") if k in board}))]
        if board.get("Num", 0) == 0 or board.get("Post", 0) >= 100:
            refuse(server, "no chessboard move left")
            return unchanged
        if cooldown is not None and board.get("Time", 0) > world.clock.now():
            refuse(server, "the next chessboard throw at %d" % board["Time"])
            return unchanged
        if "chessboard_seed" in world.world:
            if "chessboard" not in world.wheel_draws:
                world.wheel_draws["chessboard"] = random.Random(world.world["chessboard_seed"])
            step = world.wheel_draws["chessboard"].randint(1, 6)
        else:
            moves = world.world.get("chessboard_moves", [1])
            step = moves[board.get("moved", 0) % len(moves)]
        board["moved"] = board.get("moved", 0) + 1
        before = board.get("Post", 0)
        board["Post"] = min(100, before + step)
        board["Num"] -= 1
        board["Time"] = world.clock.now() + (60 if cooldown is None else cooldown)
        board.setdefault("throws", []).append(step)
        cells = world.world.get("chessboard_items", {})
        items = [item for cell in range(before + 1, board["Post"] + 1) for item in cells.get(str(cell), [])]
        answers = [(209, world.message("ChessBoard", {k: board[k] for k in ("Post", "Num", "Time")}))]
    if items:
        answers.append((217, world.message("ChessBoardItems", {"Items": items})))
    return answers


def answer_activity_answer(world, server, request):
    """The daily quiz's result: the help's gold paid, the silver of the right answers' row of the
    world's "quiz_rewards" given and the day's done flag Answer set, in one player change; the run is
    kept in the player's "quiz_runs". A second run the same day, more right answers than a run has
    questions, or more gold than the player holds is refused."""
    with world.lock:
        player = world.player(server)
        if player.get("Answer", 0):
            return refuse(server, "today's quiz is done")
        if request.Num > 3:
            return refuse(server, "%d right answers of 3 questions" % request.Num)
        if request.Gold > player.get("Gold", 0):
            return refuse(server, "%d gold of help, the player has %d" % (request.Gold, player.get("Gold", 0)))
        player["Gold"] = player.get("Gold", 0) - request.Gold
        player["Silver"] = player.get("Silver", 0) + world.world.get("quiz_rewards", {}).get(str(request.Num), 0)
        player["Answer"] = 1
        player.setdefault("quiz_runs", []).append({"gold": request.Gold, "right": request.Num})
        return [(33, world.message("PlayerChange", {k: player[k] for k in ("Gold", "Silver", "Answer")}))]


def message_fields(record):
    """A world record's message fields: its capitalised keys (lower-case keys are the double's own,
    such as the count "need" that completes a task), in the records nested in it too (a pushed
    dungeon's sections keep their "rewards")."""
    def fields_of(value):
        if isinstance(value, dict):
            return message_fields(value)
        if isinstance(value, list):
            return [fields_of(entry) for entry in value]
        return value
    return {key: fields_of(value) for key, value in record.items() if key[:1].isupper()}


def answer_finish_task(world, server, request):
    """A task whose progress reached its need and whose reward waits is over: the notice with State
    1 takes it off the client's list, its "next" task of the chain (if any) first takes its place
    with Pretask naming it, and its "rewards" currencies are paid; any other claim is refused (the
    client reads no answer)."""
    with world.lock:
        tasks = world.player(server).setdefault("tasks", [])
        task = next((entry for entry in tasks if entry.get("TaskId") == request.Id), None)
        if task is None:
            return refuse(server, "no task %d" % request.Id)
        if task.get("Num", 0) < task.get("need", 0):
            return refuse(server, "task %d is not complete" % request.Id)
        at = tasks.index(task)
        tasks.remove(task)
        frames = []
        # The chain's next task takes the finished one's place, sent before the end notice so the
        # client replaces the entry where it stands.
        if task.get("next"):
            successor = dict(task["next"], Pretask=task["TaskId"])
            tasks.insert(at, successor)
            frames.append((109, world.message("Task", message_fields(successor))))
        frames.append((109, world.message("Task", {"TaskId": task["TaskId"], "Type": task.get("Type", 0), "State": 1})))
        gains = pay_prize(world.player(server), task.get("rewards", {}))
        return (frames + ([(33, world.message("PlayerChange", gains))] if gains else []) +
                finish_taught_step(world, world.player(server), TASK_STEP))


def pay_prize(player, prize):
    """Adds a prize's currencies ({"Gold": n, "Silver": n}) to the player; the changed balances."""
    gains = {}
    for money in ("Gold", "Silver"):
        if prize.get(money):
            player[money] = player.get(money, 0) + prize[money]
            gains[money] = player[money]
    return gains


def answer_lv_prize(world, server, request):
    """A level milestone the world offers ("levelPrizes": level -> prize), reached and not claimed:
    its flag (bit level / 10 - 1 of PrizeLv) is set and sent with the prize's balances; any other
    claim is refused with the claim's answer, Result 1."""
    with world.lock:
        player = world.player(server)
        prize = player.get("levelPrizes", {}).get(str(request.Lv))
        bit = 1 << ((request.Lv // 10 - 1) % 32)
        if prize is None or player.get("Lv", 0) < request.Lv or player.get("PrizeLv", 0) & bit:
            refuse(server, "no level %d prize to claim" % request.Lv)
            return [(78, world.message("LvPrize", {"Lv": request.Lv, "Result": 1}))]
        player["PrizeLv"] = player.get("PrizeLv", 0) | bit
        return [(33, world.message("PlayerChange", dict(pay_prize(player, prize), PrizeLv=player["PrizeLv"])))]


def answer_ecshop_data(world, server, request):
    """The world's gold goods ("ecshop": Msg.ECShop records, Page the sub-type) of the asked Type and
    sub-type, answered with the asked Type and Stype."""
    with world.lock:
        goods = [message_fields(entry) for entry in world.player(server).get("ecshop", [])
                 if entry.get("Type") == request.Type and entry.get("Page") == request.Stype]
    return [(188, world.message("ECShopDatas", {"Type": request.Type, "Stype": request.Stype, "Datas": goods}))]


def answer_buy_ecshop_item(world, server, request):
    """Gold goods bought at their Sprice: the gold's change and the bag's stack of the goods; unknown
    goods and too little gold are refused (the client reads no answer)."""
    with world.lock:
        player = world.player(server)
        goods = next((entry for entry in player.get("ecshop", []) if entry.get("Id") == request.Id), None)
        if goods is None:
            return refuse(server, "no gold goods %d" % request.Id)
        if player.get("Gold", 0) < goods.get("Sprice", 0):
            return refuse(server, "%d gold, the goods cost %d" % (player.get("Gold", 0), goods.get("Sprice", 0)))
        player["Gold"] = player.get("Gold", 0) - goods.get("Sprice", 0)
        stack = add_to_bag(player.setdefault("bag", []), goods.get("ItemId", 0), goods.get("Num", 1))
        return [(33, world.message("PlayerChange", {"Gold": player["Gold"]})),
                (20, world.message("ItemChange", {"Items": [message_fields(stack)]}))]


def answer_vip_prize(world, server, request):
    """A VIP gift pack (Type 2) of a level from 1 to 15: Result 1 above the player's VIP level, 2
    claimed already, 3 any other claim; claimed (Result 0), its flag (bit Lv - 1 of the VIP record's
    LvPrize) is set and sent in the VIP record, and the world's "vipPacks" prize of the level paid."""
    with world.lock:
        player = world.player(server)
        vip = player.setdefault("Vip", {})
        bit = 1 << (request.Lv - 1) if 1 <= request.Lv <= 15 else 0
        result = 3 if request.Type != 2 or not bit else 1 if vip.get("Lv", 0) < request.Lv else \
            2 if vip.get("LvPrize", 0) & bit else 0
        frames = [(79, world.message("VipPrize", {"Type": request.Type, "Lv": request.Lv, "Result": result}))]
        if result != 0:
            refuse(server, "VIP pack %d: result %d" % (request.Lv, result))
            return frames
        vip["LvPrize"] = vip.get("LvPrize", 0) | bit
        frames.append((76, world.message("VipInfo", {"LvPrize": vip["LvPrize"]})))
        gains = pay_prize(player, player.get("vipPacks", {}).get(str(request.Lv), {}))
        return frames + ([(33, world.message("PlayerChange", gains))] if gains else [])


def answer_first_gift(world, server, request):
    """The first top-up gift ready (FirstGift 1) is claimed: FirstGift 2 and the world's "firstGift"
    prize in one player change; any other state is refused."""
    with world.lock:
        player = world.player(server)
        if player.get("FirstGift", 0) != 1:
            return refuse(server, "no first top-up gift ready")
        player["FirstGift"] = 2
        return [(33, world.message("PlayerChange", dict(pay_prize(player, player.get("firstGift", {})), FirstGift=2)))]


def answer_finish_achievement(world, server, request):
    """A complete achievement's reward once: the claim's answer (Res 0) and the achievement with
    State 1; a claim of one not complete or claimed already is answered Res 1, the world unchanged."""
    with world.lock:
        achievements = world.player(server).setdefault("achievements", [])
        achievement = next((entry for entry in achievements if entry.get("AchId") == request.Id), None)
        if achievement is None or achievement.get("State", 0) != 0 or achievement.get("Num", 0) < achievement.get("need", 0):
            refuse(server, "achievement %d has no reward waiting" % request.Id)
            return [(140, world.message("FinishAchievement", {"Id": request.Id, "Res": 1}))]
        achievement["State"] = 1
        return [(140, world.message("FinishAchievement", {"Id": request.Id, "Res": 0})),
                (138, world.message("Achievement", message_fields(achievement)))]


def answer_time_lv_prize(world, server, request):
    """A limited level-up prize that can be claimed (State 1) is claimed (State 2) and the prize
    list sent as a part of the activity state; one not reached or claimed already is refused (the
    client reads no answer under 216)."""
    with world.lock:
        prizes = world.player(server).setdefault("activity", {}).setdefault("LvPrize", [])
        prize = next((entry for entry in prizes if entry.get("Id") == request.Id), None)
        if prize is None or prize.get("State", 0) == 0:
            return refuse(server, "level-up prize %d is not reached" % request.Id)
        if prize.get("State") != 1:
            return refuse(server, "level-up prize %d claimed already" % request.Id)
        prize["State"] = 2
        return [(211, world.message("ActivityInfo", {"LvPrize": prizes}))]


def answer_equipt_intensify(world, server, request):
    """Strengthens the equipment at a team slot's position by up to Num levels, never past the
    player's level, each level paid in silver by the world's "intensify" rule ({"colours": {piece:
    colour}, "prices": {colour: [silver to reach level 1, 2, ...]}}; a world without one, or a
    level past its list, strengthens free) while the silver lasts. The balance under 33 when silver
    was taken, then the slot's change (its Eq list alone) under 39, then the strengthening step's
    FinishGuide while it is pending. A slot or position without equipment, or one that cannot rise
    a level, is refused."""
    with world.lock:
        player = world.player(server)
        team = player.setdefault("team", [])
        slot = next((entry for entry in team if entry.get("Slot") == request.Slot), None)
        position = next((eq for eq in (slot or {}).get("Eq", []) if eq.get("Slot") == request.Eqslot), None)
        if position is None or "Eq" not in position or request.Num == 0:
            return refuse(server, "no equipment at team slot %d position %d" % (request.Slot, request.Eqslot))
        piece = position["Eq"]
        rule = world.world.get("intensify", {})
        prices = rule.get("prices", {}).get(str(rule.get("colours", {}).get(str(piece.get("Id")), 0)), [])
        level, paid = piece.get("Lv", 0), 0
        for _ in range(request.Num):
            if level >= player.get("Lv", 0):
                break
            price = prices[level] if level < len(prices) else 0
            if player.get("Silver", 0) < paid + price:
                break
            level, paid = level + 1, paid + price
        if level == piece.get("Lv", 0):
            return refuse(server, "piece %d at level %d cannot rise (player level %d, %d silver)" %
                          (piece["Id"], level, player.get("Lv", 0), player.get("Silver", 0)))
        piece["Lv"] = level
        answers = []
        if paid:
            player["Silver"] = player.get("Silver", 0) - paid
            answers.append((33, world.message("PlayerChange", {"Silver": player["Silver"]})))
        answers.append((39, world.message("TeamData", {"Slot": slot["Slot"], "Eq": slot["Eq"]})))
        return answers + finish_taught_step(world, player, STRENGTHENING_STEP)


def answer_equipt_up(world, server, request):
    """Evolves the piece at a team slot's position by the world's "evolution" rule for its item
    ({"next", "lv", "materials": [[item, count], ...]}): once its level has reached "lv" and the bag
    holds the materials (summed over stacks), they are taken, stack by stack, and the piece becomes
    "next" at its level and with its lines. The bag's changes, then the slot's equipment under 39
    (the client reads no answer under 90); anything else is refused."""
    with world.lock:
        player = world.player(server)
        team = player.setdefault("team", [])
        member = next((entry for entry in team if entry.get("Slot") == request.Tslot), None)
        position = next((eq for eq in (member or {}).get("Eq", []) if eq.get("Slot") == request.Eqslot), None)
        if position is None or "Eq" not in position:
            return refuse(server, "no equipment at team slot %d position %d" % (request.Tslot, request.Eqslot))
        piece = position["Eq"]
        rule = world.world.get("evolution", {}).get(str(piece.get("Id")))
        if rule is None:
            return refuse(server, "piece %d does not evolve" % piece.get("Id"))
        if piece.get("Lv", 0) < rule["lv"]:
            return refuse(server, "piece %d at level %d, %d needed" % (piece["Id"], piece.get("Lv", 0), rule["lv"]))
        bag = player.setdefault("bag", [])
        short = missing_material(bag, rule["materials"])
        if short:
            return refuse(server, short)
        changes = take_materials(bag, rule["materials"])
        piece["Id"] = rule["next"]
        return ([(frame_id, world.message(name, fields)) for frame_id, name, fields in changes] +
                [(39, world.message("TeamData", {"Slot": member["Slot"], "Eq": member["Eq"]}))] +
                finish_taught_step(world, player, EVOLUTION_STEP))


def missing_material(bag, materials):
    """Why the bag cannot pay [[item, count], ...] (each item summed over its stacks), or ""."""
    for item_id, count in materials:
        held = sum(stack.get("Num", 0) for stack in bag if stack.get("ItemId") == item_id)
        if held < count:
            return "%d of item %d needed, %d held" % (count, item_id, held)
    return ""


def take_materials(bag, materials):
    """Takes [[item, count], ...] from the bag, stack by stack; the stacks' changes (bag_change)."""
    changes = []
    for item_id, count in materials:
        for stack in [entry for entry in bag if entry.get("ItemId") == item_id]:
            taken = min(count, stack.get("Num", 0))
            if taken == 0:
                continue
            stack["Num"] -= taken
            count -= taken
            changes.append(bag_change(bag, stack))
    return changes


REFINE_GROUPS = {2: "Refine1", 3: "Refine2", 4: "Refine3"}


def refine_piece(world, server, request):
    """The team slot's member and the piece at its position, the piece's colour (the world's
    "refine" "colours" by item id, 0 when unnamed) and its lines of the request's group, or a
    reason it cannot be refined there; the lock is held."""
    team = world.player(server).setdefault("team", [])
    member = next((entry for entry in team if entry.get("Slot") == request.Slot), None)
    position = next((eq for eq in (member or {}).get("Eq", []) if eq.get("Slot") == request.Eqslot), None)
    if position is None or "Eq" not in position:
        return None, None, None, "no equipment at team slot %d position %d" % (request.Slot, request.Eqslot)
    piece = position["Eq"]
    colour = int(world.world.get("refine", {}).get("colours", {}).get(str(piece.get("Id")), 0))
    if request.Color not in REFINE_GROUPS or request.Color > colour:
        return None, None, None, "group %d on a piece of colour %d" % (request.Color, colour)
    return member, piece, piece.setdefault(REFINE_GROUPS[request.Color], []), None


def refine_roll(world, player, slot, group):
    """The next line of the world's "refine" "rolls" ([type, value] pairs, in turn; the player's
    count of rolls kept under "refine_rolls") at that slot of the group."""
    rolls = world.world.get("refine", {}).get("rolls", [[1, 10]])
    done = player.get("refine_rolls", 0)
    player["refine_rolls"] = done + 1
    kind, value = rolls[done % len(rolls)]
    return {"Slot": slot, "Type": kind, "Value": value, "Num": group}


def refine_answers(world, answer_id, answer, member, changes):
    """The request's answer, the member's equipment under 39, then the player's changes."""
    return [(answer_id, world.message(answer[0], answer[1])),
            (39, world.message("TeamData", {"Slot": member["Slot"], "Eq": member["Eq"]})),
            (33, world.message("PlayerChange", changes))]


def answer_open_refine(world, server, request):
    """Opens the next line of a piece's group for the world's "refine" "open_prices" (silver by the
    piece's colour, one price per line): Result 0 with the new line in the team record and the
    silver; 2 when the silver falls short; 1 for a piece, group or count the piece cannot take."""
    fields = {"Slot": request.Slot, "Eqslot": request.Eqslot, "Color": request.Color, "Num": request.Num}
    with world.lock:
        member, piece, lines, reason = refine_piece(world, server, request)
        if reason is None and (request.Num != len(lines) + 1 or request.Num > 3):
            reason = "line %d after %d" % (request.Num, len(lines))
        if reason is not None:
            refuse(server, reason)
            return [(88, world.message("OpenSlotRefine", dict(fields, Result=1)))]
        player = world.player(server)
        colour = world.world["refine"]["colours"][str(piece["Id"])]
        price = int(world.world["refine"].get("open_prices", {}).get(str(colour), [0, 0, 0])[len(lines)])
        if player.get("Silver", 0) < price:
            refuse(server, "%d silver to open, %d held" % (price, player.get("Silver", 0)))
            return [(88, world.message("OpenSlotRefine", dict(fields, Result=2)))]
        player["Silver"] = player.get("Silver", 0) - price
        lines.append(refine_roll(world, player, request.Num, request.Color))
        opened = next((step for step in OPEN_LINE_STEPS if step in player.get("guides", [])), None)
        return (refine_answers(world, 88, ("OpenSlotRefine", dict(fields, Result=0)), member, {"Silver": player["Silver"]}) +
                finish_taught_step(world, player, opened))


def answer_refine(world, server, request):
    """Rolls the unlocked lines of a piece's group anew: a free refine of the day first (the
    player's "FreeRefine"), else the world's "refine" "prices" (silver by group, one price per
    number of locks, two at most). Result 0 with the group's lines, the team record and the
    change; 2 when the silver falls short; 1 for no lines, a lock on no line, a lock twice or
    every line locked."""
    fields = {"Slot": request.Slot, "Eqslot": request.Eqslot, "Color": request.Color, "Lock": list(request.Lock)}
    with world.lock:
        member, piece, lines, reason = refine_piece(world, server, request)
        slots = [line["Slot"] for line in lines or []]
        locks = list(request.Lock)
        if reason is None and not lines:
            reason = "no line to refine"
        elif reason is None and (len(set(locks)) != len(locks) or not set(locks) <= set(slots) or len(locks) >= len(lines)):
            reason = "locks %s on lines %s" % (locks, slots)
        if reason is not None:
            refuse(server, reason)
            return [(87, world.message("SlotRefine", dict(fields, Result=1)))]
        player = world.player(server)
        if player.get("FreeRefine", 0) > 0:
            player["FreeRefine"] -= 1
            changes = {"FreeRefine": player["FreeRefine"]}
        else:
            prices = world.world.get("refine", {}).get("prices", {}).get(str(request.Color), [0, 0, 0])
            price = int(prices[min(len(locks), 2)])
            if player.get("Silver", 0) < price:
                refuse(server, "%d silver to refine, %d held" % (price, player.get("Silver", 0)))
                return [(87, world.message("SlotRefine", dict(fields, Result=2)))]
            player["Silver"] = player.get("Silver", 0) - price
            changes = {"Silver": player["Silver"]}
        for at, line in enumerate(lines):
            if line["Slot"] not in locks:
                lines[at] = refine_roll(world, player, line["Slot"], request.Color)
        return (refine_answers(world, 87, ("SlotRefine", dict(fields, Result=0, Property=lines)), member, changes) +
                finish_taught_step(world, player, REFINE_STEP))


def bag_change(bag, stack):
    """What tells the client of a stack's new count (id, message, fields): 20 with the stack, or 21
    for a used-up stack, which leaves the bag."""
    if stack.get("Num", 0) == 0:
        bag.remove(stack)
        return (21, "DeleteItem", {"NetId": stack["NetId"]})
    return (20, "ItemChange", {"Items": [message_fields(stack)]})


def jewel_back_to_bag(bag, item_id):
    """One jewel of the item back in the bag: on its stack, or on a new one."""
    stack = next((entry for entry in bag if entry.get("ItemId") == item_id), None)
    if stack is None:
        stack = {"NetId": max([entry.get("NetId", 0) for entry in bag] + [0]) + 1, "ItemId": item_id, "Num": 0}
        bag.append(stack)
    stack["Num"] += 1
    return stack


def jewel_answers(world, bag_frames, member):
    """The bag's changes, then the hero's jewels under 39."""
    frames = [(frame_id, world.message(name, fields)) for frame_id, name, fields in bag_frames]
    return frames + [(39, world.message("TeamData", {"Slot": member["Slot"], "Jewel": member["Jewel"]}))]


def answer_equipt_jewel(world, server, request):
    """A jewel of the bag (by NetId) goes into the team slot's jewel slot of its kind (the world's
    "jewel_slots" names each jewel item's slot number); a jewel inlaid there before goes back to the
    bag. A stack, team slot or jewel slot that does not exist, or an item that is no jewel, is refused."""
    with world.lock:
        player = world.player(server)
        member = next((entry for entry in player.setdefault("team", []) if entry.get("Slot") == request.SlotId), None)
        bag = player.setdefault("bag", [])
        stack = next((item for item in bag if item.get("NetId") == request.JewelId and item.get("Num", 0) > 0), None)
        if member is None or stack is None:
            return refuse(server, "no jewel %d or team slot %d" % (request.JewelId, request.SlotId))
        kind = world.world.get("jewel_slots", {}).get(str(stack["ItemId"]))
        slots = member.get("Jewel", {}).get("Slots", [])
        slot = next((entry for entry in slots if entry.get("Slot") == kind), None)
        if slot is None:
            return refuse(server, "item %d fits no jewel slot of team slot %d" % (stack["ItemId"], request.SlotId))
        changes = []
        stack["Num"] -= 1
        changes.append(bag_change(bag, stack))
        if slot.get("Id", 0) != 0:
            changes.append(bag_change(bag, jewel_back_to_bag(bag, slot["Id"])))
        slot["Id"] = stack["ItemId"]
        return jewel_answers(world, changes, member) + finish_taught_step(world, player, INLAY_STEP)


def answer_cancel_jewel(world, server, request):
    """The jewel of a team slot's jewel slot goes back to the bag; an empty or missing slot is refused."""
    with world.lock:
        player = world.player(server)
        member = next((entry for entry in player.setdefault("team", []) if entry.get("Slot") == request.Slot), None)
        slots = (member or {}).get("Jewel", {}).get("Slots", [])
        slot = next((entry for entry in slots if entry.get("Slot") == request.JewelSlot), None)
        if slot is None or slot.get("Id", 0) == 0:
            return refuse(server, "no jewel at team slot %d jewel slot %d" % (request.Slot, request.JewelSlot))
        bag = player.setdefault("bag", [])
        changes = [bag_change(bag, jewel_back_to_bag(bag, slot["Id"]))]
        slot["Id"] = 0
        return jewel_answers(world, changes, member)


def rune_record(player):
    """The player's rune record: the battle layout "Rune" ({Slot, Id}) and the opened ids "Openrune"."""
    runes = player.setdefault("runes", {})
    runes.setdefault("Rune", [])
    runes.setdefault("Openrune", [])
    return runes


def answer_runes(world, server, request):
    """The rune record whole (empty lists without one)."""
    with world.lock:
        runes = rune_record(world.player(server))
        fields = {"Rune": [dict(entry) for entry in runes["Rune"]], "Openrune": list(runes["Openrune"])}
        return [(69, world.message("Runes", fields))]


def answer_change_rune(world, server, request):
    """An opened rune that is in no battle slot takes battle slot 1 to 6, the slot's rune leaving the
    layout; nothing is answered, the client has changed its record already. A slot outside 1 to 6, a
    rune not opened or one in battle already is refused."""
    with world.lock:
        runes = rune_record(world.player(server))
        if not 1 <= request.Slot <= 6 or request.Id not in runes["Openrune"]:
            return refuse(server, "rune %d is not opened or slot %d is no battle slot" % (request.Id, request.Slot))
        held = next((entry for entry in runes["Rune"] if entry.get("Id") == request.Id), None)
        if held is not None:
            return refuse(server, "rune %d is in battle slot %d already" % (request.Id, held.get("Slot", 0)))
        runes["Rune"] = [entry for entry in runes["Rune"] if entry.get("Slot") != request.Slot]
        runes["Rune"].append({"Slot": request.Slot, "Id": request.Id})
        return finish_taught_step(world, world.player(server), RUNE_STEP)


def answer_set_all_formation(world, server, request):
    """A formation of as many positions as the stored one, numbered from 1, each empty (0) or a hero
    the player owns at most once, becomes the formation and comes back; anything else is refused."""
    with world.lock:
        player = world.player(server)
        formation = player.setdefault("formation", [])
        owned = {hero.get("Cid") for hero in player.get("heroes", [])}
        placed = [entry.Id for entry in request.Format if entry.Id != 0]
        numbered = [entry.Slot for entry in request.Format] == list(range(1, len(request.Format) + 1))
        if len(request.Format) != len(formation) or not numbered or any(cid not in owned for cid in placed) or \
                len(placed) != len(set(placed)):
            return refuse(server, "the formation does not fit the team")
        player["formation"] = [{"Slot": entry.Slot, "Id": entry.Id} for entry in request.Format]
        return [(57, world.message("SetAllFormation", {"Format": player["formation"]}))]


def answer_hero_fight(world, server, request):
    """An owned hero enters an open team slot (enter_team); a hero not owned, a slot not open or the
    hero already there are refused."""
    with world.lock:
        player = world.player(server)
        answers = enter_team(world, player, request.Id, request.Slot)
        if answers is None:
            return refuse(server, "hero %d cannot enter team slot %d" % (request.Id, request.Slot))
        return answers + finish_taught_step(world, player, TEAM_SLOT_STEP)


def enter_team(world, player, hero_id, slot):
    """An owned hero enters an open team slot (the lock is held). A hero from the bench sends the
    slot's hero to the bench and takes its formation cell (the first free cell for an empty slot); a
    hero from another slot changes places with the slot's hero and the formation stays (a hero the
    formation places already keeps its cell, and the leaving hero's cell empties). Answers the
    changed slots, heroes and cells; None for a hero not owned, a slot not open or the hero already
    there."""
    team = player.setdefault("team", [])
    heroes = player.setdefault("heroes", [])
    entering = next((hero for hero in heroes if hero.get("Cid") == hero_id), None)
    member = next((entry for entry in team if entry.get("Slot") == slot), None)
    if entering is None or member is None or member.get("Lock", 0) != 1 or member.get("HeroId", 0) == hero_id:
        return None
    displaced = member.get("HeroId", 0)
    other = next((entry for entry in team if entry.get("HeroId", 0) == hero_id), None)
    member["HeroId"] = hero_id
    answers = [(39, world.message("TeamData", {"Slot": member["Slot"], "HeroId": hero_id}))]
    if other is not None:
        other["HeroId"] = displaced
        answers.append((39, world.message("TeamData", {"Slot": other["Slot"], "HeroId": displaced})))
        return answers
    formation = player.setdefault("formation", [])
    placed = any(entry.get("Id", 0) == hero_id for entry in formation)
    cell = next((entry for entry in formation if entry.get("Id", 0) == displaced), None) if displaced else \
        None if placed else next((entry for entry in formation if entry.get("Id", 0) == 0), None)
    for hero, fight in ((entering, 1), (next((h for h in heroes if h.get("Cid") == displaced), None), 0)):
        if hero is not None:
            hero["Fight"] = fight
            answers.append((26, world.message("Hero", {"Cid": hero["Cid"], "Fight": fight})))
    # A hero the formation places already keeps its cell; the one that left gives its cell up.
    if cell is not None:
        cell["Id"] = 0 if placed else hero_id
        answers.append((42, world.message("FormatSlot", {"Slot": cell["Slot"], "Id": cell["Id"]})))
    return answers


def join_team_on_arrival(world, player, hero_id):
    """A new player's first heroes take the team slots of the player's "joins_team" ([1, 2]) in turn,
    as they arrive (the lock is held): the answers of enter_team, none once the list is used up."""
    slots = player.get("joins_team", [])
    if not slots:
        return []
    return enter_team(world, player, hero_id, slots.pop(0)) or []


def answer_hero_leader(world, server, request):
    """The hero of a filled team slot becomes the captain; the changed slots come back. An empty or
    unknown slot, or the captain's own, is refused."""
    with world.lock:
        team = world.player(server).setdefault("team", [])
        member = next((entry for entry in team if entry.get("Slot") == request.Slot), None)
        if member is None or member.get("HeroId", 0) == 0 or member.get("Leader", 0) == 1:
            return refuse(server, "team slot %d cannot lead" % request.Slot)
        answers = []
        for entry in team:
            leader = 1 if entry is member else 0
            if entry.get("Leader", 0) != leader:
                entry["Leader"] = leader
                answers.append((39, world.message("TeamData", {"Slot": entry["Slot"], "Leader": leader})))
        return answers


def answer_compound_item(world, server, request):
    """Pieces compound by the recipe the world's "compounds" names for their item (by item id):
    {"hero", "need"} makes the hero, who joins with the player's next Cid (a hero of the same actor
    already owned is refused); {"item", "need", "money"} makes one of that item a compound for
    "money" silver each, answered with the pieces' stack, the made stack and the silver. The stack
    held gives up "need" pieces per compound (a used-up stack is deleted); too few pieces or too
    little silver are refused."""
    with world.lock:
        player = world.player(server)
        bag = player.setdefault("bag", [])
        stack = next((item for item in bag if item.get("NetId") == request.Id), None)
        if stack is None:
            return refuse(server, "no item %d" % request.Id)
        recipe = world.world.get("compounds", {}).get(str(stack.get("ItemId")))
        if recipe is None:
            return refuse(server, "item %d compounds into nothing" % stack.get("ItemId"))
        heroes = player.setdefault("heroes", [])
        count = max(request.Num, 1)
        if stack.get("Num", 0) < recipe["need"] * count:
            return refuse(server, "%d of %d pieces" % (stack.get("Num", 0), recipe["need"] * count))
        if "item" in recipe:
            cost = recipe.get("money", 0) * count
            if player.get("Silver", 0) < cost:
                return refuse(server, "%d silver, the compounds cost %d" % (player.get("Silver", 0), cost))
            stack["Num"] -= recipe["need"] * count
            player["Silver"] = player.get("Silver", 0) - cost
            pieces = bag_change(bag, stack)
            made = add_to_bag(bag, recipe["item"], count)
            return [(pieces[0], world.message(pieces[1], pieces[2])),
                    (20, world.message("ItemChange", {"Items": [message_fields(made)]})),
                    (33, world.message("PlayerChange", {"Silver": player["Silver"]}))] + \
                finish_taught_step(world, player, ITEM_COMPOUND_STEP)
        if any(hero.get("ActorId") == recipe["hero"] for hero in heroes):
            return refuse(server, "hero %d is owned" % recipe["hero"])
        stack["Num"] -= recipe["need"] * count
        if stack["Num"] == 0:
            bag.remove(stack)
            changed = (21, world.message("DeleteItem", {"NetId": stack["NetId"]}))
        else:
            changed = (20, world.message("ItemChange", {"Items": [message_fields(stack)]}))
        cid = player.get("nextCid", 1)
        player["nextCid"] = cid + 1
        hero = {"Cid": cid, "ActorId": recipe["hero"], "PlayerId": server.session["accid"], "Lv": 1, "Quality": 1, "Exp": 0}
        heroes.append(hero)
        return [changed, (26, world.message("Hero", hero))] + finish_taught_step(world, player, HERO_COMPOUND_STEP)


def answer_hero_advance(world, server, request):
    """The owned hero Netid (a Cid) advances by the world's "advances" rule for its actor ({"lv",
    "money", "items": [[item, count], ...]}): once its level has reached "lv" and the bag holds the
    items (summed over stacks) and the player the silver, they are taken and the hero becomes the
    next actor (ActorId + 1, as the client's screen shows it) one quality up. The bag's changes, the
    silver, then the hero's changed fields (the client reads no answer under 47). A hero not owned,
    an actor with no rule, a next actor already owned, too low a level, too few items or too little
    silver are refused."""
    with world.lock:
        player = world.player(server)
        heroes = player.setdefault("heroes", [])
        hero = next((entry for entry in heroes if entry.get("Cid") == request.Netid), None)
        if hero is None:
            return refuse(server, "no hero %d" % request.Netid)
        actor = hero.get("ActorId", 0)
        rule = world.world.get("advances", {}).get(str(actor))
        if rule is None:
            return refuse(server, "hero %d advances no further" % actor)
        # The server keys a player's heroes by actor: one of each.
        if any(entry.get("ActorId") == actor + 1 for entry in heroes):
            return refuse(server, "hero %d is owned" % (actor + 1))
        if hero.get("Lv", 0) < rule["lv"]:
            return refuse(server, "hero %d at level %d, %d needed" % (request.Netid, hero.get("Lv", 0), rule["lv"]))
        bag = player.setdefault("bag", [])
        short = missing_material(bag, rule.get("items", []))
        if short:
            return refuse(server, short)
        cost = rule.get("money", 0)
        if player.get("Silver", 0) < cost:
            return refuse(server, "%d silver, the advance costs %d" % (player.get("Silver", 0), cost))
        changes = take_materials(bag, rule.get("items", []))
        player["Silver"] = player.get("Silver", 0) - cost
        hero["ActorId"] = actor + 1
        hero["Quality"] = hero.get("Quality", 0) + 1
        return ([(frame_id, world.message(name, fields)) for frame_id, name, fields in changes] +
                [(33, world.message("PlayerChange", {"Silver": player["Silver"]})),
                 (26, world.message("Hero", {"Cid": hero["Cid"], "ActorId": hero["ActorId"], "Quality": hero["Quality"]}))] +
                finish_taught_step(world, player, ADVANCE_STEPS.get(actor)))


# The hero road: the world's "hero_road": {"top": the highest floor (100), "sweep_seconds": a swept
# floor's time (60), "prizes": {floor: [[item, count], ...]}} and the player's "heroRoad", the
# Msg.HeroLoad fields (Reset 1 while the day's reset is unused; "resetDay" the server day it was
# used, "fighting" the floor whose battle is under way). Every hero road answer ends with the record
# under 119, as the client changes no state of its own.
ROAD_RECORD = 119
SECONDS_A_DAY = 86400


def road_of(world, server):
    """The signed-in player's hero road record, brought up to the server's time. The lock is held."""
    return player_road(world, world.player(server))


def player_road(world, player):
    """A player's hero road record, brought up to the server's time: a sweep past its CleanTime
    has ended (State 2) and a new day gives the reset back. The lock is held."""
    road = player.setdefault("heroRoad", {})
    for name, start in (("MaxFloor", 0), ("CurFloor", 1), ("State", 0), ("Reset", 1)):
        road.setdefault(name, start)
    now = world.clock.now()
    if road["State"] == 1 and now >= road.get("CleanTime", 0):
        road["State"] = 2
    # A reset a world marks used without its day counts as used today.
    if road["Reset"] != 1 and road.setdefault("resetDay", now // SECONDS_A_DAY) != now // SECONDS_A_DAY:
        road["Reset"] = 1
        del road["resetDay"]
    return road


def road_rules(world):
    rules = world.world.get("hero_road", {})
    return rules.get("top", 100), rules.get("sweep_seconds", 60), rules.get("prizes", {})


def road_record(world, road):
    return ROAD_RECORD, world.message("HeroLoad", message_fields(road))


def answer_start_hero_load(world, server, request):
    """A battle of the current floor starts (Result 0, remembered for its result); a floor other
    than CurFloor, one above the top or a running or unclaimed sweep is answered with Result 1 (the
    client shows its data error) and logged."""
    with world.lock:
        road = road_of(world, server)
        top = road_rules(world)[0]
        if road["State"] != 0:
            reason = "the sweep is in state %d" % road["State"]
        elif request.Id != road["CurFloor"]:
            reason = "floor %d is not the current floor %d" % (request.Id, road["CurFloor"])
        elif request.Id > top:
            reason = "floor %d is above the top floor %d" % (request.Id, top)
        else:
            road["fighting"] = request.Id
            return [(121, world.message("StartHeroLoad", {"Id": request.Id, "Result": 0}))]
    refuse(server, reason)
    return [(121, world.message("StartHeroLoad", {"Id": request.Id, "Result": 1}))]


def answer_hero_load_result(world, server, request):
    """The end of the floor's battle started last. A win (Result 1) clears the floor (MaxFloor kept
    at the highest), moves CurFloor up and puts the floor's prizes into the bag: the settlement with
    the prizes, the bag's stacks and the record. A loss is answered with the defeat's settlement
    and changes nothing. A result with no battle under way is refused."""
    with world.lock:
        road = road_of(world, server)
        floor = road.pop("fighting", None)
        if floor is None:
            return refuse(server, "no hero road battle under way")
        if request.Result != 1:
            return [(122, world.message("HeroLoadResult", {"Result": 2}))]
        prizes = road_rules(world)[2].get(str(floor), [])
        road["MaxFloor"] = max(road["MaxFloor"], floor)
        road["CurFloor"] = floor + 1
        bag = world.player(server).setdefault("bag", [])
        stacks = [message_fields(add_to_bag(bag, item, count)) for item, count in prizes]
        answers = [(122, world.message("HeroLoadResult", {"Result": 1, "Items": [{"Id": item, "Num": count}
                                                                                  for item, count in prizes]}))]
        if stacks:
            answers.append((20, world.message("ItemChange", {"Items": stacks})))
        return answers + [road_record(world, road)]


def answer_clean_hero_load(world, server, request):
    """A sweep of the cleared floors from CurFloor to MaxFloor starts: State 1 until CleanTime, the
    world's "sweep_seconds" a floor from now. Answered with the record; a sweep already running or
    unclaimed, or no cleared floor ahead, is refused (the client waits for no answer)."""
    with world.lock:
        road = road_of(world, server)
        if road["State"] != 0:
            return refuse(server, "the sweep is in state %d" % road["State"])
        if not 1 <= road["CurFloor"] <= road["MaxFloor"]:
            return refuse(server, "no cleared floor from %d (highest %d)" % (road["CurFloor"], road["MaxFloor"]))
        seconds = road_rules(world)[1]
        road.update(State=1, CleanStart=road["CurFloor"], CleanOver=road["MaxFloor"],
                    CleanTime=world.clock.now() + seconds * (road["MaxFloor"] - road["CurFloor"] + 1))
        return [road_record(world, road)]


def answer_clean_hero_load_prize(world, server, request):
    """An ended sweep's prizes, every swept floor's, into the bag: answered with the prizes, the
    bag's stacks and the record with the road past the swept floors and no sweep. A sweep not
    ended (or none) is refused."""
    with world.lock:
        road = road_of(world, server)
        if road["State"] != 2:
            return refuse(server, "no ended sweep: the sweep is in state %d" % road["State"])
        floors = road_rules(world)[2]
        prizes = [pair for floor in range(road["CleanStart"], road["CleanOver"] + 1) for pair in floors.get(str(floor), [])]
        bag = world.player(server).setdefault("bag", [])
        stacks = []
        for item, count in prizes:
            stack = add_to_bag(bag, item, count)
            if stack not in stacks:
                stacks.append(stack)
        road.update(State=0, CurFloor=road["CleanOver"] + 1, CleanStart=0, CleanTime=0)
        answers = [(205, world.message("CleanHeroLoadPrize", {"Items": [{"Id": item, "Num": count} for item, count in prizes]}))]
        if stacks:
            answers.append((20, world.message("ItemChange", {"Items": [message_fields(stack) for stack in stacks]})))
        return answers + [road_record(world, road)]


def answer_reset_hero_load(world, server, request):
    """The day's reset sends the road back to floor 1 (the cleared floors stay cleared, to sweep);
    answered with the record. A reset used today or during a sweep is refused."""
    with world.lock:
        road = road_of(world, server)
        if road["State"] != 0:
            return refuse(server, "no reset while the sweep is in state %d" % road["State"])
        if road["Reset"] != 1:
            return refuse(server, "the reset is used today")
        road.update(CurFloor=1, Reset=0, resetDay=world.clock.now() // SECONDS_A_DAY)
        return [road_record(world, road)]


# The arena: one ladder shared by every signed-in player, from the world's "arena": {"ladder":
# [entries of Msg.Arena; a player's carries its PlayerId and "team" (the Msg.FightData fields Hero,
# Team and Rune it fights with), a computer rank PlayerId 0], "records": {accid: [Msg.ArenaRecord]},
# "prizes": [ItemList of a won battle], "queue": [accids signed up for a PvP match]}. A record's Way
# is 1 when its owner challenged, its Type 1 when the ranks changed hands, its Result 1 when its
# owner won.
ARENA_OFFERED = 5


def arena_of(world):
    """The world's arena with its lists; the lock is held."""
    arena = world.world.setdefault("arena", {})
    for name in ("ladder", "queue"):
        arena.setdefault(name, [])
    arena.setdefault("records", {})
    return arena


def arena_entry(arena, slot=None, player_id=None):
    return next((entry for entry in arena["ladder"]
                 if (slot is not None and entry.get("Slot") == slot) or
                 (player_id is not None and entry.get("PlayerId", 0) == player_id)), None)


def arena_entry_fields(arena, entry, own=False):
    fields = message_fields(entry)
    records = arena["records"].get(str(entry.get("PlayerId", 0)), []) if own else []
    if records:
        fields["Record"] = [dict(record) for record in records]
    return fields


def answer_arena_data(world, server, request):
    """The ranks the player may challenge (the ARENA_OFFERED best ranks up to the own one), the own
    entry among them with its records, and the top ten; a player off the ladder is refused."""
    accid = server.session["accid"]
    with world.lock:
        arena = arena_of(world)
        own = arena_entry(arena, player_id=accid)
        if own is None:
            return refuse(server, "player %d holds no arena rank" % accid)
        ranked = sorted(arena["ladder"], key=lambda entry: entry.get("Slot", 0))
        offered = [entry for entry in ranked if entry.get("Slot", 0) <= own["Slot"]][-ARENA_OFFERED:]
        answer = {"Arena": [arena_entry_fields(arena, entry, entry is own) for entry in offered],
                  "Ten": [arena_entry_fields(arena, entry) for entry in ranked if 1 <= entry.get("Slot", 0) <= 10],
                  "Time": world.clock.now()}
    return [(59, world.message("ArenaData", answer))]


def answer_challenge_arena(world, server, request):
    """A challenge of a rank above the own one: Result 3 with no challenge left, 2 for the own rank,
    one below it or one the ladder lacks, the entry's own "result" when it has one (a refusal the
    world scripts), else 1 for a computer rank (its head only) and 0 for a player's (its head and
    team). An accepted challenge waits for its result and finishes the arena step while it is
    pending."""
    accid = server.session["accid"]
    with world.lock:
        arena = arena_of(world)
        own = arena_entry(arena, player_id=accid)
        target = arena_entry(arena, slot=request.Slot)
        player = world.player(server)
        if player.get("ArenaChallenge", 0) == 0:
            return [(60, world.message("ChallengeArena", {"Slot": request.Slot, "Result": 3}))]
        if own is None or target is None or target.get("Slot", 0) >= own.get("Slot", 0):
            return [(60, world.message("ChallengeArena", {"Slot": request.Slot, "Result": 2}))]
        if "result" in target:
            return [(60, world.message("ChallengeArena", {"Slot": request.Slot, "Result": target["result"]}))]
        server.session["arena_challenge"] = request.Slot
        head = {"Name": target.get("Name", ""), "Lv": target.get("Lv", 0), "Head": target.get("Head", 0),
                "Score": target.get("Fight", 0), "Id": target.get("PlayerId", 0)}
        data = {"Info": head}
        if target.get("PlayerId", 0) != 0:
            data.update(message_fields(target.get("team", {})))
        result = 0 if target.get("PlayerId", 0) != 0 else 1
        finished = finish_taught_step(world, player, ARENA_STEP)
    return [(60, world.message("ChallengeArena", {"Slot": request.Slot, "Result": result, "Data": data}))] + finished


def arena_record(arena, owner, fields):
    if owner != 0:
        arena["records"].setdefault(str(owner), []).insert(0, fields)


def answer_challenge_result(world, server, request):
    """The end of the challenge the player started: a challenge spent, a win (Result 1) swapping the
    two ranks, a record for each player, the streak counted; answered with the player's change and
    the result with the new rank (and the world's prizes for a win). Without a waiting challenge,
    or with a Result other than 1 or 2, refused."""
    accid = server.session["accid"]
    slot = server.session.pop("arena_challenge", None)
    if slot is None or request.Result not in (1, 2):
        return refuse(server, "no arena challenge waits for its result" if slot is None else "Result is 1 or 2")
    with world.lock:
        arena = arena_of(world)
        own, target = arena_entry(arena, player_id=accid), arena_entry(arena, slot=slot)
        player = world.player(server)
        won = request.Result == 1
        if won:
            own["Slot"], target["Slot"] = target["Slot"], own["Slot"]
        player["ArenaChallenge"] = max(player.get("ArenaChallenge", 0) - 1, 0)
        player["ArenaNum"] = player.get("ArenaNum", 0) + 1 if won else 0
        now = world.clock.now()
        changed = 1 if won else 2
        arena_record(arena, accid, {"Way": 1, "Result": 1 if won else 2, "Time": now, "Name": target.get("Name", ""),
                                    "Slot": own["Slot"], "Type": changed})
        arena_record(arena, target.get("PlayerId", 0), {"Way": 2, "Result": 2 if won else 1, "Time": now,
                                                        "Name": player.get("Nickname", ""), "Slot": target["Slot"],
                                                        "Type": changed})
        answer = {"Result": request.Result, "Slot": own["Slot"]}
        if won and arena.get("prizes"):
            answer["Items"] = arena["prizes"]
        change = {"ArenaChallenge": player["ArenaChallenge"], "ArenaNum": player["ArenaNum"]}
    return [(33, world.message("PlayerChange", change)), (65, world.message("ChallengeResult", answer))]


def answer_arena_info(world, server, request):
    with world.lock:
        own = arena_entry(arena_of(world), player_id=server.session["accid"])
    return [(186, world.message("ArenaInfo", {"Slot": own["Slot"]} if own is not None else {}))]


# City contention, shared by every signed-in player, from the world's "cities": {"list": [Msg.City
# records, each with its "useNum" (siege tokens an attack costs) and "team" (the Msg.FightData
# fields Hero, Team and Rune its defenders fight with); an Owner with Id 0 is a computer garrison],
# "shown": cities offered at once, "refresh": seconds from a refresh to the next free one, "price":
# gold a refresh costs before then}. A player's offer starts at its "city_offer" (the list's order)
# and its next free refresh is its "city_refresh". A player holds one city at most; a won attack
# seizes the city's silver not yet collected and offers the city until the player takes or leaves it.
CITY_TOKEN = 122012


def cities_of(world):
    """The world's cities with their rules; the lock is held."""
    cities = world.world.setdefault("cities", {})
    cities.setdefault("list", [])
    return cities


def city_by_id(cities, city_id):
    return next((city for city in cities["list"] if city.get("Id") == city_id), None)


def city_held_by(cities, accid):
    return next((city for city in cities["list"] if city.get("Owner", {}).get("Id", 0) == accid), None)


def city_data_fields(world, server, own=True, shown=True):
    """The player's Msg.MyCityData: its city (Id 0 for none), its offer and its next free refresh."""
    cities = cities_of(world)
    player = world.player(server)
    fields = {}
    if own:
        held = city_held_by(cities, server.session["accid"])
        fields["OwnCity"] = message_fields(held) if held is not None else {"Id": 0}
    if shown:
        listed = cities["list"]
        count = min(int(cities.get("shown", 3)), len(listed))
        start = player.get("city_offer", 0)
        fields["ShowCity"] = [message_fields(listed[(start + at) % len(listed)]) for at in range(count)]
        fields["Time"] = player.get("city_refresh", 0)
    return fields


def answer_city_data(world, server, request):
    with world.lock:
        fields = city_data_fields(world, server)
    return [(91, world.message("MyCityData", fields))]


def answer_fresh_city(world, server, request):
    """The next cities of the list offered and the free refresh moved on; before it is due the
    refresh costs the world's price in gold. A holder of a city cannot refresh."""
    with world.lock:
        cities = cities_of(world)
        player = world.player(server)
        if city_held_by(cities, server.session["accid"]) is not None:
            return refuse(server, "a holder of a city cannot refresh")
        now = world.clock.now()
        answers = []
        if now < player.get("city_refresh", 0):
            price = int(cities.get("price", 20))
            if player.get("Gold", 0) < price:
                return refuse(server, "%d gold to refresh, %d held" % (price, player.get("Gold", 0)))
            player["Gold"] = player.get("Gold", 0) - price
            answers.append((33, world.message("PlayerChange", {"Gold": player["Gold"]})))
        player["city_offer"] = player.get("city_offer", 0) + int(cities.get("shown", 3))
        player["city_refresh"] = now + int(cities.get("refresh", 3600))
        return answers + [(91, world.message("MyCityData", city_data_fields(world, server, own=False)))]


def answer_city_produce(world, server, request):
    """The own city's silver collected; without a city or silver, refused."""
    with world.lock:
        held = city_held_by(cities_of(world), server.session["accid"])
        if held is None or held.get("Produce", 0) == 0:
            return refuse(server, "no city silver to collect")
        player = world.player(server)
        player["Silver"] = player.get("Silver", 0) + held["Produce"]
        held["Produce"] = 0
        return [(33, world.message("PlayerChange", {"Silver": player["Silver"]})),
                (91, world.message("MyCityData", city_data_fields(world, server, shown=False)))]


def answer_attack_city(world, server, request):
    """An attack on a city: Result 4 for a city the list lacks, 2 while the player holds a city, 1
    while another player's attack on it runs, 3 short of its siege tokens; else the tokens spent and
    0 with the defenders' line-up. The attack waits for its result."""
    with world.lock:
        cities = cities_of(world)
        accid = server.session["accid"]
        city = city_by_id(cities, request.Id)
        bag = world.player(server).setdefault("bag", [])
        stack = next((item for item in bag if item.get("ItemId") == CITY_TOKEN and item.get("Num", 0) > 0), None)
        need = int(city.get("useNum", 1)) if city is not None else 0
        if city is None:
            result, reason = 4, "no city %d" % request.Id
        elif city_held_by(cities, accid) is not None:
            result, reason = 2, "player %d holds a city" % accid
        elif city.get("attacker", accid) != accid:
            result, reason = 1, "city %d is under attack" % request.Id
        elif (stack["Num"] if stack is not None else 0) < need:
            result, reason = 3, "%d siege tokens needed" % need
        else:
            result, reason = 0, ""
        if result != 0:
            refuse(server, reason)
            return [(92, world.message("AttackCity", {"Id": request.Id, "Result": result}))]
        # An attack left without its result frees its city for others.
        earlier = city_by_id(cities, server.session.get("city_attack"))
        if earlier is not None:
            earlier.pop("attacker", None)
        city["attacker"] = accid
        server.session["city_attack"] = request.Id
        owner = city.get("Owner", {})
        defenders = dict(message_fields(city.get("team", {})))
        defenders["Info"] = {"Name": owner.get("Name", ""), "Lv": owner.get("Lv", 0), "Score": owner.get("FightScore", 0),
                             "Id": owner.get("Id", 0)}
        stack["Num"] -= need
        frame_id, name, fields = bag_change(bag, stack)
        return [(frame_id, world.message(name, fields)),
                (92, world.message("AttackCity", {"Id": request.Id, "Result": 0, "Owner": defenders}))]


def answer_attack_city_result(world, server, request):
    """The end of the player's attack: a win (Result 1) seizes the silver the city holds for its
    holder and offers the city; answered with the result and the silver. Without a running attack,
    or with a Result other than 1 or 2, refused."""
    city_id = server.session.pop("city_attack", None)
    if city_id is None or request.Result not in (1, 2):
        return refuse(server, "no city attack waits for its result" if city_id is None else "Result is 1 or 2")
    with world.lock:
        city = city_by_id(cities_of(world), city_id)
        city.pop("attacker", None)
        answers = []
        seized = 0
        if request.Result == 1:
            seized = city.get("Produce", 0)
            city["Produce"] = 0
            server.session["city_won"] = city_id
            if seized:
                player = world.player(server)
                player["Silver"] = player.get("Silver", 0) + seized
                answers.append((33, world.message("PlayerChange", {"Silver": player["Silver"]})))
        return answers + [(93, world.message("AttackCityResult", {"Result": request.Result, "Silver": seized}))]


def answer_enter_city(world, server, request):
    """After a won attack: Result 1 takes the city (its former holder's or garrison's hold ends, the
    player's "team" defends it), 2 leaves it as it is; both answered, the taking with the new city
    data. Without a won attack waiting, refused."""
    city_id = server.session.get("city_won")
    if city_id is None or request.Result not in (1, 2):
        return refuse(server, "no won city waits" if city_id is None else "Result is 1 or 2")
    del server.session["city_won"]
    if request.Result == 2:
        return [(94, world.message("EnterCity", {"Result": 2}))]
    with world.lock:
        city = city_by_id(cities_of(world), city_id)
        if city.get("Owner", {}).get("Id", 0) == 0:
            city.setdefault("garrison", {"Owner": city.get("Owner", {"Id": 0}), "team": city.get("team", {})})
        player = world.player(server)
        city["Owner"] = {"Id": server.session["accid"], "Name": player.get("Nickname", ""), "Lv": player.get("Lv", 0),
                         "Camp": player.get("Faction", 0), "Time": world.clock.now(),
                         "FightScore": player.get("FightCapability", 0)}
        city["team"] = player.get("team", {})
        return [(94, world.message("EnterCity", {"Result": 1})),
                (91, world.message("MyCityData", city_data_fields(world, server)))]


def answer_give_up_city(world, server, request):
    """The own city given back to its garrison (its silver not collected is lost); another city refused."""
    with world.lock:
        city = city_by_id(cities_of(world), request.Id)
        if city is None or city.get("Owner", {}).get("Id", 0) != server.session["accid"]:
            return refuse(server, "city %d is not the player's" % request.Id)
        garrison = city.pop("garrison", {"Owner": {"Id": 0}, "team": {}})
        city["Owner"], city["team"], city["Produce"] = garrison["Owner"], garrison["team"], 0
        return [(96, world.message("GiveUpCity", {"Id": request.Id})),
                (91, world.message("MyCityData", city_data_fields(world, server, shown=False)))]


# Team battle rooms, shared by every signed-in player: the hall's rooms (page by page, ROOM_PAGE a
# page), each with its owner and members on two teams; joining, leaving and readiness are told to
# every other member, and a room's change to the players in the hall, on their own connections.
ROOM_PAGE = 9
ROOM_SEATS = 3  # seats a team


def rooms_of(world):
    """The world's rooms and the connections in the hall and in rooms; the lock is held."""
    rooms = world.world.setdefault("team_rooms", {"rooms": [], "next_id": 1})
    return rooms


def push(world, accids, answer_id, body, keep=True):
    """Sends a frame to the players' own connections; the lock is not held. The hall's news is not
    kept for a closed connection (keep): the hall asks for its list whenever it opens."""
    for accid in accids:
        send_to_player(world, world.room_clients, accid, answer_id, body, keep)


def send_to_player(world, clients, accid, answer_id, body, keep=True):
    """A room or fight frame to the connection of the player's latest sign-in (clients: accid:
    (server, socket)); the lock is not held. A frame that connection can no longer take (closed
    before the player signs in again) is kept and sent after the player's next login answer, in
    order: the room and the fight go on meanwhile, and their end must reach the player."""
    while True:
        target = clients.get(accid)
        if target is None:
            return
        if target[0].is_open(target[1]) and target[0].send_answer(target[1], answer_id, body):
            return
        with world.lock:
            # Signed in again meanwhile: the new connection takes it.
            if clients.get(accid) is target:
                if keep:
                    world.undelivered.setdefault(accid, []).append((answer_id, body))
                return


def room_of_player(rooms, accid):
    return next((room for room in rooms["rooms"] if any(m["PlayerId"] == accid for m in room["Players"])), None)


def hall_room_fields(room):
    fields = {key: room[key] for key in ("Id", "Name", "Password", "Type", "Ftype", "State", "MaxNum")}
    fields["CurNum"] = len(room["Players"])
    return fields


def room_fields(room):
    fields = hall_room_fields(room)
    fields.update({"Owner": room["Owner"], "Players": room["Players"]})
    return fields


def free_seat(room):
    """The first free (team, slot): team 1 first; team 2 is the match's in a matching room."""
    teams = (1,) if room["Type"] == 1 else (1, 2)
    for team in teams:
        for slot in range(1, ROOM_SEATS + 1):
            if not any(m["Team"] == team and m["Slot"] == slot for m in room["Players"]):
                return team, slot
    return None


def room_member(world, accid, team, slot):
    player = world.world["players"][str(accid)]
    return {"PlayerId": accid, "Name": player.get("Nickname", ""), "Lv": player.get("Lv", 1),
            "Head": player.get("HeadIcon", 0), "Camp": player.get("Faction", 0), "Team": team, "Slot": slot,
            "Post": 0, "Ready": 0, "FightScore": player.get("FightCapability", 0)}


def rooms_page(rooms, page):
    pages = max((len(rooms["rooms"]) + ROOM_PAGE - 1) // ROOM_PAGE, 1)
    page = min(max(page, 1), pages)
    shown = rooms["rooms"][(page - 1) * ROOM_PAGE:page * ROOM_PAGE]
    return {"Num": len(rooms["rooms"]), "Cpage": page, "Tpage": pages, "Type": 0,
            "Rooms": [hall_room_fields(room) for room in shown]}


def answer_enter_hall(world, server, request):
    """The hall's first page; the player hears of the hall's rooms from now on."""
    accid = server.session["accid"]
    with world.lock:
        rooms = rooms_of(world)
        world.room_clients[accid] = (server, server.connection.client)
        world.hall.add(accid)
        page = rooms_page(rooms, 1)
    return [(175, world.message("RoomsData", page))]


def answer_exit_hall(world, server, request):
    with world.lock:
        rooms_of(world)
        world.hall.discard(server.session["accid"])
    return []


def answer_rooms_data(world, server, request):
    with world.lock:
        page = rooms_page(rooms_of(world), request.Cpage)
    return [(175, world.message("RoomsData", page))]


def answer_create_room(world, server, request):
    """A room owned by its maker on team 1's first seat; a player already in a room or a nameless
    room is refused."""
    accid = server.session["accid"]
    with world.lock:
        rooms = rooms_of(world)
        if not request.Name:
            return refuse(server, "a room needs a name")
        if room_of_player(rooms, accid) is not None:
            return refuse(server, "player %d is in a room already" % accid)
        room = {"Id": rooms["next_id"], "Name": request.Name, "Password": request.Password, "Type": request.Type,
                "Ftype": request.Ftype, "State": 0, "MaxNum": ROOM_SEATS if request.Type == 1 else 2 * ROOM_SEATS,
                "Owner": accid, "Players": [room_member(world, accid, 1, 1)]}
        rooms["next_id"] += 1
        rooms["rooms"].append(room)
        world.room_clients[accid] = (server, server.connection.client)
        hall = sorted(world.hall - {accid})
        answer, news = world.message("Room", room_fields(room)), world.message("HallRoom", hall_room_fields(room))
    push(world, hall, 178, news, keep=False)
    return [(174, answer)]


def answer_enter_room(world, server, request):
    """A seat in a preparing room with one free; the members hear of the new player, the hall of the
    room. A refusal brings no answer, as the client expects."""
    accid = server.session["accid"]
    with world.lock:
        rooms = rooms_of(world)
        room = next((room for room in rooms["rooms"] if room["Id"] == request.Id), None)
        if room is None:
            return refuse(server, "no room %d" % request.Id)
        if room_of_player(rooms, accid) is not None:
            return refuse(server, "player %d is in a room already" % accid)
        seat = free_seat(room) if room["State"] == 0 else None
        if seat is None:
            return refuse(server, "room %d is full or fighting" % request.Id)
        member = room_member(world, accid, *seat)
        others = [m["PlayerId"] for m in room["Players"]]
        room["Players"].append(member)
        world.room_clients[accid] = (server, server.connection.client)
        hall = sorted(world.hall - {accid} - set(others))
        answer, joined = world.message("Room", room_fields(room)), world.message("RoomPlayer", member)
        news = world.message("HallRoom", hall_room_fields(room))
    push(world, others, 176, joined)
    push(world, hall, 178, news, keep=False)
    return [(174, answer)]


def answer_exit_room(world, server, request):
    """The player leaves: every member, the leaver too, hears of it; the room passes to the next
    member or, left empty, goes from the hall."""
    accid = server.session["accid"]
    with world.lock:
        rooms = rooms_of(world)
        room = room_of_player(rooms, accid)
        if room is None:
            return refuse(server, "player %d is in no room" % accid)
        members = [m["PlayerId"] for m in room["Players"]]
        room["Players"] = [m for m in room["Players"] if m["PlayerId"] != accid]
        left = world.message("DelRoomPlayer", {"Id": accid})
        hall = sorted(world.hall - set(members))
        if room["Players"]:
            if room["Owner"] == accid:
                room["Owner"] = room["Players"][0]["PlayerId"]
            owner = world.message("Room", {"Owner": room["Owner"]})
            news = (178, world.message("HallRoom", hall_room_fields(room)))
        else:
            rooms["rooms"].remove(room)
            owner = None
            news = (180, world.message("RemoveHallRoom", {"Id": room["Id"]}))
    others = [member for member in members if member != accid]
    push(world, others, 179, left)
    if owner is not None:
        push(world, others, 174, owner)
    push(world, hall, *news, keep=False)
    return [(179, left)]


def member_of(room, accid):
    return next(m for m in room["Players"] if m["PlayerId"] == accid)


def answer_room_ready(world, server, request):
    """A member other than the owner toggles readiness, told to every member; the owner's starts the
    fight once every other member is ready (start_room_fight) and finishes the team room step while
    it is pending."""
    accid = server.session["accid"]
    with world.lock:
        room = room_of_player(rooms_of(world), accid)
        if room is None:
            return refuse(server, "player %d is in no room" % accid)
        if room["Owner"] == accid:
            started = start_room_fight(world, server, room)
            if started is None:
                return []
            start, news, others, hall = started
            finished = finish_taught_step(world, world.player(server), TEAM_ROOM_STEP)
        else:
            member = member_of(room, accid)
            member["Ready"] = 0 if member["Ready"] else 1
            others = [m["PlayerId"] for m in room["Players"] if m["PlayerId"] != accid]
            ready = world.message("RoomPlayer", member)
    if room["Owner"] == accid:
        push(world, others, 182, start)
        push(world, hall, 178, news, keep=False)
        return [(182, start)] + finished
    push(world, others, 176, ready)
    return [(176, ready)]


def member_line_up(world, member):
    """A member's Msg.FightData: its player's "team" (Hero, Team, Rune), its head and its post."""
    player = world.world["players"][str(member["PlayerId"])]
    fields = dict(message_fields(player.get("team", {})))
    fields["Info"] = {"Name": member["Name"], "Lv": member["Lv"], "Head": member["Head"], "Score": member["FightScore"],
                      "Id": member["PlayerId"]}
    fields["Post"] = member["Post"]
    return fields


def start_room_fight(world, server, room):
    """The owner's start (the lock is held): None, refused, while another member is not ready; else
    the room fights, and what to send: both line-ups (team 1 left, team 2 right; a matching room's
    right side is the server's to find: the rooms' "match", Msg.FightData entries such as computer
    teams with Npc 1, empty without one) for every member, the room's state for the hall, and the
    two lists of receivers. The members' battle is a PvP fight of the room (new_pvp_fight)."""
    waiting = [m["PlayerId"] for m in room["Players"] if m["PlayerId"] != room["Owner"] and not m["Ready"]]
    if waiting:
        refuse(server, "members %s are not ready" % waiting)
        return None
    room["State"] = 1
    right = [member_line_up(world, m) for m in room["Players"] if m["Team"] == 2]
    if room["Type"] == 1:
        right = [dict(opponent) for opponent in rooms_of(world).get("match", [])]
    line_ups = {"Lplayers": [member_line_up(world, m) for m in room["Players"] if m["Team"] == 1], "Rplayers": right}
    new_pvp_fight(world, {m["PlayerId"]: 1 if m["Team"] == 1 else 2 for m in sorted(room["Players"], key=lambda m: m["Team"])},
                  room["Id"], (len(line_ups["Lplayers"]), len(right)))
    members = [m["PlayerId"] for m in room["Players"]]
    return (world.message("TeamPkData", line_ups), world.message("HallRoom", hall_room_fields(room)),
            [member for member in members if member != room["Owner"]], sorted(world.hall - set(members)))


def answer_cancel_ready(world, server, request):
    """A member's readiness withdrawn, told to every member."""
    accid = server.session["accid"]
    with world.lock:
        room = room_of_player(rooms_of(world), accid)
        if room is None:
            return refuse(server, "player %d is in no room" % accid)
        member = member_of(room, accid)
        member["Ready"] = 0
        others = [m["PlayerId"] for m in room["Players"] if m["PlayerId"] != accid]
        news = world.message("RoomPlayer", member)
    push(world, others, 176, news)
    return [(176, news)]


def answer_quick_game(world, server, request):
    """The first preparing room without a password that has a free seat, joined as by its id."""
    with world.lock:
        rooms = rooms_of(world)
        room = next((room for room in rooms["rooms"]
                     if room["State"] == 0 and not room["Password"] and free_seat(room) is not None), None)
        if room is None:
            return refuse(server, "no room to join quickly")
        request = CLASSES["Msg.EnterRoom"](Id=room["Id"])
    return answer_enter_room(world, server, request)


def answer_change_slot(world, server, request):
    """A member moves to a free seat (team 2 only in a custom room), told to every member; a seat
    taken, or one the room lacks, is refused."""
    accid = server.session["accid"]
    with world.lock:
        room = room_of_player(rooms_of(world), accid)
        if room is None:
            return refuse(server, "player %d is in no room" % accid)
        teams = (1,) if room["Type"] == 1 else (1, 2)
        if request.Team not in teams or not 1 <= request.Slot <= ROOM_SEATS:
            return refuse(server, "room %d has no seat %d of team %d" % (room["Id"], request.Slot, request.Team))
        if any(m["Team"] == request.Team and m["Slot"] == request.Slot for m in room["Players"]):
            return refuse(server, "seat %d of team %d is taken" % (request.Slot, request.Team))
        member = member_of(room, accid)
        member["Team"], member["Slot"], member["Ready"] = request.Team, request.Slot, 0
        others = [m["PlayerId"] for m in room["Players"] if m["PlayerId"] != accid]
        news = world.message("RoomPlayer", member)
    push(world, others, 176, news)
    return [(176, news)]


def answer_select_post(world, server, request):
    """A member's post, told to every member."""
    accid = server.session["accid"]
    with world.lock:
        room = room_of_player(rooms_of(world), accid)
        if room is None:
            return refuse(server, "player %d is in no room" % accid)
        member = member_of(room, accid)
        member["Post"] = request.Post
        others = [m["PlayerId"] for m in room["Players"] if m["PlayerId"] != accid]
        news = world.message("RoomPlayer", member)
    push(world, others, 176, news)
    return [(176, news)]


def answer_kick_player(world, server, request):
    """The owner puts a member out: every member, the kicked one too, hears of it, the hall of the
    room; anyone else's kick, or of a player not in the room or of the owner, is refused."""
    accid = server.session["accid"]
    with world.lock:
        room = room_of_player(rooms_of(world), accid)
        if room is None or room["Owner"] != accid:
            return refuse(server, "player %d owns no room" % accid)
        if request.Id == accid or not any(m["PlayerId"] == request.Id for m in room["Players"]):
            return refuse(server, "player %d cannot be kicked from room %d" % (request.Id, room["Id"]))
        members = [m["PlayerId"] for m in room["Players"]]
        room["Players"] = [m for m in room["Players"] if m["PlayerId"] != request.Id]
        gone, news = world.message("DelRoomPlayer", {"Id": request.Id}), world.message("HallRoom", hall_room_fields(room))
        hall = sorted(world.hall - set(members))
    push(world, [member for member in members if member != accid], 179, gone)
    push(world, hall, 178, news, keep=False)
    return [(179, gone)]


def answer_notice_pvp(world, server, request):
    """A member's recruitment notice for its room: a PvP-channel line (Type 2) to every signed-in
    player, the poster too, its BtnValue the room's id in decimal for the join button. A player
    outside that room, or a room that is fighting or full, is refused."""
    accid = server.session["accid"]
    with world.lock:
        room = room_of_player(rooms_of(world), accid)
        if room is None or room["Id"] != request.Id:
            return refuse(server, "player %d is not in room %d" % (accid, request.Id))
        if room["State"] != 0 or free_seat(room) is None:
            return refuse(server, "room %d is fighting or full" % request.Id)
        player = world.player(server) or {}
        vip = player.get("Vip", 0)
        line = {"Type": 2, "Name": player.get("Nickname", ""), "Id": accid, "Lv": player.get("Lv", 0),
                "Vip": vip.get("Lv", 0) if isinstance(vip, dict) else vip, "Camp": player.get("Faction", 0),
                "Content": "%s邀请你加入组队战：%s" % (player.get("Nickname", ""), room["Name"]),
                "BtnValue": [str(room["Id"])]}
        body = world.message("Chat", line)
    server.fan_out(82, body, lambda session: True)
    return [(82, body)]


def room_ordered(handler):
    """A room request whose change and frames, the requester's own answers last, go out before
    any other room request's: a member never hears its own answer after a later change (a kick
    after its readiness, say)."""
    def ordered(world, server, request):
        with world.room_order:
            for answer_id, body in handler(world, server, request):
                server.send_answer(server.connection.client, answer_id, body)
        return []
    return ordered


# A PvP match, in a world whose "pvp" has "pairs": true (else the queue only holds the sign-ups):
# the first two signed up are paired; each hears the other's line-up (145, Slot 1 for the one who
# waited, the left side, 2 for the other) and, once both have asked to begin (146), the start (146
# Type 1). Each battle sync (142) of either player goes to both, the sender too, in the order they
# came: the fight's one stream, kept in the world's "pvp" fight as "relayed" (the sender and the
# sync's fields), but for a client's report of the fight's end, which brings the server's end record
# (pvp_reported_end). The test steers it with {"cmd": "pvp", ...}: "hold": true keeps the syncs back
# until "hold": false sends them in order, "drop": n loses the next n, "delay": s sends each s
# seconds late; a world's "pvp": {"steer": {...}} sets drop and delay from the start.
def pvp_fight_of(world, accid):
    """The fight the player is in (the lock is held); None outside one."""
    return next((fight for fight in reversed(world.world.get("pvp", {}).get("fights", [])) if accid in fight["Players"]), None)


def new_pvp_fight(world, sides, room=None, teams=(1, 1)):
    """A fight of the players ({accid: side}, 1 the left, the left first) in the world's "pvp"
    (the lock is held), each side with its number of teams, which fall in turn: each player is
    sent the fight's frames on the connection it has now."""
    fights = world.world.setdefault("pvp", {}).setdefault("fights", [])
    fight = {"Id": len(fights) + 1, "Players": list(sides), "Sides": {str(accid): side for accid, side in sides.items()},
             "Teams": {"1": teams[0], "2": teams[1]}, "Fallen": {"1": 0, "2": 0}, "Begun": [], "relayed": []}
    if room is not None:
        fight["Room"] = room
    fights.append(fight)
    for accid in sides:
        if accid in world.room_clients:
            world.pvp_clients[accid] = world.room_clients[accid]
    return fight


def pvp_line_up(world, accid):
    """A player's Msg.FightData for the other side of a match: its "team" (Hero, Team, Rune) and head."""
    player = world.world["players"][str(accid)]
    fields = dict(message_fields(player.get("team", {})))
    fields["Info"] = {"Name": player.get("Nickname", ""), "Lv": player.get("Lv", 1), "Head": player.get("HeadIcon", 0),
                      "Score": player.get("FightCapability", 0), "Id": accid}
    return fields


def answer_pvp_sign_up(world, server, request):
    """A PvP sign-up joins the queue once; unanswered: a match, when found, comes as its own message
    to both players."""
    accid = server.session["accid"]
    with world.lock:
        queue = arena_of(world)["queue"]
        world.pvp_clients[accid] = (server, server.connection.client)
        if accid not in queue:
            queue.append(accid)
        if len(queue) < 2 or not world.world.get("pvp", {}).get("pairs"):
            return []
        left, right = queue.pop(0), queue.pop(0)
        new_pvp_fight(world, {left: 1, right: 2})
        matches = [(left, world.message("PkFightData", {"Data": pvp_line_up(world, right), "Slot": 1, "Type": 1})),
                   (right, world.message("PkFightData", {"Data": pvp_line_up(world, left), "Slot": 2, "Type": 1}))]
    for accid, body in matches:
        pvp_send(world, accid, 145, body)
    return []


def pvp_send(world, accid, answer_id, body):
    """A frame to a PvP player's own connection; the lock is not held."""
    send_to_player(world, world.pvp_clients, accid, answer_id, body)


def answer_pvp_begin(world, server, request):
    """A matched player asks to begin (a resend too); once every player of the fight has, all are
    told to start."""
    accid = server.session["accid"]
    with world.lock:
        fight = pvp_fight_of(world, accid)
        if fight is None:
            return refuse(server, "player %d is in no PvP fight" % accid)
        if accid not in fight["Begun"]:
            fight["Begun"].append(accid)
        if len(fight["Begun"]) < len(fight["Players"]):
            return []
        start = world.message("PkFightStart", {"Type": 1})
        others = [player for player in fight["Players"] if player != accid]
    for other in others:
        pvp_send(world, other, 146, start)
    return [(146, start)]


def answer_pvp_sync(world, server, request):
    """A battle sync of a matched player, relayed to every player of the fight as the test steers."""
    accid = server.session["accid"]
    with world.pvp_order:
        with world.lock:
            fight = pvp_fight_of(world, accid)
            player = world.player(server)
            if fight is None and player.get("dungeonFight") is not None:
                if len(player["dungeonRecords"]) >= MAX_BATTLE_RECORDS:
                    return refuse(server, "over %d records in one battle" % MAX_BATTLE_RECORDS)
                player["dungeonRecords"].append(json_format.MessageToDict(request, preserving_proto_field_name=True))
                return []
            if fight is None:
                return refuse(server, "player %d is in no PvP fight" % accid)
            steer = world.pvp_steer
            if steer["drop"] > 0:
                steer["drop"] -= 1
                return refuse(server, "dropped by the test")
            if is_pvp_report(request):
                bodies = pvp_reported_end(world, server, fight, request)
                if not bodies:
                    return []
            elif is_pvp_team_change(request):
                if pvp_team_change_repeated(fight, request.Enddata):
                    note(server, "repeat", "the move on was relayed already")
                    return []
                refusal = pvp_team_change_refusal(fight, request.Enddata)
                if refusal is not None:
                    return refuse(server, refusal)
                fight["relayed"].append({"From": accid, "Sync": json_format.MessageToDict(request, preserving_proto_field_name=True)})
                bodies = [request.SerializeToString()]
            else:
                fight["relayed"].append({"From": accid, "Sync": json_format.MessageToDict(request, preserving_proto_field_name=True)})
                bodies = [request.SerializeToString()]
                pvp_decided(fight, accid, request)
            if steer["hold"]:
                steer["held"].extend((fight["Players"], body) for body in bodies)
                return []
            delay = steer["delay"]
        if delay:
            time.sleep(delay)
        for body in bodies:
            for player in fight["Players"]:
                pvp_send(world, player, 142, body)
    return []


# A battle's records the double keeps for its check: far more than any battle's round limit allows.
MAX_BATTLE_RECORDS = 5000

# Hurt kinds that take life (block, critical, hit) and that give it (heal).
HURTING, HEALING = (5, 6, 8), (7,)


def pvp_decided(fight, sender, sync):
    """The fight decided once an action leaves every hero of a side's last team fallen: the winning
    side kept in the fight (and a pair's winner) with the server's end record (Finish 1: the left
    side won, 2: the right one), which goes out once a client reports the fall (pvp_reported_end).
    The action's snapshot is the field before it (its sides the sender's own: 1 its team, 2 the
    other), the action's hits and the attacker's drains and rebound then play on it; a side
    standing before the action and not after it has lost a team, and the next of its teams (a
    room's next member) fights on."""
    if "Side" in fight or not sync.HasField("Waralg") or not sync.HasField("Enddata"):
        return
    life = {(hero.Team, hero.Poscell): hero.Hp for hero in sync.Enddata.Hero}
    before = {team: any(hp > 0 for (side, _), hp in life.items() if side == team) for team in (1, 2)}
    action = sync.Waralg
    attacker = (action.Team, action.PosCell)
    for hit in action.Wardata:
        struck = (hit.Team, hit.PosCell)
        if struck in life and hit.Hurttype in HURTING:
            life[struck] -= hit.Hurt
        elif struck in life and hit.Hurttype in HEALING:
            life[struck] += hit.Hurt
        if attacker in life:
            life[attacker] += hit.Drains - hit.Hurtrebound
    standing = {team: any(hp > 0 for (side, _), hp in life.items() if side == team) for team in (1, 2)}
    own = fight["Sides"][str(sender)]
    out = []
    for team in (1, 2):
        side = str(own if team == 1 else 3 - own)
        if before[team] and not standing[team]:
            fight["Fallen"][side] += 1
            if fight["Fallen"][side] >= fight["Teams"][side]:
                out.append(team)
    if not out:
        return
    fight["Side"] = own if 1 not in out else 3 - own
    if "Room" not in fight:
        fight["Winner"] = next(player for player in fight["Players"] if fight["Sides"][str(player)] == fight["Side"])
    fight["End"] = {"Team": 0, "Finish": fight["Side"], "IdWar": sync.Waralg.IdWar}


def is_pvp_report(sync):
    """A client's report that its fall decided the fight: an end record without an action naming the
    winning side (Finish 1 the left, 2 the right), beside the bout record every sync carries."""
    return sync.HasField("Enddata") and sync.Enddata.Finish in (1, 2) and not sync.HasField("Waralg")


def is_pvp_team_change(sync):
    """The computing client's word that a fall moves sides on to their next teams: an end record
    without an action, Finish 5 (the left side to team Team), 6 (the right side) or 4 (both)."""
    return sync.HasField("Enddata") and sync.Enddata.Finish in (4, 5, 6) and not sync.HasField("Waralg")


def pvp_team_change_sides(change):
    """The sides a team change moves on: both for Finish 4, else the left (5) or the right (6)."""
    return ("1", "2") if change.Finish == 4 else ("1",) if change.Finish == 5 else ("2",)


def pvp_team_change_repeated(fight, change):
    """Whether a team change repeats the last one relayed, with no fall since (the lock is held).
    The computing client announces a change again on each turn it finds the fallen team still
    standing, until the relayed change brings the next one on; taken without a second relay, which
    would bring the same team on again on every client."""
    if "Side" in fight or "Changed" not in fight:
        return False
    for side in pvp_team_change_sides(change):
        team = fight["Changed"][side]
        if team < 2 or fight["Fallen"][side] != team - 1 or (change.Finish != 4 and change.Team != team):
            return False
    return True


def pvp_team_change_refusal(fight, change):
    """Why the double does not relay a team change (the lock is held), None when the falls it
    counted support it: each side named has lost every team before the one it moves on to, has
    that team, and was not moved on to it before (a repeat with no fall since is taken before,
    pvp_team_change_repeated). A relayed change is kept ("Changed":
    the team each side fights with)."""
    if "Side" in fight:
        return "the PvP fight has ended"
    sides = pvp_team_change_sides(change)
    changed = dict(fight.get("Changed", {"1": 1, "2": 1}))
    for side in sides:
        fallen = fight["Fallen"][side]
        team = fallen + 1 if change.Finish == 4 else change.Team
        if team != fallen + 1 or team > fight["Teams"][side] or team <= changed[side]:
            return "side %s has lost %d of its %d teams and fights with team %d: no move on to team %d" % (
                side, fallen, fight["Teams"][side], changed[side], team)
        changed[side] = team
    fight["Changed"] = changed
    return None


def pvp_reported_end(world, server, fight, report):
    """The server's end record, once, for a report that agrees with the fight it decided (the lock
    is held): the frames to send every player of the fight. The computing client reports after it
    has shown the fall and its knock-out, so the end comes after them as from a real server; the
    report is the client's word, not the battle's, and is not relayed. The log line's "ended" names
    the end record sent."""
    if "Side" not in fight:
        return refuse(server, "the PvP fight has not ended")
    if report.Enddata.Finish != fight["Side"]:
        return refuse(server, "the PvP fight ended with side %d's win" % fight["Side"])
    if fight.get("Ended"):
        return refuse(server, "the PvP fight's end was sent already")
    fight["Ended"] = True
    note(server, "ended", "Finish %d IdWar %d" % (fight["End"]["Finish"], fight["End"]["IdWar"]))
    return [world.message("SyncPkFight", {"Enddata": fight["End"]})]


def pvp_command(world, command):
    """The test's steering of the relay: hold, release, drop n, delay s."""
    with world.pvp_order:
        with world.lock:
            steer = world.pvp_steer
            if "hold" in command:
                steer["hold"] = bool(command["hold"])
            if "drop" in command:
                steer["drop"] = int(command["drop"])
            if "delay" in command:
                steer["delay"] = float(command["delay"])
            released = [] if steer["hold"] else steer["held"]
            if not steer["hold"]:
                steer["held"] = []
        for players, body in released:
            for player in players:
                pvp_send(world, player, 142, body)
    return {"ok": True, "released": len(released)}


def answer_pvp_cancel(world, server, request):
    """A cancel leaves the queue, signed up or not; unanswered."""
    with world.lock:
        queue = arena_of(world)["queue"]
        if server.session["accid"] in queue:
            queue.remove(server.session["accid"])
    return []


# A camp battle member's numbers (Msg.FightPlayer) beside its PlayerId, Name, Camp, Lv and Head.
CAMP_RECORD = ("Score", "Silver", "Reputation", "Win", "Lost", "MaxWinning", "Winning")


def camp_battle_of(world):
    """The world's "camp_battle": "players" (Msg.FightPlayer records of everyone in the event, in
    the order they came, the world's scripted players first), "BlScore", "LmScore", "rounds" (the
    scripted bouts: a list of rounds, each a list of {"winner", "loser"} by PlayerId, fought one
    round at each sign-up), "prize" ({"Reputation", "Silver"} a won bout earns), "score" (what a won
    bout adds to its camp, 1 by default) and "ranked" (the streak ranking's length, 5 by default).
    The lock is held."""
    camp = world.world.setdefault("camp_battle", {})
    for key, empty in (("players", []), ("rounds", []), ("signed", [])):
        camp.setdefault(key, empty)
    # Every record whole, as the server writes each number.
    for member in camp["players"]:
        for key in CAMP_RECORD:
            member.setdefault(key, 0)
    return camp


def camp_member(camp, accid):
    return next((member for member in camp["players"] if member["PlayerId"] == accid), None)


def camp_info_fields(camp, accid):
    """The whole state as one member sees it (Msg.CampFightInfo): camp 1 is Lm, any other Bl; the
    ranking by best streak, the earlier comer first among equals."""
    ranking = sorted(camp["players"], key=lambda member: -member.get("MaxWinning", 0))[:int(camp.get("ranked", 5))]
    fields = {"Bl": [member for member in camp["players"] if member.get("Camp", 0) != 1],
              "Lm": [member for member in camp["players"] if member.get("Camp", 0) == 1],
              "Win": ranking, "BlScore": camp.get("BlScore", 0), "LmScore": camp.get("LmScore", 0)}
    own = camp_member(camp, accid)
    if own is not None:
        fields["Mydata"] = own
    return fields


def camp_send(world, accids, answer_id, bodies):
    """A frame to each connected member (bodies: one body for all, or accid: body); the lock is not
    held. Nothing is kept for a closed connection: the screen asks for the whole state on entry."""
    for accid in accids:
        body = bodies[accid] if isinstance(bodies, dict) else bodies
        send_to_player(world, world.camp_clients, accid, answer_id, body, keep=False)


def answer_camp_fight_info(world, server, request):
    """Entering the camp battle: the player joins the list of its camp (its Faction) once, the other
    members told (154), and is answered the whole state."""
    accid = server.session["accid"]
    with world.lock:
        camp = camp_battle_of(world)
        world.camp_clients[accid] = (server, server.connection.client)
        others = [other for other in world.camp_clients if other != accid]
        joined = None
        if camp_member(camp, accid) is None:
            player = world.player(server) or {}
            joined = {"PlayerId": accid, "Name": player.get("Nickname", ""), "Camp": player.get("Faction", 0),
                      "Lv": player.get("Lv", 0), "Head": player.get("HeadIcon", 0), **{key: 0 for key in CAMP_RECORD}}
            camp["players"].append(joined)
        answer = world.message("CampFightInfo", camp_info_fields(camp, accid))
        announced = world.message("FightPlayer", joined) if joined else None
    if announced is not None:
        camp_send(world, others, 154, announced)
    return [(153, answer)]


def camp_bout(camp, bout):
    """One scripted bout: the records, the winner's camp score and the report (Msg.CampFightLog)."""
    winner, loser = camp_member(camp, bout["winner"]), camp_member(camp, bout["loser"])
    prize = camp.get("prize", {})
    winner["Win"] += 1
    winner["Winning"] += 1
    winner["MaxWinning"] = max(winner["MaxWinning"], winner["Winning"])
    for key in ("Reputation", "Silver"):
        winner[key] += int(prize.get(key, 0))
    loser["Lost"] += 1
    loser["Winning"] = 0
    score = "LmScore" if winner.get("Camp", 0) == 1 else "BlScore"
    camp[score] = camp.get(score, 0) + int(camp.get("score", 1))
    return {"Players": [{"Name": member.get("Name", ""), "Id": member["PlayerId"], "Camp": member.get("Camp", 0),
                         "Win": member["Win"], "Flag": flag} for member, flag in ((winner, 1), (loser, 0))]}


def answer_join_camp_fight(world, server, request):
    """A member's sign-up; unanswered. It fights the script's next round: each bout's report (152)
    and then the changed state (153: the scores, the ranking and each member's own record) go to
    every connected member. A player who has not entered, or a round naming a player not in the
    event, is refused."""
    accid = server.session["accid"]
    with world.lock:
        camp = camp_battle_of(world)
        if camp_member(camp, accid) is None:
            return refuse(server, "player %d has not entered the camp battle" % accid)
        if accid not in camp["signed"]:
            camp["signed"].append(accid)
        if not camp["rounds"]:
            return []
        unknown = [bout[side] for bout in camp["rounds"][0] for side in ("winner", "loser")
                   if camp_member(camp, bout[side]) is None]
        if unknown:
            return refuse(server, "the round names player %d, who is not in the camp battle" % unknown[0])
        reports = [world.message("CampFightLog", camp_bout(camp, bout)) for bout in camp["rounds"].pop(0)]
        members = list(world.camp_clients)
        states = {}
        for member in members:
            fields = camp_info_fields(camp, member)
            states[member] = world.message("CampFightInfo", {key: fields[key] for key in
                                                             ("Win", "BlScore", "LmScore", "Mydata") if key in fields})
    for report in reports:
        camp_send(world, members, 152, report)
    camp_send(world, members, 153, states)
    return []


def answer_cancel_camp_fight(world, server, request):
    """A sign-up withdrawn, signed up or not; unanswered."""
    with world.lock:
        camp = camp_battle_of(world)
        if server.session["accid"] in camp["signed"]:
            camp["signed"].remove(server.session["accid"])
    return []


def answer_exit_camp_fight(world, server, request):
    """Leaving the camp battle: off its camp's list and its sign-up, the other members told (155);
    unanswered. A player not in the event changes nothing."""
    accid = server.session["accid"]
    with world.lock:
        camp = camp_battle_of(world)
        world.camp_clients.pop(accid, None)
        member = camp_member(camp, accid)
        if member is None:
            return []
        camp["players"].remove(member)
        if accid in camp["signed"]:
            camp["signed"].remove(accid)
        others = list(world.camp_clients)
        left = world.message("ExitCampFight", {"Id": accid})
    camp_send(world, others, 155, left)
    return []


def dungeon_of(world, server):
    """The player's "dungeon": Msg.DungeonData's "Chapters" and "Sections". The lock is held."""
    return world.player(server).setdefault("dungeon", {})


def chapter_stars(dungeon, chapter_id):
    """The stars earned in a chapter: the Score of its sections (a section's own "chapter", else its
    SectionId without the last two digits)."""
    return sum(section.get("Score", 0) for section in dungeon.get("Sections", [])
               if section.get("chapter", section.get("SectionId", 0) // 100) == chapter_id)


def answer_chapter_box(world, server, request):
    """Star box Num (1-3) of chapter Id opened: the chapter's "boxes" give each box's "need" (stars)
    and "items" ([id, count] pairs, into the bag); answered with the bag's stacks and the chapter
    with the box's bit of Reward set. An unknown chapter or box, a box opened already and too few
    stars are refused."""
    with world.lock:
        dungeon = dungeon_of(world, server)
        chapter = next((entry for entry in dungeon.get("Chapters", []) if entry.get("ChapterId") == request.Id), None)
        if chapter is None:
            return refuse(server, "no chapter %d" % request.Id)
        boxes = chapter.get("boxes", [])
        if not 1 <= request.Num <= min(3, len(boxes)):
            return refuse(server, "chapter %d has no box %d" % (request.Id, request.Num))
        bit = 1 << (request.Num - 1)
        if chapter.get("Reward", 0) & bit:
            return refuse(server, "box %d of chapter %d is open" % (request.Num, request.Id))
        box, stars = boxes[request.Num - 1], chapter_stars(dungeon, request.Id)
        if stars < box.get("need", 0):
            return refuse(server, "%d stars, box %d needs %d" % (stars, request.Num, box.get("need", 0)))
        chapter["Reward"] = chapter.get("Reward", 0) | bit
        bag = world.player(server).setdefault("bag", [])
        stacks = [message_fields(add_to_bag(bag, item, count)) for item, count in box.get("items", [])]
        answers = [(20, world.message("ItemChange", {"Items": stacks}))] if stacks else []
        return (answers + [(51, world.message("Chapter", message_fields(chapter)))] +
                finish_taught_step(world, world.player(server), STAR_BOX_STEP))



def answer_start_dungeon(world, server, request):
    """A section's battle: Result 0 starts it (remembered for its finish), 1 with no attempt left
    (Time), 2 with less stamina than the section's "power" (5 by default), 3 with a full bag
    (BagNum stacks); a section the player has not unlocked is refused."""
    with world.lock:
        player = world.player(server)
        section = next((entry for entry in dungeon_of(world, server).get("Sections", [])
                        if entry.get("SectionId") == request.Section), None)
        if section is None:
            return refuse(server, "section %d is not unlocked" % request.Section)
        if section.get("Time", 0) == 0:
            result = 1
        elif player.get("Power", 0) < section.get("power", 5):
            result = 2
        elif "BagNum" in player and len(player.get("bag", [])) >= player["BagNum"]:
            result = 3
        else:
            result = 0
            player["dungeonFight"] = request.Section
            player["dungeonRecords"] = []
            if "battle" in section:
                note(server, "battle", section["battle"])
        return [(45, world.message("StartDungeon", {"Section": request.Section, "Result": result}))]


def answer_finish_dungeon(world, server, request):
    """The end of the section's battle started last. A win (Result 1) costs its stamina and an
    attempt, keeps the better of the old and new Score (at most 3), puts the section's "rewards"
    into the bag and unlocks its "next" section; answered with the settlement (the rewards and
    stars), the stamina, the section and the section unlocked, then the tasks it completes
    (complete_section_tasks), and a win finishes the tutorial's
    first-battle step while it is pending (FinishGuide after the rest). A loss changes nothing and
    is answered with the defeat's settlement. A finish of another section than the one started is
    refused. A section with battle data ("battle", a battle file) has a win checked first
    (section_win_checked); a win the check refuses is answered as a loss, nothing paid."""
    with world.lock:
        player = world.player(server)
        if player.get("dungeonFight") != request.Section:
            return refuse(server, "no battle of section %d under way" % request.Section)
        del player["dungeonFight"]
        records = player.pop("dungeonRecords", [])
        lost = [(46, world.message("FinishDungeon", {"Section": request.Section, "Result": 2 if request.Result == 1 else request.Result}))]
        if request.Result != 1:
            return lost
        dungeon = dungeon_of(world, server)
        sections = dungeon.setdefault("Sections", [])
        section = next(entry for entry in sections if entry.get("SectionId") == request.Section)
        battle, stars_before = section.get("battle"), section.get("Score", 0)
    # Outside the lock: the tool takes its time.
    if battle is not None:
        accepted, verdict = section_win_checked(battle, stars_before, records, request)
        note(server, "checked", verdict)
        if not accepted:
            refuse(server, "the battle's check: " + verdict)
            return lost
    with world.lock:
        player["Power"] = player.get("Power", 0) - section.get("power", 5)
        section["Time"] = section.get("Time", 0) - 1
        section["Score"] = max(section.get("Score", 0), min(request.Score, 3))
        bag = player.setdefault("bag", [])
        for item, count in section.get("rewards", []):
            add_to_bag(bag, item, count)
        items = [{"Id": item, "Num": count} for item, count in section.get("rewards", [])]
        answers = [(46, world.message("FinishDungeon", {"Section": request.Section, "Result": 1, "Items": items,
                                                         "Score": section["Score"]})),
                   (33, world.message("PlayerChange", {"Power": player["Power"]})),
                   (52, world.message("Section", message_fields(section)))]
        following = section.get("next")
        if following and not any(entry.get("SectionId") == following for entry in sections):
            unlocked = {"SectionId": following, "Score": 0, "Time": 5}
            sections.append(unlocked)
            answers.append((52, world.message("Section", message_fields(unlocked))))
        return answers + complete_section_tasks(world, player, request.Section) + finish_taught_step(world, player, FIRST_BATTLE_STEP)


def complete_section_tasks(world, player, section_id):
    """A won section completes the player's tasks whose "section" it is (the lock is held): their
    progress (Num) reaches their need, each sent (109)."""
    frames = []
    for task in player.get("tasks", []):
        if task.get("section") == section_id and task.get("Num", 0) < task.get("need", 0):
            task["Num"] = task["need"]
            frames.append((109, world.message("Task", message_fields(task))))
    return frames


def section_win_checked(battle, stars_before, records, request):
    """A reported win of a section: one won with three stars before may be skipped (its win without
    a fight gives three stars again); else the records the client sent while it fought must give
    the win, its stars and its end snapshot (the last one sent)."""
    if not records and stars_before >= 3 and request.Score == 3:
        return True, "skipped: the section was won with three stars before"
    parts = [record for record in records if "Waralg" in record or "Rune" in record]
    ends = [record["Enddata"] for record in records if "Enddata" in record]
    return check_battle(battle, parts, request.Result, request.Score, ends[-1] if ends else None)


# Sweep refusals, as the client reads Result: 1 not the player's section, 2 not won with three
# stars, 3 more sweeps than the player may buy, 4 too little stamina, 5 too few attempts left.
SWEEP_UNKNOWN, SWEEP_NOT_THREE_STARS, SWEEP_NOT_ALLOWED, SWEEP_STAMINA, SWEEP_ATTEMPTS = 1, 2, 3, 4, 5


def answer_dungeon_clean(world, server, request):
    """Num sweeps of section Id: each costs the section's "power" (default 5) of stamina and an
    attempt (Time) and gives its "rewards" ([id, count] pairs) into the bag; answered with the
    sweeps' rewards (Num 1, 2, ...), the stamina, the section and the bag's stacks. A refusal is
    answered with its Result code alone (the player's "sweepResult" forces one) and logged."""
    with world.lock:
        player = world.player(server)
        dungeon = dungeon_of(world, server)
        section = next((entry for entry in dungeon.get("Sections", []) if entry.get("SectionId") == request.Id), None)
        cost = (section or {}).get("power", 5) * request.Num
        if "sweepResult" in player:
            result, reason = player["sweepResult"], "the world's sweep result"
        elif section is None:
            result, reason = SWEEP_UNKNOWN, "no section %d" % request.Id
        elif section.get("Score", 0) != 3:
            result, reason = SWEEP_NOT_THREE_STARS, "section %d has %d stars" % (request.Id, section.get("Score", 0))
        elif not 1 <= request.Num <= player.get("sweeps", 10):
            result, reason = SWEEP_NOT_ALLOWED, "%d sweeps, %d allowed" % (request.Num, player.get("sweeps", 10))
        elif player.get("Power", 0) < cost:
            result, reason = SWEEP_STAMINA, "%d stamina, the sweeps cost %d" % (player.get("Power", 0), cost)
        elif section.get("Time", 0) < request.Num:
            result, reason = SWEEP_ATTEMPTS, "%d attempts left" % section.get("Time", 0)
        else:
            result = 0
        if result != 0:
            refuse(server, reason)
            return [(73, world.message("DungeonClean", {"Id": request.Id, "Num": request.Num, "Result": result}))]
        player["Power"] = player.get("Power", 0) - cost
        section["Time"] = section.get("Time", 0) - request.Num
        bag = player.setdefault("bag", [])
        rewards, stacks = [], {}
        for sweep in range(1, request.Num + 1):
            items = [{"Id": item, "Num": count} for item, count in section.get("rewards", [])]
            rewards.append({"Num": sweep, "Items": items} if items else {"Num": sweep})
            for item, count in section.get("rewards", []):
                stack = add_to_bag(bag, item, count)
                stacks[stack["NetId"]] = stack
        answers = [(73, world.message("DungeonClean", {"Id": request.Id, "Num": request.Num, "Result": 0, "Rewards": rewards})),
                   (33, world.message("PlayerChange", {"Power": player["Power"]})),
                   (52, world.message("Section", message_fields(section)))]
        if stacks:
            answers.append((20, world.message("ItemChange", {"Items": [message_fields(stacks[net]) for net in sorted(stacks)]})))
        return answers + finish_taught_step(world, player, SWEEP_STEP)


def boss_of(world):
    """The world's shared "boss": Msg.BossData's "Id", "Con" (health; 0 while none is in the field)
    and "Rank", Msg.RankBoss's "Kill" and "Ten" of the last fight, and the double's own
    "reliveCost" (gold), "reviveSeconds", "rewards" by rank and "killer" (see
    strike_down_when_due). The lock is held."""
    return world.world.get("boss")


def strike_down_when_due(world, player, boss):
    """A boss's scripted "killer" {"PlayerId", "entries"}: a player of its ranking who strikes it
    down once the player has entered the boss screen "entries" times (the kill falls between that
    entry and the next): its health gone, the killer and the ten best kept as the last fight's.
    Returns the player's end notice when the player is in the ranking, else None. The lock is held."""
    killer = boss.get("killer")
    if killer is None or boss.get("Con", 0) == 0:
        return None
    player["bossEntries"] = player.get("bossEntries", 0) + 1
    if player["bossEntries"] <= killer.get("entries", 0):
        return None
    ranking = boss.get("Rank", [])
    line = next((entry for entry in ranking if entry.get("PlayerId") == killer.get("PlayerId")), None)
    if line is None:
        return None
    boss["Con"] = 0
    boss["Kill"] = dict(line)
    boss["Ten"] = [dict(entry) for entry in ranking[:10]]
    if not any(entry.get("PlayerId") == player.get("PlayerId") for entry in ranking):
        return None
    return boss_finish(world, player, boss)


def answer_enter_boss(world, server, request):
    """The boss in the field (its health and ranking), or the last fight's killer and best players
    while none is, then the end notice of a boss the scripted killer struck down since the last
    entry; a world without a boss is refused."""
    with world.lock:
        boss = boss_of(world)
        if boss is None:
            return refuse(server, "no world boss")
        finish = strike_down_when_due(world, world.player(server), boss)
        if finish is not None:
            return [(124, world.message("RankBoss", {"BossId": boss.get("Id", 0), "Kill": message_fields(boss["Kill"]),
                                                      "Ten": [message_fields(entry) for entry in boss["Ten"]]})),
                    (133, finish)]
        if boss.get("Con", 0) > 0:
            return [(132, world.message("BossData", {"Con": boss["Con"], "Id": boss.get("Id", 0),
                                                      "Rank": [message_fields(entry) for entry in boss.get("Rank", [])]}))]
        fields = {"BossId": boss.get("Id", 0), "Ten": [message_fields(entry) for entry in boss.get("Ten", [])]}
        if "Kill" in boss:
            fields["Kill"] = message_fields(boss["Kill"])
        return [(124, world.message("RankBoss", fields))]


def answer_exit_boss(world, server, request):
    """Leaving the boss screen: nothing to answer."""
    return []


def answer_boss_fight(world, server, request):
    """A boss battle: Result 2 while no boss is in the field, 1 before the player's ReliveTime, else 0."""
    with world.lock:
        boss, player = boss_of(world) or {}, world.player(server)
        if boss.get("Con", 0) == 0:
            result = 2
        elif player.get("ReliveTime", 0) > world.clock.now():
            result = 1
        else:
            result = 0
            player["bossFight"] = True
        return [(126, world.message("BossFight", {"Result": result}))]


def boss_finish(world, player, boss):
    """The end notice of a boss struck down, for a player: the player's damage, rank and that
    rank's "rewards" ([id, count] pairs; the last row for any rank below), put into the bag."""
    line = next((entry for entry in boss.get("Rank", []) if entry.get("PlayerId") == player.get("PlayerId")), {})
    slot = line.get("Slot", len(boss.get("Rank", [])) + 1)
    rewards = boss.get("rewards", [])
    items = rewards[min(slot, len(rewards)) - 1] if rewards else []
    bag = player.setdefault("bag", [])
    for item, count in items:
        add_to_bag(bag, item, count)
    return world.message("BossFinish", {"Damage": line.get("Damage", 0), "Slot": slot,
                                        "Items": [{"Id": item, "Num": count} for item, count in items]})


def answer_boss_fight_result(world, server, request):
    """The end of the player's boss battle started last: its Damage comes off the boss's health
    (Con, at least 0) and onto the player's line of the ranking (added with the player's name and
    level when absent; the lines sorted by damage, Slot renumbered), and the player may fight again
    after the boss's "reviveSeconds" (60 by default). Answered with the settlement (Result and
    Damage); a damage that ends the boss also makes the player its killer, keeps the ten best as
    the last fight's, and sends the end notice BossFinish: the player's whole damage, rank and
    the boss's "rewards" ([id, count] pairs) for that rank (by rank, the last row for any rank
    below). A result without a battle under way is refused."""
    with world.lock:
        boss, player = boss_of(world) or {}, world.player(server)
        if not player.pop("bossFight", False):
            return refuse(server, "no boss battle under way")
        answers = [(128, world.message("BossFightResult", {"Result": request.Result, "Damage": request.Damage}))]
        if boss.get("Con", 0) == 0:
            return answers
        ranking = boss.setdefault("Rank", [])
        line = next((entry for entry in ranking if entry.get("PlayerId") == player.get("PlayerId")), None)
        if line is None:
            line = {"PlayerId": player.get("PlayerId", 0), "Name": player.get("Nickname", ""), "Lv": player.get("Lv", 0), "Damage": 0}
            ranking.append(line)
        line["Damage"] = line.get("Damage", 0) + request.Damage
        ranking.sort(key=lambda entry: -entry.get("Damage", 0))
        for slot, entry in enumerate(ranking, 1):
            entry["Slot"] = slot
        boss["Con"] = max(0, boss["Con"] - request.Damage)
        player["ReliveTime"] = world.clock.now() + boss.get("reviveSeconds", 60)
        answers.append((33, world.message("PlayerChange", {"ReliveTime": player["ReliveTime"]})))
        if boss["Con"] == 0:
            boss["Kill"] = dict(line)
            boss["Ten"] = [dict(entry) for entry in ranking[:10]]
            answers.append((133, boss_finish(world, player, boss)))
        return answers


def answer_relive(world, server, request):
    """An early revival for the boss's "reliveCost" in gold (10 by default): the gold paid and the
    revive time cleared, answered with both and Result 0; Result 1 (logged as refused) when the gold
    does not suffice."""
    with world.lock:
        boss, player = boss_of(world) or {}, world.player(server)
        cost = boss.get("reliveCost", 10)
        if player.get("Gold", 0) < cost:
            refuse(server, "%d gold, the revival costs %d" % (player.get("Gold", 0), cost))
            return [(134, world.message("Relive", {"Result": 1}))]
        player["Gold"] = player.get("Gold", 0) - cost
        player["ReliveTime"] = 0
        return [(33, world.message("PlayerChange", {"Gold": player["Gold"], "ReliveTime": 0})),
                (134, world.message("Relive", {"Result": 0}))]


def wanted_of(world, server, kind):
    """The player's "wanted" record of a kind: Msg.ActivityMon's Type, Mondata (missions with the
    double's own "reward" [id, count] pairs), Num (attempts), Time (the free refresh's due time) and
    PerTime, with the double's own "refreshes" (the mission ids each refresh puts up, in turn) and
    "period" (seconds from a refresh to the next free one, 3600 by default). The lock is held."""
    return next((entry for entry in world.player(server).get("wanted", []) if entry.get("Type") == kind), None)


def wanted_fields(record):
    fields = message_fields(record)
    fields["Mondata"] = [message_fields(mission) for mission in record.get("Mondata", [])]
    return fields


def answer_wanted_data(world, server, request):
    """Every kind's wanted record."""
    with world.lock:
        records = world.player(server).get("wanted", [])
        return [(204, world.message("ActivityMonData", {"Data": [wanted_fields(record) for record in records]}))]


def answer_fresh_wanted(world, server, request):
    """A kind's missions refreshed: free (Way 0) once its Time is due, or at once for 20 gold
    (Way 1); the next of its "refreshes" put up as open missions and the free refresh a period
    away; answered with the gold's change for a paid one and the kind's record. An unknown kind, a
    free refresh before its time and too little gold are refused."""
    with world.lock:
        record = wanted_of(world, server, request.Type)
        if record is None:
            return refuse(server, "no wanted missions of kind %d" % request.Type)
        player, now, answers = world.player(server), world.clock.now(), []
        if request.Way == 0 and record.get("Time", 0) > now:
            return refuse(server, "the free refresh is due at %d" % record.get("Time", 0))
        if request.Way != 0:
            if player.get("Gold", 0) < 20:
                return refuse(server, "%d gold, the refresh costs 20" % player.get("Gold", 0))
            player["Gold"] = player.get("Gold", 0) - 20
            answers.append((33, world.message("PlayerChange", {"Gold": player["Gold"]})))
        refreshes = record.get("refreshes", [])
        if refreshes:
            ids = refreshes.pop(0)
            refreshes.append(ids)
            record["Mondata"] = [{"Id": mission, "Fb": mission, "State": 0} for mission in ids]
        else:
            for mission in record.get("Mondata", []):
                mission["State"] = 0
        record["Time"] = now + record.get("period", 3600)
        return answers + [(194, world.message("ActivityMon", wanted_fields(record)))]


def answer_start_wanted(world, server, request):
    """A fight against an open mission for one attempt (the hour to the next attempt counted from
    now when the kind held its "most", 10 by default); answered with the mission and its section.
    An unknown kind or mission, a mission not open and no attempt left are refused."""
    with world.lock:
        record = wanted_of(world, server, request.Type)
        mission = next((entry for entry in (record or {}).get("Mondata", []) if entry.get("Id") == request.Id), None)
        if mission is None:
            return refuse(server, "no wanted mission %d of kind %d" % (request.Id, request.Type))
        if mission.get("State", 0) != 0:
            return refuse(server, "wanted mission %d is not open" % request.Id)
        if record.get("Num", 0) == 0:
            return refuse(server, "no wanted attempts of kind %d" % request.Type)
        if record["Num"] >= record.get("most", 10):
            record["PerTime"] = world.clock.now()
        record["Num"] -= 1
        world.player(server)["wantedFight"] = [request.Type, request.Id]
        return [(196, world.message("StartActivityMon", {"Type": request.Type, "Id": request.Id, "Fb": mission.get("Fb", 0)}))]


def answer_finish_wanted(world, server, request):
    """The end of the last wanted fight: Result 1 won (the reward to collect), else failed;
    answered with the settlement (the result, which confirms the battle's report) and the kind's
    record. A finish without a fight is refused."""
    with world.lock:
        fight = world.player(server).pop("wantedFight", None)
        if fight is None:
            return refuse(server, "no wanted fight under way")
        record = wanted_of(world, server, fight[0])
        mission = next(entry for entry in record["Mondata"] if entry.get("Id") == fight[1])
        mission["State"] = 1 if request.Result == 1 else 3
        return [(197, world.message("FinishActivityMon", {"Result": request.Result})),
                (194, world.message("ActivityMon", wanted_fields(record)))]


def answer_wanted_prize(world, server, request):
    """A won mission's reward collected into the bag, the mission beaten; answered with the bag's
    stacks and the kind's record. A mission not won is refused."""
    with world.lock:
        record = wanted_of(world, server, request.Type)
        mission = next((entry for entry in (record or {}).get("Mondata", []) if entry.get("Id") == request.Id), None)
        if mission is None or mission.get("State", 0) != 1:
            return refuse(server, "wanted mission %d has no reward to collect" % request.Id)
        mission["State"] = 2
        bag = world.player(server).setdefault("bag", [])
        stacks = [message_fields(add_to_bag(bag, item, count)) for item, count in mission.get("reward", [])]
        answers = [(20, world.message("ItemChange", {"Items": stacks}))] if stacks else []
        return answers + [(194, world.message("ActivityMon", wanted_fields(record)))]


def answer_start_activity_fb(world, server, request):
    """An activity dungeon's level fought for one of the player's shared attempts (SoulFb): the
    world's "challenges" give each level's opening level by row id; answered with the attempts left
    and Result 0, or the refusal's Result alone: 1 no attempt left, 2 the player's level below the
    row's, 3 a row the world lacks."""
    with world.lock:
        player = world.player(server)
        opens = world.world.get("challenges", {}).get(str(request.Id))
        if opens is None:
            result, reason = 3, "no activity dungeon %d" % request.Id
        elif player.get("SoulFb", 0) == 0:
            result, reason = 1, "no activity dungeon attempts"
        elif player.get("Lv", 0) < opens:
            result, reason = 2, "level %d, the dungeon opens at %d" % (player.get("Lv", 0), opens)
        else:
            player["SoulFb"] -= 1
            return [(33, world.message("PlayerChange", {"SoulFb": player["SoulFb"]})),
                    (114, world.message("StartActivityFB", {"Id": request.Id, "Result": 0}))] + \
                finish_taught_step(world, player, ACTIVITY_DUNGEON_STEP)
        refuse(server, reason)
        return [(114, world.message("StartActivityFB", {"Id": request.Id, "Result": result}))]

def bag_stack(world, server, net_id):
    """The player's bag and its stack of that NetId (None when it holds none); the lock is held."""
    bag = world.player(server).setdefault("bag", [])
    return bag, next((item for item in bag if item.get("NetId") == net_id and item.get("Num", 0) > 0), None)


def answer_sale_item(world, server, request):
    """Num pieces of a stack sold for the world's "sale_prices" (silver a piece, by item id; 0 for
    an item it does not price): the stack's change (a used-up stack is deleted), then the silver.
    A stack not held and a count of 0 or above the stack are refused."""
    with world.lock:
        bag, stack = bag_stack(world, server, request.Id)
        if stack is None:
            return refuse(server, "no item %d" % request.Id)
        if request.Num == 0 or request.Num > stack["Num"]:
            return refuse(server, "%d of a stack of %d" % (request.Num, stack["Num"]))
        player = world.player(server)
        price = int(world.world.get("sale_prices", {}).get(str(stack["ItemId"]), 0))
        stack["Num"] -= request.Num
        player["Silver"] = player.get("Silver", 0) + price * request.Num
        frame_id, name, fields = bag_change(bag, stack)
        return [(frame_id, world.message(name, fields)), (33, world.message("PlayerChange", {"Silver": player["Silver"]}))]


def hero_of(world, server, cid):
    """The player's hero of that Cid, or None; the lock is held."""
    return next((hero for hero in world.player(server).setdefault("heroes", []) if hero.get("Cid") == cid), None)


def give_hero_exp(world, server, hero, exp):
    """Experience onto the hero, levelling up by the world's "hero_exp" ({level: the experience that
    completes it}) while it completes its level, up to the player's level (every hero may reach
    10); a level the world does not list stops it. The hero's changed fields (under 26)."""
    needs = world.world.get("hero_exp", {})
    cap = max(world.player(server).get("Lv", 1), 10)
    hero["Exp"] = hero.get("Exp", 0) + exp
    lv = hero.get("Lv", 1)
    while lv < cap and str(lv) in needs and hero["Exp"] >= needs[str(lv)]:
        hero["Exp"] -= needs[str(lv)]
        lv += 1
    changed = {"Cid": hero["Cid"], "Exp": hero["Exp"]}
    if lv != hero.get("Lv", 1):
        hero["Lv"] = changed["Lv"] = lv
    return 26, world.message("Hero", changed)


def answer_quick_use_item(world, server, request):
    """The level-up screen's run: Items' pieces ([{Id: item id, Num}], summed over the bag's stacks)
    used on the hero Id, each giving its "item_uses" "Exp": the stacks' changes, then the hero's.
    A hero not owned, an item the world gives no experience or too few pieces are refused."""
    with world.lock:
        hero = hero_of(world, server, request.Id)
        if hero is None:
            return refuse(server, "no hero %d" % request.Id)
        uses = world.world.get("item_uses", {})
        counts = {}
        for entry in request.Items:
            counts[entry.Id] = counts.get(entry.Id, 0) + entry.Num
        used = [[item_id, count] for item_id, count in counts.items() if count > 0]
        if not used:
            return refuse(server, "no items to use")
        exp = 0
        for item_id, count in used:
            if not uses.get(str(item_id), {}).get("Exp"):
                return refuse(server, "item %d gives no experience" % item_id)
            exp += uses[str(item_id)]["Exp"] * count
        bag = world.player(server).setdefault("bag", [])
        short = missing_material(bag, used)
        if short:
            return refuse(server, short)
        changes = take_materials(bag, used)
        return [(frame_id, world.message(name, fields)) for frame_id, name, fields in changes] + [give_hero_exp(world, server, hero, exp)]


def answer_use_item(world, server, request):
    """A use of a stack's item (Num pieces, 1 when 0): what the world's "item_uses" gives for the
    item ({"Silver", "Gold", "Power"} added to the player's, each piece; "items": one of these item
    ids a piece, in turn from the first, the player's count of uses kept under "uses"; "Exp": that
    experience a piece onto the hero Target) comes after the stack's change. A stack not held, too
    few pieces, an item the world gives no use or experience for a hero not owned are refused."""
    with world.lock:
        bag, stack = bag_stack(world, server, request.Id)
        if stack is None:
            return refuse(server, "no item %d" % request.Id)
        use = world.world.get("item_uses", {}).get(str(stack["ItemId"]))
        count = max(request.Num, 1)
        if use is None:
            return refuse(server, "item %d has no use" % stack["ItemId"])
        if count > stack["Num"]:
            return refuse(server, "%d of a stack of %d" % (count, stack["Num"]))
        hero = hero_of(world, server, request.Target) if use.get("Exp") else None
        if use.get("Exp") and hero is None:
            return refuse(server, "no hero %d to take the experience" % request.Target)
        player = world.player(server)
        stack["Num"] -= count
        frame_id, name, fields = bag_change(bag, stack)
        frames = [(frame_id, world.message(name, fields))]
        if hero is not None:
            frames.append(give_hero_exp(world, server, hero, use["Exp"] * count))
        gains = {}
        for money in ("Silver", "Gold", "Power"):
            if use.get(money):
                player[money] = player.get(money, 0) + use[money] * count
                gains[money] = player[money]
        made = []
        uses = player.setdefault("uses", {})
        for _ in range(count) if use.get("items") else ():
            done = uses.get(str(stack["ItemId"]), 0)
            uses[str(stack["ItemId"])] = done + 1
            given = add_to_bag(bag, use["items"][done % len(use["items"])], 1)
            if given not in made:
                made.append(given)
        if made:
            frames.append((20, world.message("ItemChange", {"Items": [message_fields(entry) for entry in made]})))
        return frames + [(33, world.message("PlayerChange", gains))] if gains else frames


# The lists the server sends whole, unasked (a push without a body sends the world's).
WORLD_PUSHES = {110: ("TaskData", "Tasks", "tasks"), 139: ("AchievementData", "Aches", "achievements")}
# The player's three friend lists, sent whole as the server does after the sign-in.
FRIENDS_PUSH = 102


# Request id: its answer frames, from the world and the signed-in account.
EXCHANGES = {6: answer_server_time, 8: answer_player_data, 25: answer_add_hero, 103: answer_search_friend,
             104: answer_req_friend, 105: answer_add_friend, 106: answer_ban_friend, 112: answer_glory_datas,
             113: answer_rank_datas, 147: answer_camp_fight_result, 187: answer_roulette, 200: answer_liveness_prize,
             203: answer_online_prize, 207: answer_gift_word, 77: answer_sign_prize, 208: answer_mon_sign_prize, 209: answer_chessboard,
             199: answer_activity_answer,
             214: answer_gold_roulette, 215: answer_get_gold_roulette, 210: answer_activity_prize,
             211: answer_activity_info, 212: answer_act_con_rank, 213: answer_collect_gold, 220: answer_serial_prize,
             111: answer_finish_task, 140: answer_finish_achievement, 216: answer_time_lv_prize, 78: answer_lv_prize,
             188: answer_ecshop_data, 190: answer_buy_ecshop_item, 79: answer_vip_prize, 189: answer_first_gift,
             40: answer_equipt_intensify, 90: answer_equipt_up, 57: answer_set_all_formation, 36: answer_hero_fight, 37: answer_hero_leader, 55: answer_cmd_email, 34: answer_compound_item,
             48: answer_equipt_jewel, 35: answer_cancel_jewel, 69: answer_runes, 68: answer_change_rune,
             15: answer_shop_data, 16: answer_buy_item, 64: answer_fresh_shop,
             59: answer_arena_data, 60: answer_challenge_arena, 65: answer_challenge_result, 186: answer_arena_info,
             91: answer_city_data, 99: answer_fresh_city, 193: answer_city_produce, 92: answer_attack_city,
             93: answer_attack_city_result, 94: answer_enter_city, 96: answer_give_up_city,
             153: answer_camp_fight_info, 144: answer_join_camp_fight, 151: answer_cancel_camp_fight,
             155: answer_exit_camp_fight,
             160: answer_pvp_sign_up, 161: answer_pvp_cancel, 146: answer_pvp_begin, 142: answer_pvp_sync,
             67: answer_chapter_box, 73: answer_dungeon_clean,
             130: answer_enter_boss, 131: answer_exit_boss, 126: answer_boss_fight, 128: answer_boss_fight_result, 134: answer_relive,
             204: answer_wanted_data, 195: answer_fresh_wanted, 196: answer_start_wanted, 197: answer_finish_wanted,
             198: answer_wanted_prize, 114: answer_start_activity_fb,
             45: answer_start_dungeon, 46: answer_finish_dungeon,
             17: answer_sale_item, 18: answer_use_item, 72: answer_quick_use_item,
             47: answer_hero_advance, 121: answer_start_hero_load, 122: answer_hero_load_result,
             123: answer_clean_hero_load, 205: answer_clean_hero_load_prize, 206: answer_reset_hero_load,
             88: answer_open_refine, 87: answer_refine,
             63: answer_altar_reward,
             9: answer_create_player, 19: answer_rand_name, 82: answer_chat, 137: answer_finish_guide,
             28: answer_change_head, 107: answer_lookup_info, 108: answer_del_friend, 218: answer_buy_grow_up, 219: answer_get_grow_up_prize}
# The team rooms' requests, each in room order.
EXCHANGES.update({room_id: room_ordered(handler) for room_id, handler in {
    163: answer_enter_hall, 164: answer_exit_hall, 175: answer_rooms_data, 165: answer_create_room,
    168: answer_enter_room, 170: answer_exit_room, 173: answer_room_ready, 166: answer_quick_game,
    177: answer_change_slot, 172: answer_select_post, 169: answer_kick_player, 185: answer_cancel_ready,
    222: answer_notice_pvp}.items()})


def world_path(name):
    """A seed file named relative to the worlds folder, or as given."""
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    return beside if os.path.exists(beside) else name


def get_path(tree, dotted):
    for key in dotted.split("."):
        tree = tree[int(key)] if isinstance(tree, list) else tree[key]
    return tree


def set_path(tree, dotted, value):
    keys = dotted.split(".")
    for key in keys[:-1]:
        tree = tree[int(key)] if isinstance(tree, list) else tree[key]
    if isinstance(tree, list):
        tree[int(keys[-1])] = value
    else:
        tree[keys[-1]] = value


def handle_world_command(servers, server, command):
    cmd = command["cmd"]
    world = WORLD
    try:
        if cmd == "log":
            if command.get("clear"):
                REQUEST_LOG.clear()
            if "path" in command:
                REQUEST_LOG.open(command["path"])
            return {"ok": True, "path": REQUEST_LOG.path}
        if cmd == "fault":
            kind = command.get("kind")
            if kind == "cut":
                with server.accepted:
                    server.cut_after = int(command["bytes"])
            elif kind == "hold":
                server.reading.clear()
            elif kind in ("fin", "rst"):
                return handle(servers, {"cmd": "close", "server": server.name, "how": kind})
            elif kind == "refuse":
                server.refuse(True)
            elif kind == "none":
                server.reading.set()
                if server.listener.fileno() < 0:
                    server.refuse(False)
            else:
                return {"ok": False, "error": "fault kinds: cut, hold, fin, rst, refuse, none"}
            return {"ok": True}
        if world is None:
            return {"ok": False, "error": "no world: start the double with --world FILE"}
        if cmd == "world":
            op = command.get("op", "get")
            with world.lock:
                if op == "get":
                    return {"ok": True, "world": world.world}
                if op == "set":
                    set_path(world.world, command["path"], command["value"])
                    return {"ok": True}
                if op == "seed":
                    world.world = read_world(world_path(command["file"]))
                    world.pushes_sent = set()
                    world.requests_seen = {}
                    world.requests_heard = {}
                    world.silent = False
                    world.chatter_started = False
                    world.wheel_draws = {}
                    return {"ok": True}
            return {"ok": False, "error": "world ops: get, set, seed"}
        if cmd == "guide":
            # A test account started at a tutorial step: every step from "at" on is pending, or
            # exactly the "ids" given; the player's next record answer carries them.
            if "ids" in command:
                guides = [int(step) for step in command["ids"]]
            elif int(command["at"]) in GUIDE_IDS:
                guides = [step for step in GUIDE_IDS if step >= int(command["at"])]
            else:
                return {"ok": False, "error": "no guide step %s" % command["at"]}
            with world.lock:
                world.world["players"][str(command["accid"])]["guides"] = guides
            return {"ok": True, "guides": guides}
        if cmd == "pvp":
            return pvp_command(world, command)
        if cmd == "clock":
            clock = world.clock
            if "fixed" in command:
                clock.fixed = command["fixed"]
            if "offset" in command:
                clock.fixed, clock.offset = None, float(command["offset"])
            if "rate" in command:
                clock.fixed, clock.rate = None, float(command["rate"])
            return {"ok": True, "now": clock.now()}
        if cmd == "day":
            game = servers["GAME"]
            world.next_day()
            with game.accepted:
                signed_in = [(client, session["accid"]) for client, (session, _) in game.connections.items() if "accid" in session]
            for client, accid in signed_in:
                for answer_id, body in world.new_day_frames(accid):
                    game.send_answer(client, answer_id, body)
            return {"ok": True, "now": world.clock.now()}
        if cmd == "push":
            client = server.wait_client()
            name = NAMES.get(command["id"], "")
            if client is None or not name.startswith("ID_"):
                return {"ok": False, "error": "no client, or no message for id %s" % command["id"]}
            fields = command.get("body")
            if fields is None and command["id"] == FRIENDS_PUSH:
                with world.lock:
                    accid = str(command.get("accid", next(iter(world.world["players"]))))
                    lists = friend_lists(world.world["players"][accid])
                    body = world.message("Friends", {name: [message_fields(entry) for entry in entries]
                                                     for name, entries in lists.items() if entries})
            elif fields is None and command["id"] in WORLD_PUSHES:
                message, list_name, world_name = WORLD_PUSHES[command["id"]]
                with world.lock:
                    accid = str(command.get("accid", next(iter(world.world["players"]))))
                    entries = [message_fields(entry) for entry in world.world["players"][accid].get(world_name, [])]
                body = world.message(message, {list_name: entries} if entries else {})
            else:
                body = world.message(name[3:], fields or {})
            server.send_answer(client, command["id"], body)
            return {"ok": True}
    except (KeyError, ValueError, IndexError, TypeError, json_format.ParseError, WorldError) as error:
        return {"ok": False, "error": "%s: %s" % (type(error).__name__, error)}
    return {"ok": False, "error": "unknown command"}


WORLD = None


def main():
    parser = argparse.ArgumentParser(description="A loopback double of the game's servers.")
    parser.add_argument("--sign-in", action="store_true", help="answer a sign-in and print every frame")
    parser.add_argument("--world", help="serve this world (tests/Game/doubles/worlds/*.json)")
    parser.add_argument("--log", help="write every request as a JSON line to this file")
    parser.add_argument("--log-accounts", help="with --log, also each signed-in account's requests to FOLDER/<Accid>.log")
    parser.add_argument("--serve", action="store_true", help="serve until stopped, with or without a control client")
    parser.add_argument("--battle-tool", default=os.environ.get("OVRIN_BATTLE_TOOL", DEFAULT_BATTLE_TOOL),
                        help="GameBattleTool, which checks a reported battle against its battle data")
    parser.add_argument("--answer-delay", type=float, default=os.environ.get("OVRIN_ANSWER_DELAY", "0"),
                        metavar="SECONDS", help="write every answer this late (default $OVRIN_ANSWER_DELAY or 0), "
                                                "as a slow network would")
    arguments = parser.parse_args()
    if not 0 <= arguments.answer_delay <= 60:
        parser.error("--answer-delay takes 0 to 60 seconds")
    global BATTLE_TOOL, ANSWER_DELAY
    BATTLE_TOOL = arguments.battle_tool
    ANSWER_DELAY = arguments.answer_delay
    ports = {}
    global WORLD
    if arguments.world:
        try:
            WORLD = GameWorld(world_path(arguments.world), ports)
        except WorldError as error:
            print("game_server: %s" % error, file=sys.stderr, flush=True)
            return 2
    if arguments.log:
        REQUEST_LOG.open(arguments.log)
    if arguments.log_accounts:
        os.makedirs(arguments.log_accounts, exist_ok=True)
        REQUEST_LOG.accounts = arguments.log_accounts
    answers = sign_in_answers(ports) if arguments.sign_in else None
    responder = WORLD.answers if WORLD is not None else None
    servers = {"GATE": Server("GATE", answers, responder), "GAME": Server("GAME", answers, responder)}
    ports.update({name: server.port for name, server in servers.items()})
    return serve_control({"gate": servers["GATE"].port, "game": servers["GAME"].port},
                         lambda command: handle(servers, command), arguments.serve)


if __name__ == "__main__":
    sys.exit(main())
