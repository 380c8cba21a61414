#!/usr/bin/python3
"""The benchmark's PyMuPDF peer of the whole e-mail phase: for every PDF file of a folder, reads
the words of its pages (as pymupdf_reread.py does), takes the first word that holds "@" as the
recipient, and sends the file attached to it with smtplib, one SMTP session per message, as the
viewer sends them.

usage: pymupdf_mail.py OUTDIR HOST PORT FROM SUBJECT
"""
import os
import smtplib
import sys
from email.message import EmailMessage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pymupdf_reread import file_words, pdf_files  # noqa: E402


def message_for(path, sender, subject):
    """The message carrying the file at path, or None when no word of it holds an address."""
    recipient = next((word for word in file_words(path) if "@" in word), None)
    if recipient is None:
        return None
    message = EmailMessage()
    message["From"] = sender
    message["To"] = recipient
    message["Subject"] = subject
    message.set_content("")
    with open(path, "rb") as attachment:
        message.add_attachment(attachment.read(), maintype="application", subtype="pdf",
                               filename=os.path.basename(path))
    return message


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    folder, host, port, sender, subject = argv[1:]
    sent = 0
    for path in pdf_files(folder):
        message = message_for(path, sender, subject)
        if message is None:
            print("%s: no address in %s" % (argv[0], path), file=sys.stderr)
            return 1
        with smtplib.SMTP(host, int(port)) as session:
            session.send_message(message)
        sent += 1
    print("%d messages sent" % sent)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
