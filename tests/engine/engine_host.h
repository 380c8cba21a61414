// Test support for the engine against the in-process host: a main dialog with its record list,
// the source document open in a view, and readers of output files.
#pragma once

#include <string>
#include <vector>

#include "dialogs/main_dlg.h"
#include "host_fixture.h"

namespace qbtest {

class EngineHostTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens `path` in a view, makes it the run's source and sets the run state a scan would.
    void OpenSource(const std::string& path);
    // The first word of every page of a PDF file (empty text for a page without words).
    static std::vector<std::string> FirstWords(const std::string& path);
    static int PageCount(const std::string& path);

    CMainDlg dlg;
};

}  // namespace qbtest
