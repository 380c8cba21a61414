/*
 * Path handles are the addresses of records owned by a map, so a handle counts as live exactly
 * while its record is in the map. Create inserts a record, Release erases it, and Text looks a
 * handle up and raises on a miss. Keep stores texts in a set whose elements never move.
 */
#include "core/file_paths.h"

#include <filesystem>

#include "core/host_errors.h"

namespace qbhost {

ASPathName FilePaths::Create(const std::string& text) {
    if (text.empty()) RaiseHostError("ASFileSysCreatePathName: the path text is empty");
    std::error_code failure;
    std::filesystem::path absolute = std::filesystem::absolute(text, failure);
    auto record = std::make_unique<ASPathNameRec>();
    // When std::filesystem::absolute fails, the text is kept as given rather than raising.
    // Otherwise "a/../b.pdf" becomes the current folder joined with "b.pdf".
    record->path = failure ? text : absolute.lexically_normal().string();
    ASPathName handle = record.get();
    paths_.emplace(handle, std::move(record));
    return handle;
}

void FilePaths::Release(ASPathName path) { paths_.erase(path); }

const std::string& FilePaths::Text(ASPathName path, const char* use) const {
    auto found = paths_.find(path);
    if (found == paths_.end()) {
        RaiseHostError(std::string(use) +
                       (path == nullptr ? ": no path given" : ": the path object was released"));
    }
    return found->second->path;
}

// A duplicate text is not inserted again, so the same text always yields the same pointer. Set
// nodes never move, so every pointer stays valid.
const char* FilePaths::Keep(const std::string& text) { return kept_.insert(text).first->c_str(); }

}  // namespace qbhost
