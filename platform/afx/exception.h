// CException: the base of the framework's exceptions, thrown by pointer and released with
// Delete() by the handler that catches it (catch (CException* e) { ...; e->Delete(); }).
// CFileException (afx/cfile.h) and the dispatch exceptions of the automation layer derive from
// it. The framework's dispatch catches any exception that leaves a message handler and shows its
// text (afx/safety_net.h).
#pragma once

#include <cstddef>
#include <string>

#include "win/windows_types.h"

class CException {
  public:
    CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    // Copies the exception's text into buffer (at most maxLength - 1 bytes, never splitting a
    // UTF-8 sequence); answers FALSE when there is no text.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) const;
    // The whole text; the base has none.
    virtual std::string ErrorText() const { return {}; }

    // Releases an exception that was thrown by pointer.
    void Delete() { delete this; }

  protected:
    virtual ~CException() = default;
};

// Thrown by a data exchange that refused a control's value after telling the user; UpdateData
// catches it and answers FALSE.
class CUserException : public CException {};

// Copies text into a fixed buffer of size bytes, cut at a UTF-8 character boundary.
void CopyTextToBuffer(const std::string& text, char* buffer, std::size_t size);
