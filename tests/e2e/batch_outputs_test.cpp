// A batch split through the command line gives the same outputs and reports run after run:
// every output holds exactly the source's pages of its statement (compared by their content
// streams; qpdf's /ID differs from run to run), and the reports match golden files. Catches
// any change in how pages are read ahead, copied or saved that moves a word, a page or a name.
#include <gtest/gtest.h>

#include <memory>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "fixture_pdf.h"
#include "scratch_dir.h"
#include "viewer_command.h"

namespace {

constexpr int kPages = 40;  // enough for the source's words to be read ahead, window after window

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

TEST(BatchOutputs, HoldTheSourcesPagesAndTheReportsAsBefore) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(kPages), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "split.qbrk",
                           "FINDSTRING;STATEMENT \r\nPREFIXFILENAME;st_ \r\nOUTPUTDIR;" +
                               home / "out" + " \r\nREPORTOPTIONSCURRENT;1 \r\n");
    const e2e::ViewerRun run =
        e2e::RunViewer(home, "--headless --process split.qbrk --source statements.pdf");
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string> source = PageContents(home / "statements.pdf");
    ASSERT_EQ(source.size(), size_t(kPages));
    for (int n = 1; n <= kPages / 2; ++n) {
        SCOPED_TRACE("st_" + std::to_string(n));
        const std::vector<std::string> output =
            PageContents(home / ("out/st_" + std::to_string(n) + ".pdf"));
        EXPECT_EQ(output, (std::vector<std::string>{source[2 * n - 2], source[2 * n - 1]}));
    }
    for (const char* type : {"txt", "csv"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(qbtest::MaskedReport(
                      qbtest::ReadFileBytes(home / ("statements.pdf_report." + std::string(type))),
                      home.path()),
                  qbtest::ReadFileBytes(
                      qbtest::TestDataPath("reports/batch_of_40_report." + std::string(type))));
    }
}

}  // namespace
