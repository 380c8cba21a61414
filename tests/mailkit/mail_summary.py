"""Parses one Internet message and summarises it as JSON for the mail kit's tests.

Used by smtp_server.py for each message it receives, and on its own for the messages the
fake sendmail records:  python3 mail_summary.py MESSAGE_FILE JSON_FILE
"""
import base64
import email
import email.header
import email.policy
import email.utils
import json
import re
import sys


def mailboxes(header):
    if header is None:
        return []
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


def encoded_words_whole(raw):
    """True when every RFC 2047 word of the header section is valid UTF-8 on its own."""
    headers = raw.split(b"\r\n\r\n", 1)[0]
    for word in re.findall(rb"=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=", headers):
        try:
            base64.b64decode(word).decode("utf-8")
        except (ValueError, UnicodeDecodeError):
            return False
    return True


def summarise(raw):
    message = email.message_from_bytes(raw, policy=email.policy.default)
    body = message.get_body(preferencelist=("plain", "html"))
    lines = raw.split(b"\r\n")
    return {
        "crlf_only": b"\n" not in raw.replace(b"\r\n", b"") and b"\r" not in raw.replace(b"\r\n", b""),
        "encoded_words_whole": encoded_words_whole(raw),
        "longest_line": max(len(line) for line in lines),
        "header_names": [name.lower() for name in message.keys()],
        "date_ok": email.utils.parsedate_to_datetime(message["Date"]) is not None
        if message["Date"] else False,
        "message_id": str(message["Message-ID"] or ""),
        "from": mailboxes(message["From"]),
        "to": mailboxes(message["To"]),
        "cc": mailboxes(message["Cc"]),
        "subject": str(message["Subject"] or ""),
        "content_type": message.get_content_type(),
        "body_type": body.get_content_type() if body else "",
        "body": body.get_content() if body else "",
        "attachments": [
            {"filename": part.get_filename(),
             "type_name": str(email.header.make_header(email.header.decode_header(
                 part.get_param("name", header="content-type") or ""))),
             "content_type": part.get_content_type(),
             "bytes_b64": base64.b64encode(part.get_content()).decode()}
            for part in message.iter_attachments()
        ],
    }


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as source:
        summary = summarise(source.read())
    with open(sys.argv[2], "w") as target:
        json.dump(summary, target)
