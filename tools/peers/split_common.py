"""The split job that the peer scripts share: find the pages that hold the find text, cut the
document into ranges from one match to the page before the next (the last range runs to the end;
pages before the first match go to no file), name each output file from the word after the find
text, and write a small text report.

Used by pymupdf_split.py and pypdf_split.py, which supply the library-specific part: a function
that opens the source and returns its page count, the words of a page and the saving of a page
range. Standard library only.
"""
import os
import sys
from typing import Callable, Iterable, List, Optional, Sequence, Tuple

USAGE = "usage: %s SOURCE.pdf FIND PREFIX OUTDIR REPORT.txt"


def name_after_find(words: Sequence[str], find: Sequence[str]) -> Optional[str]:
    """The word after the first occurrence of the find words on a page ("" when the find words
    end the page), or None when the page does not hold them."""
    n = len(find)
    for i in range(len(words) - n + 1):
        if list(words[i:i + n]) == list(find):
            return words[i + n] if i + n < len(words) else ""
    return None


def ranges_from_matches(matches: List[Tuple[int, str]], page_count: int) -> List[Tuple[int, int, str]]:
    """(first page, last page, name) for each match, pages counted from 0."""
    out = []
    for k, (page, name) in enumerate(matches):
        last = matches[k + 1][0] - 1 if k + 1 < len(matches) else page_count - 1
        out.append((page, last, name))
    return out


Library = Tuple[int, Callable[[int], Iterable[str]], Callable[[int, int, str], None]]


def run(argv: List[str], open_source: Callable[[str], Library]) -> int:
    """Runs the whole job; open_source(path) gives (page count, page_words(page),
    save_range(first, last, path)). Returns the exit status."""
    if len(argv) != 6:
        print(USAGE % os.path.basename(argv[0]), file=sys.stderr)
        return 2
    source, find_text, prefix, outdir, report = argv[1:]
    find = find_text.split()
    if not find:
        print("%s: the find text is empty" % argv[0], file=sys.stderr)
        return 2
    os.makedirs(outdir, exist_ok=True)
    pages, page_words, save_range = open_source(source)
    matches = []
    for page in range(pages):
        name = name_after_find(list(page_words(page)), find)
        if name is not None:
            matches.append((page, name))
    with open(report, "w", encoding="utf-8") as out:
        out.write("Split of %s\r\nFind: %s\r\n\r\n" % (source, find_text))
        for first, last, name in ranges_from_matches(matches, pages):
            path = os.path.join(outdir, "%s%s.pdf" % (prefix, name))
            save_range(first, last, path)
            out.write("Page: %d - %d\t%s\tOutput file:%s\r\n" % (first + 1, last + 1, name, path))
    if not matches:
        print("%s: no page of %s holds %r" % (argv[0], source, find_text), file=sys.stderr)
        return 1
    return 0
