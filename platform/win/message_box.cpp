/*
 * Turns a message box into a prompt request for the automation layer, carrying the style's default
 * answer, and returns the answer the layer reports.
 */
#include "win/message_box.h"

#include "win/ui_automation.h"

int DefaultMessageBoxAnswer(UINT type) {
    // MB_YESNOCANCEL | MB_DEFBUTTON2 gives IDNO; MB_OK and any unlisted type give IDOK.
    const bool second = (type & MB_DEFBUTTON2) != 0;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_YESNO:
        case MB_YESNOCANCEL: return second ? IDNO : IDYES;
        default: return IDOK;
    }
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    win::automation::PromptRequest request;
    request.kind = win::automation::PromptKind::MessageBox;
    request.owner = owner;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    request.style = type;
    request.defaultAnswer = DefaultMessageBoxAnswer(type);
    return win::automation::Prompt(request).answer;
}
