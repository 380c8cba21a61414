/*
 * Implements the automation client declared in ole_dispatch.h. COleDispatchDriver keeps one
 * IDispatch pointer and a flag that says whether it owns a reference. InvokeHelper turns a
 * call-order argument list into a DISPPARAMS block for IDispatch::Invoke. Failures become
 * COleDispatchException: the object's own EXCEPINFO text when Invoke reports DISP_E_EXCEPTION,
 * otherwise a text that FailureText builds from the HRESULT. SetProperty and GetProperty go
 * through InvokeHelper, so they share its null check and error mapping.
 */
#include "mailkit/ole_dispatch.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win/hex_digits.h"

namespace {

// Maps the HRESULTs the driver commonly meets to a short phrase; any other code gets "the call
// failed".
std::string FailureText(HRESULT code) {
    const char* meaning = "the call failed";
    switch (code) {
        case DISP_E_MEMBERNOTFOUND:
            meaning = "member not found";
            break;
        case DISP_E_PARAMNOTFOUND:
            meaning = "parameter not found";
            break;
        case DISP_E_TYPEMISMATCH:
            meaning = "type mismatch";
            break;
        case DISP_E_NONAMEDARGS:
            meaning = "named arguments not supported";
            break;
        case DISP_E_BADPARAMCOUNT:
            meaning = "wrong number of arguments";
            break;
        case E_POINTER:
            meaning = "no automation object";
            break;
        default:
            break;
    }
    // The cast lets a negative HRESULT print as its unsigned bit pattern, padded to eight hex
    // digits.
    return std::string("Automation call failed: ") + meaning + " (0x" +
           win::hex::OfNumber(static_cast<std::uint32_t>(code), 8) + ")";
}

}  // namespace

// what() and m_strDescription hold the same text. The base is built from a copy before the member
// takes the moved string, and this works because base classes are always initialized before
// members.
COleDispatchException::COleDispatchException(std::string description, std::string source,
                                             SCODE error)
    : std::runtime_error(description),
      m_strDescription(std::move(description)),
      m_strSource(std::move(source)),
      m_scError(error) {}

COleDispatchException::~COleDispatchException() = default;

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

BOOL COleDispatchDriver::CreateDispatch(const char* progId) {
    IDispatch* created = nullptr;
    // A failed creation and a success that returns no object both return FALSE and leave the
    // object currently held untouched.
    if (FAILED(CoCreateDispatch(progId, &created)) || !created) return FALSE;
    AttachDispatch(created, TRUE);
    return TRUE;
}

void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease) {
    // Drops the previously held object first, releasing it only if its own autoRelease flag was
    // set, so reattaching does not leak a reference.
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

// Hands the pointer and its reference to the caller without releasing it; afterwards
// ReleaseDispatch and the destructor do nothing.
IDispatch* COleDispatchDriver::DetachDispatch() { return std::exchange(m_lpDispatch, nullptr); }

void COleDispatchDriver::ReleaseDispatch() {
    // Clearing the member before Release means a second call, or the destructor after it, cannot
    // release twice.
    IDispatch* held = std::exchange(m_lpDispatch, nullptr);
    if (held && m_bAutoRelease) held->Release();
}

VARIANT COleDispatchDriver::InvokeHelper(DISPID member, WORD flags,
                                         std::initializer_list<VARIANT> args) {
    if (!m_lpDispatch) throw COleDispatchException(FailureText(E_POINTER), "", E_POINTER);
    // Invoke expects positional arguments last-first, so the call-order list is copied and
    // reversed: {a, b} becomes rgvarg {b, a}.
    std::vector<VARIANT> reversed(args.begin(), args.end());
    std::reverse(reversed.begin(), reversed.end());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    // A property put must label its value with DISPID_PROPERTYPUT. putId lives on this frame, so
    // it stays valid for the whole Invoke call.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    EXCEPINFO exception;
    UINT argError = 0;
    HRESULT answer = m_lpDispatch->Invoke(member, flags, &params, &result, &exception, &argError);
    // The object's EXCEPINFO description and source are passed on. A zero scode falls back to
    // DISP_E_EXCEPTION, so m_scError is never zero here.
    if (answer == DISP_E_EXCEPTION) {
        throw COleDispatchException(exception.bstrDescription, exception.bstrSource,
                                    exception.scode ? exception.scode : answer);
    }
    if (FAILED(answer)) throw COleDispatchException(FailureText(answer), "", answer);
    return result;
}

void COleDispatchDriver::SetProperty(DISPID member, const VARIANT& value) {
    InvokeHelper(member, DISPATCH_PROPERTYPUT, {value});
}

VARIANT COleDispatchDriver::GetProperty(DISPID member) {
    return InvokeHelper(member, DISPATCH_PROPERTYGET);
}
