#!/usr/bin/python3
"""A time-stamp server on the loopback address for the tests.

Makes its own root and time-stamp certificates in the given directory, then
answers POSTed time-stamp requests with `openssl ts -reply`. The request path
chooses the answer, good or bad in one way:

  /good       a granted token for the request as sent
  /modified   the same with status 1 (granted with modifications)
  /rejected   status 2 and no token
  /imprint    a token for the request with another imprint
  /nonce      a token for the request with another nonce
  /nononce    a token for the request without its nonce
  /truncated  the first half of a good answer
  /oversized  a good answer followed by 1.5 MiB of zeros
  /slow       a good answer after SLOW_SECONDS
  /redirect   a 302 to /good (which must not be followed)
  /status302  a good answer sent with HTTP status 302
  /status500  a good answer sent with HTTP status 500
  /badsignature  a good answer whose token's signature has one bit changed
  /nousage    a token signed by a certificate of the same root that is not
              meant for time stamping (its extended key usage is another)
  /nocert     a token that does not carry its signer's certificate
  /growing/TAG       valid tokens, each GROWTH bytes larger than the one
                     before on the same TAG (one TAG per export)
  /slowgrowing/TAG   the same, each after SLOW_GROWING_SECONDS

A second listener answers the same over TLS with a certificate of the
server's own root, which no client trusts.

Prints "PORT TLS-PORT CA-PATH" once it listens; stops when its standard input closes
or after LIFETIME seconds, whichever comes first.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

LIFETIME = 300
SLOW_SECONDS = 5
SLOW_GROWING_SECONDS = 1.5
GROWTH = 5000
TST_INFO = "1.2.840.113549.1.9.16.1.4"
# Offsets in the 53-byte request the filter sends.
IMPRINT, NONCE = 20, 42


def openssl(*args, data=None):
    return subprocess.run(("openssl",) + args, input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True, timeout=60).stdout


def der_length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def der(tag, content):
    return bytes([tag]) + der_length(len(content)) + content


def der_elements(data):
    """The whole encodings of the elements inside one DER SEQUENCE."""
    def header(at):
        n = data[at + 1]
        if n < 0x80:
            return at + 2, n
        count = n & 0x7F
        return at + 2 + count, int.from_bytes(data[at + 2:at + 2 + count], "big")
    start, length = header(0)
    out, at = [], start
    while at < start + length:
        content, n = header(at)
        out.append(data[at:content + n])
        at = content + n
    return out


def make_authority(folder):
    ca, ca_key = os.path.join(folder, "tsa-root.pem"), os.path.join(folder, "tsa-root.key")
    ec = ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes")
    openssl("req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-subj", "/CN=Test TSA Root",
            "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign")

    def issue(name, subject, extensions, serial):
        cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
        csr, ext = os.path.join(folder, name + ".csr"), os.path.join(folder, name + ".ext")
        openssl("req", *ec, "-keyout", key, "-out", csr, "-subj", subject)
        with open(ext, "w") as f:
            f.write(extensions)
        openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-set_serial", serial,
                "-days", "2", "-out", cert, "-extfile", ext)
        return cert, key

    cert, key = issue("tsa", "/CN=Test TSA",
                      "extendedKeyUsage=critical,timeStamping\nkeyUsage=critical,digitalSignature\n", "9")
    # A signer of the same root for other purposes than time stamping.
    other = issue("other", "/CN=Test Mail Signer",
                  "extendedKeyUsage=emailProtection\nkeyUsage=critical,digitalSignature\n", "11")
    # The TLS listener's certificate names the loopback address.
    tls = issue("tls", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n", "10")
    config = os.path.join(folder, "tsa.cnf")
    with open(config, "w") as f:
        f.write(f"""[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {folder}/tsa-serial
crypto_device = builtin
signer_cert = {cert}
certs = {ca}
signer_key = {key}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha1
""")
    with open(os.path.join(folder, "tsa-serial"), "w") as f:
        f.write("01\n")
    return ca, config, tls, {"tsa": (cert, key), "other": other}


class Handler(http.server.BaseHTTPRequestHandler):
    lock = threading.Lock()  # openssl ts -reply shares one serial file
    rounds = {}  # requests so far on each growing TAG

    def log_message(self, *args):
        pass

    def reply(self, query):
        path = os.path.join(self.server.folder, f"query-{threading.get_ident()}.tsq")
        with open(path, "wb") as f:
            f.write(query)
        with Handler.lock:
            return openssl("ts", "-reply", "-config", self.server.config, "-queryfile", path)

    def resign(self, body, signer, extra_bytes=0, with_certificates=True):
        """The answer's TSTInfo signed again by another signer, optionally with
        a certificate of about extra_bytes bytes more in the token."""
        folder = self.server.folder
        tag = threading.get_ident()
        token = os.path.join(folder, f"token-{tag}.der")
        with open(token, "wb") as f:
            f.write(der_elements(body)[1])
        tst = openssl("cms", "-verify", "-noverify", "-inform", "DER", "-binary", "-in", token)
        cert, key = self.server.signers[signer]
        args = ["cms", "-sign", "-binary", "-nodetach", "-nosmimecap", "-econtent_type", TST_INFO,
                "-signer", cert, "-inkey", key, "-md", "sha256", "-outform", "DER"]
        if not with_certificates:
            args.append("-nocerts")
        if extra_bytes:
            extra, extra_key = os.path.join(folder, f"extra-{tag}.pem"), os.path.join(folder, f"extra-{tag}.key")
            openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", extra_key, "-out", extra, "-subj", "/CN=Padding", "-days", "2",
                    "-addext", "nsComment=" + "A" * extra_bytes)
            args += ["-certfile", extra]
        signed = openssl(*args, data=tst)
        return der(0x30, der(0x30, bytes([0x02, 0x01, 0x00])) + signed)

    def answer(self, code, body, kind="application/timestamp-reply"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        query = bytearray(self.rfile.read(min(length, 4096)))
        if self.headers.get("Content-Type") != "application/timestamp-query" or len(query) != 53:
            return self.answer(415, b"", "text/plain")
        mode = self.path
        tag = None
        if mode.startswith(("/growing/", "/slowgrowing/")):
            mode, tag = mode.rsplit("/", 1)
        if mode == "/rejected":
            return self.answer(200, bytes.fromhex("3005300302010" + "2"))
        if mode == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/good")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if mode == "/imprint":
            query[IMPRINT] ^= 0xFF
        elif mode == "/nonce":
            query[NONCE + 7] ^= 0x01
        elif mode == "/nononce":
            query = bytearray([0x30, 0x29]) + query[2:NONCE - 2] + query[NONCE + 8:]
        body = self.reply(bytes(query))
        if mode == "/modified":
            # The status INTEGER is the first one of the answer: 02 01 00.
            at = body.index(b"\x02\x01\x00")
            body = body[:at + 2] + b"\x01" + body[at + 3:]
        elif mode == "/truncated":
            body = body[:len(body) // 2]
        elif mode == "/oversized":
            body = body + bytes(3 << 19)
        elif mode == "/slow":
            time.sleep(SLOW_SECONDS)
        elif mode == "/badsignature":
            # The signature value ends the token, and the token the answer.
            body = body[:-1] + bytes([body[-1] ^ 0x01])
        elif mode == "/nousage":
            body = self.resign(body, "other")
        elif mode == "/nocert":
            body = self.resign(body, "tsa", with_certificates=False)
        elif mode in ("/growing", "/slowgrowing"):
            with Handler.lock:
                Handler.rounds[tag] = Handler.rounds.get(tag, 0) + 1
                count = Handler.rounds[tag]
            body = self.resign(body, "tsa", extra_bytes=GROWTH * count)
            if mode == "/slowgrowing":
                time.sleep(SLOW_GROWING_SECONDS)
        elif mode not in ("/good", "/imprint", "/nonce", "/nononce", "/status302", "/status500"):
            return self.answer(404, b"", "text/plain")
        code = {"/status302": 302, "/status500": 500}.get(mode, 200)
        try:
            self.answer(code, body)
        except OSError:
            pass  # the client gave up


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    ca, config, tls, signers = make_authority(folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    for s in (server, secure):
        s.daemon_threads = True
        s.folder, s.config, s.signers = folder, config, signers
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*tls)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    threading.Thread(target=secure.serve_forever, daemon=True).start()

    def stop_when_done():
        sys.stdin.read()  # the test closed its end, or went away
        os._exit(0)

    threading.Thread(target=stop_when_done, daemon=True).start()
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    print(server.server_address[1], secure.server_address[1], ca, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
