// The look that --process takes at a parameter file before it starts anything: a file in which
// no line is a setting (binary data, UTF-16 text, noise) would load nothing through "&Load Setup"
// and run on the last saved settings, so it is refused with the reason. Lines are read as the
// plug-in's reader reads them (at most 16383 bytes, split at ";", CR and LF; the first token is
// the key), against the keys of the parameter file as the README's table documents them.
//
// Used by the command line's parse (command_line.cpp); relies on nothing but the C library.
#pragma once

#include <string>

namespace qbviewer::cli {

// "" when some line of the file at `path` is a setting (or the AUTOMATION line), else why the
// file sets nothing; the file is known to be a regular file that can be read.
std::string WhyNoSetting(const std::string& path);

}  // namespace qbviewer::cli
