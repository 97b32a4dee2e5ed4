#!/usr/bin/python3
"""The other player of a real-time battle, over loopback: an encoder that is not ours.

Listens on 127.0.0.1 at a port the system picks and prints that port on a line of its own. For one
connection, reads frames (a 4-byte big-endian length, then a Msg.SyncPkFight body), decodes each
with python3-protobuf over the schema, encodes the decoded message again and sends it back in the
same framing. Ends when the connection closes; a body it cannot decode ends it with a message.
Usage: sync_fight_relay.py --schema <msg.proto> --protoc <protoc>
"""
import argparse
import os
import socket
import struct
import subprocess
import sys
import tempfile

from google.protobuf import descriptor_pb2, descriptor_pool, message_factory


def sync_fight_class(schema, protoc):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "msg.pb")
        subprocess.run([protoc, "-I", os.path.dirname(os.path.abspath(schema)), "-I", "/usr/include", "--include_imports",
                        "--descriptor_set_out=" + out, os.path.abspath(schema)], check=True)
        with open(out, "rb") as handle:
            files = descriptor_pb2.FileDescriptorSet.FromString(handle.read())
    pool = descriptor_pool.DescriptorPool()
    for file in files.file:
        pool.Add(file)
    descriptor = pool.FindMessageTypeByName("Msg.SyncPkFight")
    if hasattr(message_factory, "GetMessageClass"):
        return message_factory.GetMessageClass(descriptor)
    return message_factory.MessageFactory(pool).GetPrototype(descriptor)


def read_exactly(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--schema", required=True)
    parser.add_argument("--protoc", required=True)
    arguments = parser.parse_args()
    message_class = sync_fight_class(arguments.schema, arguments.protoc)
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        print(listener.getsockname()[1], flush=True)
        connection, _ = listener.accept()
        with connection:
            while True:
                head = read_exactly(connection, 4)
                if head is None:
                    return 0
                body = read_exactly(connection, struct.unpack(">I", head)[0])
                if body is None:
                    sys.exit("sync_fight_relay: the connection closed inside a frame")
                message = message_class()
                message.ParseFromString(body)
                again = message.SerializeToString()
                connection.sendall(struct.pack(">I", len(again)) + again)


if __name__ == "__main__":
    sys.exit(main())
