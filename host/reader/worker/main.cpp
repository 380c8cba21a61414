// qb_pdf_reader: the host's PDF reader process. qbviewer starts it with its end of a socket on
// descriptor 3 and sends it requests (qbhost/reader/wire.h); it reads one document at a time
// with poppler, under the limits of qbhost/reader/reader_limits.h. It is not run by hand.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "reader_service.h"

#ifndef QB_READER_NO_MEMORY_LIMIT
#include <mimalloc.h>
#endif

namespace {

constexpr int kSocket = 3;

#ifndef QB_READER_NO_MEMORY_LIMIT
// An allocation the address-space limit refused ends the process with the status that says so:
// poppler's own allocator aborts on it, and nothing read afterwards could be trusted.
void onAllocatorError(int error, void*) {
    if (error == ENOMEM) _exit(qbhost::pd::kReaderOutOfMemoryStatus);
}
#endif

}  // namespace

int main() {
    struct stat socketState {};
    if (fstat(kSocket, &socketState) != 0 || !S_ISSOCK(socketState.st_mode)) {
        std::fputs("qb_pdf_reader reads PDF documents for qbviewer, which starts it; it is not "
                   "run by hand\n",
                   stderr);
        return 3;
    }
    // A reader ended by a limit or a crash leaves no core file in the folder it was started in.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    qbhost::pd::ReaderLimits limits = qbhost::pd::readerLimits();
#ifdef QB_READER_NO_MEMORY_LIMIT
    limits.memoryMiB = 0;  // the sanitizers reserve far more address space than any limit
#else
    mi_register_error(&onAllocatorError, nullptr);
#endif
    return qbhost::pd::serveReader(kSocket, limits);
}
