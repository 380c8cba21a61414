#!/usr/bin/python3
"""The benchmark's PyMuPDF peer: the same split job as the plug-in's next-match run (see
split_common.py), with Debian's python3-fitz reading the words and copying the page ranges.
With QB_PEER_PACED=1 each range is saved at a split's pace, as the viewer saves it: between two
50 ms pauses, into a temporary file that is flushed to disk and renamed over the target.

usage: pymupdf_split.py SOURCE.pdf FIND PREFIX OUTDIR REPORT.txt
"""
import os
import sys
import time

import fitz

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import split_common  # noqa: E402


def open_source(path):
    source = fitz.open(path)

    def page_words(page):
        return (w[4] for w in source.load_page(page).get_text("words"))

    paced = os.environ.get("QB_PEER_PACED") == "1"

    def save_range(first, last, path):
        part = fitz.open()
        part.insert_pdf(source, from_page=first, to_page=last)
        if paced:
            time.sleep(0.05)
            temp = path + ".tmp"
            part.save(temp)
            with open(temp, "rb+") as written:
                os.fsync(written.fileno())
            os.rename(temp, path)
            time.sleep(0.05)
        else:
            part.save(path)
        part.close()

    return source.page_count, page_words, save_range


if __name__ == "__main__":
    sys.exit(split_common.run(sys.argv, open_source))
