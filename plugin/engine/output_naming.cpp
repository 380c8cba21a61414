#include "engine/output_naming.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialogs/main_dlg.h"
#include "engine/found_texts.h"
#include "engine/modes.h"
#include "engine/region_text.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "win/file_system.h"
#include "win/path_style.h"

namespace {

constexpr std::size_t kNameTextMax = 254;  // the working name text
constexpr std::size_t kPathMax = 1023;     // g_szOutPath
constexpr std::size_t kWhole = std::string::npos;
constexpr std::size_t kExtension = 4;  // ".pdf"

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

// The three texts of a file name: prefix, middle part and postfix.
struct NameParts {
    std::string prefix;
    std::string middle;
    std::string postfix;
    std::string Stem() const { return prefix + middle + postfix; }
};

// The folder that "[EXTRACTTEXTDIR]" named in the last call, made when its file is saved; and
// why the last call formed no path.
std::string g_tokenFolder;
std::string g_namingProblem;

// The last path formed and the path that its name gives when nothing of it is shortened; and,
// for every output file saved in this run, that whole path. Two outputs that would have
// different paths unshortened never share one.
struct FormedPath {
    std::string path;
    std::string wholePath;
};
FormedPath g_lastFormed;
std::unordered_map<std::string, std::string> g_wholePathOfSaved;

bool IsDotName(std::string_view text) { return text == "." || text == ".."; }

std::size_t LeadingDots(std::string_view text) {
    const auto end = text.find_first_not_of('.');
    return end == std::string_view::npos ? text.size() : end;
}

// The position token's replacement, read once for each text: the shortened and the whole forming
// of a name ask for the same texts unless a cut came first.
class PositionTokens {
  public:
    PositionTokens(CMainDlg& dlg, int first, int last) : dlg_(dlg), first_(first), last_(last) {}
    const std::string& Replace(const std::string& text) {
        auto known = replaced_.find(text);
        if (known == replaced_.end())
            known = replaced_.emplace(text, ReplacePositionToken(dlg_, text.c_str(), first_, last_).str()).first;
        return known->second;
    }

  private:
    CMainDlg& dlg_;
    int first_;
    int last_;
    std::map<std::string, std::string> replaced_;
};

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

// Runs the token table over one affix (prefix or postfix). `folderToken` tells whether
// "[EXTRACTTEXTDIR]" was replaced. The affix is not held to its buffer's 255 bytes: the path's
// forming shortens only the file's own name, so that no folder of the affix is cut into it.
std::string ReplaceTokens(std::string text, const TokenValues& values, PositionTokens& positions,
                          bool& folderToken) {
    ReplaceAll(text, "[FILETITLE]", values.title);
    ReplaceAll(text, "[EXTRACTTEXT]", values.nameText);
    folderToken = ReplaceAll(text, "[EXTRACTTEXTDIR]", values.nameText);
    ReplaceAll(text, "[PAGESTART]", Format("%6.6ld", lStartPage + 1L));
    ReplaceAll(text, "[PAGEEND]", Format("%6.6ld", lEndPage + 1L));
    ReplaceAll(text, "[PAGESTARTNOMASK]", Format("%ld", lStartPage + static_cast<long>(g_nRunOffsetFirst) + 1));
    ReplaceAll(text, "[PAGEENDNOMASK]", Format("%ld", lEndPage + 1L));
    ReplaceAll(text, "[PAGES]", Format("%6.6ld", static_cast<long>(lEndPage) - lStartPage + 1));
    ReplaceAll(text, "[TOTALPAGES]", Format("%6.6ld", g_nPages));
    if (text.find("[POS") != std::string::npos) text = positions.Replace(text);
    ReplaceDateTokens(text);
    return text;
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
// and ".pdf") to at most `nameMax` bytes: the prefix gives up characters first, then the
// postfix, and the middle part, which the filename mode chose to tell the ranges apart, last.
// Only bytes of the name are cut, never a folder that the prefix or the postfix names.
void FitFileName(NameParts& parts, std::size_t nameMax) {
    std::string* const inOrder[] = {&parts.prefix, &parts.middle, &parts.postfix};
    for (std::string* part : {&parts.prefix, &parts.postfix, &parts.middle}) {
        const std::string stem = parts.Stem();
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
        const std::size_t keep = part->size() - std::min(nameLength - nameMax, inName);
        // A cut on a character boundary, unless it would reach into the folders: bytes after a
        // separator that begin no character are cut where the name's room ends.
        const std::size_t inFolders = nameStart > partStart ? nameStart - partStart : 0;
        const std::size_t onBoundary = FitUtf8(*part, keep).size();
        part->resize(onBoundary >= inFolders ? onBoundary : keep);
    }
}

// The folder token is written followed by a backslash, its path form's separator: here that
// backslash is the separator of this platform.
std::string UseSeparatorAfterFolderToken(std::string text) {
    ReplaceAll(text, "[EXTRACTTEXTDIR]\\", std::string("[EXTRACTTEXTDIR]") + win::paths::Separator());
    return text;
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

// A folder that prefix, middle part and postfix form, as it goes into the path; none when it is
// left out. What the user wrote (`typed`, the folder as the prefix or postfix spells it) stays
// as written. What the run's texts (page text, tokens) made loses its leading dots, so that it
// is no hidden folder, and a folder that this leaves empty, or that is "." or "..", is left out
// with its separator, so that no such text leads out of the output folder.
std::optional<std::string> KeptFolder(const std::string& folder, const std::string* typed) {
    if (typed && *typed == folder) return folder;
    if (IsDotName(folder)) return std::nullopt;
    const std::size_t dots = LeadingDots(folder);
    const std::size_t typedDots = typed ? LeadingDots(*typed) : 0;
    std::string kept = folder.substr(dots - std::min(dots, typedDots));
    if (kept.empty()) return std::nullopt;
    return kept;
}

// The folders of a stem (all its components but the last) as they go into the path.
std::vector<std::string> FoldersOf(const std::string& stem, const std::string& typedPrefix,
                                   const std::string& typedPostfix) {
    const std::vector<std::string> components = Components(stem);
    const std::vector<std::string> prefixParts = Components(typedPrefix);
    const std::vector<std::string> postfixParts = Components(typedPostfix);
    const std::size_t count = components.size();
    std::vector<std::string> folders;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t fromEnd = count - 1 - i;  // the file's own name is 0
        const std::string* typed = i + 1 < prefixParts.size()          ? &prefixParts[i]
                                   : fromEnd + 1 < postfixParts.size() ? &postfixParts[postfixParts.size() - 1 - fromEnd]
                                                                       : nullptr;
        if (auto kept = KeptFolder(components[i], typed)) folders.push_back(std::move(*kept));
    }
    return folders;
}

// A path formed by a path form: the file's folder and the whole path, empty when it cannot fit.
struct BuiltPath {
    std::string fileFolder;
    std::string path;
};

// The path form "<folder><sep><prefix><middle><postfix>.pdf". With `fit`, the path is held to its
// 1023 bytes and to the file system that holds its folder: the folders that prefix, middle part
// and postfix name always stay whole, and only the file's own name gives up characters; it is
// empty when the folders leave no room.
BuiltPath BuildPath(const CString& outputDir, NameParts parts, const std::string& typedPrefix,
                    const std::string& typedPostfix, bool fit) {
    const char separator = win::paths::Separator();
    BuiltPath built{outputDir.str(), {}};
    for (const std::string& folder : FoldersOf(parts.Stem(), typedPrefix, typedPostfix))
        built.fileFolder += separator + folder;
    if (fit) {
        if (built.fileFolder.size() + 1 + kExtension > kPathMax) return built;
        FitFileName(parts, std::min<std::size_t>(kPathMax - built.fileFolder.size() - 1,
                                                 GetMaximumComponentLength(built.fileFolder.c_str())));
    }
    const std::string stem = parts.Stem();
    const auto lastSeparator = stem.rfind(separator);
    built.path = built.fileFolder + separator +
                 (lastSeparator == std::string::npos ? stem : stem.substr(lastSeparator + 1)) + ".pdf";
    return built;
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
    for (char c : WithoutInvisibleCharacters(text)) {
        const auto byte = static_cast<unsigned char>(c);
        const bool printable = (byte >= 0x20 && byte <= 0x7E) || byte >= 0x80;
        if (printable && !std::strchr("<>:\"/\\|?*", c)) out += c;
    }
    return out;
}

std::string TokenFolderOfLastPath() { return g_tokenFolder; }

std::string NamingProblemOfLastPath() { return g_namingProblem; }

void RecordSavedOutput(const std::string& path) {
    g_wholePathOfSaved[path] = path == g_lastFormed.path ? g_lastFormed.wholePath : path;
}

void ForgetSavedOutputs() { g_wholePathOfSaved.clear(); }

char* CMainDlg::AquireFilename(const char* text) {
    CopyToBuffer(g_szPrefix, PREFIXFILENAME.str());
    CopyToBuffer(g_szPostfix, POSTFIXFILENAME.str());
    const std::string wholeNameText = FilterNameText(FoundText(text));
    KeepFoundText(szOutFilenameLine, FilterNameText(FoundText(szOutFilenameLine)));
    g_bNameTaken = 0;
    g_tokenFolder.clear();
    g_lastFormed = {};
    g_namingProblem = "the filename mode names no file";

    const int mode = FilenameModeOf(g_szFilenameMode);
    if (mode < 0) {  // a mode text no dialog offers: no path
        g_szOutPath[0] = '\0';
        return g_szOutPath;
    }

    bool hadSeparator = false;
    const std::string title = SourceTitle(FILENAME, &hadSeparator);
    const std::string typedPrefix = UseSeparatorAfterFolderToken(
        USESOURCEFILENAME ? (hadSeparator ? title + "_" : title) : PREFIXFILENAME.str());
    const std::string typedPostfix =
        UseSeparatorAfterFolderToken(USESOURCEFILENAMEPOST ? title : POSTFIXFILENAME.str());

    std::string line(FoundText(szOutFilenameLine));
    CutText(line, TAKENCHARSFORFILENAME, UNTILWORDISFILENAME);
    KeepFoundText(szOutFilenameLine, line);
    std::string numbered;  // the middle part of the modes that number the range
    switch (mode) {
        case e_name_page_start: numbered = Format("%ld", lStartPage + 1L); break;
        case e_name_page_range: numbered = Format("%ld", lStartPage + 1L) + "-" + Format("%ld", lEndPage + 1L); break;
        case e_name_sequence: numbered = Format("%6.6ld", ++g_nSequence); break;
        default: break;
    }

    // The name is formed twice: with the name text and the line held to their buffers, and whole,
    // as it would be if nothing of it were shortened, to tell apart the outputs whose names only a
    // cut made equal.
    const long first = std::clamp<long>(lStartPage + static_cast<long>(g_nRunOffsetFirst) + 1, INT_MIN, INT_MAX);
    PositionTokens positions(*this, static_cast<int>(first), lEndPage + 1);
    bool folderToken = false;
    auto form = [&](std::size_t nameTextMax, std::size_t lineMax) {
        const std::string nameText(FitUtf8(wholeNameText, nameTextMax));
        const TokenValues values{title, nameText};
        bool inPrefix = false, inPostfix = false;
        NameParts parts{ReplaceTokens(typedPrefix, values, positions, inPrefix), {},
                        ReplaceTokens(typedPostfix, values, positions, inPostfix)};
        folderToken = inPrefix || inPostfix;
        std::string cutNameText = nameText;
        if (STRIPEND > 0) {
            const std::size_t characters = CharacterCount(cutNameText);
            const auto strip = static_cast<std::size_t>(STRIPEND);
            cutNameText.resize(BytesOfCharacters(cutNameText, characters > strip ? characters - strip : 0));
        }
        CutText(cutNameText, TAKENCHARSFORFILENAME, UNTILWORDISFILENAME);
        const bool fromLine = mode == e_name_rest_of_line || mode == e_name_rest_of_line_next_page;
        parts.middle = !numbered.empty() ? numbered : fromLine ? std::string(FitUtf8(line, lineMax)) : cutNameText;
        return std::pair(parts, nameText);
    };
    const auto [wholeParts, wholeText] = form(kWhole, kWhole);
    const std::string wholePath = BuildPath(OUTPUTDIR, wholeParts, typedPrefix, typedPostfix, false).path;
    const auto [parts, nameText] = form(kNameTextMax, sizeof szOutFilenameLine - 1);
    CopyToBuffer(g_szPrefix, parts.prefix);
    CopyToBuffer(g_szPostfix, parts.postfix);
    const BuiltPath built = BuildPath(OUTPUTDIR, parts, typedPrefix, typedPostfix, true);

    // The token's folder is made only for a file that lies in it, however the path spells it.
    if (const auto folder = folderToken ? KeptFolder(nameText, nullptr) : std::nullopt) {
        const std::string tokenFolder = OUTPUTDIR.str() + win::paths::Separator() + *folder;
        if (win::paths::LexicallyResolved(tokenFolder) == win::paths::LexicallyResolved(built.fileFolder))
            g_tokenFolder = tokenFolder;
    }
    std::string path = built.path;
    g_namingProblem = path.empty() ? "its folder '" + built.fileFolder +
                                         "' leaves no room for a file name in a path of 1023 bytes"
                                   : std::string();
    const auto saved = g_wholePathOfSaved.find(path);
    if (saved != g_wholePathOfSaved.end() && saved->second != wholePath) {
        g_namingProblem = "shortened to fit, its name would be that of the output file '" + path +
                          "' of another name";
        path.clear();
        g_tokenFolder.clear();
    }
    g_lastFormed = {path, wholePath};
    CopyToBuffer(g_szOutPath, path);

    if (mode == e_name_after_text || mode == e_name_rest_of_line || mode == e_name_rest_of_line_next_page)
        g_bNameTaken = 1;
    if (mode == e_name_rest_of_line || mode == e_name_rest_of_line_next_page) g_bTakeLine = 0;
    if (mode == e_name_rest_of_line_next_page) g_bNextPageLine = 0;
    return g_szOutPath;
}
