// Replaces a file as a whole or not at all: the new content goes to a temporary file in the
// target's folder, which gets the mode a newly created file would get (0666 less the umask) and
// is then renamed over the target. A failure removes the temporary file and leaves an existing
// target as it was. Used by Document::save().
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "qbhost/pd/result.h"

namespace qbhost::pd {

// write receives the open temporary file and answers an error text, or "" on success.
Status replaceFile(const std::string& path, const std::function<std::string(FILE*)>& write);

}  // namespace qbhost::pd
