// Files that a process ended by a signal must not leave behind: the temporary file of a save in
// progress, the lock file beside an output. A `RecordedFile` names one such file for as long as
// it lives. `RemoveFilesOnSignals` makes SIGTERM, SIGINT and SIGHUP remove every recorded file
// and then end the process by the same signal, so that its status is the usual one; a signal
// that the process was started ignoring stays ignored. `RemoveRecordedFiles` is for other
// fatal-signal handlers (the crash handler). The handler uses async-signal-safe calls only.
//
// Steps that must not be cut apart (a file's creation and its record, a saved output and its
// report lines) run under `EndingSignalsHeld`: an ending signal that arrives meanwhile, on any
// thread, is acted on when the last hold ends. Once a signal is being acted on, a new hold
// waits for the process to end, so that no thread makes a file the handler no longer sees.
// `EndingSignalsHeldFromRename` starts its hold only where a file appears, at the rename of a
// replacement onto its path (win/file_replace.h), so that the waits and the writing before it
// stay open to a signal. A wait inside a hold ends early when `EndingSignalWaits`.
// Used by the file replacing (win/file_replace.h), the output lock (win/path_lock.h) and the
// plug-in's page extraction and file waits; installed by qbviewer's main program.
#pragma once

#include <string>

namespace win::interrupted {

class RecordedFile {
  public:
    RecordedFile() = default;
    explicit RecordedFile(const std::string& path) { Record(path); }
    ~RecordedFile() { Forget(); }
    RecordedFile(const RecordedFile&) = delete;
    RecordedFile& operator=(const RecordedFile&) = delete;

    // Records the path (replacing an earlier one of this object). A path that does not fit,
    // or a full record, is not recorded: the file then stays after a signal, as it would
    // without this record.
    void Record(const std::string& path);
    // The file is finished (renamed, removed): a signal no longer removes it.
    void Forget();

  private:
    int slot_ = -1;
};

class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// Holds ending signals from the moment a replacement is renamed onto `path` (on any thread)
// until the object ends or is released; before that rename nothing is held.
class EndingSignalsHeldFromRename {
  public:
    explicit EndingSignalsHeldFromRename(std::string path);
    ~EndingSignalsHeldFromRename() { Release(); }
    EndingSignalsHeldFromRename(const EndingSignalsHeldFromRename&) = delete;
    EndingSignalsHeldFromRename& operator=(const EndingSignalsHeldFromRename&) = delete;

    // Ends the hold now (a signal that waited for it is acted on) and no later rename starts it.
    void Release();

  private:
    friend void FileRenamedInto(const std::string& path);
    std::string path_;
    bool watching_ = true;
    bool holding_ = false;
};

// Starts the holds that wait for a rename onto `path`. Called by the file replacing right after
// the rename, inside a hold of its own, so that no signal falls between the two.
void FileRenamedInto(const std::string& path);

// True while an ending signal that arrived during a hold waits for the holds to end.
bool EndingSignalWaits();

void RemoveFilesOnSignals();

// Unlinks every recorded file; async-signal-safe.
void RemoveRecordedFiles();

}  // namespace win::interrupted
