#!/usr/bin/env python3
"""HTTP and HTTPS servers on 127.0.0.1 for the curl tests.

  http_test_server.py COMMAND...  runs COMMAND with TN_HTTP_URL, TN_HTTPS_URL,
                                  TN_CLOSED_URL and TN_TEST_CERT set, then stops.
  http_test_server.py             prints "HTTP_PORT HTTPS_PORT CLOSED_PORT" and
                                  serves until its standard input ends.
Either way it stops by itself after TN_TEST_SERVER_LIFETIME seconds (default
600). The HTTPS twin uses a certificate for "localhost" made here with the
openssl command.

The server's own messages never reach what COMMAND prints: they go to the
file TN_TEST_SERVER_LOG names, or nowhere. A client that hangs up early is
normal (the time-out tests do just that) and is not reported.
"""
import http.server
import os
import select
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

LIFETIME = float(os.environ.get("TN_TEST_SERVER_LIFETIME", "600"))
BIG_SIZE = 5 * 1024 * 1024


def big_body():
    line = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!\n"
    return (line * (BIG_SIZE // len(line) + 1))[:BIG_SIZE]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this, every answer
    # on a kept-alive connection waits for the client's delayed ACK.
    disable_nagle_algorithm = True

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
        elif self.path == "/loop":
            self.reply(302, b"moved\n", [("Location", "/loop")])
        elif self.path.startswith("/chain/"):
            # /chain/N redirects N times before it reaches /hello.
            left = int(self.path[len("/chain/"):])
            target = "/hello" if left <= 1 else "/chain/%d" % (left - 1)
            self.reply(302, b"moved\n", [("Location", target)])
        elif self.path == "/slow":
            # Never answers: waits until the client gives up and hangs up.
            select.select([self.connection], [], [], LIFETIME)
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


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hung up (or broke off its TLS session) is no fault.
        if isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError)):
            return
        super().handle_error(request, client_address)


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def quiet_standard_error():
    """Sends this process's standard error to the log; the original, for a
    command to inherit."""
    kept = os.dup(2)
    log = os.open(os.environ.get("TN_TEST_SERVER_LOG", os.devnull),
                  os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    os.dup2(log, 2)
    os.close(log)
    return kept


def make_certificate(directory):
    cert = os.path.join(directory, "cert.pem")
    key = os.path.join(directory, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return cert, key


def closed_socket():
    """A port bound but not listening: connections are refused, and no other
    socket can take the port while the server lives."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    return s


def main():
    command_stderr = quiet_standard_error()
    # Nothing here outlives its lifetime.
    threading.Timer(LIFETIME + 5, lambda: os._exit(124)).start()
    with tempfile.TemporaryDirectory() as directory:
        cert, key = make_certificate(directory)
        plain = Server(("127.0.0.1", 0), Handler)
        secure = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        for server in (plain, secure):
            serve(server)
        closed = closed_socket()
        ports = (plain.server_address[1], secure.server_address[1], closed.getsockname()[1])

        if len(sys.argv) > 1:
            env = dict(os.environ,
                       TN_HTTP_URL="http://127.0.0.1:%d" % ports[0],
                       TN_HTTPS_URL="https://127.0.0.1:%d" % ports[1],
                       TN_CLOSED_URL="http://127.0.0.1:%d" % ports[2],
                       TN_TEST_CERT=cert)
            status = subprocess.run(sys.argv[1:], env=env, stderr=command_stderr,
                                    timeout=LIFETIME).returncode
        else:
            print("%d %d %d" % ports, flush=True)
            sys.stdin.read()
            status = 0
    os._exit(status)


if __name__ == "__main__":
    main()
