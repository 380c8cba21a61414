// The shell's "open": recording mode keeps requests instead of opening anything; otherwise the
// open program is started directly with the path as its one argument, and missing files,
// unknown verbs and a missing program are refused with the shell's error codes.
#include "win/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace {

namespace shell = win::shell;

int Code(HINSTANCE answer) { return static_cast<int>(reinterpret_cast<std::intptr_t>(answer)); }

class ShellExecuteTest : public ::testing::Test {
  protected:
    void SetUp() override { shell::ClearRecordedRequests(); }
    void TearDown() override {
        shell::SetRecording(false);
        shell::SetObserver({});
        shell::ClearRecordedRequests();
    }

    // A stand-in open program that writes its arguments (one a line) and working folder.
    std::string WriteOpenProgram() {
        std::string program = scratch_ / "open-program";
        std::ofstream(program) << "#!/bin/sh\n"
                               << "pwd > '" << (scratch_ / "opened.tmp") << "'\n"
                               << "for a in \"$@\"; do echo \"$a\" >> '"
                               << (scratch_ / "opened.tmp") << "'; done\n"
                               << "mv '" << (scratch_ / "opened.tmp") << "' '"
                               << (scratch_ / "opened") << "'\n";
        chmod(program.c_str(), 0755);
        return program;
    }

    // What the open programs started since the last call wrote, once every one of them has
    // exited ("<not run>" when none wrote anything).
    std::string OpenedOnceProgramsExit() {
        started_.WaitForAllToExit();
        started_ = {};
        struct stat info;
        if (stat((scratch_ / "opened").c_str(), &info) != 0) return "<not run>";
        std::string opened = qbtest::ReadFileBytes(scratch_ / "opened");
        unlink((scratch_ / "opened").c_str());
        return opened;
    }

    qbtest::ScratchDir scratch_;

  private:
    // A pipe whose write end every program started meanwhile inherits and holds until it exits:
    // its end-of-file is the signal that all of them have exited, whether they ran or not.
    class StartedPrograms {
      public:
        StartedPrograms() { EXPECT_EQ(pipe(fds_), 0); }
        ~StartedPrograms() { Close(); }
        StartedPrograms& operator=(StartedPrograms&& other) noexcept {
            std::swap(fds_, other.fds_);
            return *this;
        }
        void WaitForAllToExit() {
            close(std::exchange(fds_[1], -1));
            char byte;
            while (read(fds_[0], &byte, 1) > 0) {
            }
        }

      private:
        void Close() {
            for (int& fd : fds_) close(std::exchange(fd, -1));
        }
        int fds_[2] = {-1, -1};
    };
    StartedPrograms started_;
};

TEST_F(ShellExecuteTest, RecordingKeepsEveryRequestAndOpensNothing) {
    std::vector<std::string> observed;
    shell::SetRecording(true);
    shell::SetObserver([&](const shell::OpenRequest& r) { observed.push_back(r.file); });
    qbtest::ScopedEnv program("QB_SHELL_OPEN", WriteOpenProgram());

    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "/no/such/help.chm", nullptr, nullptr, 5)), 32);
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "/tmp/report.txt", "p", "/tmp", 1)), 32);

    ASSERT_EQ(shell::RecordedRequests().size(), 2u);
    const shell::OpenRequest& second = shell::RecordedRequests()[1];
    EXPECT_EQ(shell::RecordedRequests()[0].verb, "open");
    EXPECT_EQ(second.verb, "");
    EXPECT_EQ(second.file, "/tmp/report.txt");
    EXPECT_EQ(second.parameters, "p");
    EXPECT_EQ(second.directory, "/tmp");
    EXPECT_EQ(second.show, 1);
    EXPECT_EQ(observed, (std::vector<std::string>{"/no/such/help.chm", "/tmp/report.txt"}));
    EXPECT_EQ(OpenedOnceProgramsExit(), "<not run>");
}

TEST_F(ShellExecuteTest, OpenStartsTheProgramWithThePathAsOneArgument) {
    qbtest::ScopedEnv program("QB_SHELL_OPEN", WriteOpenProgram());
    // Shell metacharacters stay part of the one argument.
    std::string file = scratch_ / "a b; $(touch x) 'q'.txt";
    std::ofstream(file) << "report";

    EXPECT_EQ(
        Code(ShellExecuteA(nullptr, "open", file.c_str(), nullptr, scratch_.path().c_str(), 5)),
        SE_ERR_SHELL_OK);
    EXPECT_EQ(OpenedOnceProgramsExit(), scratch_.path() + "\n" + file + "\n");
    struct stat info;
    EXPECT_NE(stat((scratch_ / "x").c_str(), &info), 0);
    EXPECT_TRUE(shell::RecordedRequests().empty());

    // A relative name that looks like an option reaches the program as a path.
    std::ofstream(scratch_ / "--help") << "x";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, 5)), SE_ERR_SHELL_OK);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(OpenedOnceProgramsExit(), scratch_.path() + "\n./--help\n");
}

// The desktop chooses the program by name, so a link is opened as the file it names.
TEST_F(ShellExecuteTest, ALinkIsOpenedAsTheFileItNames) {
    qbtest::ScopedEnv program("QB_SHELL_OPEN", WriteOpenProgram());
    std::ofstream(scratch_ / "help.html") << "<!DOCTYPE html>";
    ASSERT_EQ(symlink("help.html", (scratch_ / "help.chm").c_str()), 0);
    EXPECT_EQ(
        Code(ShellExecuteA(nullptr, "open", (scratch_ / "help.chm").c_str(), nullptr, nullptr, 5)),
        SE_ERR_SHELL_OK);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(OpenedOnceProgramsExit(),
              std::string(previous) + "\n" +
                  std::filesystem::canonical(scratch_ / "help.html").string() + "\n");
}

TEST_F(ShellExecuteTest, RefusalsCarryTheShellsErrorCodes) {
    std::string file = scratch_ / "doc.pdf";
    std::ofstream(file) << "%PDF";
    {
        qbtest::ScopedEnv program("QB_SHELL_OPEN", WriteOpenProgram());
        EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", (scratch_ / "missing.pdf").c_str(), nullptr,
                                     nullptr, 5)),
                  SE_ERR_FNF);
        EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", file.c_str(), nullptr, nullptr, 5)),
                  SE_ERR_NOASSOC);
        EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 5)), SE_ERR_FNF);
    }
    qbtest::ScopedEnv noProgram("QB_SHELL_OPEN", scratch_ / "not-a-program");
    EXPECT_EQ(shell::OpenProgram(), "");
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, 5)),
              SE_ERR_NOASSOC);
}

}  // namespace
