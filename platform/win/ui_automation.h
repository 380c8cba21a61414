// The one queue through which every question the system asks a person is answered when no
// person is there: message boxes (plain and the dialog framework's), host alerts and, later,
// file dialogs and the folder browser.
//
// A prompt is answered, in this order, by the next queued answer, by the presenter installed for
// its kind (a real window: the dialog framework and the viewer install theirs when a screen is
// there), or by its default answer after printing it on stderr. Every prompt is recorded with the
// answer it got, so tests and the command line can read what was asked.
//
// One thread: the UI thread of the process. Shared by the plug-in and the host (this library is
// loaded once per process).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/windows_types.h"

namespace win::automation {

enum class PromptKind { MessageBox, HostAlert, FileDialog, FolderBrowser };

struct PromptRequest {
    PromptKind kind = PromptKind::MessageBox;
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT style = 0;          // MB_* flags for message boxes, the host's alert kind for alerts
    int defaultAnswer = 0;   // taken when nobody answers
};

struct RecordedPrompt {
    PromptRequest request;
    int answer = 0;
    std::string textAnswer;  // the chosen path of a file dialog or folder browser
};

// The answer and, for file dialogs and the folder browser, the chosen path.
struct PromptAnswer {
    int answer = 0;
    std::string text;
};

using Presenter = std::function<PromptAnswer(const PromptRequest&)>;

// Asks the question by the rules above and returns its answer.
PromptAnswer Prompt(const PromptRequest& request);

void QueueAnswer(int answer, std::string text = {});
void ClearQueuedAnswers();
std::size_t QueuedAnswerCount();

// Installs (or, with an empty function, removes) the real window for one kind of prompt.
void SetPresenter(PromptKind kind, Presenter presenter);

const std::vector<RecordedPrompt>& RecordedPrompts();
void ClearRecordedPrompts();

// When set, prompts answered by default are not printed (tests that expect many prompts).
void SetQuiet(bool quiet);

}  // namespace win::automation
