// The run's two reports: a text report for people and a CSV report for spreadsheets, one line
// per output file and a closing count. The run driver forms their paths, creates them and
// closes them; page extraction writes (and in the unique modes rewrites) the per-output lines;
// the page scan writes the closing counts. A report that is switched off is written to the
// null device ("nul").
//
// CSV fields that hold a comma, a double quote, CR or LF are quoted (inner quotes doubled), so a
// name or path never shifts the columns; every other byte is as the formats give it.
#pragma once

class CMainDlg;

// g_szReportTxt and g_szReportCsv from FILENAME and the report options; an empty report folder
// setting becomes the temporary folder. False when the path of a report that is on does not fit
// its 255 bytes (the paths then hold what fits, for the message); `tooLong` then names the
// buffer of the first such report.
bool FormReportPaths(const CMainDlg& dlg, const char** tooLong = nullptr);

// The end of a run whose report cannot be made: closes the processing status window and shows
// "file error! can't write to report file: %s" with the path.
void ReportCannotBeCreated(const char* path);

// Deletes the old text report (and its VirtualStore twin), creates both reports and writes their
// title and source parts and the CSV column heads. On failure closes the processing status
// window, shows "file error! can't write to report file: %s" and answers false.
bool CreateReports(const CMainDlg& dlg);

// One output file's line in both reports; with `rewindLast` the last line of each is taken back
// first. Keeps each line's byte count and flushes both reports. A report that cannot take its
// bytes (a full disk) is noted, for ShowFailedReportWrites or the close; the run goes on.
void WriteReportLines(int firstPage, int lastPage, const char* nameText, const char* outputPath,
                      bool rewindLast);

// Names each report whose write failed in "file error! can't write to report file: %s", once a
// run per report (here or at the close). Apart from the writing, so that page extraction shows
// it once the output's hold on ending signals has ended.
void ShowFailedReportWrites();

// Forgets the last lines, so that no later rewind reaches into a line of another range.
void ForgetLastReportLines();

// The closing count lines: g_nOutputFiles, or 1 when none was counted but an extraction was made.
void WriteReportClosingCounts();

// Flushes and closes both reports. Bytes that a shorter rewritten line left after the end are cut.
void CloseReports();
