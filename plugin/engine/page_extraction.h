// Page extraction: one closed page range of the document in view becomes one output PDF file
// (CMainDlg::ExtractPages, defined in page_extraction.cpp). It copies the pages (after those of
// an existing output when appending), saves and waits for the file, writes the range's report
// lines and e-mail record, and on very large sources closes and reopens the source when memory
// runs low. A signal that would end the process during a range's save waits until the range's
// report lines are written (win/interrupted_files.h), so that a saved file has its lines.
#pragma once

// The low-memory safeguard's limits: after more than afterExtractions extractions since the
// last reopen, on a source of more than minimumPages pages, the source is reopened when less
// than lowMemoryBytes of physical memory are available. Tests lower the counts, so that a small
// source reaches a reopen.
struct ReopenLimits {
    int afterExtractions = 100;
    int minimumPages = 1000;
    unsigned long long lowMemoryBytes = 41943040ULL;  // 40 MiB
};
extern ReopenLimits g_reopenLimits;

// The name of the range being closed repeats the name of the run's last extracted range: the
// name text or the captured line equals it. A run's first range repeats nothing, so two empty
// names at the start of a run are not taken for a repetition.
bool NameRepeatsLastRange();
