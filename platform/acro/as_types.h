// The scalar types, fixed-point geometry and opaque handles of the viewer host's plug-in
// interface, as a plug-in sees them. Every handle is a pointer to a record (`PDDoc` is a
// `PDDocRec*`) that only the host defines; a plug-in stores, compares and passes handles back,
// never looks inside.
//
// Included by the host tables (host_tables.h) and by everything on both sides of the boundary.
// Relies on nothing but <cstdint>.
#pragma once

#include <cstdint>

// ---- scalars ---------------------------------------------------------------------------------

using ASInt8 = std::int8_t;
using ASUns8 = std::uint8_t;
using ASInt16 = std::int16_t;
using ASUns16 = std::uint16_t;
using ASInt32 = std::int32_t;
using ASUns32 = std::uint32_t;

// A 16-bit truth value: 0 is false, anything else true.
using ASBool = ASUns16;

// A host error code. Every error the host raises has a non-zero code; 0 means "no error".
using ASErrorCode = ASInt32;

// An interned string (see ASAtomFromString). 0 is no atom.
using ASAtom = ASUns16;
inline constexpr ASAtom ASAtomNull = 0;

// ---- fixed point -----------------------------------------------------------------------------

// Signed 16.16 fixed point: the value times 2^16.
using ASFixed = ASInt32;
inline constexpr ASFixed fixedOne = 0x10000;

// A point in a page's default user space (origin bottom left, v grows upward), in points.
struct ASFixedPoint {
    ASFixed h;
    ASFixed v;
};

// A word's box as four corners: top left, top right, bottom left, bottom right, in the page's
// default user space whatever the page's rotation. For upright text bl is the lowest-leftmost
// corner.
struct ASFixedQuad {
    ASFixedPoint tl;
    ASFixedPoint tr;
    ASFixedPoint bl;
    ASFixedPoint br;
};

struct ASFixedRect {
    ASFixed left;
    ASFixed top;
    ASFixed right;
    ASFixed bottom;
};

// ---- opaque handles --------------------------------------------------------------------------

#define QB_ACRO_HANDLE(name) using name = struct name##Rec*

QB_ACRO_HANDLE(ASExtension);        // a loaded plug-in, as the host knows it
QB_ACRO_HANDLE(ASCallback);         // a plug-in procedure registered with ASCallbackCreate
QB_ACRO_HANDLE(ASFileSys);          // a file system (the host has one: the default)
QB_ACRO_HANDLE(ASPathName);         // a path in a file system; released with ASFileSysReleasePath
QB_ACRO_HANDLE(ASFile);             // the open file behind a document
QB_ACRO_HANDLE(AVDoc);              // a document view
QB_ACRO_HANDLE(AVPageView);         // the page area of a view
QB_ACRO_HANDLE(AVMenubar);          // the host's menu bar
QB_ACRO_HANDLE(AVMenu);             // a menu of the menu bar
QB_ACRO_HANDLE(AVMenuItem);         // an item of a menu
QB_ACRO_HANDLE(AVToolBar);          // the host's tool bar
QB_ACRO_HANDLE(AVToolButton);       // a button of the tool bar
QB_ACRO_HANDLE(AVCursor);           // a mouse cursor
QB_ACRO_HANDLE(PDDoc);              // a PDF document
QB_ACRO_HANDLE(PDPage);             // a page of a document
QB_ACRO_HANDLE(PDWordFinder);       // the word finder of one document
QB_ACRO_HANDLE(PDWord);             // one word, valid only inside the word callback
QB_ACRO_HANDLE(PDBookmark);         // an outline entry (the root included)
QB_ACRO_HANDLE(PDAction);           // the action of an outline entry
QB_ACRO_HANDLE(PDViewDestination);  // a destination: a page and a view of it
QB_ACRO_HANDLE(PDTextSelect);       // a text selection on one page
QB_ACRO_HANDLE(ProgressMonitor);    // progress reporting for long operations (always NULL here)

#undef QB_ACRO_HANDLE

// A tool button's or menu item's image: on this host the module's bitmap handle, passed through.
using AVIcon = void*;

// Flag bits of a menu item.
using AVFlagBits16 = ASUns16;

// ---- values passed to host calls ---------------------------------------------------------------

// PDDocInsertPages: where to insert and how many pages to take.
inline constexpr ASInt32 PDBeforeFirstPage = -1;
inline constexpr ASInt32 PDLastPage = -2;
inline constexpr ASInt32 PDAllPages = -3;

// PDDocInsertPages flags: bring the outline entries of the copied pages along.
using PDInsertFlags = ASUns16;
inline constexpr PDInsertFlags PDInsertBookmarks = 1;

// PDDocSave flags: a full save (the only kind this host performs).
using PDSaveFlags = ASUns16;
inline constexpr PDSaveFlags PDSaveFull = 1;

// One entry of a text selection: the word's offset value on its page, and a length (0 = that
// one word).
struct HiliteEntry {
    ASUns16 offset;
    ASUns16 length;
};

// Host notifications a plug-in can subscribe to (AVAppRegisterNotification).
enum NSelector : ASInt32 {
    AVDocDidOpenNSEL = 1,  // a document was opened in a view; proc type AVDocDidOpenProc
    PDDocDidSaveNSEL = 2,  // the host finished saving a document to its file; PDDocDidSaveProc
};

// ---- plug-in procedures (registered with ASCallbackCreate) ------------------------------------

// Any procedure, as ASCallbackCreate takes it; the host calls it with its real type.
using ASProc = void (*)();

// Called once per word of the page; answer 0 to stop the page. May raise.
using PDWordProc = ASBool (*)(PDWordFinder finder, PDWord word, ASInt32 page, void* clientData);
// A menu item's or tool button's command.
using AVExecuteProc = void (*)(void* clientData);
// Whether a menu item or tool button can be used now (non-zero = enabled).
using AVComputeEnabledProc = ASBool (*)(void* clientData);
using AVDocDidOpenProc = void (*)(AVDoc doc, ASErrorCode error, void* clientData);
using PDDocDidSaveProc = void (*)(PDDoc doc, ASErrorCode error, void* clientData);
// A long operation's cancel test (always NULL here).
using CancelProc = ASBool (*)(void* clientData);
