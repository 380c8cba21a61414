/*
 * Finds the mode by its list index, so the enum values must keep the order of
 * kPageExtractModeNames.
 */
#include "engine/modes.h"

#include <cstring>

#include "dialogs/main_dlg.h"

int GetAquireType(const CMainDlg& dlg) {
    for (std::size_t mode = 0; mode < kPageExtractModeNames.size(); ++mode) {
        if (std::strcmp(dlg.PAGEEXTRACT, kPageExtractModeNames[mode]) == 0) return static_cast<int>(mode);
    }
    return e_from_to_next;
}
