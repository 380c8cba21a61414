"""A small SMTP server on 127.0.0.1 for the mail kit's tests (aiosmtpd).

  python3 smtp_server.py --dir DIR --mode plain|starttls|tls [--cert C --key K]
                         [--user U --password P [--mechanism LOGIN|PLAIN]]

Binds a free port and prints "port N" on stdout once it listens. For each message it writes
DIR/N.eml (as received) and DIR/N.json (envelope and mail_summary's summary), then prints
"message N", before it answers the client; each AUTH mechanism used is appended to DIR/auth.log.
With --user the server requires AUTH; only --mechanism is offered when given. A recipient whose
local part is "refused" is answered "550 no such user".
Stops at the end of its stdin: when the test closes it, or when the test process is gone.
"""
import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mail_summary  # noqa: E402


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0] == "refused":
            return "550 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content
        with open(base + ".eml", "wb") as out:
            out.write(raw)
        summary = mail_summary.summarise(raw)
        summary["mail_from"] = envelope.mail_from
        summary["rcpt_tos"] = envelope.rcpt_tos
        summary["tls"] = (session.ssl is not None
                          or server.transport.get_extra_info("ssl_object") is not None)
        with open(base + ".json.tmp", "w") as out:
            json.dump(summary, out)
        os.rename(base + ".json.tmp", base + ".json")
        print("message", self.count, flush=True)
        return "250 Message accepted"


def main():
    # Failed handshakes and logins are what the tests provoke; keep their output quiet.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.filterwarnings("ignore")
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--mechanism")
    args = parser.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, data):
        with open(os.path.join(args.dir, "auth.log"), "a") as log:
            log.write(mechanism + "\n")
        ok = (isinstance(data, LoginPassword) and data.login.decode() == args.user
              and data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False)

    excluded = []
    if args.mechanism:
        excluded = [m for m in ("LOGIN", "PLAIN") if m != args.mechanism]

    recorder = Recorder(args.dir)

    def factory():
        return SMTP(
            recorder,
            hostname="qbtest.localhost",
            tls_context=context if args.mode == "starttls" else None,
            require_starttls=args.mode == "starttls",
            authenticator=authenticate if args.user else None,
            auth_required=bool(args.user),
            auth_require_tls=False,
            auth_exclude_mechanism=excluded,
        )

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            factory, host="127.0.0.1", port=0, ssl=context if args.mode == "tls" else None)
        print("port", server.sockets[0].getsockname()[1], flush=True)
        input_ended = loop.create_future()

        def read_input():
            if not os.read(sys.stdin.fileno(), 4096):
                loop.remove_reader(sys.stdin.fileno())
                input_ended.set_result(None)

        loop.add_reader(sys.stdin.fileno(), read_input)
        await input_ended
        server.close()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
