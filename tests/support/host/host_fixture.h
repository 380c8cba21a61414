// Shared set-up of the tests that run against the in-process host (the host's own tests and the
// plug-in's): a fresh Host per test with the prompt record cleared and alerts kept off the
// terminal, the host tables bound for plain call syntax (in the test and in the plug-in code it
// links), and fixture PDFs in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acro/host_calls.h"
#include "core/host.h"
#include "fixture_pdf.h"
#include "scratch_dir.h"

namespace qbtest {

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the host (for options that must be set before anything loads).
    void RestartHost(qbhost::HostOptions options);
    qbhost::Host& host() { return *host_; }

    // Writes a fixture PDF into the scratch folder and answers its path.
    std::string WritePdf(const std::string& name, const qbfixtures::FixtureDocument& fixture);
    // A document of `pages` pages, page n holding the lines "page<n> alpha beta" and "gamma".
    std::string WriteTextPdf(const std::string& name, int pages);
    // Opens a file in a view of the host.
    AVDoc OpenView(const std::string& path);

    // The texts of every prompt since the test began.
    std::vector<std::string> PromptTexts() const;

    // A stand-in extension for callbacks the test registers itself.
    ASExtension testExtension() { return &testExtension_; }

    ScratchDir scratch_;

  private:
    void BindTables();

    std::unique_ptr<qbhost::Host> host_;
    ASExtensionRec testExtension_;
};

qbfixtures::Page PageWithLines(const std::vector<std::string>& lines);
// A 2000 x 2000 page of `count` words "ab", 128 to a line: for filling the word tables.
qbfixtures::Page PageOfWords(int count);

// The handshake versions a host may offer and whether a plug-in that takes 0x20000 and newer
// (the product and the test plug-in) loads: it answers the smaller of the offered version and its
// own, and its set-up refuses anything older.
struct HandshakeCase {
    ASUns32 offered;
    bool loads;
};
inline constexpr HandshakeCase kHandshakeCases[] = {
    {0x20000, true}, {0x30000, true}, {0x10000, false}};

}  // namespace qbtest
