// Fuzz target: the output naming with hostile name texts. The input is up to seven fields
// separated by NUL bytes:
//   name text, captured line, prefix, postfix, "until word", source file name (put under /in/),
//   and whitespace-separated numbers: filename mode (an index; 9 is the empty mode text, 10 one
//   that no dialog offers), STRIPEND, TAKENCHARSFORFILENAME, OFFSETFIRST, first and last page of
//   the range, the two source-name flags (bits 1 and 2), and the length of an extra folder level
//   under the output folder.
// A document of the host is open in a view, so that "[POS...]" tokens read words of real pages.
// Properties checked besides memory errors and undefined behaviour: the path stays in the
// output folder and ends with ".pdf"; when neither prefix nor postfix holds a "/" or a "\" (which
// stands for "/" after "[EXTRACTTEXTDIR]"), no text from a page adds a folder level; UTF-8 in
// gives UTF-8 out, however the texts are cut; and a name is refused (an empty path) only with
// the reason that a folder the prefix or postfix adds leaves no room for a file in the path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acro/host_calls.h"
#include "core/host.h"
#include "core/tables.h"
#include "dialogs/main_dlg.h"
#include "engine/found_texts.h"
#include "engine/modes.h"
#include "engine/output_naming.h"
#include "engine/run_state.h"
#include "fixture_pdf.h"
#include "fuzz_support.h"
#include "store_reset.h"

namespace {

constexpr int kDocumentPages = 3;
constexpr std::size_t kPathMax = 1023;
constexpr std::size_t kFieldCount = 7;

struct Session {
    std::unique_ptr<qbhost::Host> host;
    ASExtensionRec extension;
    std::string outputFolder;
};
Session session;

// Three pages whose words hold characters a file name cannot, at the positions the seeds name.
void OpenDocument() {
    using qbfixtures::Text;
    qbfixtures::FixtureDocument fixture;
    for (int page = 1; page <= kDocumentPages; ++page) {
        fixture.pages.push_back(
            {612,
             792,
             0,
             std::nullopt,
             {Text{"Invoice " + std::to_string(page), 72, 700}, Text{"a/b .. <Ltd> C:\\x", 72, 680},
              Text{"M\xc3\xbcller", 300, 680}}});
    }
    const std::string path = qbfuzz::ScratchPath("names.pdf");
    qbfixtures::writePdf(fixture, path);

    session.host = std::make_unique<qbhost::Host>();
    acro::import::SetCore(&session.extension, &qbhost::CoreTable());
    for (const char* name : {kAcroSupportHFTName, kPDModelHFTName, kAcroViewHFTName})
        acro::import::SetTable(name, qbhost::NamedTable(name), 0x50000);
    if (!session.host->views().Open(path, nullptr))
        qbfuzz::Fail("cannot open " + path + " in a view");
    // Closed before the exit takes down the PDF library's own statics, which it still uses.
    std::atexit([] { session.host.reset(); });
}

std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(kFieldCount);
    std::size_t field = 0;
    for (std::size_t i = 0; i < size && field < kFieldCount; ++i) {
        if (data[i] == 0)
            ++field;
        else
            fields[field] += static_cast<char>(data[i]);
    }
    return fields;
}

std::vector<long> Numbers(const std::string& text, std::size_t count) {
    std::vector<long> numbers(count, 0);
    const char* at = text.c_str();
    for (long& number : numbers) {
        char* end = nullptr;
        number = std::strtol(at, &end, 10);
        if (end == at) break;
        at = end;
    }
    return numbers;
}

int Clamp(long value, long low, long high) {
    return static_cast<int>(value < low ? low : value > high ? high : value);
}

// Lead bytes and continuation bytes in their places; nothing more is asked of the texts.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC0 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF8 ? 4
                                                                 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

void CheckPath(const std::string& path, const std::string& folder, bool affixesWithoutSlash,
               bool utf8In) {
    if (path.size() > kPathMax) qbfuzz::Fail("a path of " + std::to_string(path.size()) + " bytes");
    if (path.compare(0, folder.size() + 1, folder + "/") != 0)
        qbfuzz::Fail("a path outside the output folder: " + path);
    if (path.size() < folder.size() + 5 || path.compare(path.size() - 4, 4, ".pdf") != 0)
        qbfuzz::Fail("a path without \".pdf\" at its end: " + path);
    if (affixesWithoutSlash && path.find('/', folder.size() + 1) != std::string::npos)
        qbfuzz::Fail("a text of the run added a folder level: " + path);
    if (utf8In && !IsUtf8(path)) qbfuzz::Fail("a cut split a UTF-8 character: " + path);
}

// An empty path refuses the range. With no output saved in the run, one reason alone justifies
// it: a folder that the prefix or postfix adds below the output folder leaves no room for a file
// in a path of 1023 bytes.
void CheckRefusal(const std::string& reason, const std::string& folder, bool affixesWithoutSlash) {
    const std::string head = "its folder '";
    const std::string tail = "' leaves no room for a file name in a path of 1023 bytes";
    if (reason.size() < head.size() + tail.size() || reason.compare(0, head.size(), head) != 0 ||
        reason.compare(reason.size() - tail.size(), tail.size(), tail) != 0)
        qbfuzz::Fail("an empty path for the reason: " + reason);
    const std::string named = reason.substr(head.size(), reason.size() - head.size() - tail.size());
    if (affixesWithoutSlash || named.compare(0, folder.size() + 1, folder + "/") != 0 ||
        named.size() + std::strlen("/.pdf") <= kPathMax)
        qbfuzz::Fail("a refusal for a folder that leaves room: " + named);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qbfuzz::PrepareProcess();
    session.outputFolder = qbfuzz::ScratchPath("out");
    std::filesystem::create_directory(session.outputFolder);
    OpenDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = Fields(data, size);
    const std::string& name = fields[0];
    const std::vector<long> numbers = Numbers(fields[6], 9);

    ResetGlobalStores();
    CMainDlg dlg;
    dlg.SetInitialParameterValues();
    const long mode = numbers[0] < 0 ? 0 : numbers[0] % 11;
    if (mode < 9)
        std::strcpy(g_szFilenameMode, kFilenameModeNames[static_cast<std::size_t>(mode)]);
    else
        std::strcpy(g_szFilenameMode, mode == 9 ? "" : "Next word as file name");
    STRIPEND = Clamp(numbers[1], INT32_MIN, INT32_MAX);
    dlg.TAKENCHARSFORFILENAME = Clamp(numbers[2], INT32_MIN, INT32_MAX);
    g_nRunOffsetFirst = Clamp(numbers[3], INT32_MIN, INT32_MAX);
    g_nPages = kDocumentPages;
    lStartPage = Clamp(numbers[4], -1, kDocumentPages - 1);
    lEndPage = Clamp(numbers[5], -1, kDocumentPages - 1);
    dlg.USESOURCEFILENAME = (numbers[6] & 1) != 0;
    dlg.USESOURCEFILENAMEPOST = (numbers[6] & 2) != 0;
    // The folder and the extension must fit a path; everything between them is the naming's.
    const std::size_t room = kPathMax - session.outputFolder.size() - std::strlen("/x/.pdf");
    const std::size_t extraLevel = static_cast<std::size_t>(numbers[7] < 0 ? 0 : numbers[7]) % room;
    const std::string folder =
        session.outputFolder + (extraLevel ? "/" + std::string(extraLevel, 'd') : "");
    dlg.OUTPUTDIR = folder.c_str();
    KeepFoundText(szOutFilenameLine, fields[1]);  // a line as the capture finds it, whole
    dlg.PREFIXFILENAME = fields[2].c_str();
    dlg.POSTFIXFILENAME = fields[3].c_str();
    dlg.UNTILWORDISFILENAME = fields[4].c_str();
    dlg.FILENAME = ("/in/" + fields[5]).c_str();

    const std::string path = dlg.AquireFilename(name.c_str());
    if (mode == 10) {
        if (!path.empty()) qbfuzz::Fail("a mode text no dialog offers gave a path: " + path);
    } else {
        bool utf8In = true;
        for (std::size_t i = 0; i < 6; ++i) utf8In = utf8In && IsUtf8(fields[i]);
        const bool affixesWithoutSlash = fields[2].find_first_of("/\\") == std::string::npos &&
                                         fields[3].find_first_of("/\\") == std::string::npos;
        if (path.empty())
            CheckRefusal(NamingProblemOfLastPath(), folder, affixesWithoutSlash);
        else
            CheckPath(path, folder, affixesWithoutSlash, utf8In);
    }
    // Folders that "[EXTRACTTEXTDIR]" made go, so that every input finds the same output folder.
    for (const auto& entry : std::filesystem::directory_iterator(session.outputFolder))
        std::filesystem::remove_all(entry.path());
    return 0;
}
