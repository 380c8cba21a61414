// COM-style late-bound automation: the types of an automation call (HRESULT, DISPID, VARIANT,
// DISPPARAMS, EXCEPINFO), the IDispatch interface that every automation object offers, the
// per-thread initialisation and object creation by ProgID. The framework's dispatch driver
// (ole_dispatch.h) calls through it; the automation objects of this machine (the
// "Outlook.Application" stand-in) implement it. Text arguments are 8-bit (UTF-8) strings.
#pragma once

#include <string>

#include "win/windows_types.h"

using SCODE = LONG;
using DISPID = LONG;
using VARTYPE = WORD;

inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

// Invoke's kinds of call.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
// The named argument that carries the value of a property put.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_UNKNOWN = -1;

// Variant types in use.
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;

class IDispatch;

// One value of an automation call. It owns what it holds: the text, and one reference to a
// dispatch object, released when the variant is destroyed or reassigned (copying adds one).
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;                  // VT_I4
    SCODE scode = 0;                // VT_ERROR
    std::string bstrVal;            // VT_BSTR
    IDispatch* pdispVal = nullptr;  // VT_DISPATCH

    VARIANT() = default;
    VARIANT(const char* text);  // NOLINT: text arguments are written as literals
    VARIANT(std::string text);  // NOLINT
    VARIANT(LONG value);        // NOLINT
    // An error variant; Missing() is the one that stands for an omitted optional argument.
    static VARIANT Error(SCODE code);
    static VARIANT Missing() { return Error(DISP_E_PARAMNOTFOUND); }
    // Holds a new reference to the object.
    static VARIANT Dispatch(IDispatch* object);

    VARIANT(const VARIANT& other);
    VARIANT(VARIANT&& other) noexcept;
    VARIANT& operator=(VARIANT other) noexcept;
    ~VARIANT();

    // Hands the held object's reference to the caller (nullptr unless VT_DISPATCH); the variant
    // becomes empty.
    IDispatch* DetachDispatch();
};

struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;  // the arguments in reverse order, as COM passes them
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What an automation object reports when Invoke answers DISP_E_EXCEPTION.
struct EXCEPINFO {
    WORD wCode = 0;
    std::string bstrSource;
    std::string bstrDescription;
    SCODE scode = 0;
};

class IDispatch {
  public:
    virtual UINT AddRef() = 0;
    virtual UINT Release() = 0;
    // The identifiers of the named members (case-insensitive); DISP_E_UNKNOWNNAME with
    // DISPID_UNKNOWN for a name the object does not have.
    virtual HRESULT GetIDsOfNames(const char* const* names, UINT count, DISPID* ids) = 0;
    // Calls the member. A call that the object refuses answers DISP_E_EXCEPTION and fills
    // excepInfo (when given) with its source and description.
    virtual HRESULT Invoke(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argError) = 0;

  protected:
    virtual ~IDispatch() = default;
};

// Initialises automation for the calling thread: S_OK the first time, S_FALSE after.
HRESULT CoInitialize(void* reserved);

// Creates the automation object registered under the ProgID and hands out its first reference.
// CO_E_NOTINITIALIZED before CoInitialize on this thread, CO_E_CLASSSTRING for an unknown
// ProgID, or the class's own failure (REGDB_E_CLASSNOTREG when the program behind it is not
// installed).
HRESULT CoCreateDispatch(const char* progId, IDispatch** object);
