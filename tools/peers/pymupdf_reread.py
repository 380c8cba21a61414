#!/usr/bin/python3
"""The benchmark's PyMuPDF peer of the e-mail phase's re-read: opens every PDF file of a folder
and reads the words of each of its pages, as the phase does to find each file's address.

usage: pymupdf_reread.py OUTDIR
"""
import os
import sys

import fitz


def pdf_files(folder):
    """The PDF files of folder, by name."""
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))
            if name.endswith(".pdf")]


def file_words(path):
    """The words of every page of the PDF file at path, in reading order."""
    with fitz.open(path) as document:
        return [word[4] for page in document for word in page.get_text("words")]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    files = pdf_files(argv[1])
    words = sum(len(file_words(path)) for path in files)
    print("%d words in %d files" % (words, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
