// Where the host's tests find the test plug-in modules built beside them.
#pragma once

#include <string>

namespace qbtest {
std::string PluginPath(const std::string& module);
}  // namespace qbtest
