// Helpers of the host/pd tests: fixture files written into a scratch folder, a document opened
// from a fixture, and the outside tools (pdftotext, qpdf) used to check what the host wrote.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fixture_pdf.h"
#include "qbhost/pd/document.h"
#include "scratch_dir.h"

namespace qbtest {

// Writes fixture to dir/name and returns the path.
std::string writeFixture(const ScratchDir& dir, const std::string& name,
                         const qbfixtures::FixtureDocument& fixture);

// Opens path; fails the current test (and returns null) when it does not open.
std::shared_ptr<qbhost::pd::Document> openOrFail(const std::string& path);

// Writes fixture and opens it.
std::shared_ptr<qbhost::pd::Document> openFixture(const ScratchDir& dir, const std::string& name,
                                                  const qbfixtures::FixtureDocument& fixture);

// Runs a shell command and returns its standard output, or nullopt when it fails.
std::optional<std::string> commandOutput(const std::string& command);
bool haveCommand(const std::string& name);

// The words of a page joined by single spaces.
std::string pageText(qbhost::pd::Document& document, int pageIndex);

// A page with one text run per entry of words, one per line from the top.
qbfixtures::Page pageWithLines(const std::vector<std::string>& lines);

}  // namespace qbtest
