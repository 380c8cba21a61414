// The bundled sample parameter file is complete: loading it and saving it again, as "&Load
// Setup" and "&Save Setup" do, gives back its bytes, 58 lines in the writer's order and form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/main_dlg.h"
#include "engine/parameter_file.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "store_reset.h"

namespace {

TEST(SampleParameterFile, IsWhatSaveSetupWritesForIt) {
    ResetGlobalStores();
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv home{"HOME", dir.path()};
    qbtest::ScopedEnv data{"XDG_DATA_HOME", dir / "data"};
    qbtest::ScopedEnv key{"QB_PROTECT_KEY_FILE", dir / "protect.key"};
    qbtest::ScopedEnv registry{"QB_REGISTRY_FILE", dir / "registry"};
    CMainDlg dlg;
    dlg.SetInitialParameterValues();

    const std::string sample = qbtest::SourcePath("tools/sample/statements.qbrk");
    const std::string bytes = qbtest::ReadFileBytes(sample);
    char path[256] = {};
    std::strncpy(path, sample.c_str(), sizeof path - 1);
    LoadParameters(&dlg, path);
    const std::string saved = dir / "saved.qbrk";
    SaveParameters(&dlg, saved.c_str());

    EXPECT_EQ(qbtest::ReadFileBytes(saved), bytes);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 58);
}

}  // namespace
