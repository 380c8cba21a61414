// Message maps: the table through which a window class routes the commands of its controls to
// its member functions. A class declares DECLARE_MESSAGE_MAP() and defines the table with
// BEGIN_MESSAGE_MAP(Class, Base) ... END_MESSAGE_MAP(); the framework searches the class's table,
// then its base's, and runs the first entry that matches the control's id and notification.
// Used by every window class of the plug-in; dispatched by CWnd::OnCmdMsg.
#pragma once

#include "afx/win_messages.h"

class CWnd;

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND; 0 ends the table
    UINT nCode;     // the notification: BN_CLICKED, CBN_SELCHANGE, EN_CHANGE
    UINT nID;       // the control identifier
    void (*pfn)(CWnd* target);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root of the hierarchy
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                     \
  protected:                                      \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {
#define ON_CONTROL(code, id, memberFxn)                          \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), \
     [](CWnd* target) { static_cast<ThisClass*>(target)->memberFxn(); }},

#define ON_COMMAND(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

#define END_MESSAGE_MAP()                                                                    \
    { 0, 0, 0, nullptr }                                                                     \
    }                                                                                        \
    ;                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, messageEntries}; \
    return &messageMap;                                                                      \
    }
