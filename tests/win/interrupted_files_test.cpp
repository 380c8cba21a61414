// Files removed on ending signals, and the holds that keep steps together: a signal that arrives
// while a hold lives, taken by this thread or another, is acted on when the last hold ends, so
// that every step inside the hold runs; then the recorded files go and the process ends by it.
#include "win/interrupted_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using win::interrupted::EndingSignalsHeld;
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

}  // namespace
