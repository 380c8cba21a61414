// Output naming: path forms of the filename modes, tokens, cuts, the character filter and the
// source title.
#include "engine/output_naming.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

#include "dialogs/main_dlg.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "scratch_dir.h"
#include "store_reset.h"
#include "win/file_system.h"
#include "win/path_style.h"

namespace {

// Each test starts from reset stores with output folder /out, the next-word mode, zero-based pages
// 2 to 4 of 12, and a fixed run start that the date and time tokens read.
class NamingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobalStores();
        dlg.OUTPUTDIR = "/out";
        SetMode(e_name_next_word);
        lStartPage = 2;
        lEndPage = 4;
        g_nPages = 12;
        std::tm when{};
        when.tm_year = 2024 - 1900;
        // tm_mon counts from 0, so 2 prints as month 3; tm_isdst -1 lets mktime decide daylight
        // saving.
        when.tm_mon = 2;
        when.tm_mday = 5;
        when.tm_hour = 9;
        when.tm_min = 5;
        when.tm_sec = 7;
        when.tm_isdst = -1;
        g_runStart = std::mktime(&when);
    }
    // The namer picks its mode by the name string copied into g_szFilenameMode, not by the number.
    static void SetMode(int mode) {
        std::strcpy(g_szFilenameMode, kFilenameModeNames[static_cast<std::size_t>(mode)]);
    }
    std::string Name(const char* text) { return dlg.AquireFilename(text); }

    CMainDlg dlg;
};

// Page modes print pages one-based: lStartPage 2 gives "3", and the range 2 to 4 gives "3-5". The
// text modes use the text, and only the after-text mode sets g_bNameTaken. An empty mode string
// names like the next-word mode, while an unknown one gives an empty path.
TEST_F(NamingTest, PathFormsOfTheModes) {
    const struct {
        int mode;
        const char* expected;
    } cases[] = {
        {e_name_next_word, "/out/extract_Acme.pdf"},  {e_name_page_start, "/out/extract_3.pdf"},
        {e_name_page_range, "/out/extract_3-5.pdf"},  {e_name_hv_match, "/out/extract_Acme.pdf"},
        {e_name_after_text, "/out/extract_Acme.pdf"}, {e_name_bookmark, "/out/extract_Acme.pdf"},
    };
    for (const auto& c : cases) {
        SetMode(c.mode);
        EXPECT_EQ(Name("Acme"), c.expected) << c.mode;
        EXPECT_EQ(g_bNameTaken, c.mode == e_name_after_text ? 1 : 0) << c.mode;
    }
    g_szFilenameMode[0] = '\0';
    EXPECT_EQ(Name("Acme"), "/out/extract_Acme.pdf");
    std::strcpy(g_szFilenameMode, "not a mode");
    EXPECT_EQ(Name("Acme"), "");
}

TEST_F(NamingTest, WindowsFormOfTheDefaultFolder) {
    win::paths::ScopedStyle windows(win::paths::PathStyle::Windows);
    CMainDlg windowsDlg;
    // A dialog made under the Windows style defaults to c:\splitoutput with the prefix extract_,
    // so empty text gives "extract_.pdf".
    EXPECT_EQ(std::string(windowsDlg.AquireFilename("")), "c:\\splitoutput\\extract_.pdf");
}

// g_nSequence is raised before it is printed in at least six digits. So 0 gives 000001, and 999999
// gives 1000000 rather than wrapping.
TEST_F(NamingTest, SequenceNumbersRiseWithEveryCall) {
    SetMode(e_name_sequence);
    g_nSequence = 0;
    EXPECT_EQ(Name("x"), "/out/extract_000001.pdf");
    EXPECT_EQ(Name("x"), "/out/extract_000002.pdf");
    g_nSequence = 999999;
    EXPECT_EQ(Name("x"), "/out/extract_1000000.pdf");
}

// In this mode the argument is ignored and the captured line is used. "Acme: Ltd/Invoice" is cut
// before the until-word "Invoice", then filtered of ':' and '/', giving "Acme Ltd". That result is
// also written back into szOutFilenameLine, and the take-line flags are cleared.
TEST_F(NamingTest, RestOfLineModesUseTheCleanedCutLine) {
    SetMode(e_name_rest_of_line_next_page);
    std::strcpy(szOutFilenameLine, "Acme: Ltd/Invoice");
    dlg.UNTILWORDISFILENAME = "Invoice";
    g_bTakeLine = g_bNextPageLine = 1;
    EXPECT_EQ(Name("ignored"), "/out/extract_Acme Ltd.pdf");
    EXPECT_STREQ(szOutFilenameLine, "Acme Ltd");
    EXPECT_EQ(g_bNameTaken, 1);
    EXPECT_EQ(g_bTakeLine, 0);
    EXPECT_EQ(g_bNextPageLine, 0);
}

// With lStartPage 0, lEndPage 4 and run offset 2, the masked page tokens show the range plus one
// in six digits (000001, 000005), while the NOMASK start adds the offset (3). [PAGES] is the count
// 5, and [TOTALPAGES] is g_nPages. [YY] prints four digits. A token is replaced only in upper case
// and with its closing bracket.
TEST_F(NamingTest, TokensInTheirOrder) {
    dlg.FILENAME = "/in/Report.PDF";
    g_nRunOffsetFirst = 2;
    lStartPage = 0;
    lEndPage = 4;
    const struct {
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"[FILETITLE]_", "/out/Report_Acme.pdf"},
        {"[PAGESTART]-[PAGEEND]_", "/out/000001-000005_Acme.pdf"},
        {"[PAGESTARTNOMASK]-[PAGEENDNOMASK]_", "/out/3-5_Acme.pdf"},
        {"[PAGES]_[PAGES]_", "/out/000005_000005_Acme.pdf"},
        {"[TOTALPAGES]", "/out/000012Acme.pdf"},
        {"[YY]", "/out/2024Acme.pdf"},
        {"[YYYY]-[M]-[D]_", "/out/2024-3-5_Acme.pdf"},
        {"[YYYY]-[MM]-[DD]_", "/out/2024-03-05_Acme.pdf"},
        {"[hh][mm][ss]", "/out/090507Acme.pdf"},
        {"[filetitle]", "/out/[filetitle]Acme.pdf"},
        {"[POS10,20", "/out/[POS10,20Acme.pdf"},
    };
    for (const auto& c : cases) {
        dlg.PREFIXFILENAME = c.prefix;
        EXPECT_EQ(Name("Acme"), c.expected) << c.prefix;
    }
    // Text that an earlier token inserted is open to the later ones.
    dlg.PREFIXFILENAME = "[EXTRACTTEXT]_";
    // The name text "[DD]" stays literal in the middle part, while its copy in the prefix becomes
    // the day.
    EXPECT_EQ(Name("[DD]"), "/out/05_[DD].pdf");
}

// USESOURCEFILENAME puts the source title before the text in place of the prefix, with "_" only
// when the source path has a folder. USESOURCEFILENAMEPOST keeps the prefix and puts the title
// after the text. A backslash path yields its title in the POSIX form too.
TEST_F(NamingTest, SourceTitleOptions) {
    dlg.FILENAME = "/in/Report.pdf";
    dlg.USESOURCEFILENAME = 1;
    dlg.PREFIXFILENAME = "ignored_";
    EXPECT_EQ(Name("A"), "/out/Report_A.pdf");
    dlg.FILENAME = "Report.pdf";
    EXPECT_EQ(Name("A"), "/out/ReportA.pdf");
    dlg.USESOURCEFILENAME = 0;
    dlg.USESOURCEFILENAMEPOST = 1;
    dlg.FILENAME = "C:\\in\\Report.pdf";
    EXPECT_EQ(Name("A"), "/out/ignored_AReport.pdf");

    // SourceTitle drops the folder and everything from ".pdf" on, in either case. A name that is
    // only ".pdf" is kept whole.
    EXPECT_EQ(SourceTitle("C:\\in\\Invoices.PDF"), "Invoices");
    EXPECT_EQ(SourceTitle("/a.pdf/b.pdf.txt"), "b");
    EXPECT_EQ(SourceTitle(".pdf"), ".pdf");
}

// Characters a file name cannot hold, and ASCII controls, are dropped, while letters outside
// ASCII, brackets and dots stay.
TEST_F(NamingTest, FilterAndCuts) {
    EXPECT_EQ(FilterNameText("Acme: Inv/2024 <A>"), "Acme Inv2024 A");
    EXPECT_EQ(FilterNameText("<>:\"/\\|?*\x01\x7f"), "");
    EXPECT_EQ(FilterNameText("Zoë [x].y"), "Zoë [x].y");
    // Control and format characters of Unicode: the right-to-left override that shows
    // "inv\u202efdp.exe" as a ".exe", zero-width space, byte order mark, soft hyphen, a C1 control;
    // a byte that begins no character stays.
    EXPECT_EQ(FilterNameText("inv\xe2\x80\xae" "fdp.exe"), "invfdp.exe");
    EXPECT_EQ(FilterNameText("a\xe2\x80\x8b" "b\xef\xbb\xbf" "c\xc2\xad" "d\xc2\x85" "e\x1b\x7f"), "abcde");
    EXPECT_EQ(FilterNameText("\xe4\xb8\xad\xff"), "\xe4\xb8\xad\xff");

    // STRIPEND removes characters from the end, and more than the text has leaves nothing.
    // TAKENCHARSFORFILENAME keeps the first characters, with 0 keeping all. UNTILWORDISFILENAME
    // ends the text before its first case-sensitive match. Counts are in characters, so "Zoë"
    // loses its two-byte ë whole.
    const struct {
        int stripEnd;
        int takeChars;
        const char* untilWord;
        const char* text;
        const char* middle;
    } cases[] = {
        {3, 999, "", "Invoice123", "Invoice"},
        {20, 999, "", "Invoice123", ""},
        {0, 4, "", "Invoice", "Invo"},
        {0, 0, "", "Invoice", "Invoice"},
        {0, 999, "Ltd", "Acme Ltd Invoice", "Acme "},
        {0, 999, "No", "InvoiceNo123", "Invoice"},
        {0, 999, "ltd", "Acme Ltd Invoice", "Acme Ltd Invoice"},
        {0, 2, "", "Zoë", "Zo"},
        {1, 999, "", "Zoë", "Zo"},
    };
    // An empty prefix leaves only the cut middle part between the folder and the extension.
    dlg.PREFIXFILENAME = "";
    for (const auto& c : cases) {
        STRIPEND = c.stripEnd;
        dlg.TAKENCHARSFORFILENAME = c.takeChars;
        dlg.UNTILWORDISFILENAME = c.untilWord;
        EXPECT_EQ(Name(c.text), std::string("/out/") + c.middle + ".pdf") << c.text;
    }
    STRIPEND = 0;
    dlg.TAKENCHARSFORFILENAME = 4;
    dlg.UNTILWORDISFILENAME = "";
    dlg.PREFIXFILENAME = "[EXTRACTTEXT]";
    // [EXTRACTTEXT] inserts the uncut text: the prefix gets "Invoice" while the middle part is cut
    // to "Invo".
    EXPECT_EQ(Name("Invoice"), "/out/InvoiceInvo.pdf");
}

// Traced, "../../etc" loses its slashes to the filter and becomes the name "....etc", while its
// folder drops the leading dots to give "etc". A bare ".." names no folder, and its separator goes
// too. With STRIPEND 1 the name "..x" is cut to "..", but its folder is still "x".
TEST_F(NamingTest, PageTextNeverChoosesTheFolder) {
    // The folder of the token is named here and made by the save of its file.
    qbtest::ScratchDir dir;
    dlg.OUTPUTDIR = dir.path().c_str();
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]/";
    EXPECT_EQ(Name("Acme"), dir / "Acme/Acme.pdf");
    EXPECT_EQ(TokenFolderOfLastPath(), dir / "Acme");
    // Naming alone creates nothing on disk.
    EXPECT_EQ(GetFileAttributesA((dir / "Acme").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Name("../../etc"), dir / "etc/....etc.pdf");
    EXPECT_EQ(TokenFolderOfLastPath(), dir / "etc");
    EXPECT_EQ(Name(".."), dir / "...pdf");
    EXPECT_EQ(TokenFolderOfLastPath(), "");
    STRIPEND = 1;
    EXPECT_EQ(Name("..x"), dir / "x/...pdf");
    dlg.PREFIXFILENAME = "extract_";
    EXPECT_EQ(Name("Acme"), dir / "extract_Acm.pdf");
    EXPECT_EQ(TokenFolderOfLastPath(), "") << "no token, no folder";
}

// Wherever the token stands, its folder is named only when the file goes into it.
TEST_F(NamingTest, TheTokenFolderIsNamedOnlyForAFileThatLiesInIt) {
    // A folder is reported only for a token that is the whole folder directly above the file and
    // appears once. A token beside other text, one with a folder above or below it, or one that
    // appears twice names none.
    const struct {
        const char* prefix;
        const char* postfix;
        const char* path;
        bool folder;
    } cases[] = {
        {"[EXTRACTTEXTDIR]/", "", "/out/Acme/Acme.pdf", true},
        {"", "_[EXTRACTTEXTDIR]", "/out/Acme_Acme.pdf", false},
        {"[EXTRACTTEXTDIR]_", "", "/out/Acme_Acme.pdf", false},
        {"", "/[EXTRACTTEXTDIR]", "/out/Acme/Acme.pdf", true},
        {"", "_[EXTRACTTEXTDIR]/x", "/out/Acme_Acme/x.pdf", false},
        {"a/[EXTRACTTEXTDIR]/", "", "/out/a/Acme/Acme.pdf", false},
        {"[EXTRACTTEXTDIR]/b/", "", "/out/Acme/b/Acme.pdf", false},
        {"x[EXTRACTTEXTDIR]/", "", "/out/xAcme/Acme.pdf", false},
        {"[EXTRACTTEXTDIR]/", "/[EXTRACTTEXTDIR]", "/out/Acme/Acme/Acme.pdf", false},
    };
    for (const auto& c : cases) {
        dlg.PREFIXFILENAME = c.prefix;
        dlg.POSTFIXFILENAME = c.postfix;
        EXPECT_EQ(Name("Acme"), c.path) << c.prefix << " " << c.postfix;
        EXPECT_EQ(TokenFolderOfLastPath(), c.folder ? "/out/Acme" : "") << c.prefix << " " << c.postfix;
    }
}

// "." and ".." are names like any other text; only where one would stand as a folder of its
// own is it left out with its separator, unless the user wrote that folder into the prefix or
// postfix. A folder that the run's texts begin with dots loses them, so that it is not hidden.
TEST_F(NamingTest, DotsFromTheRunsTextsNeverFormOrHideAFolder) {
    // Worked through: "." after prefix "x" is part of the name, giving "x..pdf". With
    // "[EXTRACTTEXT]/" and "..", the folder and its separator go, leaving ".." + ".pdf". A
    // user-written "../" stays. ".hidden" gives the folder "hidden" while the file keeps
    // ".hidden". A leading "/" in the prefix stays as an empty folder.
    const struct {
        const char* prefix;
        const char* postfix;
        const char* text;
        const char* expected;
    } cases[] = {
        {"x", "", ".", "/out/x..pdf"},
        {"x", "", "..", "/out/x...pdf"},
        {"", "", "..", "/out/...pdf"},
        {"[EXTRACTTEXT]_", "", "..", "/out/.._...pdf"},
        {"[EXTRACTTEXTDIR]/", "", "..", "/out/...pdf"},
        {"[EXTRACTTEXTDIR]/", "", ".", "/out/..pdf"},
        {"[EXTRACTTEXT]/", "", "..", "/out/...pdf"},
        {"a/[EXTRACTTEXT]/", "", "..", "/out/a/...pdf"},
        {"", "/y", "..", "/out/y.pdf"},
        {"../", "", "a", "/out/../a.pdf"},
        {"../[EXTRACTTEXT]/", "", "..", "/out/../...pdf"},
        {"", "/../y", "a", "/out/a/../y.pdf"},
        {"[EXTRACTTEXT]/", "", ".hidden", "/out/hidden/.hidden.pdf"},
        {"[EXTRACTTEXT]/", "", "...", "/out/....pdf"},
        {"a/[EXTRACTTEXT]/", "", "..x", "/out/a/x/..x.pdf"},
        {".cfg/", "", "a", "/out/.cfg/a.pdf"},
        {".[EXTRACTTEXT]/", "", "..x", "/out/.x/..x.pdf"},
        {"", "/[EXTRACTTEXT]", ".y", "/out/y/.y.pdf"},
        {"[EXTRACTTEXT]/", "", "", "/out/.pdf"},
        {"/x", "", "a", "/out//xa.pdf"},
    };
    for (const auto& c : cases) {
        dlg.PREFIXFILENAME = c.prefix;
        dlg.POSTFIXFILENAME = c.postfix;
        EXPECT_EQ(Name(c.text), c.expected) << c.prefix << " " << c.text << " " << c.postfix;
    }
}

// After the folder token, a backslash becomes the separator even in POSIX form. After other text
// it stays a character, so "a\Acme\Acme.pdf" is a single file name.
TEST_F(NamingTest, ABackslashAfterTheFolderTokenIsTheSeparatorInBothPathForms) {
    qbtest::ScratchDir dir;
    dlg.OUTPUTDIR = dir.path().c_str();
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]\\";
    EXPECT_EQ(Name("Acme"), dir / "Acme/Acme.pdf");
    EXPECT_EQ(TokenFolderOfLastPath(), dir / "Acme");
    dlg.PREFIXFILENAME = "a\\[EXTRACTTEXT]\\";
    EXPECT_EQ(Name("Acme"), dir / "a\\Acme\\Acme.pdf")
        << "a backslash elsewhere is a character of the name here";

    win::paths::ScopedStyle windows(win::paths::PathStyle::Windows);
    dlg.OUTPUTDIR = "c:\\splitoutput";
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]\\";
    EXPECT_EQ(Name("Acme"), "c:\\splitoutput\\Acme\\Acme.pdf");
}

// Every text overflows here: a 1023-byte line, an 800-byte folder, and a 400-byte prefix and
// postfix. The prefix and postfix are first cut to 255 bytes in their buffers. The path is then
// held to 1023 bytes by giving up both entirely and cutting the line: 800 + 1 + 218 + 4 = 1023, so
// 218 n remain.
TEST_F(NamingTest, OverlongTextsFitTheirBuffersAndKeepTheFolderAndExtension) {
    SetMode(e_name_rest_of_line);
    std::memset(szOutFilenameLine, 'n', 1023);
    szOutFilenameLine[1023] = '\0';
    const std::string folder = "/" + std::string(799, 'o');
    dlg.OUTPUTDIR = folder.c_str();
    dlg.PREFIXFILENAME = std::string(400, 'p').c_str();
    dlg.POSTFIXFILENAME = std::string(400, 'q').c_str();
    const std::string path = Name("x");
    EXPECT_EQ(std::strlen(g_szPrefix), 255u);
    EXPECT_EQ(std::strlen(g_szPostfix), 255u);
    // The prefix and the postfix go first, then what the middle part must give up.
    EXPECT_EQ(path, folder + "/" + std::string(1023 - 805, 'n') + ".pdf");
}

// The file's own name is held to NAME_MAX from pathconf, and ".pdf" is kept. Traced: "extract_"
// (8) plus limit-12 characters plus ".pdf" (4) fits exactly. 254 n drop the prefix and keep
// limit-4. The two-byte accented text is cut to an even byte count. The lone bytes are cut to
// limit-5, so "x.pdf" still fits.
TEST_F(NamingTest, AFileNameLongerThanTheFileSystemTakesIsShortenedAndKeepsItsExtension) {
    qbtest::ScratchDir dir;
    dlg.OUTPUTDIR = dir.path().c_str();
    const auto limit = static_cast<std::size_t>(pathconf(dir.path().c_str(), _PC_NAME_MAX));
    ASSERT_GT(limit, 20u);
    std::string accented;
    while (accented.size() < 254) accented += "\xc3\xa9";  // 254 bytes, 127 characters
    const struct {
        std::string prefix;
        std::string postfix;
        std::string text;
        std::string folder;  // below OUTPUTDIR
        std::string name;
    } cases[] = {
        {"extract_", "", std::string(limit - 12, 'n'), "",
         "extract_" + std::string(limit - 12, 'n') + ".pdf"},
        {"extract_", "", std::string(254, 'n'), "", std::string(limit - 4, 'n') + ".pdf"},
        // The cut never splits a character.
        {"extract_", "", accented, "", accented.substr(0, (limit - 4) / 2 * 2) + ".pdf"},
        // The prefix goes first, then the postfix, then the middle part.
        {"", "", "x", "", "x.pdf"},
        {std::string(255, 'p'), std::string(255, 'q'), "Acme", "",
         "Acme" + std::string(limit - 8, 'q') + ".pdf"},
        {"[EXTRACTTEXT]", "", std::string(200, 'n'), "", std::string(limit - 4, 'n') + ".pdf"},
        // A folder from the name text is not cut: only the file's own name is.
        {"[EXTRACTTEXTDIR]/", "", std::string(254, 'n'), std::string(254, 'n') + "/",
         std::string(limit - 4, 'n') + ".pdf"},
        // Nor one that a prefix of more than 255 bytes names.
        {std::string(250, 'a') + "/" + std::string(10, 'b') + "/x", "", "Acme",
         std::string(250, 'a') + "/" + std::string(10, 'b') + "/", "xAcme.pdf"},
        // Nor a folder before bytes that begin no character.
        {"a/" + std::string(253, '\xa9'), "", "x", "a/", std::string(limit - 5, '\xa9') + "x.pdf"},
    };
    for (const auto& c : cases) {
        dlg.PREFIXFILENAME = c.prefix.c_str();
        dlg.POSTFIXFILENAME = c.postfix.c_str();
        const std::string path = Name(c.text.c_str());
        EXPECT_EQ(path, dir.path() + "/" + c.folder + c.name) << c.text.size();
        // In every case, the part after the last '/' never exceeds the limit.
        EXPECT_LE(path.size() - path.rfind('/') - 1, limit);
    }
}

}  // namespace
