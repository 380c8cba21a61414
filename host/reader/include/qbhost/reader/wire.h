// The compact binary form in which the host and its PDF reader process talk (reader_process.h,
// worker/reader_service.h). A message is a frame: its length (4 bytes) and then its fields, each
// written in the machine's own byte order (both ends are the same program build): integers and
// doubles as they lie in memory, texts as a 4-byte length and their bytes. A file travels beside
// the frame that opens it, as a descriptor passed over the socket.
//
// Requests (host to reader): Open (the document's file descriptor, its name for messages), Words
// (a page index), Render (a page index and pixels per point), Close. Every reply starts with an
// outcome (ok or an error with its kind and message), the reader's work so far and whether the
// document's object table was rebuilt, then the request's own values.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qbhost/pd/document.h"
#include "qbhost/pd/result.h"

namespace qbhost::pd::wire {

enum class Request : std::uint8_t { Open = 1, Words = 2, Render = 3, Close = 4 };

// A page drawn for the viewer: rows of 3-byte RGB pixels, packed (width * 3 bytes a row).
struct PageImage {
    int width = 0;
    int height = 0;
    std::string rgb;
};

// Writes the fields of one frame; frame() gives it with its length in front.
class Writer {
  public:
    Writer() { bytes_.resize(sizeof(std::uint32_t)); }

    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
    Writer& put(T value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    Writer& put(std::string_view text);
    Writer& put(const Word& word);
    Writer& put(const Error& error);

    // The frame, its length filled in.
    const std::string& frame();

  private:
    std::string bytes_;
};

// Reads the fields of one frame's body in the order they were written; a field that runs past
// the end makes ok() false and reads as zero or empty.
class Reader {
  public:
    explicit Reader(std::string_view body) : rest_(body) {}

    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
    T get() {
        T value{};
        if (rest_.size() < sizeof value) {
            failed_ = true;
            rest_ = {};
            return value;
        }
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return value;
    }
    std::string text();
    Word word();
    Error error();

    bool ok() const { return !failed_; }
    bool atEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
    bool failed_ = false;
};

// The start of every reply.
struct ReplyHead {
    bool ok = false;
    long long work = 0;          // what the reader has done for the document so far
    bool tableRebuilt = false;   // whether poppler rebuilt the document's object table
};

inline constexpr std::uint32_t kMaxFrameBytes = 1u << 30;

// Sends one frame over the stream socket `socket`, with the descriptor passFd beside it when it
// is not -1. false (errno set) when the other end is gone or the send fails; never SIGPIPE.
bool sendFrame(int socket, const std::string& frame, int passFd = -1);
// Receives one frame's body into body, and the descriptor that came with it into *receivedFd
// when receivedFd is given (-1 when none came). false at the end of the stream (the other end is
// gone), on a read error or on a frame longer than kMaxFrameBytes.
bool receiveFrame(int socket, std::string& body, int* receivedFd = nullptr);

}  // namespace qbhost::pd::wire
