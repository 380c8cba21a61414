// The SMTP password as a parameter file holds it: protected for the current user with the
// platform's data protection and written as hexadecimal text, two digits a byte. A file written
// before passwords were protected holds it in clear; such a value is read as it stands.
#pragma once

#include <optional>
#include <string>

#include "afx/cstring.h"

// The hexadecimal text of the protected password; nullopt when it cannot be protected (no key
// for this user can be read or made). An empty password gives an empty text.
std::optional<std::string> ProtectPasswordAsHex(const CString& password);

enum class StoredPasswordKind {
    Empty,       // no password
    Protected,   // a protected password of this user, now in `password`
    ClearText,   // a password of an old file, taken unchanged
    Unreadable,  // a protected password that does not decrypt for this user
};

struct StoredPassword {
    StoredPasswordKind kind = StoredPasswordKind::Empty;
    CString password;  // empty unless Protected or ClearText
};

StoredPassword ReadStoredPassword(const CString& value);
