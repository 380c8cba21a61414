// Opening files the host cannot use, and saving: whole files or none, the mode a new file gets,
// and no file at all for a document without pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "costly_pdf.h"
#include "file_bytes.h"
#include "file_replace.h"
#include "fixture_files.h"
#include "qbhost/pd/reader_budgets.h"
#include "small_disk.h"
#include "win/interrupted_files.h"

namespace {

using qbfixtures::FixtureDocument;
using qbfixtures::Protection;
using qbhost::pd::Document;
using qbhost::pd::ErrorKind;
using qbhost::pd::InsertPosition;
using qbhost::pd::Status;
namespace fs = std::filesystem;

// A document of some size (about 1 KB a page), so that its save needs more than a few blocks.
FixtureDocument manyPages(int pages) {
    FixtureDocument fixture;
    for (int i = 0; i < pages; ++i)
        fixture.pages.push_back(
            qbtest::pageWithLines({"page " + std::to_string(i + 1) + " words"}));
    return fixture;
}

FixtureDocument onePage(const std::string& text = "hello") {
    FixtureDocument fixture;
    fixture.pages.push_back(qbtest::pageWithLines({text}));
    return fixture;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Open, RefusesFilesItCannotUseAndSaysWhy) {
    qbtest::ScratchDir dir;
    const std::string good = qbtest::writeFixture(dir, "good.pdf", onePage());
    const std::string bytes = qbtest::ReadFileBytes(good);
    qbtest::WriteFileBytes(dir / "garbage.pdf", "this is not a PDF file at all\n");
    qbtest::WriteFileBytes(dir / "empty.pdf", "");
    qbtest::WriteFileBytes(dir / "truncated.pdf", bytes.substr(0, bytes.size() / 2));
    FixtureDocument locked = onePage();
    locked.protection = Protection::UserPassword;
    qbtest::writeFixture(dir, "locked.pdf", locked);
    fs::create_directory(dir / "folder.pdf");

    struct Case {
        const char* name;
        ErrorKind kind;
        const char* says;
    };
    const Case cases[] = {{"missing.pdf", ErrorKind::FileNotFound, "no such file"},
                          {"garbage.pdf", ErrorKind::Damaged, "damaged"},
                          {"empty.pdf", ErrorKind::Damaged, "damaged"},
                          {"truncated.pdf", ErrorKind::Damaged, "damaged"},
                          {"locked.pdf", ErrorKind::Encrypted, "password"},
                          {"folder.pdf", ErrorKind::FileUnreadable, "not a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        auto opened = Document::open(path);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, c.kind);
        EXPECT_NE(opened.error().message.find(path), std::string::npos) << opened.error().message;
        EXPECT_NE(opened.error().message.find(c.says), std::string::npos) << opened.error().message;
    }
}

// qpdf walks the page tree by recursion: a tree nested past any real file's depth is refused,
// naming the file and what is wrong, before the walk could overflow the stack; the depth is the
// longest path, also where chains of nodes meet (a walk that counts each node once from the last
// kid sees 401 levels of the second case). An ordinary tree opens.
TEST(Open, APageTreeNestedTooDeepIsRefusedAndAnOrdinaryOneOpens) {
    qbtest::ScratchDir dir;
    struct Case {
        int chains, levels;
        bool opens;
    };
    for (const Case c : {Case{1, 50, true}, Case{1, 30000, false}, Case{3, 400, false}}) {
        SCOPED_TRACE(std::to_string(c.chains) + " x " + std::to_string(c.levels));
        const std::string path =
            dir / ("nested" + std::to_string(c.chains) + "x" + std::to_string(c.levels) + ".pdf");
        qbfixtures::writeChainedPageTree(path, c.chains, c.levels);
        auto opened = Document::open(path);
        if (c.opens) {
            ASSERT_TRUE(opened) << opened.error().message;
            EXPECT_EQ((*opened)->pageCount(), 1);
            continue;
        }
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, ErrorKind::Damaged);
        EXPECT_EQ(opened.error().message,
                  "cannot open " + path + ": its page tree is nested more than " +
                      std::to_string(qbhost::pd::kMaxPageTreeDepth) + " levels deep");
    }
}

// A source cut short or rewritten in place while it is read no longer matches the structure read
// at its opening: the next page asked for cannot be read, at once, instead of the text engine
// rebuilding its view of the file for every page.
TEST(Open, AFileChangedUnderTheDocumentEndsItsReading) {
    qbtest::ScratchDir dir;
    const std::string path = qbtest::writeFixture(dir, "cut.pdf", manyPages(3));
    auto document = qbtest::openOrFail(path);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->words(0));
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(fs::file_size(path) / 2)), 0);
    auto words = document->words(1);
    ASSERT_FALSE(words);
    EXPECT_EQ(words.error().message,
              path + ": the text of page 2 cannot be read (the file changed since it was opened)");
}

TEST(Open, AFileWithABrokenCrossReferenceTableIsRepaired) {
    qbtest::ScratchDir dir;
    std::string bytes =
        qbtest::ReadFileBytes(qbtest::writeFixture(dir, "good.pdf", onePage("mended")));
    const auto startxref = bytes.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    bytes.replace(startxref + 10, bytes.find('\n', startxref + 10) - (startxref + 10), "12");
    qbtest::WriteFileBytes(dir / "broken-xref.pdf", bytes);
    auto document = qbtest::openOrFail(dir / "broken-xref.pdf");
    ASSERT_TRUE(document);
    EXPECT_EQ(qbtest::pageText(*document, 0), "mended");
}

// The words come from the file that was opened, also after a save replaced it on disk (an output
// named like its source).
TEST(Open, ADocumentKeepsReadingTheFileItOpened) {
    qbtest::ScratchDir dir;
    const std::string path = qbtest::writeFixture(dir, "same.pdf", onePage("original"));
    auto document = qbtest::openOrFail(path);
    ASSERT_TRUE(document);
    auto replacement = qbtest::openFixture(dir, "other.pdf", onePage("replacement"));
    ASSERT_TRUE(replacement);
    ASSERT_TRUE(replacement->save(path));
    EXPECT_EQ(qbtest::pageText(*document, 0), "original");
}

TEST(Open, AFileWithOnlyAnOwnerPasswordOpensAndReads) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture = onePage("restricted words");
    fixture.protection = Protection::OwnerPasswordOnly;
    auto document = qbtest::openFixture(dir, "owner.pdf", fixture);
    ASSERT_TRUE(document);
    EXPECT_EQ(qbtest::pageText(*document, 0), "restricted words");
    auto copy = Document::create();
    ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, document, 0, 1, false));
    ASSERT_TRUE(copy->save(dir / "copy.pdf"));
    auto reopened = qbtest::openOrFail(dir / "copy.pdf");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(qbtest::pageText(*reopened, 0), "restricted words");
}

TEST(Save, ADocumentWithoutPagesWritesNothingAndKeepsTheTarget) {
    qbtest::ScratchDir dir;
    const std::string target = dir / "out.pdf";
    qbtest::WriteFileBytes(target, "previous content");
    auto empty = Document::create();
    auto saved = empty->save(target);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::NoPages);
    EXPECT_NE(saved.error().message.find("no pages"), std::string::npos);
    EXPECT_NE(saved.error().message.find(target), std::string::npos);
    EXPECT_EQ(qbtest::ReadFileBytes(target), "previous content");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(Save, AFailedSaveLeavesNoFileBehind) {
    qbtest::ScratchDir dir;
    auto document = qbtest::openFixture(dir, "src.pdf", onePage());
    ASSERT_TRUE(document);
    const std::string intoMissingFolder = dir / "no/such/folder/out.pdf";
    auto saved = document->save(intoMissingFolder);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::WriteFailed);
    EXPECT_NE(saved.error().message.find(intoMissingFolder), std::string::npos);

    fs::create_directory(dir / "taken");  // a folder where the file should go
    saved = document->save(dir / "taken");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::WriteFailed);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"src.pdf", "taken"}));
}

TEST(Save, NamesUpToTheFileSystemsLimitAreSaved) {
    // The temporary file beside the target must fit the limit too, whatever the target's name.
    qbtest::ScratchDir dir;
    auto document = qbtest::openFixture(dir, "src.pdf", onePage());
    ASSERT_TRUE(document);
    const long limit = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    const std::string accented = "\xc3\xa9";
    std::string wide;
    while (wide.size() + accented.size() + 5 <= static_cast<std::size_t>(limit)) wide += accented;
    for (const std::string& name :
         {std::string(static_cast<std::size_t>(limit) - 11, 'n') + ".pdf",
          std::string(static_cast<std::size_t>(limit) - 4, 'n') + ".pdf", wide + "x.pdf"}) {
        auto saved = document->save(dir / name);
        ASSERT_TRUE(saved) << name.size() << ": " << saved.error().message;
        EXPECT_TRUE(qbtest::openOrFail(dir / name)) << name.size();
    }
    EXPECT_EQ(folderEntries(dir.path()).size(), 4u) << "no temporary file is left behind";
}

TEST(Save, ReplacesTheTargetWholeWithTheModeOfANewFile) {
    qbtest::ScratchDir dir;
    auto document = qbtest::openFixture(dir, "src.pdf", onePage("fresh"));
    ASSERT_TRUE(document);
    const std::string target = dir / "out.pdf";
    for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        qbtest::WriteFileBytes(target, "old");
        const mode_t old = umask(mask);
        auto saved = document->save(target);
        umask(old);
        ASSERT_TRUE(saved) << saved.error().message;
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        auto reopened = qbtest::openOrFail(target);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(qbtest::pageText(*reopened, 0), "fresh");
    }
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"out.pdf", "src.pdf"}));
}

// A write that fails part-way (a full disk, a file size limit) fails the save: the old target
// stays as it was and no temporary file is left, instead of an empty or cut file in its place.
TEST(Save, AWriteThatFailsKeepsTheOldTarget) {
    qbtest::ScratchDir dir;
    auto document = qbtest::openFixture(dir, "src.pdf", manyPages(20));
    ASSERT_TRUE(document);
    const std::string target = dir / "out.pdf";
    qbtest::WriteFileBytes(target, "previous content");
    Status saved = [&] {
        qbtest::FileSizeCap cap(4096);
        return document->save(target);
    }();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::WriteFailed);
    EXPECT_NE(saved.error().message.find("cannot save " + target), std::string::npos);
    EXPECT_NE(saved.error().message.find(std::strerror(EFBIG)), std::string::npos)
        << saved.error().message;
    EXPECT_EQ(qbtest::ReadFileBytes(target), "previous content");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"out.pdf", "src.pdf"}));
}

// The check for another program's lock opens the target without waiting: a FIFO in the
// target's place (with no writer) does not hold the save up, and is replaced like a file.
TEST(Save, AFifoInTheTargetsPlaceDoesNotBlockTheSave) {
    qbtest::ScratchDir dir;
    auto document = qbtest::openFixture(dir, "src.pdf", onePage("through"));
    ASSERT_TRUE(document);
    const std::string target = dir / "out.pdf";
    ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    ASSERT_TRUE(document->save(target));
    auto saved = qbtest::openOrFail(target);
    ASSERT_TRUE(saved);
    EXPECT_EQ(qbtest::pageText(*saved, 0), "through");
}

// A process ended by SIGTERM or SIGINT during a save removes its temporary file and ends by the
// signal; the old target stays.
TEST(Save, ASignalThatEndsASaveRemovesItsTemporaryFile) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        qbtest::ScratchDir dir;
        const std::string target = dir / "out.pdf";
        qbtest::WriteFileBytes(target, "previous content");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t saver = fork();
        if (saver == 0) {
            win::interrupted::RemoveFilesOnSignals();
            (void)qbhost::pd::replaceFile(target, [&](int fd) -> std::string {
                (void)!write(fd, "part", 4);
                (void)!write(ready[1], "1", 1);
                for (;;) pause();
            });
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        EXPECT_EQ(folderEntries(dir.path()).size(), 2u) << "the temporary file is there";
        kill(saver, signal);
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out.pdf"});
        EXPECT_EQ(qbtest::ReadFileBytes(target), "previous content");
    }
}

TEST(Save, AFullDiskKeepsTheOldTarget) {
    qbtest::SmallDisk disk(64 * 1024);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    qbtest::ScratchDir dir;
    auto document = qbtest::openFixture(dir, "src.pdf", manyPages(20));
    ASSERT_TRUE(document);
    const std::string target = disk / "out.pdf";
    qbtest::WriteFileBytes(target, "previous content");
    disk.fill("filler");
    Status saved = document->save(target);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::WriteFailed);
    EXPECT_NE(saved.error().message.find(std::strerror(ENOSPC)), std::string::npos)
        << saved.error().message;
    EXPECT_EQ(qbtest::ReadFileBytes(target), "previous content");
    EXPECT_EQ(folderEntries(disk.path()), (std::vector<std::string>{"filler", "out.pdf"}));
}

}  // namespace
