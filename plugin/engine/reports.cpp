#include "engine/reports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "acro/host_calls.h"
#include "dialogs/main_dlg.h"
#include "dialogs/report_options_dlg.h"
#include "engine/folders.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/version.h"
#include "engine/viewer_helpers.h"
#include "win/file_system.h"
#include "win/path_style.h"

namespace {

// printf into a std::string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.pop_back();
    return out;
}

// A CSV field as written: quoted when it holds a comma, a double quote, CR or LF.
std::string CsvField(std::string text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    ReplaceAll(text, "\"", "\"\"");
    return "\"" + text + "\"";
}

int WriteBytes(std::FILE* file, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()
               ? static_cast<int>(bytes.size())
               : 0;
}

// The source title for report names: the part after the last separator less its last four
// characters (its ".pdf"); a part of fewer than four characters is taken whole.
std::string ReportTitle(const std::string& filename) {
    const auto separator = filename.find_last_of(win::paths::Separator());
    std::string part = separator == std::string::npos ? filename : filename.substr(separator + 1);
    if (part.size() >= 4) part.resize(part.size() - 4);
    return std::string(FitUtf8(part, 254));
}

bool SetPath(char (&buffer)[256], const std::string& path) {
    CopyToBuffer(buffer, path);
    return path.size() <= 255;
}

void ShowReportError(const char* path) {
    char message[512];
    std::snprintf(message, sizeof message, "file error! can't write to report file: %s", path);
    AVAlertNote(message);
}

std::FILE* CreateReport(const char* path) {
    std::FILE* file = OpenCrtFile(path, "wb");
    if (!file) ReportCannotBeCreated(path);
    return file;
}

// A report's failed writes in this run: noted when a write fails, shown once a run per report
// (the disk may have room again for later lines, and the run goes on).
struct WriteFailure {
    bool failed = false;
    bool shown = false;
};
WriteFailure g_repFailure;
WriteFailure g_csvFailure;

// Shows the report message for a failed write of the report, the first time only.
void ShowFailure(const char* path, WriteFailure& failure) {
    if (!failure.failed || failure.shown) return;
    failure.shown = true;
    ShowReportError(path);
}

// Flushes the report and notes a failed write of it.
void FlushNoted(std::FILE* file, WriteFailure& failure) {
    if (file && (std::fflush(file) != 0 || std::ferror(file))) failure.failed = true;
}

void Rewind(std::FILE* file, int lastLineBytes) {
    if (file) std::fseek(file, std::ftell(file) - lastLineBytes, SEEK_SET);
}

void Close(std::FILE*& file, const char* path, WriteFailure& failure) {
    if (!file) return;
    FlushNoted(file, failure);
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
        const long end = std::ftell(file);
        if (end >= 0 && end < st.st_size) (void)ftruncate(fileno(file), end);
    }
    if (std::fclose(file) != 0) failure.failed = true;
    file = nullptr;
    ShowFailure(path, failure);
}

}  // namespace

void ReportCannotBeCreated(const char* path) {
    CloseStatusDialog();
    ShowReportError(path);
}

bool FormReportPaths(const CMainDlg& dlg, const char** tooLong) {
    const std::string filename = dlg.FILENAME.str();
    std::string base = filename;
    if (g_reportOptions.REPORTOPTIONSOUTPUTFOLDER.IsEmpty())
        g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = GetTempFolder();
    const std::string folder = g_reportOptions.REPORTOPTIONSOUTPUTFOLDER.str();
    if (!g_reportOptions.REPORTOPTIONSCURRENT && folder.size() > 1)
        base = folder + win::paths::Separator() + ReportTitle(filename);
    // A report that is off goes to the null device: only the reports that are written must fit.
    const bool txtFits =
        SetPath(g_szReportTxt, g_reportOptions.REPORTOPTIONSTXT ? base + "_report.txt" : "nul");
    const bool csvFits =
        SetPath(g_szReportCsv, g_reportOptions.REPORTOPTIONSCSV ? base + "_report.csv" : "nul");
    if (tooLong && !(txtFits && csvFits)) *tooLong = txtFits ? g_szReportCsv : g_szReportTxt;
    return txtFits && csvFits;
}

bool CreateReports(const CMainDlg& dlg) {
    DeleteFileA(g_szReportTxt);
    int twinExists = -1;
    const CString twin = GetVirtualStorePath(g_szReportTxt, twinExists);
    if (twinExists == 0) DeleteFileA(twin);

    g_repFailure = g_csvFailure = {};
    if (!(rep = CreateReport(g_szReportTxt))) return false;
    if (!(g_csv = CreateReport(g_szReportCsv))) {
        Close(rep, g_szReportTxt, g_repFailure);
        return false;
    }
    char date[16] = {};
    char time[16] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(time, sizeof time, "%H:%M:%S", &local);
    }
    const std::string filename = dlg.FILENAME.str();
    const std::string find = dlg.FINDSTRING.str();
    WriteBytes(rep, Printf("\t\t\t\tQuirebreak %s Report\t\t\t%s %s\r\n\r\n", kQuirebreakVersion,
                           date, time));
    const std::string paddedFilename = PadToCharacters(filename, 30);
    WriteBytes(rep, Printf("\tPDF Filename: %s\r\n\tFind: %s\r\n\r\n", paddedFilename.c_str(),
                           find.c_str()));
    WriteBytes(g_csv,
               Printf("Quirebreak %s Report,,%s,%s\r\n\r\n", kQuirebreakVersion, date, time));
    WriteBytes(g_csv, "PDF Filename:," + CsvField(paddedFilename) + "\r\nFind:," + CsvField(find) +
                          "\r\n\r\n");
    WriteBytes(g_csv,
               Printf("%s,%s,%s,%s\r\n", "Start Page", "End Page", "Matched", "Output File"));
    return true;
}

void WriteReportLines(int firstPage, int lastPage, const char* nameText, const char* outputPath,
                      bool rewindLast) {
    if (rewindLast) {
        Rewind(rep, g_nWrittenRep);
        Rewind(g_csv, g_nWrittenCsv);
    }
    // The name column is 30 characters wide, counted as characters of UTF-8, not as bytes. Control
    // and format characters that a page's text brings are written visibly.
    const std::string paddedName = PadToCharacters(WithVisibleControls(nameText), 30);
    if (rep)
        g_nWrittenRep =
            WriteBytes(rep, Printf("Page: %-2d - %-2d\t%s\tOutput file:%s\r\n", firstPage, lastPage,
                                   paddedName.c_str(), outputPath));
    if (g_csv)
        g_nWrittenCsv =
            WriteBytes(g_csv, Printf("%-2d,%-2d,", firstPage, lastPage) + CsvField(paddedName) +
                                  "," + CsvField(outputPath) + "\r\n");
    FlushNoted(rep, g_repFailure);
    FlushNoted(g_csv, g_csvFailure);
}

void ShowFailedReportWrites() {
    ShowFailure(g_szReportTxt, g_repFailure);
    ShowFailure(g_szReportCsv, g_csvFailure);
}

void ForgetLastReportLines() { g_nWrittenRep = g_nWrittenCsv = 0; }

void WriteReportClosingCounts() {
    if (g_nOutputFiles == 0 && g_nExtracts > 0) g_nOutputFiles = 1;
    if (rep) WriteBytes(rep, Printf("\r\n\t%d PDF file(s)\r\n", g_nOutputFiles));
    if (g_csv) WriteBytes(g_csv, Printf("\r\n,%d, PDF file(s)\r\n", g_nOutputFiles));
}

void CloseReports() {
    Close(rep, g_szReportTxt, g_repFailure);
    Close(g_csv, g_szReportCsv, g_csvFailure);
}
