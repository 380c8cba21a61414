// The user's mail transport: the sendmail program, run as `sendmail -i -t` from an argument
// vector (never a shell) with the whole message on its standard input, so that it takes the
// recipients from the message's headers. The Outlook stand-in sends every mail item this way.
#pragma once

#include <stdexcept>
#include <string>

namespace qb::mail {

// The program the environment variable QB_SENDMAIL names, else /usr/sbin/sendmail.
std::string SendmailProgram();

// True when the path names a regular file this process may execute.
bool IsExecutableProgram(const std::string& path);

class TransportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Hands the message to the program. Throws TransportError saying what failed when it cannot be
// started, does not read the whole message, does not end within 60 seconds (it is then killed)
// or ends with a non-zero status; the text holds the start of what the program wrote.
void SendThroughSendmail(const std::string& program, const std::string& message);

}  // namespace qb::mail
