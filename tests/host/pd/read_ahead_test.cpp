// Reading ahead on a worker thread changes nothing the caller sees: the same words for every page,
// also when the caller jumps back and forth between pages in the middle of a scan, and a
// document may go away while its workers are busy. A file too large to be read whole into memory
// is read from the file with the same words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixture_files.h"

namespace {

using qbhost::pd::Document;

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

// A batch's pages do not depend on its length: the first pages of a long batch are those of the
// short one.
TEST_F(ReadAhead, AFileTooLargeToReadWholeGivesTheSameWords) {
    const std::string large = qbtest::writeFixture(dir_, "large.pdf", qbfixtures::batch(1600));
    struct stat info {};
    ASSERT_EQ(stat(large.c_str(), &info), 0);
    ASSERT_GT(info.st_size, 1 << 20) << "the reader reads files up to 1 MiB whole";
    for (bool ahead : {false, true}) {
        auto document = qbtest::openOrFail(large);
        ASSERT_TRUE(document);
        document->setReadAhead(ahead);
        for (int page = 0; page < 60; ++page) {
            ASSERT_EQ(qbtest::pageText(*document, page), reference_[page]) << ahead << page;
        }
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

}  // namespace
