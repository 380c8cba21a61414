// qb_library_floor: the PDF libraries' own cost for the work of a split, measured by
// scripts/bench as the floor the host is held against. Each command does the job in a tight
// loop straight on the libraries, with the settings the host uses, and nothing around it.
//   qb_library_floor words FILE.pdf             poppler: the words (text and box) of every page
//   qb_library_floor copy FILE.pdf OUTDIR PAGES qpdf: FILE in ranges of PAGES pages, one file each,
//                                               saved as durably as the host saves (a temporary
//                                               file, flushed to disk, renamed over the target)
//   qb_library_floor reread OUTDIR              poppler: the words of every PDF in OUTDIR
//   qb_library_floor paced FILE.pdf OUTDIR PAGES  words and copies together, at a split's pace:
//                                               the words of each range's pages, then the range
//                                               saved between two 50 ms pauses, as a split of
//                                               the host waits for each output file
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pdf_files.h"
#include "win/file_replace.h"

namespace {

void ignoreMessage(ErrorCategory, Goffset, const char*) {}

// The words (text and box) of one page, from 1; answers how many are not empty.
long long pageWords(PDFDoc& doc, int page) {
    long long count = 0;
    TextOutputDev output(nullptr, false, 0, false, false);
    doc.displayPage(&output, page, 72, 72, 0, false, true, false);
    const std::unique_ptr<TextWordList> list = output.makeWordList();
    for (int i = 0; i < list->getLength(); ++i) {
        const TextWord* word = list->get(i);
        const std::unique_ptr<GooString> text(word->getText());
        double xMin, yMin, xMax, yMax;
        word->getBBox(&xMin, &yMin, &xMax, &yMax);
        count += text->getLength() > 0 ? 1 : 0;
    }
    return count;
}

std::unique_ptr<PDFDoc> openForWords(const std::string& path) {
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
    if (doc->isOk()) return doc;
    std::cerr << path << ": cannot be opened (error " << doc->getErrorCode() << ")\n";
    return nullptr;
}

// The words of every page of path; false when it does not open.
bool readWords(const std::string& path, long long& count) {
    const std::unique_ptr<PDFDoc> doc = openForWords(path);
    if (!doc) return false;
    for (int page = 1; page <= doc->getNumPages(); ++page) count += pageWords(*doc, page);
    return true;
}

// Pages [first, end) of pages into a file of their own at out, replaced as the host replaces a
// saved document: a temporary file, synced to disk, renamed over the target.
void saveRange(const std::vector<QPDFObjectHandle>& pages, size_t first, size_t end,
               const std::string& out) {
    QPDF range;
    range.emptyPDF();
    for (size_t page = first; page < end; ++page) range.addPage(pages[page], false);
    const win::files::ReplaceRules rules;  // a new file, durable
    const win::files::Replacement saved =
        win::files::ReplaceFile(out, rules, [&](int fd) -> std::string {
            FILE* file = fdopen(dup(fd), "wb");
            if (!file) return std::strerror(errno);
            try {
                QPDFWriter writer(range);
                writer.setOutputFile(out.c_str(), file, false);
                writer.setCompressStreams(false);
                writer.setDecodeLevel(qpdf_dl_none);
                writer.write();
            } catch (const std::exception& e) {
                std::fclose(file);
                return e.what();
            }
            const bool flushed = std::fflush(file) == 0;
            if (std::fclose(file) != 0 || !flushed) return std::strerror(errno);
            return "";
        });
    if (!saved.problem.empty())
        throw std::runtime_error("cannot save " + out + ": " + saved.problem);
}

std::string rangePath(const std::string& outDir, int file) {
    return outDir + "/range-" + std::to_string(file) + ".pdf";
}

int words(const std::string& path) {
    long long count = 0;
    if (!readWords(path, count)) return 1;
    std::cout << count << " words\n";
    return 0;
}

int copy(const std::string& path, const std::string& outDir, int pagesPerRange) {
    if (pagesPerRange <= 0) return 2;
    QPDF source;
    source.processFile(path.c_str());
    const std::vector<QPDFObjectHandle> pages = source.getAllPages();
    int files = 0;
    for (size_t first = 0; first < pages.size(); first += pagesPerRange) {
        saveRange(pages, first, std::min(pages.size(), first + pagesPerRange),
                  rangePath(outDir, ++files));
    }
    std::cout << files << " files\n";
    return 0;
}

int paced(const std::string& path, const std::string& outDir, int pagesPerRange) {
    if (pagesPerRange <= 0) return 2;
    const std::unique_ptr<PDFDoc> doc = openForWords(path);
    if (!doc) return 1;
    QPDF source;
    source.processFile(path.c_str());
    const std::vector<QPDFObjectHandle> pages = source.getAllPages();
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    long long count = 0;
    int files = 0;
    for (size_t first = 0; first < pages.size(); first += pagesPerRange) {
        const size_t end = std::min(pages.size(), first + pagesPerRange);
        for (size_t page = first; page < end; ++page)
            count += pageWords(*doc, static_cast<int>(page) + 1);
        pause();
        saveRange(pages, first, end, rangePath(outDir, ++files));
        pause();
    }
    std::cout << count << " words, " << files << " files\n";
    return 0;
}

int reread(const std::string& outDir) {
    const std::vector<std::string> paths = qbbench::pdfFilesIn(outDir);
    long long count = 0;
    for (const std::string& path : paths) {
        if (!readWords(path, count)) return 1;
    }
    std::cout << count << " words in " << paths.size() << " files\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    GlobalParamsIniter params(ignoreMessage);
    try {
        if (args.size() == 2 && args[0] == "words") return words(args[1]);
        if (args.size() == 4 && args[0] == "copy")
            return copy(args[1], args[2], std::atoi(args[3].c_str()));
        if (args.size() == 2 && args[0] == "reread") return reread(args[1]);
        if (args.size() == 4 && args[0] == "paced")
            return paced(args[1], args[2], std::atoi(args[3].c_str()));
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: qb_library_floor words FILE.pdf | copy FILE.pdf OUTDIR PAGES | "
                 "reread OUTDIR | paced FILE.pdf OUTDIR PAGES\n";
    return 2;
}
