#!/usr/bin/python3
"""The benchmark's PyMuPDF peer of the e-mail phase's re-read: opens every PDF file of a folder
and reads the words of each of its pages, as the phase does to find each file's address.

usage: pymupdf_reread.py OUTDIR
"""
import os
import sys

import fitz


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    words = files = 0
    for name in sorted(os.listdir(argv[1])):
        if not name.endswith(".pdf"):
            continue
        with fitz.open(os.path.join(argv[1], name)) as document:
            for page in document:
                words += len(page.get_text("words"))
        files += 1
    print("%d words in %d files" % (words, files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
