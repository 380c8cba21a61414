// Saving an output document and waiting for its file: before a save the target must accept
// writing, after it the file must open for reading. The waits poll every 50 ms, show why they
// wait in the processing status window and keep the windows responsive.
//
// A wait whose cause cannot clear by waiting (the folder does not exist, access is denied) ends
// at once, and any wait ends after a bounded time (30 s, or QB_FILE_WAIT_SECONDS); a write wait
// that ends so makes the save fail with a host error, so that nothing spins forever. A wait
// also ends when an ending signal waits for a hold around it (win/interrupted_files.h).
// The members of CMainDlg (SavePDDoc, WaitForFileRead, WaitForFileWrite) are defined here.
//
// Appending to an output reads the file, adds the range and replaces it: another process
// appending to the same file meanwhile would lose its pages, so an appending extraction holds
// the output's lock (win/path_lock.h) from its existence test to the save's rename, waited for
// like a file in use.
#pragma once

namespace win {
class PathLock;
}

// True when the file opens for reading ("rb"); a folder is no file.
bool FileExists(const char* path);

// Waits, as the write wait does (its note, its limit), until `lock` holds the lock of the
// output path. When the wait ends without it, alerts and raises the host error as a failed
// save does. Where no lock file can be made the lock is not held and the call returns.
void LockOutputForAppending(const char* path, win::PathLock& lock);

// The longest a wait polls a cause that could clear, in milliseconds.
int FileWaitLimitMilliseconds();
