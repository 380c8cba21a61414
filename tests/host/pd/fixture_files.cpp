/*
 * Writes fixture PDFs into a scratch folder, opens them as host documents, runs shell commands,
 * and joins a page's words into one string. Open and read failures are reported to the running
 * test with ADD_FAILURE and come back as null or an empty string, so callers still check the
 * result.
 */
#include "fixture_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace qbtest {

std::string writeFixture(const ScratchDir& dir, const std::string& name,
                         const qbfixtures::FixtureDocument& fixture) {
    const std::string path = dir / name;
    qbfixtures::writePdf(fixture, path);
    return path;
}

std::shared_ptr<qbhost::pd::Document> openOrFail(const std::string& path) {
    auto opened = qbhost::pd::Document::open(path);
    if (!opened) {
        ADD_FAILURE() << opened.error().message;
        return nullptr;
    }
    return opened.value();
}

std::shared_ptr<qbhost::pd::Document> openFixture(const ScratchDir& dir, const std::string& name,
                                                  const qbfixtures::FixtureDocument& fixture) {
    return openOrFail(writeFixture(dir, name, fixture));
}

std::optional<std::string> commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    // A nonzero exit status counts as failure even after output was read, which is how haveCommand
    // sees a missing tool.
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

bool haveCommand(const std::string& name) {
    return commandOutput("command -v " + name + " >/dev/null 2>&1").has_value();
}

std::string pageText(qbhost::pd::Document& document, int pageIndex) {
    auto words = document.words(pageIndex);
    if (!words) {
        ADD_FAILURE() << words.error().message;
        return "";
    }
    std::string text;
    // Words are joined by one space with none before the first; a page without words gives "".
    for (const auto& word : *words) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

qbfixtures::Page pageWithLines(const std::vector<std::string>& lines) {
    qbfixtures::Page page;
    double y = 720;
    for (const std::string& line : lines) {
        page.texts.push_back({line, 72, y});
        // Lines start at y 720 and step down by 20, so three lines sit at 720, 700 and 680, all at
        // x 72.
        y -= 20;
    }
    return page;
}

}  // namespace qbtest
