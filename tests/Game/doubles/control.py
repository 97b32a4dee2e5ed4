"""The doubles' control channel: a loopback port that takes JSON command lines and answers each with
one JSON line, and the line of ports a double prints first for whoever started it."""
import json
import socket


def serve_control(ports, handle, serve_on):
    """Prints ports (with the control port added) as one JSON line, then answers commands with
    handle(command) until {"cmd": "quit"}, or until the control client goes away unless serve_on
    (the harness's doubles serve on without one). Returns the exit status."""
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.bind(("127.0.0.1", 0))
    control.listen(1)
    print(json.dumps(dict(ports, control=control.getsockname()[1])), flush=True)
    while True:
        connection, _ = control.accept()
        stream = connection.makefile("rw")
        for line in stream:
            try:
                command = json.loads(line)
                if command.get("cmd") == "quit":
                    return 0
                answer = handle(command)
            except (ValueError, KeyError, AttributeError, TypeError) as error:
                answer = {"ok": False, "error": "bad command: %s" % error}
            stream.write(json.dumps(answer) + "\n")
            stream.flush()
        if not serve_on:
            return 0
