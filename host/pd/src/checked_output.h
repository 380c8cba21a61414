// The end of a qpdf pipeline that writes into an open file descriptor and checks every write:
// a failure (a full disk, a file size limit, an I/O error) is kept with the system's reason and
// reported, so that a cut file never passes for a saved one. qpdf's own stdio end does not
// report a failed flush, which is why saves write through this one. Used by Document::save().
#pragma once

#include <cstddef>
#include <qpdf/Pipeline.hh>
#include <string>
#include <vector>

namespace qbhost::pd {

class CheckedFileOutput : public Pipeline {
  public:
    explicit CheckedFileOutput(int fd);
    // Throws std::runtime_error with strerror's text once a write has failed.
    void write(unsigned char const* data, size_t len) override;
    // Writes what is buffered; never throws (qpdf finishes its pipelines in destructors), so a
    // failure here is reported by flush().
    void finish() override;
    // Writes what is buffered and throws std::runtime_error when any write failed.
    void flush();

  private:
    void drain();

    int fd_;
    std::vector<unsigned char> buffer_;
    std::string failure_;  // the first failure; no byte is written after it
};

}  // namespace qbhost::pd
