// The end-to-end cases kept as data: every folder of tests/data/cases is one run of `qbviewer`
// in a HOME of its own (e2e::RunViewer), described by its file `case`, one statement a line
// (# starts a comment):
//
//   source FILE batch N      writes FILE, a fixture batch of N pages (qbfixtures::batch)
//   run ARGUMENTS            qbviewer's arguments, as a shell would take them
//   status N                 the exit status the run must end with
//   output FILE PAGE...      FILE holds exactly these pages of the source, from 1, compared by
//                            their decoded content streams (qpdf's /ID differs from run to run)
//   contains FILE TEXT       FILE holds TEXT
//   printed TEXT             the run printed TEXT (stdout and stderr)
//   nothing-else-in FOLDER   FOLDER and its sub-folders hold no file but those that the case
//                            checks (by `output`, by `contains` or as a file of expected/); a
//                            FOLDER that is not there holds none
//
// A case has one `run` and at most one `source`. The order of the statements does not matter:
// the source is made first, then the program runs, then each check is made in the order of the
// file. FILE and FOLDER are relative to HOME. TEXT is the rest of the line after the one space
// or tab that ends the word before it; in it \t, \r, \n and \\ stand for tab, CR, LF and a
// backslash (a tab may also stand as it is), and any other backslash for itself.
//
// The case's other files (its parameter files) are copied into HOME first, and each file of its
// expected/ folder must equal the file of the same name in HOME after the run, as a report with
// dates, times and the folder masked (qbtest::MaskedReport). @HOME@ in a statement or a copied
// file stands for the HOME folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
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

// TEXT of a `contains` or `printed` statement with \t, \r, \n and \\ read as the characters
// they stand for, in one pass from the left.
std::string Unescaped(const std::string& text) {
    static const std::map<char, char> kEscapes = {
        {'t', '\t'}, {'r', '\r'}, {'n', '\n'}, {'\\', '\\'}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto escape =
            text[i] == '\\' && i + 1 < text.size() ? kEscapes.find(text[i + 1]) : kEscapes.end();
        if (escape == kEscapes.end()) {
            out += text[i];
        } else {
            out += escape->second;
            ++i;
        }
    }
    return out;
}

// The first word of `text` and the rest after the one space or tab that ends it.
std::pair<std::string, std::string> FirstWordAndRest(const std::string& text) {
    const std::size_t end = text.find_first_of(" \t");
    if (end == std::string::npos) return {text, ""};
    return {text.substr(0, end), text.substr(end + 1)};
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

// One statement of a case file: its line, its first word and the rest of the line.
struct Statement {
    int line = 0;
    std::string text, word, rest;
};

// A case file's statements by what they do: at most one source, one run, and the checks in the
// order of the file.
struct CaseFile {
    std::optional<Statement> source, run;
    std::vector<Statement> checks;
};

const std::set<std::string> kChecks = {"status", "output", "contains", "printed",
                                       "nothing-else-in"};

void ReadCase(const fs::path& path, const std::string& home, CaseFile& file) {
    std::ifstream lines(path);
    ASSERT_TRUE(lines) << "cannot read " << path;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = ReplaceAll(line, "@HOME@", home);
        if (line.empty() || line[0] == '#') continue;
        Statement statement{number, line, {}, {}};
        std::tie(statement.word, statement.rest) = FirstWordAndRest(line);
        const std::string where = "case line " + std::to_string(number) + ": " + line;
        if (statement.word == "source" || statement.word == "run") {
            auto& slot = statement.word == "source" ? file.source : file.run;
            ASSERT_FALSE(slot) << where << ": a case has one " << statement.word;
            slot = statement;
        } else {
            ASSERT_TRUE(kChecks.count(statement.word)) << where << ": unknown statement";
            file.checks.push_back(statement);
        }
    }
    ASSERT_TRUE(file.run) << "the case has no run statement";
}

// The files a case checks, as paths in HOME: those of its `output` and `contains` statements and
// those of its expected/ folder.
std::set<fs::path> CheckedFiles(const CaseFile& file, const fs::path& home,
                                const fs::path& expected) {
    std::set<fs::path> checked;
    for (const Statement& check : file.checks)
        if (check.word == "output" || check.word == "contains")
            checked.insert((home / FirstWordAndRest(check.rest).first).lexically_normal());
    if (fs::is_directory(expected))
        for (const auto& entry : fs::directory_iterator(expected))
            checked.insert(home / entry.path().filename());
    return checked;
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
    CaseFile file;
    ASSERT_NO_FATAL_FAILURE(ReadCase(folder / "case", home.path(), file));

    std::vector<std::string> sourcePages;
    if (file.source) {
        SCOPED_TRACE("case line " + std::to_string(file.source->line) + ": " + file.source->text);
        std::string source, kind;
        int pages = 0;
        std::istringstream(file.source->rest) >> source >> kind >> pages;
        ASSERT_EQ(kind, "batch");
        qbfixtures::writePdf(qbfixtures::batch(pages), home / source);
        sourcePages = PageContents(home / source);
    }
    const e2e::ViewerRun run = e2e::RunViewer(home, file.run->rest);

    for (const Statement& check : file.checks) {
        SCOPED_TRACE("case line " + std::to_string(check.line) + ": " + check.text);
        const auto [path, text] = FirstWordAndRest(check.rest);
        if (check.word == "status") {
            EXPECT_EQ(run.status, std::stoi(check.rest)) << run.output;
        } else if (check.word == "output") {
            std::istringstream fields(text);
            std::vector<std::string> expected;
            for (int page; fields >> page;) {
                ASSERT_TRUE(page >= 1 && page <= static_cast<int>(sourcePages.size()));
                expected.push_back(sourcePages[page - 1]);
            }
            ASSERT_TRUE(fs::exists(home / path)) << run.output;
            EXPECT_EQ(PageContents(home / path), expected);
        } else if (check.word == "contains") {
            const std::string bytes = qbtest::ReadFileBytes(home / path);
            EXPECT_NE(bytes.find(Unescaped(text)), std::string::npos) << bytes;
        } else if (check.word == "printed") {
            EXPECT_NE(run.output.find(Unescaped(check.rest)), std::string::npos) << run.output;
        } else if (check.word == "nothing-else-in") {
            const std::set<fs::path> checked = CheckedFiles(file, home.path(), folder / "expected");
            std::vector<std::string> others;
            if (fs::is_directory(home / check.rest))
                for (const auto& entry : fs::recursive_directory_iterator(home / check.rest))
                    if (!entry.is_directory() && !checked.count(entry.path().lexically_normal()))
                        others.push_back(entry.path());
            EXPECT_TRUE(others.empty())
                << "files no statement checks: " << testing::PrintToString(others);
        }
    }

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
