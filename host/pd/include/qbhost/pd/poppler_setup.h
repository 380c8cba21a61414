// poppler's process-wide set-up, shared by the host's two poppler users: the text reader and the
// viewer's page renderer. Run it on the first thread before any poppler document is opened;
// afterwards documents on separate threads are safe.
#pragma once

namespace qbhost::pd {

// Makes poppler's global parameters once for the process and keeps poppler's messages about
// syntax it works around off stderr (the host reports failures itself).
void ensurePopplerReady();

}  // namespace qbhost::pd
