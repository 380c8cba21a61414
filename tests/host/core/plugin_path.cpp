/*
 * Joins the test plug-in folder and a module file name with a slash into the path the tests load.
 */
#include "plugin_path.h"

namespace qbtest {
std::string PluginPath(const std::string& module) { return std::string(QB_TEST_PLUGIN_DIR) + "/" + module; }
}  // namespace qbtest
