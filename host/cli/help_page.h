// The plug-in's help page: the HTML page that registration installs as the help file and that the
// main dialog's Help button and F1 open. It tells a user what every page-extract mode, filename
// mode and naming token does, and holds the parameter file's keys and rules, so that it needs
// nothing beside it. The page is help/quirebreak_help.html, built into the program as a Qt
// resource. Used by registration.cpp.
#pragma once

#include <string>

namespace qbviewer::cli {

// The whole page, UTF-8; empty only when the build lacks the resource.
std::string HelpPageHtml();

}  // namespace qbviewer::cli
