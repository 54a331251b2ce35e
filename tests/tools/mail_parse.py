"""Parses saved messages with Python's email package and prints JSON.

Usage: mail_parse.py PAYLOAD_DIR FILE.eml...
For each file: subject (decoded), from, to, envelope (the NNN.json beside a
received message, when there is one), body text, attachments (decoded file
names; payloads written to PAYLOAD_DIR/<letter index>/<file name>), and the
threading and draft headers.
"""
import email
import email.policy
import json
import os
import sys


def parse(path, index, payload_dir):
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    letter = {
        "file": os.path.basename(path),
        "subject": str(msg["Subject"] or ""),
        "from": str(msg["From"] or ""),
        "to": [str(a.addr_spec) for a in msg["To"].addresses] if msg["To"] else [],
        "content_type": msg.get_content_type(),
        "date": str(msg["Date"] or ""),
        "defects": [type(d).__name__ for d in msg.defects],
        "attachments": [],
    }
    for name in ("Message-ID", "In-Reply-To", "References", "X-Unsent", "X-Priority"):
        letter[name] = str(msg[name]) if msg[name] is not None else None
    envelope = os.path.splitext(path)[0] + ".json"
    if os.path.exists(envelope):
        with open(envelope) as f:
            letter["envelope"] = json.load(f)
    folder = os.path.join(payload_dir, str(index))
    os.makedirs(folder, exist_ok=True)
    for part in msg.iter_parts():
        if part.get_content_disposition() == "attachment":
            name = part.get_filename()
            payload = part.get_payload(decode=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(payload)
            letter["attachments"].append({
                "filename": name,
                "content_type": part.get_content_type(),
                "size": len(payload),
                "defects": [type(d).__name__ for d in part.defects],
            })
        elif part.get_content_type() == "text/plain":
            letter["body_charset"] = part.get_param("charset")
            # Decoded as a mail reader does: by the character set the part declares.
            letter["body"] = part.get_content()
    return letter


def main():
    payload_dir = sys.argv[1]
    letters = [parse(p, i, payload_dir) for i, p in enumerate(sys.argv[2:], 1)]
    json.dump(letters, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
