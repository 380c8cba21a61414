// Files removed on ending signals, and the holds that keep steps together: a signal that arrives
// while a hold lives, taken by this thread or another, is acted on when the last hold ends, so
// that every step inside the hold runs; then the recorded files go and the process ends by it.
// A hold from a rename starts only where its file appears.
#include "win/interrupted_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/file_replace.h"

namespace {

namespace fs = std::filesystem;
using win::interrupted::EndingSignalsHeld;
using win::interrupted::EndingSignalsHeldFromRename;
using win::interrupted::RecordedFile;

TEST(InterruptedFiles, ASignalDuringAHoldIsActedOnWhenTheLastHoldEnds) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool otherThread : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (otherThread ? " on another thread" : ""));
            qbtest::ScratchDir dir;
            const std::string recorded = dir / ".out.pdf.tmp";
            const pid_t child = fork();
            if (child == 0) {
                win::interrupted::RemoveFilesOnSignals();
                std::ofstream(recorded) << "in progress";
                RecordedFile record(recorded);
                {
                    EndingSignalsHeld outer;
                    {
                        EndingSignalsHeld inner;
                        if (otherThread)
                            std::thread([signal] { raise(signal); }).join();
                        else
                            raise(signal);
                        std::ofstream(dir / "inner") << "ran";
                    }
                    std::ofstream(dir / "outer") << "ran";
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_TRUE(fs::exists(dir / "inner"));
            EXPECT_TRUE(fs::exists(dir / "outer"));
            EXPECT_FALSE(fs::exists(recorded));
        }
    }
}

// Before the rename onto its path a hold from a rename holds nothing: a signal while the content
// is written ends the process at once, and neither the file nor its temporary file is left. From
// the rename on, the signal waits for the hold, which sees it waiting; a rename onto another
// path starts no hold.
TEST(InterruptedFiles, AHoldFromARenameStartsWhereItsFileAppears) {
    const struct {
        const char* when;
        bool signalBeforeRename;
        bool renamedOntoHeldPath;
        bool held;
    } cases[] = {
        {"while the content is written", true, true, false},
        {"after the rename", false, true, true},
        {"after a rename onto another path", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        qbtest::ScratchDir dir;
        const std::string held = dir / "out.pdf";
        const std::string target = c.renamedOntoHeldPath ? held : dir / "other.pdf";
        const pid_t child = fork();
        if (child == 0) {
            win::interrupted::RemoveFilesOnSignals();
            EndingSignalsHeldFromRename fileAndLines(held);
            win::files::ReplaceFile(target, {}, [&](int fd) {
                if (c.signalBeforeRename) raise(SIGTERM);
                return win::files::WriteAllBytes(fd, "content");
            });
            raise(SIGTERM);
            std::ofstream(dir / "lines") << (win::interrupted::EndingSignalWaits() ? "waited" : "?");
            fileAndLines.Release();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(fs::exists(dir / "lines"), c.held);
        if (c.held) {
            EXPECT_EQ(qbtest::ReadFileBytes(dir / "lines"), "waited");
        }
        EXPECT_EQ(fs::exists(target), !c.signalBeforeRename);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, (c.signalBeforeRename ? 0u : 1u) + (c.held ? 1u : 0u))
            << "a temporary file was left";
    }
}

}  // namespace
