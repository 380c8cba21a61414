// Reading ahead on a worker thread changes nothing the caller sees: the same words for every page,
// also when the caller jumps back and forth between pages in the middle of a scan or the worker
// opens the file afresh on the way, and a document may go away while its workers are busy.
#include "read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "fixture_files.h"

namespace {

using qbhost::pd::Document;
using qbhost::pd::Error;
using qbhost::pd::ErrorKind;
using qbhost::pd::Result;
using qbhost::pd::TextReader;
using qbhost::pd::Word;

std::string joined(const Result<std::vector<Word>>& words) {
    return words ? qbtest::wordsText(*words) : "error: " + words.error().message;
}

// Every page's text, read on the calling thread alone.
std::vector<std::string> referenceTexts(const std::string& path) {
    auto document = qbtest::openOrFail(path);
    std::vector<std::string> texts;
    if (!document) return texts;
    document->setReadAhead(false);
    for (int page = 0; page < document->pageCount(); ++page) {
        texts.push_back(qbtest::pageText(*document, page));
    }
    return texts;
}

class ReadAhead : public testing::Test {
  protected:
    void SetUp() override {
        path_ = qbtest::writeFixture(dir_, "batch.pdf", qbfixtures::batch(60));
        reference_ = referenceTexts(path_);
        ASSERT_EQ(reference_.size(), 60u);
    }

    qbtest::ScratchDir dir_;
    std::string path_;
    std::vector<std::string> reference_;
};

TEST_F(ReadAhead, AScanFindsTheSameWords) {
    auto document = qbtest::openOrFail(path_);
    ASSERT_TRUE(document);
    document->setReadAhead(true);
    for (int page = 0; page < document->pageCount(); ++page) {
        ASSERT_EQ(qbtest::pageText(*document, page), reference_[page]) << page;
    }
}

// As the region text does inside a word callback: other pages of the same document, earlier
// and later ones, read in the middle of the scan.
TEST_F(ReadAhead, JumpsInsideAScanFindTheSameWords) {
    auto document = qbtest::openOrFail(path_);
    ASSERT_TRUE(document);
    document->setReadAhead(true);
    for (int page = 0; page < document->pageCount(); ++page) {
        ASSERT_EQ(qbtest::pageText(*document, page), reference_[page]) << page;
        if (page % 7 == 3) {
            for (int other : {page - 3, page - 1, page + 20, 59, page}) {
                if (other < 0 || other >= document->pageCount()) continue;
                ASSERT_EQ(qbtest::pageText(*document, other), reference_[other])
                    << page << "/" << other;
            }
        }
    }
    // A second scan from the start, as a second run on the same document makes it.
    for (int page = 0; page < 10; ++page) {
        ASSERT_EQ(qbtest::pageText(*document, page), reference_[page]) << page;
    }
}

TEST_F(ReadAhead, ADocumentClosedWhileItsWorkerReadsGoesQuietly) {
    for (int round = 0; round < 5; ++round) {
        auto document = qbtest::openOrFail(path_);
        ASSERT_TRUE(document);
        document->setReadAhead(true);
        ASSERT_EQ(qbtest::pageText(*document, round), reference_[round]);
    }  // closed with pages being read
}

// The worker opens the file afresh once a reader has read pagesPerReader pages, and a scan finds
// the same words across every fresh open; when an open fails it goes on with the reader it has.
TEST(ReadAheadFreshOpens, EveryFewPagesWithTheSameWords) {
    qbtest::ScratchDir dir;
    const std::string path = qbtest::writeFixture(dir, "twelve.pdf", qbfixtures::batch(12));
    const std::vector<std::string> reference = referenceTexts(path);
    ASSERT_EQ(reference.size(), 12u);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    const struct {
        bool opensFail;
        int opensAsked;  // page 0 on the caller's reader, 1-11 on the worker's, 5 per reader
    } cases[] = {{false, 2}, {true, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opensFail ? "opens fail" : "opens succeed");
        const auto work = std::make_shared<qbhost::pd::TextWork>(0);
        auto first = TextReader::openFile(fd, path, work);
        ASSERT_TRUE(first) << first.error().message;
        ASSERT_EQ(joined((*first)->words(0)), reference[0]);
        std::atomic<int> opensAsked = 0;
        qbhost::pd::ReadAhead::ReaderFactory reopen = [&]() -> Result<std::unique_ptr<TextReader>> {
            ++opensAsked;
            if (c.opensFail) return Error{ErrorKind::FileUnreadable, "refused by the test"};
            return TextReader::openFile(fd, path, work);
        };
        {
            qbhost::pd::ReadAhead ahead(std::move(first).value(), reopen, 0, 4, 5);
            for (int page = 1; page < ahead.pageCount(); ++page) {
                ASSERT_EQ(joined(ahead.take(page)), reference[page]) << page;
            }
        }
        EXPECT_EQ(opensAsked, c.opensAsked);
    }
    ::close(fd);
}

}  // namespace
