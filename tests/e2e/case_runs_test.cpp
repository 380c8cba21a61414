// The end-to-end cases kept as data: every folder of tests/data/cases is one run of `qbviewer`
// in a HOME of its own (e2e::RunViewer), described by its file `case`, one statement a line
// (# starts a comment):
//
//   source FILE batch N      writes FILE, a fixture batch of N pages (qbfixtures::batch)
//   run ARGUMENTS            qbviewer's arguments, as a shell would take them
//   status N                 the exit status the run must end with
//   output FILE PAGE...      FILE holds exactly these pages of the source, from 1, compared by
//                            their decoded content streams (qpdf's /ID differs from run to run)
//   contains FILE TEXT       FILE holds TEXT (\t, \r and \n stand for tab, CR and LF)
//   printed TEXT             the run printed TEXT (stdout and stderr)
//
// The case's other files (its parameter files) are copied into HOME first, and each file of its
// expected/ folder must equal the file of the same name in HOME after the run, as a report with
// dates, times and the folder masked (qbtest::MaskedReport). @HOME@ in a statement or a copied
// file stands for the HOME folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "fixture_pdf.h"
#include "scratch_dir.h"
#include "viewer_command.h"

namespace {

namespace fs = std::filesystem;

std::string CasesFolder() { return qbtest::TestDataPath("cases"); }

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CasesFolder()))
        if (fs::exists(entry.path() / "case")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// TEXT of a `contains` statement with \t, \r and \n read as the characters they stand for.
std::string Unescaped(const std::string& text) {
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\\t", "\t"), "\\r", "\r"), "\\n", "\n");
}

// The decoded content streams of every page of path.
std::vector<std::string> PageContents(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::vector<std::string> contents;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        Pl_Buffer buffer("contents");
        page.pipeContents(&buffer);
        const std::unique_ptr<Buffer> bytes(buffer.getBuffer());
        contents.emplace_back(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    }
    return contents;
}

class CaseRun : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseRun, EndsAsTheCaseSays) {
    const fs::path folder = fs::path(CasesFolder()) / GetParam();
    qbtest::ScratchDir home;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (entry.is_regular_file() && name != "case")
            qbtest::WriteFileBytes(home / name, ReplaceAll(qbtest::ReadFileBytes(entry.path()),
                                                           "@HOME@", home.path()));
    }

    std::ifstream lines(folder / "case");
    ASSERT_TRUE(lines) << "cannot read " << (folder / "case");
    std::string source;
    std::vector<std::string> sourcePages;
    e2e::ViewerRun run;
    bool ran = false;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = ReplaceAll(line, "@HOME@", home.path());
        if (line.empty() || line[0] == '#') continue;
        SCOPED_TRACE("case line " + std::to_string(number) + ": " + line);
        std::istringstream words(line);
        std::string statement, file;
        words >> statement;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (statement == "source") {
            int pages = 0;
            std::string kind;
            std::istringstream(rest) >> source >> kind >> pages;
            ASSERT_EQ(kind, "batch");
            qbfixtures::writePdf(qbfixtures::batch(pages), home / source);
            sourcePages = PageContents(home / source);
        } else if (statement == "run") {
            run = e2e::RunViewer(home, rest);
            ran = true;
        } else if (statement == "status") {
            ASSERT_TRUE(ran);
            EXPECT_EQ(run.status, std::stoi(rest)) << run.output;
        } else if (statement == "output") {
            std::istringstream fields(rest);
            fields >> file;
            std::vector<std::string> expected;
            for (int page; fields >> page;) {
                ASSERT_TRUE(page >= 1 && page <= static_cast<int>(sourcePages.size()));
                expected.push_back(sourcePages[page - 1]);
            }
            ASSERT_TRUE(fs::exists(home / file)) << run.output;
            EXPECT_EQ(PageContents(home / file), expected);
        } else if (statement == "contains") {
            std::istringstream(rest) >> file;
            const std::string text = Unescaped(rest.substr(rest.find(' ') + 1));
            const std::string bytes = qbtest::ReadFileBytes(home / file);
            EXPECT_NE(bytes.find(text), std::string::npos) << bytes;
        } else if (statement == "printed") {
            EXPECT_NE(run.output.find(rest), std::string::npos) << run.output;
        } else {
            FAIL() << "unknown statement " << statement;
        }
    }
    EXPECT_TRUE(ran) << "the case has no run statement";

    if (!fs::is_directory(folder / "expected")) return;
    for (const auto& entry : fs::directory_iterator(folder / "expected")) {
        const std::string name = entry.path().filename();
        SCOPED_TRACE(name);
        EXPECT_EQ(qbtest::MaskedReport(qbtest::ReadFileBytes(home / name), home.path()),
                  qbtest::ReadFileBytes(entry.path()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseRun, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
