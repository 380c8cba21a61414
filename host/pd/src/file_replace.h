// Replaces a saved document as a whole or not at all (win/file_replace.h, a new file's rule): a
// temporary file in the target's folder with the mode a newly created file would get, synced to
// the disk and renamed over the target, and the folder synced after it. A failure of any write,
// the sync or the close removes the temporary file and leaves an existing target as it was; so
// does a signal that ends the process meanwhile. A target that another program holds locked is
// not replaced. A folder that fails to sync after the rename answers SavedUnsynced: the file is
// saved, and the error says what failed. Used by Document::save().
#pragma once

#include <functional>
#include <string>

#include "qbhost/pd/result.h"

namespace qbhost::pd {

// write receives the temporary file's descriptor (open for writing) and answers an error text,
// or "" when every byte was written.
Status replaceFile(const std::string& path, const std::function<std::string(int)>& write);

}  // namespace qbhost::pd
