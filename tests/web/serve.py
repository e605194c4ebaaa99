#!/usr/bin/env python3
"""A small static server for the browser build: serves a folder on 127.0.0.1
only, with the types the page needs (wasm, manifest) and no caching of the
service worker or the page, so a new build is seen at the next load.

    serve.py FOLDER [PORT] [--standin HOST:PORT]

PORT 0 takes any free one; the port is printed on the first line. With
--standin, what the folder does not have is asked of the stand-in server
(the ad and push endpoints), so the game's web views load from the page's
own origin, as fetch and the frames need.

Files with a precompressed copy beside them (FILE.br, FILE.gz, made by the
build) go out as that copy where the request's Accept-Encoding takes it,
with Content-Encoding and Vary: Accept-Encoding.
"""
import functools
import http.client
import http.server
import email.utils
import os
import sys

# Best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header takes (q=0 refuses)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k.strip() == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if q > 0:
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".ttf": "font/ttf",
        ".woff2": "font/woff2",
    }
    standin = None

    vary = False

    def end_headers(self):
        if self.path.split("?")[0].endswith(("sw.js", ".html", "/")):
            self.send_header("Cache-Control", "no-cache")
        if self.vary:
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def do_GET(self):
        self.vary = False
        local = self.translate_path(self.path)
        if self.standin and not os.path.exists(local):
            return self.proxy()
        if os.path.isfile(local) and self.precompressed(local):
            return None
        return super().do_GET()

    def do_HEAD(self):
        self.vary = False
        local = self.translate_path(self.path)
        if os.path.isfile(local) and self.precompressed(local, head=True):
            return None
        return super().do_HEAD()

    def precompressed(self, local, head=False):
        """Sends the file's compressed copy when there is one the client
        takes; False when the plain file should go out."""
        copies = [(name, local + ext) for name, ext in ENCODINGS if os.path.isfile(local + ext)]
        if not copies:
            return False
        self.vary = True
        taken = accepted(self.headers.get("Accept-Encoding"))
        for name, path in copies:
            if name in taken:
                break
        else:
            return False
        st = os.stat(local)
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.end_headers()
                    return True
            except (TypeError, ValueError, OverflowError):
                pass
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(local))
        self.send_header("Content-Encoding", name)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(st.st_mtime)))
        self.end_headers()
        if not head:
            self.wfile.write(body)
        return True

    def proxy(self):
        host, port = self.standin.rsplit(":", 1)
        try:
            conn = http.client.HTTPConnection(host, int(port), timeout=30)
            conn.request("GET", self.path)
            r = conn.getresponse()
            body = r.read()
        except OSError as e:
            self.send_error(502, "the stand-in server did not answer: %s" % e)
            return
        self.send_response(r.status)
        for k, v in r.getheaders():
            if k.lower() not in ("connection", "transfer-encoding", "content-length"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, fmt, *args):
        pass


def main():
    args = sys.argv[1:]
    if "--standin" in args:
        i = args.index("--standin")
        Handler.standin = args[i + 1]
        del args[i:i + 2]
    folder = args[0]
    port = int(args[1]) if len(args) > 1 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
