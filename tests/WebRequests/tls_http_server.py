#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the web request tests: prints "PORT <n>", then one JSON line per
request (method, path, headers, body) before answering it. /auth asks for Basic credentials
hero:secret once and answers 200 with them; /redirect?to=<address> answers 307 to that address; every
other path answers 200 "ok"."""
import base64
import http.server
import json
import ssl
import sys
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1") if length else ""
        print(json.dumps({"method": self.command, "path": self.path,
                          "headers": {k: v for k, v in self.headers.items()}, "body": body}), flush=True)
        if self.path == "/auth":
            expected = "Basic " + base64.b64encode(b"hero:secret").decode()
            if self.headers.get("Authorization") != expected:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="vault"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        if self.path.startswith("/redirect?"):
            target = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)["to"][0]
            self.send_response(307)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        payload = b"ok"
        self.send_response(200)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    do_GET = handle_any
    do_POST = handle_any


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
