// The object numbers a file's body names in its `N G obj` headers, read as bytes. poppler
// rebuilds a damaged file's object table from these headers and sizes the table by the highest
// number it finds, also one that no cross-reference table holds (and that qpdf, reading a sound
// table, never sees). Used by Document::open() before the text engine reads the file itself.
#pragma once

namespace qbhost::pd {

// Whether a header `N G obj` of the open file fd names an object number N above limit; reads
// the file from its start with pread, leaving the file offset alone. A file that cannot be read
// to its end answers true (the reader then reads qpdf's rewrite instead).
bool headerNamesObjectAbove(int fd, long long limit);

}  // namespace qbhost::pd
