// The plug-in in the host's user interface: the init procedure puts three menu items and a tool
// button into the host and subscribes to two host notifications; the unload procedure closes
// the main dialog. Also the about and help notes those items show, and the notification handlers
// that set the flags the engine's waits read.
//
// The host calls InitPlugin and UnloadPlugin through the callbacks of the handshake
// (host_binding.cpp); the menu items, the tool button and the notifications call the rest.
// Relies on the AcroView table (acro/host_calls.h) and the run state's host flags.
#pragma once

#include "acro/as_types.h"

// The init callback: menu items, tool button, notifications. Answers 1.
ASBool InitPlugin();

// The unload callback: closes the main dialog, except during a run (run_guard.h), whose dialog
// is on the stack and stays. Answers 1.
ASBool UnloadPlugin();

// "Quirebreak v4.02" and the line naming who wrote it, in a host alert.
void ShowAboutNote(void* clientData);
// "Quirebreak help." in a host alert.
void ShowHelpNote(void* clientData);

// A document was opened in a view: dispatches the pending window messages, sets g_docOpened,
// dispatches again.
void OnDocOpenedNotify(AVDoc doc, ASErrorCode error, void* clientData);
// The host finished saving a document: sets g_fileReady, which ends a wait for a file.
void OnFileReadyNotify(PDDoc doc, ASErrorCode error, void* clientData);
