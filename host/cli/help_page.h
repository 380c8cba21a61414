// The plug-in's help page: the HTML page that registration installs as the help file and that the
// main dialog's Help button and F1 open. It tells a user what every page-extract mode, filename
// mode and naming token does and links to the README's section on the parameter file.
// Used by registration.cpp; relies on nothing but the README's place in the source tree, which
// the build passes in.
#pragma once

#include <string>

namespace qbviewer::cli {

// The address of the README's parameter-file section ("file://.../README.md#the-parameter-file").
std::string ParameterFileHelpUrl();

// The whole page, UTF-8.
std::string HelpPageHtml();

}  // namespace qbviewer::cli
