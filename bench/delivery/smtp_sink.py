"""A loopback SMTP sink for the delivery benchmark.

Takes every letter and keeps nothing, reading the data in large blocks so that
the sender, not the sink, sets the pace. Offers STARTTLS with the given
certificate; a plain session may go on without it. Prints the chosen port on
its first line and serves until it is killed.
"""
import argparse
import asyncio
import ssl

END_OF_DATA = b"\r\n.\r\n"


async def session(reader, writer, context):
    encrypted = False
    writer.write(b"220 bench sink ESMTP\r\n")
    while line := await reader.readline():
        verb = line[:4].upper()
        if verb in (b"EHLO", b"HELO"):
            words = [b"bench sink", b"8BITMIME"] + ([b"STARTTLS"] if not encrypted else [])
            writer.write(b"".join(b"250-" + w + b"\r\n" for w in words[:-1]) +
                         b"250 " + words[-1] + b"\r\n")
        elif verb == b"STAR" and not encrypted:
            writer.write(b"220 ready to start TLS\r\n")
            await writer.drain()
            await writer.start_tls(context)
            encrypted = True
            continue
        elif verb == b"DATA":
            writer.write(b"354 end data with <CR><LF>.<CR><LF>\r\n")
            await writer.drain()
            # Dot-stuffing keeps the end marker out of the letter, and the
            # sender waits for the reply once it has sent it.
            tail = b""
            while not tail.endswith(END_OF_DATA):
                block = await reader.read(1 << 20)
                if not block:
                    return
                tail = (tail + block[-len(END_OF_DATA):])[-len(END_OF_DATA):]
            writer.write(b"250 taken\r\n")
        elif verb == b"QUIT":
            writer.write(b"221 bye\r\n")
            await writer.drain()
            break
        else:
            writer.write(b"250 OK\r\n")
        await writer.drain()
    writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls-cert", required=True, help="certificate chain (PEM)")
    parser.add_argument("--tls-key", required=True, help="its private key (PEM)")
    args = parser.parse_args()
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.tls_cert, args.tls_key)
    server = await asyncio.start_server(lambda r, w: session(r, w, context), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
