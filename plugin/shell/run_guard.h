// Whether a run of the split is in progress. A run dispatches the thread's window messages
// between its steps, so the host's menu item and tool button, ExRun and the host's unload can
// reach the shell while the run's own main dialog is on the stack. The shell asks here before it
// replaces or deletes the main dialog and leaves it alone during a run.
//
// The main dialog's run code holds a RunGuard for the length of each run; scopes may nest.
// One thread: the UI thread.
#pragma once

// True while at least one RunGuard is alive.
bool RunInProgress();

class RunGuard {
  public:
    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};
