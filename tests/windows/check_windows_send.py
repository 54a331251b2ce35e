"""Checks on the host what the Windows send test delivered to the relay.

Usage: check_windows_send.py FIXTURE_DIR ARCHIVER [drafts]
Reads every received letter (or, with "drafts", every draft the mail-client
command wrote) with Python's email parser: each letter came over TLS as alice
(drafts are marked unsent), the subjects number the series, the volumes
restore with the host's 7-Zip to the originals byte for byte, and the closing
letter carries unpack.exe. Exits 1 with the reason on the first fault.
"""
import email
import email.policy
import filecmp
import glob
import json
import os
import re
import subprocess
import sys
import tempfile


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


def main():
    fixture, archiver = sys.argv[1], sys.argv[2]
    drafts = sys.argv[3:] == ["drafts"]
    letters = sorted(glob.glob(os.path.join(fixture, "drafts" if drafts else "received", "*.eml")))
    if len(letters) < 2:
        fail("%d letters arrived" % len(letters))
    work = tempfile.mkdtemp()
    volumes = []
    for index, path in enumerate(letters, 1):
        with open(path, "rb") as f:
            msg = email.message_from_binary_file(f, policy=email.policy.default)
        if drafts:
            if msg["X-Unsent"] != "1":
                fail("draft %d is not marked unsent" % index)
        else:
            with open(os.path.splitext(path)[0] + ".json") as f:
                envelope = json.load(f)
            if not envelope.get("tls") or envelope.get("auth_user") != "alice":
                fail("letter %d did not come over TLS as alice: %s" % (index, envelope))
        if msg.defects:
            fail("letter %d has defects %s" % (index, msg.defects))
        subject = str(msg["Subject"])
        closing = index == len(letters)
        expected = None if closing else r" \(Part %03d/%d\)$" % (index, len(letters))
        if expected and not re.search(expected, subject):
            fail("letter %d has the subject %r" % (index, subject))
        names = []
        for part in msg.iter_attachments():
            name = part.get_filename()
            names.append(name)
            with open(os.path.join(work, name), "wb") as f:
                f.write(part.get_payload(decode=True))
        body = msg.get_body(("plain",)).get_content()
        if "Отчёт за март.txt" not in body:
            fail("letter %d's text lacks the Cyrillic file name: %r" % (index, body))
        if closing:
            if "unpack.exe" not in names:
                fail("the closing letter carries %s" % names)
        else:
            volumes.extend(n for n in names if n.startswith("a.7z."))
    if volumes != ["a.7z.%03d" % i for i in range(1, len(letters))]:
        fail("the volumes arrived as %s" % volumes)
    out = os.path.join(work, "restored")
    subprocess.run([archiver, "x", "-y", "-o" + out, os.path.join(work, "a.7z.001")],
                   check=True, stdout=subprocess.DEVNULL)
    originals = os.path.join(fixture, "drafts-originals" if drafts else "originals")
    for name in os.listdir(originals):
        restored = os.path.join(out, name)
        if not os.path.exists(restored) or not filecmp.cmp(restored, os.path.join(originals, name), shallow=False):
            fail("%s did not restore byte for byte" % name)
    print("%d letters, %d volumes, %d files restored byte for byte"
          % (len(letters), len(volumes), len(os.listdir(originals))))


if __name__ == "__main__":
    main()
