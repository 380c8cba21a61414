/*
 * Implements VARIANT's value semantics, whose one managed resource is the counted reference in
 * pdispVal. Also provides the per-thread gate and the ProgID lookup that create automation objects
 * from the registered class table.
 */
#include "mailkit/com_dispatch.h"

#include <strings.h>

#include <utility>

#include "mailkit/dispatch_classes.h"

VARIANT::VARIANT(const char* text) : vt(VT_BSTR), bstrVal(text ? text : "") {}
VARIANT::VARIANT(std::string text) : vt(VT_BSTR), bstrVal(std::move(text)) {}
VARIANT::VARIANT(LONG value) : vt(VT_I4), lVal(value) {}

VARIANT VARIANT::Error(SCODE code) {
    VARIANT error;
    error.vt = VT_ERROR;
    error.scode = code;
    return error;
}

VARIANT VARIANT::Dispatch(IDispatch* object) {
    VARIANT holder;
    holder.vt = VT_DISPATCH;
    holder.pdispVal = object;
    if (object) object->AddRef();
    return holder;
}

// All fields are copied whatever vt says; only the dispatch pointer needs an extra reference.
VARIANT::VARIANT(const VARIANT& other)
    : vt(other.vt),
      lVal(other.lVal),
      scode(other.scode),
      bstrVal(other.bstrVal),
      pdispVal(other.pdispVal) {
    if (pdispVal) pdispVal->AddRef();
}

VARIANT::VARIANT(VARIANT&& other) noexcept
    : vt(std::exchange(other.vt, VT_EMPTY)),
      lVal(other.lVal),
      scode(other.scode),
      bstrVal(std::move(other.bstrVal)),
      pdispVal(std::exchange(other.pdispVal, nullptr)) {}

// Copy-and-swap: the parameter takes the copy or move, and this variant's old contents, including
// any reference, are released when the parameter is destroyed.
VARIANT& VARIANT::operator=(VARIANT other) noexcept {
    std::swap(vt, other.vt);
    std::swap(lVal, other.lVal);
    std::swap(scode, other.scode);
    std::swap(bstrVal, other.bstrVal);
    std::swap(pdispVal, other.pdispVal);
    return *this;
}

VARIANT::~VARIANT() {
    if (pdispVal) pdispVal->Release();
}

IDispatch* VARIANT::DetachDispatch() {
    IDispatch* object = vt == VT_DISPATCH ? std::exchange(pdispVal, nullptr) : nullptr;
    *this = VARIANT();
    return object;
}

namespace {
thread_local bool t_initialised = false;
}  // namespace

// The old flag value decides the answer, so only the thread's first call sees S_OK.
HRESULT CoInitialize(void*) { return std::exchange(t_initialised, true) ? S_FALSE : S_OK; }

HRESULT CoCreateDispatch(const char* progId, IDispatch** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!t_initialised) return CO_E_NOTINITIALIZED;
    for (const qb::com::DispatchClass& entry : qb::com::RegisteredDispatchClasses()) {
        // A null ProgID never matches and ends in CO_E_CLASSSTRING; otherwise matching ignores
        // case.
        if (progId && strcasecmp(progId, entry.progId) == 0) return entry.create(object);
    }
    return CO_E_CLASSSTRING;
}
