// The host's function tables, filled with the host's entries: the core table handed over at
// set-up and the named tables ASExtensionMgrGetHFT answers. Each table is one static instance.
#pragma once

#include <string>

#include "acro/host_tables.h"

namespace qbhost {

const CoreHFT& CoreTable();
const AcroSupportHFT& AcroSupportTable();
const PDModelHFT& PDModelTable();
const AcroViewHFT& AcroViewTable();
// Any of the fourteen tables by name; NULL for another name.
HFT NamedTable(const std::string& name);

}  // namespace qbhost
