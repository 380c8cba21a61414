// qpdf's input from an open file descriptor, read with pread through a cache of one block.
// qpdf's tokenizer reads 128 bytes at a time and seeks before nearly every read; through a
// stdio FILE each of those became a system call to seek and often one to read, some hundred
// per output file of a split. Here a seek only moves the position and a read is served from the
// cached block, so the system is asked once per block. Used by Document::open().
#pragma once

#include <qpdf/InputSource.hh>
#include <string>
#include <vector>

namespace qbhost::pd {

class DescriptorInput : public InputSource {
  public:
    // Reads fd (a duplicate of it is kept; the caller keeps its own); name is the file's name in
    // qpdf's messages.
    DescriptorInput(int fd, std::string name);
    ~DescriptorInput() override;
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;

    // Whether the duplicate could be made; without it nothing can be read.
    bool isOpen() const { return fd_ >= 0; }

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    // Throws QPDFExc with the system's reason when the file cannot be read.
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

  private:
    // Makes the cached block the one holding position; false at the end of the file.
    bool loadBlockAt(qpdf_offset_t position);

    int fd_;
    std::string name_;
    qpdf_offset_t position_ = 0;
    std::vector<char> block_;
    qpdf_offset_t blockStart_ = 0;
    size_t blockLength_ = 0;
};

}  // namespace qbhost::pd
