// Output naming: how a range's name text becomes the path of its PDF file (output folder,
// prefix and postfix with their tokens, the filename mode's middle part, ".pdf").
// CMainDlg::AquireFilename is the entry; the helpers below are shared with the reports and the
// region text.
#pragma once

#include <string>

#include "afx/cstring.h"

// The filename mode (FilenameMode) that a mode text names, by exact comparison; the empty text
// names mode 0. -1 for a text that names no mode.
int FilenameModeOf(const char* text);

// The source title of a source path: the last ".pdf" (any case) that does not begin the text
// removed with all after it, then only what follows the last "\" or "/". `hadSeparator` tells
// whether a separator was found.
std::string SourceTitle(const CString& filename, bool* hadSeparator = nullptr);

// The name text as a file name may hold it: printable ASCII and every byte from 0x80 up, less
// the characters < > : " / \ | ? * and the control and format characters of Unicode.
std::string FilterNameText(std::string_view text);

// The folder that "[EXTRACTTEXTDIR]" named in the last call of AquireFilename (OUTPUTDIR, a
// separator and the name text), when the file of that path lies in it; else empty. The page
// extraction makes it when it saves the file of that path, so that a path formed only for its
// effects makes no folder, and no folder is made that its file does not go into.
std::string TokenFolderOfLastPath();

// Why the last call of AquireFilename gave an empty path (a mode text that names no mode,
// folders too long for a path of 1023 bytes, or a name that shortening made the same as the
// name of an earlier output of the run whose unshortened name differs).
std::string NamingProblemOfLastPath();

// The page extraction records every output file that it saved, so that no later name of the run
// is shortened into its path unless it is the same name; a run starts with none.
void RecordSavedOutput(const std::string& path);
void ForgetSavedOutputs();
