// The e-mail log and the test message's error file. The log (EMAILLOGFILE, relative names from
// the current directory) gets one message line per message SendMail sends, and before it an
// error line when an SMTP send failed; the file is opened for appending for every line and
// closed at once. A log or error file that cannot be opened is skipped without a word.
// Used by SendMail and OnSendTest.
#pragma once

#include <ctime>
#include <string>

#include "afx/cstring.h"

// "error: <text>\r\n".
void AppendEmailLogError(const char* logFile, const char* errorText);

// "<time stamp><To><status> <attachment>\r\n", with the minimum widths 20, 100 and 80. The To
// address may come from page text: its control characters are written escaped, so one message
// is always one line.
void AppendEmailLogMessage(const char* logFile, std::time_t sentAt, const char* to,
                           const char* status, const char* attachment);

// "YYYY-MM-DD hh:mm:ss" in local time; "0000-00-00 -1:-1:-1" when it cannot be worked out.
std::string EmailLogTimeStamp(std::time_t when);

// The test message's error file in the user's temporary folder.
CString MailErrorFilePath();

// Creates or empties the file and writes "<text>\r\n"; false when it cannot be opened.
bool WriteMailErrorFile(const char* path, const char* errorText);
