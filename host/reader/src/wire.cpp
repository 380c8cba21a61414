/*
 * Builds length-prefixed frames from text, words and errors, reads those fields back in the same
 * order, and moves frames over a Unix socket with at most one file descriptor attached to the
 * first bytes. Writer appends each field, and frame() stores the count of bytes after the first
 * four into those four bytes. Reader consumes fields from rest_, and a text length longer than
 * what remains marks it failed. receiveFrame reads the four-byte length, refuses lengths above
 * kMaxFrameBytes, then reads exactly that many body bytes.
 */
#include "qbhost/reader/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qbhost::pd::wire {

Writer& Writer::put(std::string_view text) {
    // Text goes out as a uint32 byte count followed by the raw bytes, the layout Reader::text
    // expects.
    put(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
    return *this;
}

Writer& Writer::put(const Word& word) {
    put(word.text);
    for (const Quad& quad : word.quads) {
        // Corners go out in this order, h before v, which is the order Reader::word reads them
        // back, so the two loops must change together.
        for (const Point& corner : {quad.topLeft, quad.topRight, quad.bottomLeft, quad.bottomRight})
            put(corner.h).put(corner.v);
    }
    return put(word.offset);
}

Writer& Writer::put(const Error& error) { return put(error.kind).put(error.message); }

const std::string& Writer::frame() {
    // For example, 4 header bytes plus 10 body bytes store 10, in host byte order.
    const auto length = static_cast<std::uint32_t>(bytes_.size() - sizeof(std::uint32_t));
    std::memcpy(bytes_.data(), &length, sizeof length);
    return bytes_;
}

std::string Reader::text() {
    const auto length = get<std::uint32_t>();
    // On a short buffer rest_ is emptied, so the rest of the message yields no more bytes.
    if (length > rest_.size()) {
        failed_ = true;
        rest_ = {};
        return {};
    }
    std::string text(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return text;
}

Word Reader::word() {
    Word word;
    word.text = text();
    for (Quad& quad : word.quads) {
        for (Point* corner : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
            corner->h = get<double>();
            corner->v = get<double>();
        }
    }
    word.offset = get<std::uint16_t>();
    return word;
}

Error Reader::error() {
    const auto kind = get<ErrorKind>();
    return Error{kind, text()};
}

namespace {

// Reads exactly size bytes (the first read may bring a descriptor along).
bool readFully(int socket, char* into, std::size_t size, int* receivedFd) {
    while (size > 0) {
        iovec part{into, size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // This buffer has room for exactly one descriptor.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        if (receivedFd != nullptr) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
        }
        const ssize_t got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        // A signal retries the read; 0 means the peer closed before size bytes arrived.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        if (receivedFd != nullptr) {
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
                    std::memcpy(receivedFd, CMSG_DATA(header), sizeof(int));
            }
            // A descriptor is accepted only with the first bytes received.
            receivedFd = nullptr;  // only the first part carries one
        }
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool sendFrame(int socket, const std::string& frame, int passFd) {
    const char* next = frame.data();
    std::size_t left = frame.size();
    while (left > 0) {
        iovec part{const_cast<char*>(next), left};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        if (passFd >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
        }
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE.
        const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        // After a partial send the remaining bytes go out without the descriptor, so it is passed
        // once.
        passFd = -1;  // travels with the first part
        next += sent;
        left -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveFrame(int socket, std::string& body, int* receivedFd) {
    // -1 stays when no descriptor came with the length.
    if (receivedFd != nullptr) *receivedFd = -1;
    std::uint32_t length = 0;
    if (!readFully(socket, reinterpret_cast<char*>(&length), sizeof length, receivedFd))
        return false;
    // The length is checked before resize, so an oversized header allocates nothing.
    if (length > kMaxFrameBytes) {
        errno = EMSGSIZE;
        return false;
    }
    body.resize(length);
    return readFully(socket, body.data(), length, nullptr);
}

}  // namespace qbhost::pd::wire
