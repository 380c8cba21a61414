/*
 * Prepares each engine test with cleared global stores, dialog defaults, an allocated email record
 * list and the scratch folder as the output folder. OpenSource opens a source in a view and resets
 * the run state first for the file, then for a scan of that view's pages. FirstWords and PageCount
 * read output files through the qbhost document layer rather than through the engine's views.
 */
#include "engine_host.h"

#include "engine/run_state.h"
#include "qbhost/pd/document.h"
#include "store_reset.h"

namespace qbtest {

void EngineHostTest::SetUp() {
    HostTest::SetUp();
    ResetGlobalStores();
    dlg.SetInitialParameterValues();
    dlg.m_emailList.AllocateRecords();
    dlg.OUTPUTDIR = scratch_.path().c_str();
}

void EngineHostTest::TearDown() {
    HostTest::TearDown();
    // The current-document globals are cleared after the host's own teardown, so no handle from
    // this test remains in them.
    CurrentAVDoc = nullptr;
    CurrentPDDoc = nullptr;
}

void EngineHostTest::OpenSource(const std::string& path) {
    dlg.FILENAME = path.c_str();
    AVDoc view = OpenView(path);
    ASSERT_NE(view, nullptr) << path;
    ResetRunStateForProcessFile();
    ResetRunStateForScan(&dlg, view, AVDocGetPDDoc(view), PDDocGetNumPages(AVDocGetPDDoc(view)));
}

std::vector<std::string> EngineHostTest::FirstWords(const std::string& path) {
    auto doc = qbhost::pd::Document::open(path);
    EXPECT_TRUE(doc.ok()) << path;
    std::vector<std::string> first;
    if (!doc.ok()) return first;
    for (int page = 0; page < (*doc)->pageCount(); ++page) {
        auto words = (*doc)->words(page);
        // A page whose words cannot be read, or which has none, gives an empty string, so the
        // result always has one entry per page.
        first.push_back(words.ok() && !words->empty() ? words->front().text : std::string());
    }
    return first;
}

int EngineHostTest::PageCount(const std::string& path) {
    auto doc = qbhost::pd::Document::open(path);
    // -1 marks a file that could not be opened, which no real page count can equal.
    return doc.ok() ? (*doc)->pageCount() : -1;
}

}  // namespace qbtest
