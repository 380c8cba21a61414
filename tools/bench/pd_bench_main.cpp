// qb_pd_bench: the host side of scripts/bench. Each command does one measured job with the
// host's PDF layer and prints what it did, so the script can time it against the reference tools.
//   qb_pd_bench words FILE.pdf [AHEAD]          read every word of every page, reading ahead
//                                               (AHEAD 1) or not (0); default: the host's
//   qb_pd_bench copy FILE.pdf OUTDIR PAGES      copy FILE in ranges of PAGES pages, one file each
//   qb_pd_bench reread OUTDIR                   open every PDF in OUTDIR and read all its words
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "pdf_files.h"
#include "qbhost/pd/document.h"

namespace {

using qbhost::pd::Document;

bool countWords(Document& document, long long& words) {
    for (int page = 0; page < document.pageCount(); ++page) {
        auto list = document.words(page);
        if (!list) {
            std::cerr << list.error().message << '\n';
            return false;
        }
        words += static_cast<long long>(list->size());
    }
    return true;
}

std::shared_ptr<Document> openOrReport(const std::string& path) {
    auto opened = Document::open(path);
    if (!opened) {
        std::cerr << opened.error().message << '\n';
        return nullptr;
    }
    return opened.value();
}

int words(const std::string& path, int ahead) {
    auto document = openOrReport(path);
    if (!document) return 1;
    if (ahead >= 0) document->setReadAhead(ahead > 0);
    long long count = 0;
    if (!countWords(*document, count)) return 1;
    std::cout << count << " words on " << document->pageCount() << " pages\n";
    return 0;
}

int copy(const std::string& path, const std::string& outDir, int pagesPerRange) {
    auto source = openOrReport(path);
    if (!source || pagesPerRange <= 0) return 1;
    int files = 0;
    for (int first = 0; first < source->pageCount(); first += pagesPerRange) {
        auto range = Document::create();
        auto inserted = range->insertPages(qbhost::pd::InsertPosition::BeforeFirst, source, first,
                                           pagesPerRange, true);
        auto saved = inserted ? range->save(outDir + "/range-" + std::to_string(++files) + ".pdf")
                              : inserted;
        if (!saved) {
            std::cerr << saved.error().message << '\n';
            return 1;
        }
    }
    std::cout << files << " files\n";
    return 0;
}

int reread(const std::string& outDir) {
    const std::vector<std::string> paths = qbbench::pdfFilesIn(outDir);
    long long count = 0;
    for (const std::string& path : paths) {
        auto document = openOrReport(path);
        if (!document || !countWords(*document, count)) return 1;
    }
    std::cout << count << " words in " << paths.size() << " files\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "words") return words(args[1], -1);
    if (args.size() == 3 && args[0] == "words") return words(args[1], std::atoi(args[2].c_str()));
    if (args.size() == 4 && args[0] == "copy")
        return copy(args[1], args[2], std::atoi(args[3].c_str()));
    if (args.size() == 2 && args[0] == "reread") return reread(args[1]);
    std::cerr << "usage: qb_pd_bench words FILE.pdf [AHEAD] | copy FILE.pdf OUTDIR PAGES | "
                 "reread OUTDIR\n";
    return 2;
}
