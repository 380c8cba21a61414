// Replaces a file as a whole or not at all: the new content goes to a temporary file in the
// target's folder, created with the mode a newly created file would get (0666 less the umask),
// synced to the disk and then renamed over the target. A failure of any write, the sync or the
// close removes the temporary file and leaves an existing target as it was; so does a signal
// that ends the process meanwhile (win/interrupted_files.h). Used by
// Document::save().
#pragma once

#include <functional>
#include <string>

#include "qbhost/pd/result.h"

namespace qbhost::pd {

// write receives the temporary file's descriptor (open for writing) and answers an error text,
// or "" when every byte was written.
Status replaceFile(const std::string& path, const std::function<std::string(int)>& write);

}  // namespace qbhost::pd
