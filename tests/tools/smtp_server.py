"""A loopback SMTP server for the delivery tests (aiosmtpd).

Prints the chosen port on its first line, saves every message it accepts as
NNN.eml (raw data) and NNN.json (envelope, greeting and the number of MAIL
commands seen so far) in the output folder, and ends when its standard input
closes. The options make it misbehave in the ways a real relay can.
"""
import argparse
import asyncio
import json
import os
import sys

from aiosmtpd.smtp import SMTP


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

    async def handle_DATA(self, server, session, envelope):
        if self.args.after_data_reply:
            return self.args.after_data_reply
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
            }, f)
        return "250 Message accepted"


class TestSMTP(SMTP):
    def __init__(self, handler, args):
        super().__init__(handler, data_size_limit=args.size or None, decode_data=False)
        self.args = args
        self.replies = dict(args.reply or [])
        self.greeted = False

    async def push(self, status):
        # The first line a connection gets is the greeting.
        if not self.greeted:
            self.greeted = True
            status = self.args.greeting or status
        await super().push(status)

    async def replaced(self, verb):
        """Answers verb with its --reply text, if it has one."""
        if verb not in self.replies:
            return False
        await self.push(self.replies[verb])
        return True

    async def smtp_EHLO(self, hostname):
        if self.args.refuse_ehlo:
            await self.push("502 5.5.1 EHLO not implemented")
            return
        if self.args.long_ehlo:
            lines, length = self.args.long_ehlo
            for _ in range(lines - 1):
                await self.push("250-" + "x" * length)
            await self.push("250 " + "x" * length)
            return
        await super().smtp_EHLO(hostname)

    async def smtp_DATA(self, arg):
        if await self.replaced("DATA"):
            return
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
    parser.add_argument("--stall-data", action="store_true", help="stop reading once DATA is answered")
    parser.add_argument("--greeting", help="greet with this line instead of 220")
    parser.add_argument("--reply", nargs=2, action="append", metavar=("VERB", "TEXT"),
                        help="answer MAIL, RCPT or DATA with this line, whatever it is")
    parser.add_argument("--after-data-reply", help="answer the end of data with this line and save nothing")
    parser.add_argument("--drop-in-data", type=int, default=0,
                        help="close the connection after 64 KB of the data of transaction N")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    loop = asyncio.new_event_loop()
    handler = Recorder(args)
    server = loop.run_until_complete(
        loop.create_server(lambda: TestSMTP(handler, args), "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)

    def on_stdin():
        if not sys.stdin.buffer.read1(4096):
            loop.stop()
    loop.add_reader(sys.stdin.fileno(), on_stdin)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
