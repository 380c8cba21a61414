#include "descriptor_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "call_hooks.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace {

using qbhost::pd::DescriptorInput;

// A file whose first end of line is the last byte of the first cached block, so that the reads
// and the end-of-line search cross into the next block.
class DescriptorInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qbtest::WriteFileBytes(path_, std::string(65535, 'x') + "\r\n\nabc");
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override { ::close(fd_); }

    qbtest::ScratchDir scratch_;
    std::string path_ = scratch_ / "input.pdf";
    int fd_ = -1;
};

TEST_F(DescriptorInputTest, ReadsSeeksAndFindsLineEndsAcrossBlocks) {
    DescriptorInput input(fd_, path_);
    ASSERT_TRUE(input.isOpen());
    EXPECT_EQ(input.getName(), path_);

    input.seek(65533, SEEK_SET);
    char bytes[16] = {};
    EXPECT_EQ(input.read(bytes, sizeof bytes), 8u);  // to the end of the file
    EXPECT_EQ(std::string(bytes, 8), "xx\r\n\nabc");
    EXPECT_EQ(input.getLastOffset(), 65533);
    EXPECT_EQ(input.tell(), 65541);
    EXPECT_EQ(input.read(bytes, 1), 0u);

    input.seek(-3, SEEK_END);
    EXPECT_EQ(input.tell(), 65538);
    input.seek(-65538, SEEK_CUR);
    EXPECT_EQ(input.tell(), 0);
    EXPECT_EQ(input.findAndSkipNextEOL(), 65535);
    EXPECT_EQ(input.tell(), 65538);  // past "\r\n\n"
    EXPECT_EQ(input.read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 'a');
    input.unreadCh('a');
    EXPECT_EQ(input.tell(), 65538);
    EXPECT_EQ(input.findAndSkipNextEOL(), 65541);  // none left: the end of the file
    EXPECT_THROW(input.seek(-1, SEEK_SET), std::runtime_error);
}

// A read may answer fewer bytes than asked for (network and user-space file systems do) without
// being at the end of the file: the input reads on.
TEST_F(DescriptorInputTest, AShortReadIsReadOnNotTakenForTheEnd) {
    DescriptorInput input(fd_, path_);
    const qbtest::ScopedCallHooks shortReads(
        {.pread = [](int fd, void* buffer, size_t count, off_t offset) {
            return qbtest::RealPread(fd, buffer, std::min<size_t>(count, 1000), offset);
        }});
    input.seek(65533, SEEK_SET);
    char bytes[16] = {};
    EXPECT_EQ(input.read(bytes, sizeof bytes), 8u);
    EXPECT_EQ(std::string(bytes, 8), "xx\r\n\nabc");
    input.rewind();
    EXPECT_EQ(input.findAndSkipNextEOL(), 65535);
    input.seek(0, SEEK_SET);
    std::string whole(65541, '\0');
    EXPECT_EQ(input.read(whole.data(), whole.size()), whole.size());
    EXPECT_EQ(whole.substr(65535), "\r\n\nabc");
}

}  // namespace
