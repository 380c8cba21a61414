/*
 * Provides the reference count, name lookup and call-shape checks shared by automation objects
 * built on DispatchObject, leaving only InvokeMember to the concrete class.
 */
#include "mailkit/dispatch_object.h"

#include <strings.h>

#include <algorithm>

namespace qb::com {

DispatchObject::DispatchObject(std::string source, std::vector<Member> members)
    : source_(std::move(source)), members_(std::move(members)) {}

UINT DispatchObject::AddRef() { return ++references_; }

UINT DispatchObject::Release() {
    UINT left = --references_;
    // left is saved before the delete because no member may be read once the object is gone.
    if (left == 0) delete this;
    return left;
}

HRESULT DispatchObject::GetIDsOfNames(const char* const* names, UINT count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT answer = S_OK;
    for (UINT i = 0; i < count; ++i) {
        auto found = std::find_if(members_.begin(), members_.end(), [&](const Member& member) {
            return names[i] && strcasecmp(names[i], member.name) == 0;
        });
        // Every id is written even after a miss. Names {known, unknown} give {its id,
        // DISPID_UNKNOWN} and the answer DISP_E_UNKNOWNNAME.
        ids[i] = found == members_.end() ? DISPID_UNKNOWN : found->id;
        if (found == members_.end()) answer = DISP_E_UNKNOWNNAME;
    }
    return answer;
}

HRESULT DispatchObject::Invoke(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excepInfo, UINT*) {
    if (std::none_of(members_.begin(), members_.end(),
                     [member](const Member& m) { return m.id == member; })) {
        return DISP_E_MEMBERNOTFOUND;
    }
    DISPPARAMS none;
    // A call without params is treated as one with no arguments.
    if (!params) params = &none;
    if (params->cArgs > 0 && !params->rgvarg) return E_POINTER;
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    if (put) {
        // A put must carry exactly its value, named DISPID_PROPERTYPUT; any other shape answers
        // DISP_E_PARAMNOTFOUND.
        if (params->cArgs != 1 || params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_PARAMNOTFOUND;
        }
    } else if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    std::vector<VARIANT> args(params->rgvarg, params->rgvarg + params->cArgs);
    // COM passes arguments last first, so rgvarg {c, b, a} becomes args {a, b, c}.
    std::reverse(args.begin(), args.end());
    VARIANT value;
    try {
        HRESULT answer = InvokeMember(member, flags, args, value);
        // result is written only on success, so a failed call leaves the caller's variant as it
        // was.
        if (SUCCEEDED(answer) && result) *result = std::move(value);
        return answer;
    } catch (const AutomationError& error) {
        if (excepInfo) {
            *excepInfo = EXCEPINFO();
            excepInfo->bstrSource = source_;
            excepInfo->bstrDescription = error.what();
            // The object's refusal is reported through EXCEPINFO, which is cleared first so
            // nothing from an earlier call remains.
            excepInfo->scode = E_FAIL;
        }
        return DISP_E_EXCEPTION;
    }
}

}  // namespace qb::com
