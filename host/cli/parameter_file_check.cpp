#include "cli/parameter_file_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace qbviewer::cli {
namespace {

// The keys a parameter file line may begin with: the 57 keys of the table, the second name of
// UNTILWORDISFILENAME and the AUTOMATION line.
constexpr std::string_view kKeys[] = {
    "USECURRENT", "SPLITTOSOURCE", "ROTATED", "CREATELIST", "KEEPBOOKMARKS", "USESOURCEFILENAME",
    "USESOURCEFILENAMEPOST", "ALWAYSOVERWRITE", "ALWAYSAPPEND", "IGNORECASE", "ADDBWORDS",
    "FILENAME", "EXTRACT", "TAKENWORDSFORFILENAME", "UNTILHHPOSLESSTHAN", "UNTILWORDISFILENAME",
    "TAKENCHARSFORFILENAME", "FIRSTCHAROFWORD", "STARTFROMPAGE", "TOPAGE", "OFFSETFIRST",
    "PAGEEXTRACT", "FINDSTRING", "PREFIXFILENAME", "POSTFIXFILENAME", "OUTPUTDIR", "EXTRACTUNTIL",
    "EXTRACTFILENAME", "MATCHPOSH", "MATCHPOSV", "UNTILMATCHPOSH", "UNTILMATCHPOSV",
    "REPORTOPTIONSTXT", "REPORTOPTIONSCSV", "REPORTOPTIONSCURRENT", "REPORTOPTIONSOUTPUTFOLDER",
    "STRIPEND", "EMAILLOGIN", "EMAILPASSWORD", "EMAILSMTP", "EMAILFROM", "EMAILCC",
    "EMAILFROMNAME", "EMAILSUBJECT", "EMAILLOGFILE", "EMAILMSG", "EMAILHTML", "USEOUTLOOK",
    "EMAILENABLE", "EMAILCONFIRM", "EMAILTEST", "EMAILMATCHVERT", "EMAILMATCHVERTTO",
    "EMAILMATCHHORIZ", "EMAILMATCHHORIZTO", "EMAILHORIZAFTERTEXT", "EMAILHORIZBEFORETEXT",
    "UNTILCHARACTERFILENAME", "AUTOMATION",
};

constexpr std::size_t kLineMax = 16383;  // what the reader takes of a line at once

bool IsSetting(const char* line, std::size_t length) {
    const std::string_view text(line, length);
    const auto start = text.find_first_not_of(";\r\n");
    if (start == std::string_view::npos) return false;
    const auto end = text.find_first_of(";\r\n", start);
    // The reader's tokens are C strings: a NUL byte ends the key.
    std::string_view key = text.substr(start, end == std::string_view::npos ? end : end - start);
    key = key.substr(0, key.find('\0'));
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// UTF-16 text: a byte order mark, or every other byte of its start a NUL byte.
bool LooksLikeUtf16(const unsigned char* start, std::size_t length) {
    if (length >= 2 && ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF)))
        return true;
    if (length < 4) return false;
    for (std::size_t parity : {0u, 1u}) {
        bool allNul = true, noneNul = true;
        for (std::size_t i = 0; i + 1 < std::min<std::size_t>(length, 64); i += 2) {
            allNul = allNul && start[i + parity] == 0;
            noneNul = noneNul && start[i + 1 - parity] != 0;
        }
        if (allNul && noneNul) return true;
    }
    return false;
}

}  // namespace

std::string WhyNoSetting(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return std::string("it cannot be read (") + std::strerror(errno) + ")";
    unsigned char start[64];
    const std::size_t startLength = std::fread(start, 1, sizeof start, file.get());
    std::rewind(file.get());
    // Read in pieces as the plug-in's reader reads: up to a line end or kLineMax bytes.
    static char line[kLineMax + 1];
    for (;;) {
        std::memset(line, 0, sizeof line);
        if (!std::fgets(line, sizeof line, file.get())) break;
        const char* end = static_cast<const char*>(std::memchr(line, '\n', kLineMax));
        const std::size_t length = end ? static_cast<std::size_t>(end - line) + 1 : kLineMax;
        if (IsSetting(line, length)) return "";
    }
    if (std::ferror(file.get())) return std::string("it cannot be read (") + std::strerror(errno) + ")";
    if (LooksLikeUtf16(start, startLength))
        return "it is UTF-16 text; a parameter file is UTF-8, one KEY;value a line";
    return startLength == 0 ? "it is empty: no line of it is a setting"
                            : "no line of it is a setting (KEY;value with a key of the parameter file)";
}

}  // namespace qbviewer::cli
