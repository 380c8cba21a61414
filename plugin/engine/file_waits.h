// Saving an output document and waiting for its file: before a save the target must accept
// writing, after it the file must open for reading. The waits poll every 50 ms, show why they
// wait in the processing status window and keep the windows responsive.
//
// A wait whose cause cannot clear by waiting (the folder does not exist, access is denied) ends
// at once, and any wait ends after a bounded time (30 s, or QB_FILE_WAIT_SECONDS); a write wait
// that ends so makes the save fail with a host error, so that nothing spins forever.
// The members of CMainDlg (SavePDDoc, WaitForFileRead, WaitForFileWrite) are defined here.
#pragma once

// True when the file opens for reading ("rb"); a folder is no file.
bool FileExists(const char* path);

// The longest a wait polls a cause that could clear, in milliseconds.
int FileWaitLimitMilliseconds();
