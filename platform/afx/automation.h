// The automation interface of the dialog framework, used by tests and the command line to run
// the plug-in's windows without a person: list the top-level windows, find one by caption or
// template, read and set a control's text or check, select a combo item, press a button, send
// a key, queue answers for the next message boxes, file dialogs and folder browser (through the
// one prompt queue, win/ui_automation.h), queue actions to run on the next modal window once it
// is up, grab a window to a PNG file, and have windows of the offscreen platform painted.
//
// Changing a control here acts as the user would: setting an edit's text sends EN_CHANGE,
// selecting a combo item CBN_SELCHANGE, setting a check box or pressing a button clicks it
// (BN_CLICKED). A hidden or disabled control refuses, as it would refuse a person.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "afx/win_messages.h"

namespace afx::automation {

// The visible top-level windows of the framework (dialogs, message boxes, file dialogs, the
// folder browser), oldest first.
std::vector<HWND> TopLevelWindows();
HWND FindWindowByCaption(const std::string& caption);
HWND FindWindowByTemplate(UINT templateId);
// True while window is one that FindWindowByTemplate(templateId) could answer: a visible
// framework window made from that template that still exists.
bool IsWindowOfTemplate(HWND window, UINT templateId);
std::string WindowCaption(HWND window);
// A value that changes whenever the framework changes the text of the window or of one of its
// controls, never the same for two windows' changes; 0 for no framework window. Lets a reader
// that polls a window skip reading texts that cannot have changed.
unsigned long long TextRevision(HWND window);
// The revision of the latest text change of any framework window (0 before the first): a
// reader that polls often can skip looking for its window while no text changed anywhere.
unsigned long long LatestTextRevision();

// The text of control id in window (a message box's text is control 0xFFFF), or nullopt when
// there is no such control.
std::optional<std::string> GetControlText(HWND window, int controlId);
bool SetControlText(HWND window, int controlId, const std::string& text);
std::optional<int> GetCheck(HWND window, int controlId);
bool SetCheck(HWND window, int controlId, bool checked);
// Selects the combo box item whose text equals itemText.
bool SelectComboItem(HWND window, int controlId, const std::string& itemText);
bool PressButton(HWND window, int controlId);
bool IsControlEnabled(HWND window, int controlId);
bool IsControlVisible(HWND window, int controlId);
// The id of the control that has the window's keyboard focus, or nullopt.
std::optional<int> FocusedControl(HWND window);
// Sends a key press and release (VK_RETURN, VK_ESCAPE, VK_F1, ...) to the window's focused
// control, through the window's message filtering.
bool SendKey(HWND window, WPARAM virtualKey);

// Runs action on the next modal window (dialog, message box, file dialog, folder browser) once
// its loop has started. Actions are taken in order, one per modal window.
void QueueWindowAction(std::function<void(HWND window)> action);
void ClearWindowActions();
std::size_t QueuedWindowActionCount();

// Answers through the prompt queue. An empty path cancels the dialog.
void QueueMessageBoxAnswer(int answer);
void QueueFileDialogAnswer(const std::string& path);
void QueueFolderBrowserAnswer(const std::string& path);

// Renders the window as it looks now into a PNG file; false when it cannot be written.
bool GrabWindowToPng(HWND window, const std::string& path);

// Windows of the offscreen platform are not painted, since nobody sees them (a grab paints
// them when it is taken). With this on, windows shown from now on are painted as on a screen,
// so that a test can watch when they are drawn.
void PaintOffscreenWindows(bool on);

}  // namespace afx::automation
