#include "engine/output_naming.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "dialogs/main_dlg.h"
#include "engine/modes.h"
#include "engine/region_text.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "win/file_system.h"
#include "win/path_style.h"

namespace {

constexpr std::size_t kNameTextMax = 254;  // the working name text
constexpr std::size_t kPathMax = 1023;     // g_szOutPath

std::string Format(const char* format, long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The values of the run that the tokens stand for.
struct TokenValues {
    std::string title;
    std::string nameText;  // after the filter, before the cuts
};

// The folder that "[EXTRACTTEXTDIR]" named in the last call, made when its file is saved; and
// why the last call formed no path.
std::string g_tokenFolder;
std::string g_namingProblem;

bool IsDotName(std::string_view text) { return text == "." || text == ".."; }

// Replaces the date and time tokens of one text, from the run's start in local time.
void ReplaceDateTokens(std::string& text) {
    static constexpr const char* kTokens[] = {"[MM]", "[DD]", "[YY]", "[YYYY]", "[M]", "[D]", "[hh]", "[mm]", "[ss]"};
    bool any = false;
    for (const char* token : kTokens) any = any || text.find(token) != std::string::npos;
    if (!any) return;
    std::tm local{};
    const bool converted = localtime_r(&g_runStart, &local) != nullptr;
    const int year = converted ? local.tm_year + 1900 : 0;
    const int month = converted ? local.tm_mon + 1 : 0;
    const int day = converted ? local.tm_mday : 0;
    const int hour = converted ? local.tm_hour : -1;
    const int minute = converted ? local.tm_min : -1;
    const int second = converted ? local.tm_sec : -1;
    ReplaceAll(text, "[MM]", Format("%.2ld", month));
    ReplaceAll(text, "[DD]", Format("%.2ld", day));
    ReplaceAll(text, "[YY]", Format("%.2ld", year));
    ReplaceAll(text, "[YYYY]", Format("%.4ld", year));
    ReplaceAll(text, "[M]", Format("%ld", month));
    ReplaceAll(text, "[D]", Format("%ld", day));
    ReplaceAll(text, "[hh]", Format("%.2ld", hour));
    ReplaceAll(text, "[mm]", Format("%.2ld", minute));
    ReplaceAll(text, "[ss]", Format("%.2ld", second));
}

// Runs the token table over one affix (prefix or postfix), writing each step back into its
// 256-byte buffer as it goes.
void ReplaceTokens(CMainDlg& dlg, char (&affix)[256], const TokenValues& values) {
    std::string text = affix;
    auto writeBack = [&] {
        CopyToBuffer(affix, text);
        text = affix;
    };
    auto step = [&](const char* token, const std::string& value) {
        if (ReplaceAll(text, token, value)) writeBack();
    };
    step("[FILETITLE]", values.title);
    step("[EXTRACTTEXT]", values.nameText);
    if (ReplaceAll(text, "[EXTRACTTEXTDIR]", values.nameText)) {
        writeBack();
        // A name text that is "." or ".." would name OUTPUTDIR itself or the folder above it.
        g_tokenFolder = IsDotName(values.nameText)
                            ? std::string()
                            : dlg.OUTPUTDIR.str() + win::paths::Separator() + values.nameText;
    }
    step("[PAGESTART]", Format("%6.6ld", lStartPage + 1L));
    step("[PAGEEND]", Format("%6.6ld", lEndPage + 1L));
    step("[PAGESTARTNOMASK]", Format("%ld", lStartPage + static_cast<long>(g_nRunOffsetFirst) + 1));
    step("[PAGEENDNOMASK]", Format("%ld", lEndPage + 1L));
    step("[PAGES]", Format("%6.6ld", static_cast<long>(lEndPage) - lStartPage + 1));
    step("[TOTALPAGES]", Format("%6.6ld", g_nPages));
    if (text.find("[POS") != std::string::npos) {
        // Computed wide and held in the int range: a first page beyond it reads no page either.
        const long first = std::clamp<long>(lStartPage + static_cast<long>(g_nRunOffsetFirst) + 1, INT_MIN, INT_MAX);
        text = ReplacePositionToken(dlg, text.c_str(), static_cast<int>(first), lEndPage + 1).str();
        writeBack();
    }
    const std::string before = text;
    ReplaceDateTokens(text);
    if (text != before) writeBack();
}

// The cuts of a name text: at most `takeChars` characters (0 and 999 mean no cut), then at the
// first place where `untilWord` begins.
void CutText(std::string& text, int takeChars, const CString& untilWord) {
    if (takeChars > 0 && takeChars != 999) text.resize(BytesOfCharacters(text, static_cast<std::size_t>(takeChars)));
    if (!untilWord.IsEmpty()) {
        const auto at = text.find(untilWord.str());
        if (at != std::string::npos) text.resize(at);
    }
}

// Shortens the file's own name (what follows the last separator of prefix, middle and postfix,
// and ".pdf") to at most `nameMax` bytes: the middle part gives up characters first, then the
// prefix and the postfix. Only bytes of the name are cut, never a folder that the prefix or the
// postfix names.
void FitFileName(std::string& prefix, std::string& middle, std::string& postfix, std::size_t nameMax) {
    constexpr std::size_t kExtension = 4;  // ".pdf"
    std::string* const inOrder[] = {&prefix, &middle, &postfix};
    for (std::string* part : {&middle, &prefix, &postfix}) {
        const std::string stem = prefix + middle + postfix;
        const auto lastSeparator = stem.rfind(win::paths::Separator());
        const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
        const std::size_t nameLength = stem.size() - nameStart + kExtension;
        if (nameLength <= nameMax) return;
        std::size_t partStart = 0;
        for (std::string* before : inOrder) {
            if (before == part) break;
            partStart += before->size();
        }
        const std::size_t partEnd = partStart + part->size();
        const std::size_t inName = partEnd > nameStart ? partEnd - std::max(partStart, nameStart) : 0;
        const std::size_t cut = std::min(nameLength - nameMax, inName);
        *part = std::string(FitUtf8(*part, part->size() - cut));
    }
}

// The folder token is written followed by a backslash, its path form's separator: here that
// backslash is the separator of this platform.
void UseSeparatorAfterFolderToken(char (&affix)[256]) {
    std::string text = affix;
    if (ReplaceAll(text, "[EXTRACTTEXTDIR]\\",
                   std::string("[EXTRACTTEXTDIR]") + win::paths::Separator()))
        CopyToBuffer(affix, text);
}

std::vector<std::string> Components(const std::string& text) {
    std::vector<std::string> components(1);
    for (char c : text) {
        if (c == win::paths::Separator())
            components.emplace_back();
        else
            components.back() += c;
    }
    return components;
}

// The folders that prefix, middle part and postfix form, with every "." or ".." that the run's
// texts (page text, tokens) made empty, so that no such text leads out of the output folder. A
// "." or ".." that the user wrote as a folder of the prefix or postfix stays.
std::string WithoutDotFolders(const std::string& stem, const std::string& typedPrefix,
                              const std::string& typedPostfix) {
    std::vector<std::string> folders = Components(stem);
    const std::vector<std::string> prefixParts = Components(typedPrefix);
    const std::vector<std::string> postfixParts = Components(typedPostfix);
    const std::size_t count = folders.size();
    auto typed = [&](std::size_t i) {
        if (i + 1 < prefixParts.size()) return prefixParts[i] == folders[i];
        const std::size_t fromEnd = count - 1 - i;  // the file's own name is 0
        return fromEnd + 1 < postfixParts.size() && postfixParts[postfixParts.size() - 1 - fromEnd] == folders[i];
    };
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += win::paths::Separator();
        if (i + 1 == count || !IsDotName(folders[i]) || typed(i)) out += folders[i];
    }
    return out;
}

// The path form "<folder><sep><prefix><middle><postfix>.pdf", or empty when it cannot fit its
// 1023 bytes. The folders that prefix, middle part and postfix name always stay whole: only the
// file's own name gives up characters (of the middle part first, then of the prefix and the
// postfix), to fit the path's bytes and the file system that holds its folder. `fileFolder` is
// the folder the file lies in.
std::string BuildPath(const CString& folder, std::string prefix, std::string middle,
                      std::string postfix, const std::string& typedPrefix,
                      const std::string& typedPostfix, std::string& fileFolder) {
    const char separator = win::paths::Separator();
    const std::string stem = prefix + middle + postfix;
    const auto lastSeparator = stem.rfind(separator);
    fileFolder =
        folder.str() +
        (lastSeparator == std::string::npos ? "" : separator + stem.substr(0, lastSeparator));
    constexpr std::size_t kExtension = 4;  // ".pdf"
    if (fileFolder.size() + 1 + kExtension > kPathMax) return {};
    const std::size_t nameMax = std::min<std::size_t>(
        kPathMax - fileFolder.size() - 1, GetMaximumComponentLength(fileFolder.c_str()));
    FitFileName(prefix, middle, postfix, nameMax);
    return folder.str() + separator +
           WithoutDotFolders(prefix + middle + postfix, typedPrefix, typedPostfix) + ".pdf";
}

}  // namespace

int FilenameModeOf(const char* text) {
    if (text[0] == '\0') return e_name_next_word;  // the table's empty entry
    for (std::size_t mode = 0; mode < kFilenameModeNames.size(); ++mode)
        if (std::strcmp(text, kFilenameModeNames[mode]) == 0) return static_cast<int>(mode);
    return -1;
}

std::string SourceTitle(const CString& filename, bool* hadSeparator) {
    std::string title = filename.str();
    for (int i = static_cast<int>(title.size()) - 4; i >= 1; --i) {
        if (strncasecmp(title.c_str() + i, ".pdf", 4) == 0) {
            title.resize(static_cast<std::size_t>(i));
            break;
        }
    }
    bool separator = false;
    for (int i = static_cast<int>(title.size()) - 1; i >= 1; --i) {
        if (title[static_cast<std::size_t>(i)] == '\\' || title[static_cast<std::size_t>(i)] == '/') {
            title.erase(0, static_cast<std::size_t>(i) + 1);
            separator = true;
            break;
        }
    }
    if (hadSeparator) *hadSeparator = separator;
    return title;
}

std::string FilterNameText(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool printable = (byte >= 0x20 && byte <= 0x7E) || byte >= 0x80;
        if (printable && !std::strchr("<>:\"/\\|?*", c)) out += c;
    }
    return out;
}

std::string TokenFolderOfLastPath() { return g_tokenFolder; }

std::string NamingProblemOfLastPath() { return g_namingProblem; }

char* CMainDlg::AquireFilename(const char* text) {
    CopyToBuffer(g_szPrefix, PREFIXFILENAME.str());
    CopyToBuffer(g_szPostfix, POSTFIXFILENAME.str());
    std::string nameText(FitUtf8(FilterNameText(text ? text : ""), kNameTextMax));
    CopyToBuffer(szOutFilenameLine, FilterNameText(szOutFilenameLine));
    g_bNameTaken = 0;
    g_tokenFolder.clear();
    g_namingProblem = "the filename mode names no file";

    const int mode = FilenameModeOf(g_szFilenameMode);
    if (mode < 0) {  // a mode text no dialog offers: no path
        g_szOutPath[0] = '\0';
        return g_szOutPath;
    }

    bool hadSeparator = false;
    const std::string title = SourceTitle(FILENAME, &hadSeparator);
    if (USESOURCEFILENAME) CopyToBuffer(g_szPrefix, hadSeparator ? title + "_" : title);
    if (USESOURCEFILENAMEPOST) CopyToBuffer(g_szPostfix, title);

    UseSeparatorAfterFolderToken(g_szPrefix);
    UseSeparatorAfterFolderToken(g_szPostfix);
    const std::string typedPrefix = g_szPrefix;
    const std::string typedPostfix = g_szPostfix;
    const TokenValues values{title, nameText};
    ReplaceTokens(*this, g_szPrefix, values);
    ReplaceTokens(*this, g_szPostfix, values);

    if (STRIPEND > 0) {
        const std::size_t keep = CharacterCount(nameText) > static_cast<std::size_t>(STRIPEND)
                                     ? CharacterCount(nameText) - static_cast<std::size_t>(STRIPEND)
                                     : 0;
        nameText.resize(BytesOfCharacters(nameText, keep));
    }
    CutText(nameText, TAKENCHARSFORFILENAME, UNTILWORDISFILENAME);
    std::string line = szOutFilenameLine;
    CutText(line, TAKENCHARSFORFILENAME, UNTILWORDISFILENAME);
    CopyToBuffer(szOutFilenameLine, line);

    std::string middle = nameText;
    switch (mode) {
        case e_name_page_start: middle = Format("%ld", lStartPage + 1L); break;
        case e_name_page_range:
            middle = Format("%ld", lStartPage + 1L) + "-" + Format("%ld", lEndPage + 1L);
            break;
        case e_name_sequence: middle = Format("%6.6ld", ++g_nSequence); break;
        case e_name_rest_of_line:
        case e_name_rest_of_line_next_page: middle = szOutFilenameLine; break;
        default: break;
    }
    std::string fileFolder;
    const std::string path = BuildPath(OUTPUTDIR, g_szPrefix, middle, g_szPostfix, typedPrefix,
                                       typedPostfix, fileFolder);
    g_namingProblem = path.empty() ? "its folder '" + fileFolder +
                                         "' leaves no room for a file name in a path of 1023 bytes"
                                   : std::string();
    CopyToBuffer(g_szOutPath, path);

    if (mode == e_name_after_text || mode == e_name_rest_of_line || mode == e_name_rest_of_line_next_page)
        g_bNameTaken = 1;
    if (mode == e_name_rest_of_line || mode == e_name_rest_of_line_next_page) g_bTakeLine = 0;
    if (mode == e_name_rest_of_line_next_page) g_bNextPageLine = 0;
    return g_szOutPath;
}
