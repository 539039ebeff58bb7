#!/usr/bin/python3
"""Loopback SMTP peer of the online tests, on aiosmtpd.

Listens on 127.0.0.1 and a free port, prints "PORT <n>" on its first line
and serves until killed. Each message is written to the folder as one JSON
file: envelope sender, recipients and the raw content (base64). Plain, or
with STARTTLS required (a certificate given), and optionally AUTH with one
user. Recipients given with --refuse-rcpt are answered with the reply of
--refuse-reply ("550 Mailbox unavailable" unless given). With
--data-delay the answer after a message's final dot comes that many seconds
late.
"""

import argparse
import asyncio
import base64
import json
import os
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Handler:
    def __init__(self, folder, refused, data_delay=0.0, refusal="550 Mailbox unavailable"):
        self.folder = folder
        self.refused = refused
        self.refusal = refusal
        self.data_delay = data_delay
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return self.refusal
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            number = self.count
        entry = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "content": base64.b64encode(envelope.original_content or envelope.content).decode("ascii"),
        }
        path = os.path.join(self.folder, "message-%03d.json" % number)
        with open(path + ".part", "w", encoding="utf-8") as out:
            json.dump(entry, out)
        os.replace(path + ".part", path)
        if self.data_delay:
            await asyncio.sleep(self.data_delay)
        return "250 Message accepted"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--refuse-rcpt", action="append", default=[])
    parser.add_argument("--refuse-reply", default="550 Mailbox unavailable")
    parser.add_argument("--data-delay", type=float, default=0.0)
    options = parser.parse_args()

    kwargs = {}
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    if options.user:
        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword)
                  and auth_data.login == options.user.encode("utf-8")
                  and auth_data.password == options.password.encode("utf-8"))
            return AuthResult(success=ok)
        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        kwargs["auth_require_tls"] = bool(options.cert)

    port = free_port()
    handler = Handler(options.folder, options.refuse_rcpt, options.data_delay, options.refuse_reply)
    controller = Controller(handler, hostname="127.0.0.1", port=port,
                            **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    sys.exit(main())
