#!/usr/bin/env python3
"""HTTP and HTTPS servers on 127.0.0.1 for the curl tests.

  http_test_server.py COMMAND...  runs COMMAND with TN_HTTP_URL, TN_HTTPS_URL,
                                  TN_CLOSED_URL and TN_TEST_CERT set, then stops.
  http_test_server.py             prints "HTTP_PORT HTTPS_PORT CLOSED_PORT" and
                                  serves until its standard input ends.
Either way it stops by itself after a minute. The HTTPS twin uses a
certificate for "localhost" made here with the openssl command.
"""
import http.server
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

LIFETIME = 60
BIG_SIZE = 5 * 1024 * 1024


def big_body():
    line = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!\n"
    return (line * (BIG_SIZE // len(line) + 1))[:BIG_SIZE]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def request_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def do_GET(self):
        if self.path == "/hello":
            self.reply(200, b"hello from the test server\n")
        elif self.path == "/missing":
            self.reply(404, b"no such page\n")
        elif self.path == "/broken":
            self.reply(500, b"server failure\n")
        elif self.path == "/redirect":
            self.reply(302, b"moved\n", [("Location", "/hello")])
        elif self.path == "/slow":
            time.sleep(3)
            self.reply(200, b"late\n")
        elif self.path == "/big":
            self.reply(200, big_body())
        else:
            self.reply(404, b"unknown\n")

    def do_POST(self):
        body = self.request_body()
        # NUL bytes shown as \0, so the echo is printable.
        shown = body.replace(b"\0", b"\\0")
        text = b"%s %d bytes: %s\n" % (self.headers.get("Content-Type", "-").encode(), len(body), shown)
        self.reply(200, text)


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def make_certificate(directory):
    cert = os.path.join(directory, "cert.pem")
    key = os.path.join(directory, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return cert, key


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    # Nothing here outlives its minute.
    threading.Timer(LIFETIME, lambda: os._exit(124)).start()
    with tempfile.TemporaryDirectory() as directory:
        cert, key = make_certificate(directory)
        plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        for server in (plain, secure):
            server.daemon_threads = True
            serve(server)
        ports = (plain.server_address[1], secure.server_address[1], closed_port())

        if len(sys.argv) > 1:
            env = dict(os.environ,
                       TN_HTTP_URL="http://127.0.0.1:%d" % ports[0],
                       TN_HTTPS_URL="https://127.0.0.1:%d" % ports[1],
                       TN_CLOSED_URL="http://127.0.0.1:%d" % ports[2],
                       TN_TEST_CERT=cert)
            status = subprocess.run(sys.argv[1:], env=env, timeout=LIFETIME - 5).returncode
        else:
            print("%d %d %d" % ports, flush=True)
            sys.stdin.read()
            status = 0
    os._exit(status)


if __name__ == "__main__":
    main()
