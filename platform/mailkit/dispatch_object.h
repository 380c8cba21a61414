// DispatchObject: the common part of the automation objects this library implements. It counts
// references, finds member identifiers by name in a fixed member table, checks the shape of
// each Invoke (known member, named argument of a property put) and hands the arguments over in
// call order. A member that refuses a call throws AutomationError; Invoke turns that into
// DISP_E_EXCEPTION with the object's source and the error's text.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "mailkit/com_dispatch.h"

namespace qb::com {

class AutomationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DispatchObject : public IDispatch {
  public:
    struct Member {
        const char* name;
        DISPID id;
    };

    UINT AddRef() override;
    UINT Release() override;
    HRESULT GetIDsOfNames(const char* const* names, UINT count, DISPID* ids) override;
    HRESULT Invoke(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError) override;

  protected:
    // Starts with one reference, the creator's.
    DispatchObject(std::string source, std::vector<Member> members);
    ~DispatchObject() override = default;

    // One call of a member from the table, arguments in call order (the value of a property put
    // is the one argument). Answers an HRESULT for a call of the wrong shape; throws
    // AutomationError for a call it refuses.
    virtual HRESULT InvokeMember(DISPID member, WORD flags, const std::vector<VARIANT>& args,
                                 VARIANT& result) = 0;

  private:
    UINT references_ = 1;
    std::string source_;
    std::vector<Member> members_;
};

}  // namespace qb::com
