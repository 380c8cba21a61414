// The folder picker's path rules: what ValidateFolderPath accepts in the Windows form (the
// examples as written) and in the POSIX form of this build, what it creates, what
// EnsureFolderExists asks and tells, and how a result is shaped for storage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/path_dialog.h"
#include "scratch_dir.h"
#include "win/path_style.h"
#include "win/ui_automation.h"

namespace {

namespace fs = std::filesystem;
using win::paths::PathStyle;
using win::paths::ScopedStyle;

// One table row: the path form the path is judged under, the path itself, and the expected answer.
// In the rows, 0 accepts and 1 refuses.
struct PathCase {
    PathStyle style;
    const char* path;
    int expected;  // ValidateFolderPath, checking only
};

// Gives failing parameters a readable name in gtest's output, the form and the quoted path,
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << (c.style == PathStyle::Windows ? "windows " : "posix ") << '"' << c.path << '"';
}

// The one-letter names keep the table rows short and aligned.
constexpr PathStyle W = PathStyle::Windows;
constexpr PathStyle P = PathStyle::Posix;

// Each Windows example is followed by its POSIX twin where the form has one.
const PathCase kPathCases[] = {
    {W, "C:\\", 0},
    {P, "/", 0},  // a drive root
    {W, "c:\\Out", 0},
    {P, "/out", 0},
    {W, "C:\\Out\\Sub.2", 0},
    {P, "/out/sub.2", 0},  // a dot inside a name is fine
    {W, "C:\\M\xC3\xA4rz", 0},
    {P, "/M\xC3\xA4rz", 0},  // UTF-8 names
    {W, "", 1},
    {P, "", 1},    // no path
    {W, "C:", 1},  // shorter than a root
    {W, "Out\\Sub", 1},
    {P, "out/sub", 1},  // relative
    {W, "1:\\Out", 1},
    {W, "C;\\Out", 1},
    {W, "C:/Out", 1},
    {W, "\\\\server\\share", 1},
    {P, "//server/share", 1},  // a network path
    {W, "C:\\Out\\", 1},
    {P, "/out/", 1},  // a trailing separator
    {W, "C:\\Out\\\\Sub", 1},
    {P, "/out//sub", 1},  // an empty name
    {W, "C:\\.hidden", 1},
    {P, "/.hidden", 1},  // a name that begins with '.'
    {W, "C:\\Out.\\Sub", 1},
    {P, "/out./sub", 1},  // ... or ends with it
    {W, "C:\\Out \\Sub", 1},
    {P, "/out /sub", 1},  // a name that ends with a space
    {W, "C:\\ Out", 1},
    {P, "/ out", 1},  // ... or begins with one
    {W, "C:\\\tOut", 1},
    {P, "/out\t", 1},  // TAB at an edge
    {W, "C:\\Out\\a?b", 1},
    {P, "/out/a?b", 1},  // characters names cannot hold
    {W, "C:\\a*b", 1},
    {P, "/a*b", 1},
    {W, "C:\\a\"b", 1},
    {P, "/a\"b", 1},
    {W, "C:\\a<b", 1},
    {P, "/a>b", 1},
    {W, "C:\\a|b", 1},
    {P, "/a|b", 1},
    {W, "C:\\a:b", 1},
    {P, "/a:b", 1},
    {W, "C:\\a/b", 1},
    {P, "/a\\b", 1},  // the other form's separator
};

class ValidateFolderPathCheck : public testing::TestWithParam<PathCase> {};

TEST_P(ValidateFolderPathCheck, AnswersByTheRules) {
    // The chosen form is held while this one case runs.
    const ScopedStyle style(GetParam().style);
    // TRUE only checks and creates nothing. This matters because rows such as /out name folders
    // directly under the real root.
    EXPECT_EQ(CPathDialog::ValidateFolderPath(GetParam().path, TRUE), GetParam().expected);
}

// Each row of kPathCases becomes its own test under the Table prefix.
INSTANTIATE_TEST_SUITE_P(Table, ValidateFolderPathCheck, testing::ValuesIn(kPathCases));

TEST(ValidateFolderPath, NullIsInvalid) {
    // A null path is refused like an empty one, with 1.
    EXPECT_EQ(CPathDialog::ValidateFolderPath(nullptr, TRUE), 1);
}

TEST(ValidateFolderPath, CreatesEveryMissingLevel) {
    qbtest::ScratchDir scratch;
    const std::string deeper = scratch / "new/two/three";
    // With FALSE, all three missing levels are made in one call.
    EXPECT_EQ(CPathDialog::ValidateFolderPath(deeper.c_str(), FALSE), 0);
    EXPECT_TRUE(fs::is_directory(deeper));
    // Calling again on the same path still gives 0, because an existing folder is no error.
    EXPECT_EQ(CPathDialog::ValidateFolderPath(deeper.c_str(), FALSE), 0) << "existing: no error";
    EXPECT_EQ(CPathDialog::ValidateFolderPath("/", FALSE), 0) << "the root exists";
}

TEST(ValidateFolderPath, CheckingOnlyCreatesNothing) {
    qbtest::ScratchDir scratch;
    // A valid path gives 0 even though nothing exists, and not even the first level is made.
    EXPECT_EQ(CPathDialog::ValidateFolderPath((scratch / "only/checked").c_str(), TRUE), 0);
    EXPECT_FALSE(fs::exists(scratch / "only"));
}

TEST(ValidateFolderPath, ALevelThatCannotBeMadeIsTwoAndTheLevelsBeforeItStay) {
    qbtest::ScratchDir scratch;
    fs::create_directories(scratch / "made");
    // Puts a regular file where a folder level must go.
    std::ofstream(scratch / "made/file").close();
    // The level "file" exists but is not a folder, so nothing can be made below it and the answer
    // is 2.
    EXPECT_EQ(CPathDialog::ValidateFolderPath((scratch / "made/file/sub").c_str(), FALSE), 2);
    EXPECT_EQ(CPathDialog::ValidateFolderPath((scratch / "made/file").c_str(), FALSE), 2)
        << "a file is no folder";
    // Creation goes level by level: "kept" is valid and gets made before the bad name a?b is
    // reached and answered with 1.
    EXPECT_EQ(CPathDialog::ValidateFolderPath((scratch / "kept/a?b").c_str(), FALSE), 1);
    EXPECT_TRUE(fs::is_directory(scratch / "kept")) << "levels before the bad name are made";
}

// A leading dot marks a hidden folder here: a folder that exists is valid whatever its names
// begin with, and a new one below it may be made, but no new folder gets a leading dot.
TEST(ValidateFolderPath, ANameWithALeadingDotIsValidOnlyWhereItsFolderExists) {
    qbtest::ScratchDir scratch;
    // .cache exists and begins with a dot, which is the case this test is about.
    fs::create_directories(scratch / ".cache/tmp");
    // Checking and creating must give the same answer for every name.
    for (BOOL checkOnly : {TRUE, FALSE}) {
        SCOPED_TRACE(checkOnly ? "checking" : "creating");
        // Rows: an existing hidden path gives 0. A new plain name under the hidden folder gives 0.
        // A new dotted name, "..", and "." each give 1.
        for (const auto& [name, expected] : {std::pair{".cache/tmp", 0},
                                             {".cache/new", 0},
                                             {".cache/.new", 1},
                                             {".cache/..", 1},
                                             {".cache/.", 1}})
            EXPECT_EQ(CPathDialog::ValidateFolderPath((scratch / name).c_str(), checkOnly),
                      expected)
                << name;
    }
    // Even the creating pass does not make the refused dotted name.
    EXPECT_FALSE(fs::exists(scratch / ".cache/.new"));
    EXPECT_TRUE(fs::is_directory(scratch / ".cache/new"));
}

TEST(ValidateFolderPath, AMissingDriveRootCannotBeCreated) {
    const ScopedStyle style(PathStyle::Windows);
    // The drive root passes the form check when only checking, but creating gives 2 because the
    // root cannot be made.
    EXPECT_EQ(CPathDialog::ValidateFolderPath("Q:\\", TRUE), 0);
    EXPECT_EQ(CPathDialog::ValidateFolderPath("Q:\\", FALSE), 2) << "no such drive here";
}

// --- EnsureFolderExists: its question and its two messages -----------------------------------

const win::automation::RecordedPrompt& OnlyPrompt() {
    // Expects exactly one prompt. When there is none, it returns an empty static prompt, so
    // callers can still read its fields without indexing an empty vector.
    const auto& prompts = win::automation::RecordedPrompts();
    EXPECT_EQ(prompts.size(), 1u);
    static const win::automation::RecordedPrompt none;
    return prompts.empty() ? none : prompts.front();
}

std::string Question(const std::string& path) {
    // The exact create question, which the tests compare text for text.
    return "The folder:\n\n" + path + "\n\ndoes not exist. Do you want the folder to be created?";
}

TEST(EnsureFolderExists, AnExistingFolderIsAcceptedWithoutAQuestion) {
    qbtest::ScratchDir scratch;
    // An existing folder and the root both give 0 and ask nothing.
    EXPECT_EQ(CPathDialog::EnsureFolderExists(scratch.path().c_str()), 0);
    EXPECT_EQ(CPathDialog::EnsureFolderExists("/"), 0);
    EXPECT_TRUE(win::automation::RecordedPrompts().empty());
}

TEST(EnsureFolderExists, InvalidPathIsToldAndAnswersOne) {
    // The trailing separator makes the path invalid. The answer is 1 after a single warning
    // prompt.
    EXPECT_EQ(CPathDialog::EnsureFolderExists("/out/"), 1);
    const auto& prompt = OnlyPrompt();
    EXPECT_EQ(prompt.request.text, "The folder:\n\n/out/\n\nis invalid. Please reenter.");
    EXPECT_EQ(prompt.request.style, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(prompt.request.caption, "Quirebreak");
}

TEST(EnsureFolderExists, DecliningToCreateAnswersMinusOneSilently) {
    qbtest::ScratchDir scratch;
    const std::string missing = scratch / "missing";
    // A no ends with -1. Only the question is recorded and no message follows it.
    win::automation::QueueAnswer(IDNO);
    EXPECT_EQ(CPathDialog::EnsureFolderExists(missing.c_str()), -1);
    const auto& prompt = OnlyPrompt();
    EXPECT_EQ(prompt.request.text, Question(missing));
    EXPECT_EQ(prompt.request.style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(fs::exists(missing));
}

TEST(EnsureFolderExists, ANewFolderTwoLevelsDownIsCreatedAfterOneYes) {
    qbtest::ScratchDir scratch;
    const std::string deeper = scratch / "new/deeper";
    // One yes makes both missing levels.
    win::automation::QueueAnswer(IDYES);
    EXPECT_EQ(CPathDialog::EnsureFolderExists(deeper.c_str()), 0);
    EXPECT_EQ(OnlyPrompt().request.text, Question(deeper));
    EXPECT_TRUE(fs::is_directory(deeper));
}

TEST(EnsureFolderExists, AFolderThatCannotBeMadeIsToldAndAnswersTwo) {
    qbtest::ScratchDir scratch;
    std::ofstream(scratch / "file").close();
    // The file itself and a path below it both cannot become folders.
    for (const std::string& path : {scratch / "file", scratch / "file/sub"}) {
        // The test main clears prompts only per test, so each pass of the loop clears them itself.
        win::automation::ClearRecordedPrompts();
        win::automation::QueueAnswer(IDYES);
        // The yes is given first, and the creation then fails, so the answer is 2.
        EXPECT_EQ(CPathDialog::EnsureFolderExists(path.c_str()), 2) << path;
        const auto& prompts = win::automation::RecordedPrompts();
        ASSERT_EQ(prompts.size(), 2u) << "the question, then the message";
        EXPECT_EQ(prompts[0].request.text, Question(path));
        EXPECT_EQ(prompts[1].request.text,
                  "The folder:\n\n" + path + "\n\ncan not be created. Please double check.");
        EXPECT_EQ(prompts[1].request.style, MB_OK | MB_ICONWARNING);
    }
}

TEST(EnsureFolderExists, APercentSignInThePathIsShownAsItIs) {
    // The trailing separator makes the path invalid. The %s%n must appear literally in the
    // message.
    EXPECT_EQ(CPathDialog::EnsureFolderExists("/a%s%n/"), 1);
    EXPECT_EQ(OnlyPrompt().request.text, "The folder:\n\n/a%s%n/\n\nis invalid. Please reenter.");
}

// --- the result as the callers store it --------------------------------------------------------

struct StorageCase {
    // One row: the path form, the path as picked, and the path as it should be stored.
    PathStyle style;
    const char* picked;
    const char* stored;
};

class FolderPathStorage : public testing::TestWithParam<StorageCase> {};

// Trailing separators are removed, but a bare root is kept. For example, "C:\\\\\\" (C: and three
// backslashes) becomes "C:\\", and "///" becomes "/".
TEST_P(FolderPathStorage, LosesTrailingSeparatorsButKeepsARoot) {
    const ScopedStyle style(GetParam().style);
    EXPECT_EQ(FolderPathForStorage(GetParam().picked).str(), GetParam().stored)
        << GetParam().picked;
}

// "/out\\" keeps its backslash because only '/' separates in the POSIX form. An empty path stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderPathStorage,
    testing::Values(StorageCase{W, "C:\\Out\\\\", "C:\\Out"}, StorageCase{P, "/out//", "/out"},
                    StorageCase{W, "C:\\", "C:\\"}, StorageCase{W, "C:\\\\\\", "C:\\"},
                    StorageCase{P, "/", "/"}, StorageCase{P, "///", "/"},
                    StorageCase{W, "C:\\Out", "C:\\Out"}, StorageCase{P, "/out", "/out"},
                    StorageCase{P, "/M\xC3\xA4rz/", "/M\xC3\xA4rz"},
                    StorageCase{P, "/out\\", "/out\\"}, StorageCase{W, "", ""},
                    StorageCase{P, "", ""}));

}  // namespace
