// Every PDF that the tests and the fuzz stage keep (tests/data/pdf and the document target's
// corpus), damaged ones included, is opened (or refused) and read page by page with a bounded
// amount of work by the text engine: objects and streams read, table entries built. The bound is
// counted, not timed, so a file that would stall the reading fails here on any machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "qbhost/pd/document.h"

namespace {

namespace fs = std::filesystem;
using qbhost::pd::Document;

// Far above what any of these small files needs (a few hundred), far below what a stalling one
// costs (hundreds of thousands to millions).
constexpr long long kMaxWorkPerFile = 20000;

std::vector<std::string> keptPdfFiles() {
    std::vector<std::string> files;
    for (const std::string& folder :
         {qbtest::TestDataPath("pdf"), qbtest::SourcePath("tests/fuzz/corpus/pdf_document")}) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() != ".md")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(BoundedWork, EveryKeptFileReadsAllItsPagesWithinTheBound) {
    const std::vector<std::string> files = keptPdfFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto opened = Document::open(path);
        if (!opened) {
            EXPECT_NE(opened.error().message.find(path), std::string::npos);
            continue;
        }
        Document& document = **opened;
        document.setReadAhead(false);  // all of the work on this thread, counted as it is done
        for (int page = 0; page < document.pageCount(); ++page) {
            auto words = document.words(page);  // a damaged page may fail, and only fail
            if (!words) {
                EXPECT_NE(words.error().message.find(path), std::string::npos);
            }
        }
        EXPECT_LE(document.textWork(), kMaxWorkPerFile);
        EXPECT_GT(document.textWork(), 0);
    }
}

}  // namespace
