// Fuzz target: the parameter-file reader on any bytes as a ".qbrk" file. Besides memory errors
// and undefined behaviour it checks two properties of what a load leaves behind:
//   - a save writes the 58 lines of the format, every key in its place, one setting a line;
//   - the saved file loads back to the same settings: saving them again gives the same bytes
//     (but for the protected password, which is encrypted anew at every save).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/main_dlg.h"
#include "engine/parameter_file.h"
#include "file_bytes.h"
#include "fuzz_support.h"
#include "store_reset.h"

namespace {

const std::string kPasswordKey = "EMAILPASSWORD";

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < file.size();) {
        const auto end = file.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(file.substr(at));
            break;
        }
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string KeyOf(const std::string& line) { return line.substr(0, line.find(';')); }

// A fresh dialog (as the plug-in opens it) loads `path` and saves to `saved`; answers the
// saved file's bytes.
std::string LoadAndSave(const std::string& path, const std::string& saved) {
    ResetGlobalStores();
    CMainDlg dlg;
    dlg.SetInitialParameterValues();
    char buffer[256] = {};
    std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
    LoadParameters(&dlg, buffer);
    SaveParameters(&dlg, saved.c_str());
    return qbtest::ReadFileBytes(saved);
}

// The keys in the writer's order, from a save of the default settings.
const std::vector<std::string>& WrittenKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> found;
        for (const std::string& line : Lines(LoadAndSave(qbfuzz::ScratchPath("none.qbrk"),
                                                         qbfuzz::ScratchPath("defaults.ini"))))
            found.push_back(KeyOf(line));
        return found;
    }();
    return keys;
}

void CheckFormat(const std::string& file) {
    const std::vector<std::string> lines = Lines(file);
    const std::vector<std::string>& keys = WrittenKeys();
    if (lines.size() != keys.size())
        qbfuzz::Fail("a save wrote " + std::to_string(lines.size()) + " lines");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (KeyOf(line) != keys[i] || line.back() != ' ' ||
            line.find_first_of("\r\n") != std::string::npos ||
            line.size() + 2 > static_cast<std::size_t>(kParameterLineMax))
            qbfuzz::Fail("saved line " + std::to_string(i + 1) + " is not \"" + keys[i] +
                         ";VALUE \": " + line.substr(0, 80));
    }
}

std::string WithoutPassword(const std::string& file) {
    std::string kept;
    for (const std::string& line : Lines(file))
        if (KeyOf(line) != kPasswordKey) kept += line + "\r\n";
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qbfuzz::PrepareProcess();
    WrittenKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = qbfuzz::ScratchPath("input.qbrk");
    qbfuzz::WriteBytes(input, data, size);
    const std::string first = LoadAndSave(input, qbfuzz::ScratchPath("first.ini"));
    CheckFormat(first);
    const std::string second =
        LoadAndSave(qbfuzz::ScratchPath("first.ini"), qbfuzz::ScratchPath("second.ini"));
    if (WithoutPassword(first) != WithoutPassword(second))
        qbfuzz::Fail("the saved settings changed when loaded and saved again");
    return 0;
}
