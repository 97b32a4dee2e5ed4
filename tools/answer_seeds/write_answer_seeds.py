#!/usr/bin/env python3
"""Writes the answer fuzz target's seeds: the answers the game-server double's worlds make.

Every world under tests/Game/doubles/worlds is served in process: each account signs in (its pushes
are answers too) and every request the double answers is asked twice, with an empty body and with
its numbers 1. Each answer under an id the client's dispatcher handles becomes one seed, its first
byte the id's place among the handled ids (the target's own order: ascending) and the rest its
body. Bodies met again are written once; a few per id are kept, the largest, for the most fields.

    tools/answer_seeds/write_answer_seeds.py [OUT]   (default fuzz/Game/corpus/AnswerFuzz)
"""
import contextlib
import glob
import hashlib
import io
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOUBLES = os.path.join(ROOT, "tests", "Game", "doubles")
ANSWERS = os.path.join(ROOT, "Game", "Net", "Answers")
KEPT_PER_ID = 4
# The double's clock for a world that sets none (2026-01-01 00:00 UTC).
FIXED_TIME = 1767225600


def handled_ids():
    """The ids in the dispatcher's tables ({id, Handler} entries of each `constexpr Answer k...[]`), ascending."""
    ids = set()
    for path in glob.glob(os.path.join(ANSWERS, "*Answers.cpp")):
        with open(path, encoding="utf-8") as source:
            for table in re.findall(r"constexpr Answer k\w+\[\] = \{(.*?)\};", source.read(), re.S):
                ids.update(int(number) for number in re.findall(r"\{\s*(\d+)\s*,\s*\w+\s*\}", table))
    return sorted(ids)


def request_bodies(game_server, msg_id):
    """An exchange's requests: the empty one, and one whose whole numbers are all 1 (the first item,
    hero, slot or friend a world names) and whose texts are "1"."""
    kind = game_server.message_of(msg_id)
    if kind is None:
        return [b""]
    filled = kind()
    for field in kind.DESCRIPTOR.fields:
        if field.type == field.TYPE_STRING:
            value = "1"
        elif field.type in (field.TYPE_MESSAGE, field.TYPE_BYTES, field.TYPE_ENUM):
            continue
        elif field.type == field.TYPE_BOOL:
            value = True
        elif field.type in (field.TYPE_FLOAT, field.TYPE_DOUBLE):
            value = 1.0
        else:
            value = 1
        if field.label == field.LABEL_REPEATED:
            getattr(filled, field.name).append(value)
        else:
            setattr(filled, field.name, value)
    return [b"", filled.SerializeToString()]


def world_answers(game_server, path):
    """The (id, body) answers of one world: each account's sign-in, then every exchange asked."""
    world = game_server.GameWorld(path, {"GAME": 0})
    # The same seeds on every run: the clock stopped, and started then.
    world.clock.origin_wall = FIXED_TIME
    if world.clock.fixed is None:
        world.clock.fixed = FIXED_TIME
    server = game_server.Server("GAME")
    server.listener.close()  # answered in process: no client connects
    server.connection.client = None
    answers = []

    def ask(msg_id, body):
        server.connection.request = {"id": msg_id, "length": len(body), "body": body.hex(), "fault": ""}
        try:
            # The double's own notes on refusals and pushes it could not make go to its stderr.
            with contextlib.redirect_stderr(io.StringIO()):
                return world.answers(server, msg_id, body, "")
        except Exception:  # a request the empty body cannot stand for (a battle's report, a room that is not there)
            return []

    for uid in world.world.get("accounts", {}):
        server.connection.session = {}
        login = game_server.CLASSES["Msg.Login"](Uid=uid).SerializeToString()
        answers += ask(game_server.LOGIN, login)
        if "accid" not in server.session:
            continue
        for msg_id in sorted(game_server.EXCHANGES):
            for body in request_bodies(game_server, msg_id):
                answers += ask(msg_id, body)
    return [(msg_id, body) for msg_id, body in answers if msg_id >= 0]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "fuzz", "Game", "corpus", "AnswerFuzz")
    sys.path.insert(0, DOUBLES)
    import game_server  # noqa: E402 (beside the worlds it reads)

    game_server.BATTLE_TOOL = None  # a reported battle is not checked: its answer is the refusal
    ids = handled_ids()
    place = {msg_id: index for index, msg_id in enumerate(ids)}
    bodies = {}
    for path in sorted(glob.glob(os.path.join(DOUBLES, "worlds", "*.json"))):
        for msg_id, body in world_answers(game_server, path):
            if msg_id in place:
                bodies.setdefault(msg_id, set()).add(body)
    os.makedirs(out, exist_ok=True)
    written = 0
    for msg_id, found in sorted(bodies.items()):
        for body in sorted(found, key=lambda body: (-len(body), body))[:KEPT_PER_ID]:
            seed = bytes([place[msg_id]]) + body
            name = "answer-%d-%s" % (msg_id, hashlib.sha1(seed).hexdigest()[:12])
            with open(os.path.join(out, name), "wb") as file:
                file.write(seed)
            written += 1
    print("%d seeds for %d of %d handled ids in %s" % (written, len(bodies), len(ids), out))


if __name__ == "__main__":
    main()
