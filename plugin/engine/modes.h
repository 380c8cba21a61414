// The page-extract modes and the filename modes of a run, in the order and with the texts of
// the main dialog's combo boxes. Both are chosen and stored by their display text.
#pragma once

#include <array>

class CMainDlg;

enum PageExtractMode {
    e_from_to_next = 0,
    e_from_to_nextu = 1,
    e_from_to_next_position = 2,
    e_from_to_nextu_position = 3,
    e_from_to_until = 4,
    e_from_to_until_position = 5,
    e_matched_page_only = 6,
    e_bookmarks = 7,
    e_bookmarks_root = 8,
    e_bookmarks_level2 = 9,
};

inline constexpr std::array<const char*, 10> kPageExtractModeNames = {
    "From match to next match",
    "From match to next unique match",
    "From match to next match using position h,v",
    "From match to next unique match using position h,v",
    "From match to until match",
    "From match to until match using position h,v",
    "Matched page only",
    "Bookmarks",
    "Bookmarks Root Level",
    "Bookmarks Level 2",
};

enum FilenameMode {
    e_name_next_word = 0,
    e_name_page_start = 1,
    e_name_page_range = 2,
    e_name_hv_match = 3,
    e_name_sequence = 4,
    e_name_after_text = 5,
    e_name_rest_of_line = 6,
    e_name_rest_of_line_next_page = 7,
    e_name_bookmark = 8,
};

inline constexpr std::array<const char*, 9> kFilenameModeNames = {
    "Next word as filename",
    "Page start as filename",
    "Page start-end as filename",
    "h,v match as filename",
    "Sequential Number",
    "USE 'use as filename name after text'",
    "USE 'use as filename name after text' - take rest of line",
    "USE 'use as filename name after text' - take rest of line + 1st line next page",
    "Use bookmark as filename",
};

// The page-extract mode named by the dialog's PAGEEXTRACT text (exact, case-sensitive), or
// e_from_to_next when the text names none.
int GetAquireType(const CMainDlg& dlg);
