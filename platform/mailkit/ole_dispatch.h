// The framework's automation client: COleDispatchDriver holds one dispatch object, creates it
// by ProgID and calls its members by DISPID; COleDispatchException is what a refused call
// throws. The plug-in's Outlook sender uses both; the framework's safety net shows the
// exception's text. Relies on com_dispatch.h.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "mailkit/com_dispatch.h"

// Thrown by COleDispatchDriver when a call fails: the object's own description and source when
// it raised an automation exception, else a text naming the failure code. what() is the
// description. Default visibility, so that it is caught across libraries.
class __attribute__((visibility("default"))) COleDispatchException : public std::runtime_error {
  public:
    COleDispatchException(std::string description, std::string source, SCODE error);
    ~COleDispatchException() override;

    std::string m_strDescription;
    std::string m_strSource;
    SCODE m_scError;
};

class COleDispatchDriver {
  public:
    COleDispatchDriver() = default;
    // Takes over one reference to the object (released at the end when autoRelease is set).
    explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE);
    ~COleDispatchDriver();
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

    // Creates the object of the ProgID; FALSE when it cannot be created.
    BOOL CreateDispatch(const char* progId);
    void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
    IDispatch* DetachDispatch();
    void ReleaseDispatch();

    // Calls the member with the arguments in call order and returns its result. Throws
    // COleDispatchException when the call fails or no object is held.
    VARIANT InvokeHelper(DISPID member, WORD flags, std::initializer_list<VARIANT> args = {});
    void SetProperty(DISPID member, const VARIANT& value);
    VARIANT GetProperty(DISPID member);

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
