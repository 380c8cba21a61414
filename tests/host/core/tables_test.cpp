// The core, AcroSupport and PDModel entries called directly: errors and their texts, atoms,
// paths, words in fixed point, page copy and save with its notification, document lifetimes.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "core/text_copy.h"
#include "file_bytes.h"
#include "host_fixture.h"

namespace qbtest {
namespace {

using ::testing::HasSubstr;

// Answers the host's text for a code, read into a 255-byte buffer.
std::string ErrorOf(ASErrorCode code) {
    char text[255];
    return ASGetErrorString(code, text, sizeof text);
}

// Runs `body` in a host frame and answers the code it raised (0 when it raised nothing).
template <class Body>
ASErrorCode Raised(Body&& body) {
    // The handler returns the caught code straight out of the frame. ASRaise(0) also gives 0, as
    // the first test shows, so 0 cannot tell "raised 0" apart from "raised nothing".
    DURING
    body();
    HANDLER
    return ERRORCODE;
    END_HANDLER
    return 0;
}

class TablesTest : public HostTest {
  protected:
    // Builds a path of the "Cstring" kind. An empty text raises, as AtomsAndPaths checks.
    ASPathName Path(const std::string& text) {
        return ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                       text.c_str(), nullptr);
    }
    // Documents are opened through a view, so each one here is owned by that view.
    PDDoc OpenDoc(const std::string& path) { return AVDocGetPDDoc(OpenView(path)); }
};

TEST_F(TablesTest, HostErrorsHaveNonZeroCodesAndTextsNamingFileAndFailure) {
    std::string path = WriteTextPdf("two.pdf", 2);
    PDDoc doc = OpenDoc(path);
    // The document has two pages, so index 5 is out of range.
    ASErrorCode missingPage = Raised([&] { PDDocAcquirePage(doc, 5); });
    EXPECT_NE(missingPage, 0);
    EXPECT_THAT(ErrorOf(missingPage), HasSubstr(path));
    EXPECT_THAT(ErrorOf(missingPage), HasSubstr("PDDocAcquirePage"));
    // A repeated failure gives the same code, so codes can be compared across calls.
    EXPECT_EQ(Raised([&] { PDDocAcquirePage(doc, 5); }), missingPage) << "same failure, same code";

    // A new document has no pages. Saving it raises "no pages" and leaves no file behind.
    PDDoc empty = PDDocCreate();
    ASPathName out = Path(scratch_ / "empty.pdf");
    ASErrorCode noPages =
        Raised([&] { PDDocSave(empty, PDSaveFull, out, nullptr, nullptr, nullptr); });
    EXPECT_NE(noPages, 0);
    EXPECT_THAT(ErrorOf(noPages), HasSubstr("no pages"));
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "empty.pdf")) << "no empty output is written";

    // A code unknown to the host is passed through as it is, with a generic text that includes the
    // number.
    ASErrorCode own = Raised([] { ASRaise(12345); });
    EXPECT_EQ(own, 12345) << "a plug-in's own code passes unchanged";
    EXPECT_EQ(ErrorOf(own), "unknown host error (code 12345)");
    EXPECT_EQ(Raised([] { ASRaise(0); }), 0);
    // Outside any handler, the exception code reads 0.
    EXPECT_EQ(ASGetExceptionErrorCode(), 0) << "outside a handler";
}

TEST_F(TablesTest, ErrorTextsAreCutWithoutSplittingAUtf8Sequence) {
    char buffer[5];
    // The buffer is 5 bytes, so 4 bytes plus the NUL fit. "ab" plus the 2-byte sequence is exactly
    // 4 bytes, so the copy stops there.
    EXPECT_EQ(qbhost::CopyText("ab\xC3\xA9z", buffer, 5), 4);
    EXPECT_STREQ(buffer, "ab\xC3\xA9");
    // "abc" plus the 2-byte sequence would need 5 bytes. Keeping just the sequence's first byte
    // would split it, so only 3 bytes are copied.
    EXPECT_EQ(qbhost::CopyText("abc\xC3\xA9", buffer, 5), 3) << "the sequence would not fit";
    EXPECT_STREQ(buffer, "abc");
    // The length is taken from the string_view, so bytes after an embedded NUL are still copied.
    EXPECT_EQ(qbhost::CopyText(std::string_view("a\0b", 3), buffer, 5), 3);
    EXPECT_EQ(std::string(buffer, 3), std::string("a\0b", 3)) << "embedded NUL bytes copied";
}

TEST_F(TablesTest, AtomsAndPaths) {
    // Atoms are case-sensitive: "text" gets a different atom from "Text".
    ASAtom text = ASAtomFromString("Text");
    EXPECT_NE(text, ASAtomNull);
    EXPECT_EQ(ASAtomFromString("Text"), text);
    EXPECT_NE(ASAtomFromString("text"), text);
    EXPECT_STREQ(host().atoms().Text(text), "Text");

    ASPathName relative = Path("some/file.pdf");
    // A relative path is shown as absolute, joined to the current directory, and a null path shows
    // as null.
    std::string shown = ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), relative);
    EXPECT_EQ(shown, (std::filesystem::current_path() / "some/file.pdf").string());
    ASFileSysReleasePath(ASGetDefaultFileSys(), relative);
    EXPECT_EQ(ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), nullptr), nullptr);

    EXPECT_NE(Raised([&] { Path(""); }), 0);
    // Only the "Cstring" kind is accepted here. A "DIPath" path raises.
    EXPECT_NE(Raised([&] {
                  ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("DIPath"), "/x",
                                          nullptr);
              }),
              0);
}

TEST_F(TablesTest, WordsComeWithTextOffsetAndQuadsInFixedPoint) {
    // The page is rotated 90 degrees, yet the quads still come back in unrotated user space.
    qbfixtures::FixtureDocument fixture;
    fixture.pages.push_back(PageWithLines({"Hello world"}));
    fixture.pages[0].rotate = 90;
    PDDoc doc = OpenDoc(WritePdf("words.pdf", fixture));
    EXPECT_EQ(PDPageGetRotate(PDDocAcquirePage(doc, 0)), 90);

    struct Seen {
        std::string text;
        ASFixedQuad quad;
        ASUns16 offset;
    };
    // The callback is a captureless lambda turned into a function pointer, so it can only reach
    // the results through a static. The static outlives each run, hence the clear.
    static std::vector<Seen> seen;
    seen.clear();
    ASCallback collect = ASCallbackCreate(
        testExtension(), +[](PDWordFinder, PDWord word, ASInt32, void*) -> ASBool {
            Seen s{};
            char text[255];
            PDWordGetString(word, text, sizeof text);
            s.text = text;
            PDWordGetNthQuad(word, 0, &s.quad);
            s.offset = PDWordGetCharOffset(word);
            seen.push_back(s);
            return 1;
        });
    PDWordFinder finder = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, 4, 4, nullptr);
    PDWordFinderEnumWords(finder, 0, collect, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Hello");
    EXPECT_EQ(seen[1].text, "world");
    // Quads are fixed point: dividing by fixedOne gives whole points, here 72.
    EXPECT_EQ(seen[0].quad.bl.h / fixedOne, 72) << "user space, whatever the rotation";
    // The tolerance is a hundredth of a point.
    EXPECT_NEAR(seen[0].quad.bl.v, 700 * fixedOne, fixedOne / 100);
    // The second word starts right of the first word's right edge, allowing up to one point of
    // overlap.
    EXPECT_GT(seen[1].quad.bl.h, seen[0].quad.br.h - fixedOne);
    EXPECT_NE(seen[0].offset, seen[1].offset);

    seen.clear();
    // The document has one page, so page 7 yields no words and raises nothing.
    PDWordFinderEnumWords(finder, 7, collect, nullptr);
    EXPECT_TRUE(seen.empty()) << "a page past the end has no words";
    PDWordFinderDestroy(finder);
    EXPECT_NE(Raised([&] { PDWordFinderEnumWords(finder, 0, collect, nullptr); }), 0)
        << "a destroyed finder raises";
}

TEST_F(TablesTest, PageCopyBeforeAndAfterSaveAndTheSaveNotification) {
    // The counter is static for the same reason as `seen`: the callback cannot capture.
    static int saves = 0;
    AVAppRegisterNotification(PDDocDidSaveNSEL, testExtension(),
                              ASCallbackCreate(
                                  testExtension(), +[](PDDoc, ASErrorCode, void*) { ++saves; }),
                              nullptr);
    PDDoc source = OpenDoc(WriteTextPdf("source.pdf", 5));

    struct Case {
        ASInt32 start, count;
        int expectedPages;  // -1: raises
    };
    for (Case c :
         {Case{1, 2, 2}, Case{3, PDAllPages, 2}, Case{4, 3, 1}, Case{9, 1, -1}, Case{2, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.count);
        PDDoc copy = PDDocCreate();
        ASErrorCode code = Raised([&] {
            PDDocInsertPages(copy, PDBeforeFirstPage, source, c.start, c.count, 0, nullptr, nullptr,
                             nullptr, nullptr);
        });
        // The error text is printed whenever the raise does not match the expectation.
        EXPECT_EQ(code != 0, c.expectedPages < 0) << ErrorOf(code);
        if (c.expectedPages >= 0) {
            EXPECT_EQ(PDDocGetNumPages(copy), c.expectedPages);
        }
        PDDocClose(copy);
    }

    PDDoc copy = PDDocCreate();
    // These three inserts build the order [2], then [2, 0], then [4, 2, 0]. Page texts count from
    // 1, so the first words read page5, page3, page1.
    PDDocInsertPages(copy, PDBeforeFirstPage, source, 2, 1, 0, nullptr, nullptr, nullptr, nullptr);
    PDDocInsertPages(copy, PDLastPage, source, 0, 1, 0, nullptr, nullptr, nullptr, nullptr);
    PDDocInsertPages(copy, PDBeforeFirstPage, source, 4, 1, 0, nullptr, nullptr, nullptr, nullptr);
    ASPathName out = Path(scratch_ / "out.pdf");
    PDDocSave(copy, PDSaveFull, out, ASGetDefaultFileSys(), nullptr, nullptr);
    PDDocClose(copy);
    // Only the one full save happened since registration, so the notification fired once.
    EXPECT_EQ(saves, 1);
    // Any call on a closed document raises, while a second close is ignored.
    EXPECT_NE(Raised([&] { PDDocGetNumPages(copy); }), 0) << "closed";
    PDDocClose(copy);  // closing again does nothing

    AVDocClose(AVAppGetActiveDoc(), 0);  // the saved copy no longer needs the source's view
    PDDoc saved = OpenDoc(scratch_ / "out.pdf");
    ASSERT_NE(saved, nullptr);
    std::vector<std::string> firstWords;
    // The callback returns 0 so each page yields only its first word into `first`.
    static std::string first;
    ASCallback firstWord = ASCallbackCreate(
        testExtension(), +[](PDWordFinder, PDWord word, ASInt32, void*) -> ASBool {
            char text[255];
            PDWordGetString(word, text, sizeof text);
            first = text;
            return 0;
        });
    PDWordFinder finder = PDDocCreateWordFinder(saved, nullptr, nullptr, nullptr, 4, 4, nullptr);
    for (int page = 0; page < PDDocGetNumPages(saved); ++page) {
        PDWordFinderEnumWords(finder, page, firstWord, nullptr);
        firstWords.push_back(first);
    }
    PDWordFinderDestroy(finder);
    EXPECT_EQ(firstWords, (std::vector<std::string>{"page5", "page3", "page1"}));
}

// The pages are copied from a view's document, and that view is closed before the copy is saved
// over the same file name.
TEST_F(TablesTest, PagesCopiedFromAViewSurviveClosingTheView) {
    // The append road: the existing output is opened in a view, copied, its view closed, and
    // the new document saved afterwards.
    AVDoc view = OpenView(WriteTextPdf("existing.pdf", 2));
    PDDoc copy = PDDocCreate();
    PDDocInsertPages(copy, PDBeforeFirstPage, AVDocGetPDDoc(view), 0, PDAllPages, 0, nullptr,
                     nullptr, nullptr, nullptr);
    AVDocClose(view, 0);
    ASPathName out = Path(scratch_ / "existing.pdf");
    PDDocSave(copy, PDSaveFull, out, ASGetDefaultFileSys(), nullptr, nullptr);
    PDDocClose(copy);
    ASFileSysReleasePath(ASGetDefaultFileSys(), out);
    PDDoc saved = OpenDoc(scratch_ / "existing.pdf");
    ASSERT_NE(saved, nullptr);
    // Both pages survive, even though their source view closed before the save.
    EXPECT_EQ(PDDocGetNumPages(saved), 2);
}

// The file an open document was read from is never replaced, whatever path text names it; once
// its view is closed the file may be replaced like any other.
TEST_F(TablesTest, ASaveNeverReplacesTheFileOfAnOpenDocument) {
    // The hard link, the symbolic link and the "./" path all name the open source file. The save
    // must recognise the file itself, not the path text.
    const std::string source = WriteTextPdf("source.pdf", 2);
    const std::string bytes = ReadFileBytes(source);
    AVDoc view = OpenView(source);
    const std::string hardLink = scratch_ / "other-name.pdf";
    const std::string symLink = scratch_ / "link.pdf";
    ASSERT_EQ(link(source.c_str(), hardLink.c_str()), 0);
    ASSERT_EQ(symlink(source.c_str(), symLink.c_str()), 0);
    PDDoc copy = PDDocCreate();
    PDDocInsertPages(copy, PDBeforeFirstPage, AVDocGetPDDoc(view), 1, 1, 0, nullptr, nullptr,
                     nullptr, nullptr);
    for (const std::string& target : {source, hardLink, symLink, scratch_ / "./source.pdf"}) {
        SCOPED_TRACE(target);
        ASPathName out = Path(target);
        const std::string error =
            ErrorOf(Raised([&] { PDDocSave(copy, PDSaveFull, out, nullptr, nullptr, nullptr); }));
        ASFileSysReleasePath(ASGetDefaultFileSys(), out);
        EXPECT_THAT(error, HasSubstr("PDDocSave: cannot save "));
        EXPECT_THAT(error, HasSubstr("the file of the open document '" + source + "'"));
        // Each refused save leaves the source's bytes exactly as they were.
        EXPECT_EQ(ReadFileBytes(source), bytes);
    }
    // With the view closed, the same save succeeds, and the one-page copy replaces the two-page
    // file.
    AVDocClose(view, 0);
    ASPathName out = Path(source);
    EXPECT_EQ(Raised([&] { PDDocSave(copy, PDSaveFull, out, nullptr, nullptr, nullptr); }), 0);
    ASFileSysReleasePath(ASGetDefaultFileSys(), out);
    EXPECT_NE(ReadFileBytes(source), bytes);
    PDDocClose(copy);
}

TEST_F(TablesTest, AViewsDocumentClosesWithTheViewNotByPDDocClose) {
    AVDoc view = OpenView(WriteTextPdf("a.pdf", 1));
    PDDoc doc = AVDocGetPDDoc(view);
    // A document shown in a view cannot be closed directly. Only closing its view closes it.
    EXPECT_THAT(ErrorOf(Raised([&] { PDDocClose(doc); })), HasSubstr("shown in a view"));
    AVDocClose(view, 0);
    PDDocClose(doc);  // after its view closed it: nothing to do, no error
    // After its view closed it, the document handle raises "is closed" on use.
    EXPECT_THAT(ErrorOf(Raised([&] { PDDocGetNumPages(doc); })), HasSubstr("is closed"));
}

}  // namespace
}  // namespace qbtest
