// Views through the AcroView table: which view is active as views open and close, the files a
// view cannot open, the page view, and the document-opened notification.
#include <gmock/gmock.h>

#include "core/file_paths.h"
#include "file_bytes.h"
#include "host_fixture.h"

namespace qbtest {
namespace {

using ::testing::HasSubstr;

// Fixture for these tests, which reach views only through the host's AV and AS calls, with a
// helper that opens a view from a path string.
class ViewsTest : public HostTest {
  protected:
    // Builds a path name in the default file system, opens a view from it, and releases the path
    // name once the open returns, whether or not it succeeded; a failed open gives null.
    AVDoc Open(const std::string& path) {
        ASPathName name = ASFileSysCreatePathName(
            ASGetDefaultFileSys(), ASAtomFromString("Cstring"), path.c_str(), nullptr);
        AVDoc view = AVDocOpenFromFile(name, ASGetDefaultFileSys(), nullptr);
        ASFileSysReleasePath(ASGetDefaultFileSys(), name);
        return view;
    }
};

// Closing the active view hands activity to the most recent surviving view that was active before
// it. With a, b and c opened, c is active; b closes without effect, so closing c falls back to a.
TEST_F(ViewsTest, TheViewActiveBeforeTheClosedOneBecomesActiveAgain) {
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
    // A null view yields a null document rather than raising.
    EXPECT_EQ(AVDocGetPDDoc(nullptr), nullptr);

    AVDoc a = Open(WriteTextPdf("a.pdf", 1));
    AVDoc b = Open(WriteTextPdf("b.pdf", 2));
    AVDoc c = Open(WriteTextPdf("c.pdf", 3));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(AVAppGetActiveDoc(), c);
    EXPECT_EQ(PDDocGetNumPages(AVDocGetPDDoc(c)), 3);

    EXPECT_TRUE(AVDocClose(b, 0));  // not the active one: c stays active
    EXPECT_EQ(AVAppGetActiveDoc(), c);
    EXPECT_TRUE(AVDocClose(c, 0));
    EXPECT_EQ(AVAppGetActiveDoc(), a);
    // A second close of c returns false, and c no longer leads to a document.
    EXPECT_FALSE(AVDocClose(c, 0)) << "closed already";
    EXPECT_EQ(AVDocGetPDDoc(c), nullptr);

    // Activating a by hand makes it the view that d falls back to when d closes.
    host().views().Activate(a);
    AVDoc d = Open(WriteTextPdf("d.pdf", 1));
    EXPECT_EQ(AVAppGetActiveDoc(), d);
    EXPECT_TRUE(AVDocClose(d, 0));
    EXPECT_EQ(AVAppGetActiveDoc(), a);
    EXPECT_TRUE(AVDocClose(a, 0));
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
}

// Covers three failures: a missing file, bytes that are not a PDF, and a user password. Each open
// gives null and writes a message naming the path to stderr.
TEST_F(ViewsTest, AFileThatCannotBeOpenedGivesNullAndSaysWhyOnStderr) {
    std::string damaged = scratch_ / "damaged.pdf";
    WriteFileBytes(damaged, "this is not a PDF file at all\n");
    qbfixtures::FixtureDocument locked;
    locked.pages.push_back(PageWithLines({"secret"}));
    locked.protection = qbfixtures::Protection::UserPassword;
    std::string encrypted = WritePdf("locked.pdf", locked);

    for (const std::string& path : {scratch_ / "missing.pdf", damaged, encrypted}) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(path));
    }
    // Failed opens leave no view active.
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
    EXPECT_EQ(AVDocOpenFromFile(nullptr, ASGetDefaultFileSys(), nullptr), nullptr)
        << "no path: NULL, no raise";

    // The same one-page document, now with only an owner password, opens without one.
    locked.protection = qbfixtures::Protection::OwnerPasswordOnly;
    EXPECT_NE(Open(WritePdf("owner.pdf", locked)), nullptr) << "an owner password alone opens";
}

TEST_F(ViewsTest, OpeningFiresTheNotificationWithTheNewViewActive) {
    // These are statics because the handler is a captureless lambda turned into a function pointer
    // with unary plus, so it cannot capture locals.
    static AVDoc notified = nullptr;
    static AVDoc activeThen = nullptr;
    AVAppRegisterNotification(AVDocDidOpenNSEL, testExtension(),
                              ASCallbackCreate(
                                  testExtension(),
                                  +[](AVDoc doc, ASErrorCode, void*) {
                                      notified = doc;
                                      // Records which view is active while the notification runs;
                                      // the test expects it to be the new view.
                                      activeThen = AVAppGetActiveDoc();
                                  }),
                              nullptr);
    AVDoc view = Open(WriteTextPdf("a.pdf", 1));
    EXPECT_EQ(notified, view);
    EXPECT_EQ(activeThen, view);
}

// The first handler raises 777. The host writes "host error 777" to stderr, returns and activates
// the view, and the second handler still runs exactly once.
TEST_F(ViewsTest, AHandlerThatRaisesDoesNotStopTheOpenOrTheOtherHandlers) {
    static int heard = 0;
    AVAppRegisterNotification(
        AVDocDidOpenNSEL, testExtension(),
        ASCallbackCreate(
            testExtension(), +[](AVDoc, ASErrorCode, void*) { ASRaise(777); }),
        nullptr);
    AVAppRegisterNotification(AVDocDidOpenNSEL, testExtension(),
                              ASCallbackCreate(
                                  testExtension(), +[](AVDoc, ASErrorCode, void*) { ++heard; }),
                              nullptr);
    ::testing::internal::CaptureStderr();
    AVDoc view = Open(WriteTextPdf("a.pdf", 1));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("host error 777"));
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(AVAppGetActiveDoc(), view);
    EXPECT_EQ(heard, 1);
}

TEST_F(ViewsTest, PageViewPathAndDisplayText) {
    std::string path = WriteTextPdf("a.pdf", 2);
    AVDoc view = Open(path);
    ASSERT_NE(view, nullptr);
    PDPage page = AVPageViewGetPage(AVDocGetPageView(view));
    // The page view starts on page number 0, the first page, unrotated.
    EXPECT_EQ(PDPageGetNumber(page), 0);
    EXPECT_EQ(PDPageGetRotate(page), 0);

    PDDoc doc = AVDocGetPDDoc(view);
    ASFile file = PDDocGetFile(doc);
    ASSERT_NE(file, nullptr);
    ASPathName name = ASFileAcquirePathName(file);
    EXPECT_STREQ(ASFileSysDisplayStringFromPath(ASFileGetFileSys(file), name), path.c_str());
    ASFileSysReleasePath(ASGetDefaultFileSys(), name);
    // This created document stays open, which is why one document remains counted after the view
    // closes.
    EXPECT_EQ(PDDocGetFile(PDDocCreate()), nullptr) << "a new document has no file";

    AVDocClose(view, 0);
    EXPECT_EQ(host().documents().OpenCount(), 1) << "the view's document closed with it";
}

}  // namespace
}  // namespace qbtest
