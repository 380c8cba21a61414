#include "file_replace.h"

#include "win/file_replace.h"

namespace qbhost::pd {

Status replaceFile(const std::string& path, const std::function<std::string(int)>& write) {
    const win::files::ReplaceRules rules{
        .rule = win::files::FileRule::NewFile, .durable = true, .refuseLockedTarget = true};
    if (std::string failure = win::files::ReplaceFile(path, rules, write); !failure.empty()) {
        return Error{ErrorKind::WriteFailed, "cannot save " + path + ": " + failure};
    }
    return {};
}

}  // namespace qbhost::pd
