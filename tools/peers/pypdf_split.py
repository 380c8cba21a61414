#!/usr/bin/python3
"""The benchmark's pypdf peer: the same split job as the plug-in's next-match run (see
split_common.py), with Debian's python3-pypdf reading the words and copying the page ranges.

usage: pypdf_split.py SOURCE.pdf FIND PREFIX OUTDIR REPORT.txt
"""
import os
import sys

from pypdf import PdfReader, PdfWriter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import split_common  # noqa: E402


def open_source(path):
    source = PdfReader(path)

    def page_words(page):
        return source.pages[page].extract_text().split()

    def save_range(first, last, path):
        part = PdfWriter()
        for page in range(first, last + 1):
            part.add_page(source.pages[page])
        with open(path, "wb") as out:
            part.write(out)

    return len(source.pages), page_words, save_range


if __name__ == "__main__":
    sys.exit(split_common.run(sys.argv, open_source))
