/*
 * Keeps all prompt state in one function-local State: a first-in-first-out queue of answers, one
 * presenter slot per PromptKind indexed by the enum's value, the record of prompts and the quiet
 * flag. Prompt takes the first available source and records every prompt, whatever answered it.
 */
#include "win/ui_automation.h"

#include <array>
#include <cstdio>
#include <deque>

namespace win::automation {
namespace {

struct State {
    std::deque<PromptAnswer> queued;
    std::array<Presenter, 4> presenters;
    std::vector<RecordedPrompt> recorded;
    bool quiet = false;
};

State& state() {
    static State s;
    return s;
}

const char* KindName(PromptKind kind) {
    switch (kind) {
        case PromptKind::MessageBox: return "message";
        case PromptKind::HostAlert: return "alert";
        case PromptKind::FileDialog: return "file dialog";
        case PromptKind::FolderBrowser: return "folder browser";
    }
    return "prompt";
}

}  // namespace

PromptAnswer Prompt(const PromptRequest& request) {
    State& s = state();
    PromptAnswer answer;
    if (!s.queued.empty()) {
        answer = s.queued.front();
        s.queued.pop_front();
    } else if (const Presenter& present = s.presenters[static_cast<int>(request.kind)]) {
        answer = present(request);
    } else {
        // Only default answers are printed, as "[message] Title: text", with the caption and ": "
        // left out when the caption is empty; the text answer stays empty.
        answer.answer = request.defaultAnswer;
        if (!s.quiet) {
            std::fprintf(stderr, "[%s] %s%s%s\n", KindName(request.kind), request.caption.c_str(),
                         request.caption.empty() ? "" : ": ", request.text.c_str());
        }
    }
    // Queued and presented answers are recorded too, along with any path text.
    s.recorded.push_back({request, answer.answer, answer.text});
    return answer;
}

void QueueAnswer(int answer, std::string text) {
    state().queued.push_back({answer, std::move(text)});
}

void ClearQueuedAnswers() { state().queued.clear(); }

std::size_t QueuedAnswerCount() { return state().queued.size(); }

void SetPresenter(PromptKind kind, Presenter presenter) {
    state().presenters[static_cast<int>(kind)] = std::move(presenter);
}

const std::vector<RecordedPrompt>& RecordedPrompts() { return state().recorded; }

void ClearRecordedPrompts() { state().recorded.clear(); }

void SetQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace win::automation
