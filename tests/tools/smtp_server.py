"""A loopback SMTP server for the delivery tests (aiosmtpd).

Prints the chosen port on its first line, saves every message it accepts as
NNN.eml (raw data) and NNN.json (envelope, greeting and the number of MAIL
commands seen so far) in the output folder, and ends when its standard input
closes. The options make it misbehave in the ways a real relay can.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def auth_user(session):
    """The login the session authenticated as, or None."""
    if not session.authenticated:
        return None
    login = session.auth_data.login
    return login.decode() if isinstance(login, bytes) else login


def authenticator_for(credentials):
    user, password = credentials.split(":", 1)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == user.encode() and auth_data.password == password.encode()
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticate


def tls_context(args):
    if not args.tls_cert:
        return None
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    # Loads whatever certificate a test hands it, weak keys too: the client judges.
    context.set_ciphers("DEFAULT:@SECLEVEL=0")
    context.load_cert_chain(args.tls_cert, args.tls_key)
    return context


class Recorder:
    def __init__(self, args):
        self.args = args
        self.transactions = 0  # MAIL FROM commands seen, over all connections
        self.saved = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.transactions == self.args.refuse_rcpt_at:
            return self.args.refuse_rcpt_reply
        envelope.rcpt_tos.append(address)
        return "250 OK"

    def refusing_now(self):
        """True from transaction --from-transaction on."""
        return self.transactions >= self.args.from_transaction

    async def handle_DATA(self, server, session, envelope):
        if self.args.after_data_reply and self.refusing_now():
            server.close_after(self.args.after_data_reply)
            return self.args.after_data_reply
        if self.args.refuse_exe and carries_exe(envelope.original_content):
            return self.args.refuse_exe
        self.saved += 1
        stem = os.path.join(self.args.out, "%03d" % self.saved)
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(stem + ".json", "w") as f:
            json.dump({
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "mail_options": envelope.mail_options,
                "greeting": session.extended_smtp and "EHLO" or "HELO",
                "host_name": session.host_name,
                "transaction": self.transactions,
                "tls": bool(session.ssl) or self.args.implicit_tls,
                "auth_user": auth_user(session),
            }, f)
        return "250 Message accepted"


def carries_exe(content):
    """True when the message has an attachment whose file name ends in .exe."""
    message = email.message_from_bytes(content, policy=email.policy.default)
    return any((part.get_filename() or "").lower().endswith(".exe")
               for part in message.iter_attachments())


class TestSMTP(SMTP):
    def __init__(self, handler, args):
        options = {}
        if args.auth:
            # Over implicit TLS the whole connection is encrypted already.
            options.update(authenticator=authenticator_for(args.auth), auth_required=True,
                           auth_require_tls=not args.implicit_tls,
                           auth_exclude_mechanism=args.auth_exclude or [])
        if args.tls_cert and not args.implicit_tls:
            options.update(tls_context=tls_context(args), require_starttls=True)
        super().__init__(handler, data_size_limit=args.size or None, decode_data=False, **options)
        self.args = args
        self.replies = dict(args.reply or [])
        self.greeted = False

    async def push(self, status):
        # The first line a connection gets is the greeting.
        if not self.greeted:
            self.greeted = True
            if self.args.silent_greeting:
                return
            status = self.args.greeting or status
        await super().push(status)

    def close_after(self, reply):
        """A server that answers 421 closes the connection, as RFC 5321 says."""
        if reply.startswith("421"):
            asyncio.get_running_loop().call_later(0.05, self.transport.close)

    async def replaced(self, verb):
        """Answers verb with its --reply text, if it has one."""
        if verb not in self.replies or not self.event_handler.refusing_now():
            return False
        await self.push(self.replies[verb])
        self.close_after(self.replies[verb])
        return True

    async def smtp_EHLO(self, hostname):
        if self.args.refuse_ehlo:
            await self.push("502 5.5.1 EHLO not implemented")
            return
        if self.args.slow_ehlo:
            lines, pause_ms = self.args.slow_ehlo
            for _ in range(lines - 1):
                await self.push("250-trickling")
                await asyncio.sleep(pause_ms / 1000)
            await self.push("250 OK")
            return
        if self.args.long_ehlo:
            lines, length = self.args.long_ehlo
            for _ in range(lines - 1):
                await self.push("250-" + "x" * length)
            await self.push("250 " + "x" * length)
            return
        await super().smtp_EHLO(hostname)

    async def swallow_data(self):
        """Reads the letter up to its end-of-data line and keeps nothing."""
        while await self._reader.readline() != b".\r\n":
            pass

    async def smtp_DATA(self, arg):
        if await self.replaced("DATA"):
            return
        if self.args.out_of_turn:
            # Invites the data and accepts it in the same breath; refuses it once it came.
            await self.push("354 End data with <CR><LF>.<CR><LF>\r\n250 OK")
            await self.swallow_data()
            await self.push("554 5.6.0 refused after all")
            return
        if self.args.silent_end_of_data:
            # Takes the whole letter, then never answers.
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            await self.swallow_data()
            await asyncio.Event().wait()
        if self.event_handler.transactions == self.args.drop_in_data:
            # Takes the start of the letter, then goes away with the rest unread.
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            await self._reader.readexactly(64 * 1024)
            self.transport.close()
            return
        if self.args.stall_data:
            # Invites the data, then never reads again.
            self.transport.pause_reading()
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            await asyncio.Event().wait()
        await super().smtp_DATA(arg)

    async def smtp_MAIL(self, arg):
        self.event_handler.transactions += 1
        if self.event_handler.transactions == self.args.drop_at:
            self.transport.close()
            return
        if await self.replaced("MAIL"):
            return
        await super().smtp_MAIL(arg)

    async def smtp_RCPT(self, arg):
        if await self.replaced("RCPT"):
            return
        await super().smtp_RCPT(arg)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out", help="folder for the received messages")
    parser.add_argument("--refuse-rcpt-at", type=int, default=0, help="refuse RCPT in transaction N (1-based)")
    parser.add_argument("--refuse-rcpt-reply", default="550 5.1.1 no such user")
    parser.add_argument("--drop-at", type=int, default=0, help="close the connection at MAIL FROM of transaction N")
    parser.add_argument("--size", type=int, default=0, help="announce SIZE N in the EHLO reply")
    parser.add_argument("--refuse-ehlo", action="store_true", help="answer EHLO with 502, so HELO is used")
    parser.add_argument("--long-ehlo", type=int, nargs=2, metavar=("LINES", "LENGTH"),
                        help="answer EHLO with LINES lines of LENGTH characters after the code")
    parser.add_argument("--slow-ehlo", type=int, nargs=2, metavar=("LINES", "MS"),
                        help="answer EHLO with LINES lines, one every MS milliseconds")
    parser.add_argument("--stall-data", action="store_true", help="stop reading once DATA is answered")
    parser.add_argument("--greeting", help="greet with this line instead of 220")
    parser.add_argument("--reply", nargs=2, action="append", metavar=("VERB", "TEXT"),
                        help="answer MAIL, RCPT or DATA with this line, whatever it is")
    parser.add_argument("--after-data-reply", help="answer the end of data with this line and save nothing")
    parser.add_argument("--from-transaction", type=int, default=1,
                        help="--reply and --after-data-reply apply from transaction N (1-based) on")
    parser.add_argument("--refuse-exe", metavar="REPLY",
                        help="answer the end of data of a letter carrying an .exe with REPLY")
    parser.add_argument("--drop-in-data", type=int, default=0,
                        help="close the connection after 64 KB of the data of transaction N")
    parser.add_argument("--tls-cert", help="certificate chain (PEM) for TLS")
    parser.add_argument("--tls-key", help="its private key (PEM)")
    parser.add_argument("--implicit-tls", action="store_true",
                        help="TLS from the first byte instead of a required STARTTLS")
    parser.add_argument("--auth", metavar="USER:PASSWORD", help="require this login")
    parser.add_argument("--auth-exclude", nargs="*", help="login mechanisms not to offer")
    parser.add_argument("--silent-greeting", action="store_true", help="never send the greeting")
    parser.add_argument("--silent-end-of-data", action="store_true",
                        help="never answer the end of data")
    parser.add_argument("--out-of-turn", action="store_true",
                        help="answer DATA with 354 and 250 at once, then 554 after the data")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    loop = asyncio.new_event_loop()
    handler = Recorder(args)
    server = loop.run_until_complete(
        loop.create_server(lambda: TestSMTP(handler, args), "127.0.0.1", 0,
                           ssl=tls_context(args) if args.implicit_tls else None))
    print(server.sockets[0].getsockname()[1], flush=True)

    def on_stdin():
        if not sys.stdin.buffer.read1(4096):
            loop.stop()
    loop.add_reader(sys.stdin.fileno(), on_stdin)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
