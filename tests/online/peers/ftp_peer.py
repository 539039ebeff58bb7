#!/usr/bin/python3
"""Loopback FTP(S) peer of the online tests, on pyftpdlib.

Binds 127.0.0.1 on a free port, prints "PORT <n>" on its first line and
serves until killed: one user with write rights in the root folder. With a
certificate it offers explicit TLS (AUTH TLS), optional or required. STOR of
a name given with --refuse is answered 550; STOR of a name given with --cut
closes the data connection after the first bytes. With --reply-delay the
answer after a stored file's data comes that many seconds late. Every
command the client sends is printed as "COMMAND <name> clear" or
"COMMAND <name> tls".
"""

import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls", choices=["none", "optional", "required"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--cut", action="append", default=[])
    parser.add_argument("--reply-delay", type=float, default=0.0)
    options = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, options.password, options.root, perm="elradfmw")

    if options.tls == "none":
        base = FTPHandler
        data_base = None
    else:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # A client may start the data connection's TLS handshake before
            # it sends the transfer command: stay readable meanwhile instead
            # of dropping the connection as not yet wanted.
            def readable(self):
                if self._ssl_accepting or self._ssl_want_read:
                    return True
                return super().readable()

        base = TLS_FTPHandler
        data_base = DataHandler

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            secure = getattr(self, "_ssl_established", False)
            print("COMMAND %s %s" % (cmd, "tls" if secure else "clear"), flush=True)
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, logfun=None):
            answer = super().respond
            if options.reply_delay and resp.startswith("226") and getattr(self, "_stored", False):
                self._stored = False
                self.ioloop.call_later(options.reply_delay, answer, resp)
                return
            return answer(resp) if logfun is None else answer(resp, logfun)

        def ftp_STOR(self, file, mode="w"):
            self._stored = True
            name = file.replace("\\", "/").rsplit("/", 1)[-1]
            if name in options.refuse:
                self.respond("550 Not allowed to store %s." % name)
                return
            if name in options.cut:
                self._cut_after_first = True
            return super().ftp_STOR(file, mode)

    Handler.authorizer = authorizer
    Handler.passive_ports = None
    if data_base is not None:
        Handler.dtp_handler = data_base
        Handler.certfile = options.cert
        Handler.keyfile = options.key
        Handler.tls_control_required = options.tls == "required"
        Handler.tls_data_required = options.tls == "required"
    if options.cut:
        dtp = Handler.dtp_handler

        class CuttingDataHandler(dtp):
            def handle_read(self):
                if getattr(self.cmd_channel, "_cut_after_first", False):
                    self.cmd_channel._cut_after_first = False
                    try:
                        self.recv(16)
                    except Exception:
                        pass
                    self.cmd_channel.close()
                    return
                return super().handle_read()

            handle_read_event = handle_read

        Handler.dtp_handler = CuttingDataHandler

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
