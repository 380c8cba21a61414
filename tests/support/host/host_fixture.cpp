/*
 * SetUp clears prompt records and queued answers, and turns on quiet automation. It then builds a
 * new qbhost::Host and binds the import tables. TearDown destroys the host, resets the import
 * tables and turns quiet off again. RestartHost swaps the host for one built with options and then
 * rebinds. The page helpers lay out fixture text, and WritePdf writes it into the scratch folder.
 */
#include "host_fixture.h"

#include "core/tables.h"
#include "win/ui_automation.h"

namespace qbtest {

void HostTest::SetUp() {
    win::automation::ClearRecordedPrompts();
    win::automation::ClearQueuedAnswers();
    win::automation::SetQuiet(true);
    host_ = std::make_unique<qbhost::Host>();
    BindTables();
}

void HostTest::TearDown() {
    host_.reset();
    acro::import::Reset();
    win::automation::ClearQueuedAnswers();
    win::automation::SetQuiet(false);
}

void HostTest::RestartHost(qbhost::HostOptions options) {
    host_.reset();
    // The old host is released first, so two hosts never exist at once.
    host_ = std::make_unique<qbhost::Host>(options);
    BindTables();
}

void HostTest::BindTables() {
    acro::import::SetCore(&testExtension_, &qbhost::CoreTable());
    for (const char* name : {kAcroSupportHFTName, kPDModelHFTName, kAcroViewHFTName}) {
        // All three named tables are bound with the same version value 0x50000.
        acro::import::SetTable(name, qbhost::NamedTable(name), 0x50000);
    }
}

std::string HostTest::WritePdf(const std::string& name,
                               const qbfixtures::FixtureDocument& fixture) {
    std::string path = scratch_ / name;
    qbfixtures::writePdf(fixture, path);
    return path;
}

std::string HostTest::WriteTextPdf(const std::string& name, int pages) {
    qbfixtures::FixtureDocument fixture;
    // Pages count from 1: WriteTextPdf(name, 2) gives "page1 alpha beta" and "page2 alpha beta",
    // each followed by "gamma".
    for (int n = 1; n <= pages; ++n) {
        fixture.pages.push_back(
            PageWithLines({"page" + std::to_string(n) + " alpha beta", "gamma"}));
    }
    return WritePdf(name, fixture);
}

AVDoc HostTest::OpenView(const std::string& path) { return host().views().Open(path, nullptr); }

std::vector<std::string> HostTest::PromptTexts() const {
    std::vector<std::string> texts;
    for (const auto& prompt : win::automation::RecordedPrompts()) {
        texts.push_back(prompt.request.text);
    }
    return texts;
}

qbfixtures::Page PageWithLines(const std::vector<std::string>& lines) {
    qbfixtures::Page page;
    // Lines sit at x = 72, starting at y = 700 and stepping down by 20, so three lines land at
    // 700, 680 and 660.
    double y = 700;
    for (const std::string& line : lines) {
        page.texts.push_back({line, 72, y});
        y -= 20;
    }
    return page;
}

qbfixtures::Page PageOfWords(int count) {
    qbfixtures::Page page;
    page.width = page.height = 2000;
    // One text run per 128 words. A count of 300 gives runs of 128, 128 and 44 words, at y = 1990,
    // 1984 and 1978. Every word after the first in a run is preceded by a space.
    for (int line = 0; line * 128 < count; ++line) {
        std::string text;
        for (int i = 0; i < 128 && line * 128 + i < count; ++i) text += i ? " ab" : "ab";
        page.texts.push_back({text, 10, 1990.0 - line * 6, 3});
    }
    return page;
}

}  // namespace qbtest
