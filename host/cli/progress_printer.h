// Shows the progress of a run on stderr: what the processing status window (dialog 107) says,
// the file being processed and the page range being extracted ("progress: FILE pages A to B")
// and its note line ("progress: NOTE"), each time it changes. The range 0 to 0, which a run
// shows before its first range, is no progress and is not printed; a note that the window
// empties for each range and then shows again is the same note and is printed once. The window
// is read after every pump of the thread's messages (the run pumps after every change, and
// what a pump shows is what the window shows) and on every pass of the event loop outside them.
// Used by qbviewer's main program around Process; relies on the framework's automation reads.
#pragma once

#include <QMetaObject>
#include <cstdio>
#include <string>

#include "win/windows_types.h"

namespace qbviewer::cli {

inline constexpr unsigned kStatusTemplate = 107;
inline constexpr int kStatusFile = 1022;
inline constexpr int kStatusFirstPage = 1020;
inline constexpr int kStatusLastPage = 1021;
inline constexpr int kStatusNote = 1051;

class ProgressPrinter {
  public:
    explicit ProgressPrinter(std::FILE* out = stderr);
    // Polls after every message pump and on every pass of the event loop from now until
    // Stop(); needs the application.
    void Start();
    void Stop();
    // Reads the status window now and prints what changed.
    void Poll();

  private:
    void Print(const std::string& line);
    HWND StatusWindow();

    std::FILE* out_;
    QMetaObject::Connection awake_;
    QMetaObject::Connection aboutToBlock_;
    HWND status_ = nullptr;
    unsigned long long polledLatest_ = 0;  // of all windows' texts when last polled
    unsigned long long polledRevision_ = 0;  // of status_'s texts when last read
    std::string lastRange_;
    std::string lastNote_;
};

}  // namespace qbviewer::cli
