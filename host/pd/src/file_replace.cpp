/*
 * Saves path through win::files::ReplaceFile under the new-file, durable, refuse-locked rules and
 * turns its problem text into a Status: success when empty, SavedUnsynced when the target was
 * replaced anyway, otherwise WriteFailed.
 */
#include "file_replace.h"

#include "win/file_replace.h"

namespace qbhost::pd {

Status replaceFile(const std::string& path, const std::function<std::string(int)>& write) {
    const win::files::ReplaceRules rules{
        .rule = win::files::FileRule::NewFile, .durable = true, .refuseLockedTarget = true};
    const win::files::Replacement replacement = win::files::ReplaceFile(path, rules, write);
    if (replacement.problem.empty()) return {};
    // A problem after the target was replaced means the new content is already in place, so it is
    // reported as SavedUnsynced rather than as a failed write.
    if (replacement.replaced)
        return Error{ErrorKind::SavedUnsynced, "saved " + path + ": " + replacement.problem};
    return Error{ErrorKind::WriteFailed, "cannot save " + path + ": " + replacement.problem};
}

}  // namespace qbhost::pd
