// Page extraction: one closed page range of the document in view becomes one output PDF file
// (CMainDlg::ExtractPages, defined in page_extraction.cpp). It copies the pages (after those of
// an existing output when appending), saves and waits for the file, writes the range's report
// lines and e-mail record, and on very large sources closes and reopens the source when memory
// runs low.
#pragma once

// The low-memory safeguard's limits.
inline constexpr int kReopenAfterExtractions = 100;
inline constexpr int kReopenMinimumPages = 1000;
inline constexpr unsigned long long kLowMemoryBytes = 41943040ULL;  // 40 MiB

// The name of the range being closed repeats the name of the run's last extracted range: the
// name text or the captured line equals it. A run's first range repeats nothing, so two empty
// names at the start of a run are not taken for a repetition.
bool NameRepeatsLastRange();
