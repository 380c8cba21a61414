// The PDF reader process as the host meets it: poppler never in the host's own process, and a
// page on which the reader passes its count or a limit, or crashes, left unread with the reason
// in words, while the next request goes to a new reader. The limits are set for this program (30 s
// of CPU, 512 MiB); what each fixture costs lies far beyond the limit that ends it, and within
// the other.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <functional>
#include <sstream>

#include "allocator/address_sanitizer.h"
#include "fixture_pdf.h"
#include "qbhost/pd/document.h"
#include "qbhost/pd/page_reader.h"
#include "qbhost/pd/reader_budgets.h"
#include "qbhost/reader/reader_limits.h"
#include "reader_limit_pdf.h"
#include "scratch_dir.h"

namespace {

using namespace qbhost::pd;

const bool kLowLimits = [] {
    setenv("QB_READER_CPU_SECONDS", "30", 1);
    setenv("QB_READER_MEMORY_MIB", "512", 1);
    return true;
}();

std::string soundFile(const qbtest::ScratchDir& dir) {
    qbfixtures::FixtureDocument fixture;
    qbfixtures::Page page;
    page.texts.push_back({"Statement of", 72, 720});
    fixture.pages.push_back(page);
    const std::string path = dir / "sound.pdf";
    qbfixtures::writePdf(fixture, path);
    return path;
}

std::string firstWord(Document& document) {
    Result<std::vector<Word>> words = document.words(0);
    if (!words) return "error: " + words.error().message;
    return words->empty() ? "no words" : words->front().text;
}

// What the reader's own count refuses before any kernel limit.
std::string overBudget() {
    return "its content expands beyond " + std::to_string(kMaxPageOperators) + " operators";
}

// The CMap loop recurses until the reader's stack or its address space runs out, whichever comes
// first (a sanitizer build's larger frames, the memory the document holds already).
bool endedByCMapLoop(const std::string& message) {
    return message.ends_with(kReaderCrashReason) ||
           message.ends_with(memoryLimitReason(readerLimits()));
}

struct LimitCase {
    const char* name;
    std::function<void(const std::string&)> write;
    std::function<std::string()> reason;  // empty: the CMap loop's (see endedByCMapLoop)
    bool needsAddressSpaceLimit = false;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class ReaderLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(ReaderLimit, LeavesThePageUnreadWithItsReasonAndTheNextReaderReadsOn) {
    if (QB_ADDRESS_SANITIZER && GetParam().needsAddressSpaceLimit)
        GTEST_SKIP() << "the sanitizer build's reader has no address-space limit";
    ASSERT_TRUE(kLowLimits);
    qbtest::ScratchDir dir;
    const std::string path = dir / "costly.pdf";
    GetParam().write(path);
    Result<std::shared_ptr<Document>> costly = Document::open(path);
    ASSERT_TRUE(costly) << costly.error().message;
    (*costly)->setReadAhead(false);

    Result<std::vector<Word>> words = (*costly)->words(0);
    ASSERT_FALSE(words) << "read " << words->size() << " words";
    EXPECT_EQ(words.error().kind, ErrorKind::PageUnread);
    const std::string unread = path + ": the text of page 1 is not read: ";
    if (GetParam().reason) {
        EXPECT_EQ(words.error().message, unread + GetParam().reason());
    } else {
        EXPECT_EQ(words.error().message.rfind(unread, 0), 0u) << words.error().message;
        EXPECT_TRUE(endedByCMapLoop(words.error().message)) << words.error().message;
    }

    Result<std::shared_ptr<Document>> sound = Document::open(soundFile(dir));
    ASSERT_TRUE(sound) << sound.error().message;
    EXPECT_EQ(firstWord(**sound), "Statement");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderLimit,
    testing::Values(
        LimitCase{"a_cmap_that_uses_itself", qbfixtures::writeUseCMapLoop, nullptr},
        LimitCase{"white_space_listed_20000_times",
                  [](const std::string& p) {
                      qbfixtures::writeWhiteSpaceListedManyTimes(p, 16, 20000);
                  },
                  [] { return cpuLimitReason(readerLimits()); }},
        LimitCase{"operators_after_2000_forms",
                  [](const std::string& p) { qbfixtures::writeOperatorsAfterForms(p, 2000, 19970); },
                  [] { return overBudget(); }},
        LimitCase{"marked_content_3000000_deep",
                  [](const std::string& p) { qbfixtures::writeNestedMarkedContent(p, 3000000); },
                  [] { return cpuLimitReason(readerLimits()); }},
        LimitCase{"a_cid_map_of_160_mib",
                  [](const std::string& p) { qbfixtures::writeHugeCIDToGIDMap(p, 160); },
                  [] { return memoryLimitReason(readerLimits()); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A document whose reader crashed is read again by a new reader at the next request: the same
// page fails the same way, and a sound document opened meanwhile is read as ever.
TEST(ReaderProcess, ADocumentIsReadAgainAfterItsReaderCrashed) {
    qbtest::ScratchDir dir;
    qbfixtures::writeUseCMapLoop(dir / "loop.pdf");
    Result<std::shared_ptr<Document>> loop = Document::open(dir / "loop.pdf");
    ASSERT_TRUE(loop) << loop.error().message;
    (*loop)->setReadAhead(false);
    const std::string first = firstWord(**loop);
    EXPECT_TRUE(endedByCMapLoop(first)) << first;
    Result<std::shared_ptr<Document>> sound = Document::open(soundFile(dir));
    ASSERT_TRUE(sound);
    EXPECT_EQ(firstWord(**sound), "Statement");
    EXPECT_EQ(firstWord(**loop), first);
}

// Pages read ahead: a reader that crashes on page 5 of 10 while the scan is at page 1 is
// reported for page 5, not for the page the scan was at; the pages before it are read, and
// those after it by a new reader.
TEST(ReaderProcess, AReaderThatCrashesWhileReadingAheadIsReportedForItsOwnPage) {
    qbtest::ScratchDir dir;
    qbfixtures::writeUseCMapLoop(dir / "loop.pdf");
    qbfixtures::writePdf(qbfixtures::batch(9), dir / "batch.pdf");
    const std::string path = dir / "ten.pdf";
    {
        QPDF batch, loop, ten;
        batch.processFile((dir / "batch.pdf").c_str());
        loop.processFile((dir / "loop.pdf").c_str());
        ten.emptyPDF();
        for (int page = 0; page < 9; ++page) {
            if (page == 4) ten.addPage(loop.getAllPages()[0], false);
            ten.addPage(batch.getAllPages()[page], false);
        }
        QPDFWriter writer(ten, path.c_str());
        writer.write();
    }
    Result<std::shared_ptr<Document>> document = Document::open(path);
    ASSERT_TRUE(document) << document.error().message;
    (*document)->setReadAhead(true);
    for (int page = 0; page < 10; ++page) {
        Result<std::vector<Word>> words = (*document)->words(page);
        if (page == 4) {
            ASSERT_FALSE(words);
            EXPECT_EQ(words.error().message.rfind(path + ": the text of page 5 is not read: ", 0),
                      0u)
                << words.error().message;
            EXPECT_TRUE(endedByCMapLoop(words.error().message)) << words.error().message;
        } else {
            ASSERT_TRUE(words) << words.error().message;
            EXPECT_FALSE(words->empty()) << "page " << page + 1;
        }
    }
}

// The words and the drawing of a page come from the reader process: this process, which links
// what the viewer links for them, never loads poppler.
TEST(ReaderProcess, TheHostsOwnProcessLoadsNoPoppler) {
    qbtest::ScratchDir dir;
    const std::string path = soundFile(dir);
    Result<std::shared_ptr<Document>> document = Document::open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(firstWord(**document), "Statement");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto reader = PageReader::openFile(fd, path, std::make_shared<TextWork>(0));
    ::close(fd);
    ASSERT_TRUE(reader) << reader.error().message;
    Result<wire::PageImage> image = (*reader)->draw(0, 1.0);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, 612);

    std::ifstream maps("/proc/self/maps");
    std::stringstream mapped;
    mapped << maps.rdbuf();
    EXPECT_EQ(mapped.str().find("poppler"), std::string::npos);
}

}  // namespace
