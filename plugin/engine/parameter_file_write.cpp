/*
 * Replaces a parameter file's bytes under the user's-file rules with a durable write, true only
 * when the replace succeeded.
 */
#include "engine/parameter_file_write.h"

#include "win/file_replace.h"

bool WriteParameterFileBytes(const std::string& path, const std::string& content) {
    const win::files::ReplaceRules rules{.rule = win::files::FileRule::UsersFile, .durable = true};
    return win::files::ReplaceFile(path, rules,
                                   [&](int fd) { return win::files::WriteAllBytes(fd, content); })
        .replaced;
}
