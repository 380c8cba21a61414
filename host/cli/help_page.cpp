/*
 * Reads the help page whole from its built-in Qt resource; empty when it cannot be opened.
 */
#include "cli/help_page.h"

#include <QFile>

namespace qbviewer::cli {

std::string HelpPageHtml() {
    QFile page(QStringLiteral(":/quirebreak/help.html"));
    if (!page.open(QIODevice::ReadOnly)) return {};
    return page.readAll().toStdString();
}

}  // namespace qbviewer::cli
