// The plug-in's version text, shown by the about note, the main dialog's caption, the reports
// and the word-positions file.
#pragma once

inline constexpr const char* kQuirebreakVersion = "v4.02";
