// Test support for the plug-in's e-mail delivery: fresh global stores with the e-mail log and
// the temporary folder in a scratch folder, shell requests recorded instead of carried out,
// the tests' SMTP server (tests/mailkit) with a trusted self-signed certificate, fake sendmail
// programs for the Outlook stand-in, and readers of the log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "smtp_test_server.h"

namespace mailtest {

inline constexpr const char* kUser = "mailer";
inline constexpr const char* kPassword = "s3cret-Pa55";

// A certificate for 127.0.0.1 that the mail client trusts (QB_SMTP_CA_FILE names it) and one it
// does not know; made once per test program.
const Certificate& TrustedCertificate();
const Certificate& UnknownCertificate();

// Every e-mail test starts from the stores' defaults, with EMAILLOGFILE in the scratch folder,
// TMPDIR pointing there, QB_SENDMAIL pointing at nothing and the shell recording.
class MailTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a server ("plain", "starttls" or "tls"; with AUTH when requireLogin) and points
    // EMAILSMTP at it with the given prefix ("", "tls:" or "ssl:"), login and password.
    SmtpTestServer& StartServer(const std::string& mode, bool requireLogin,
                                const std::string& prefix, const Certificate* cert = nullptr);
    // Writes a file of these bytes into the scratch folder and answers its path.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    // A sendmail that records its arguments (one a line) and its input in the scratch folder,
    // then exits with the status; QB_SENDMAIL names it.
    void UseFakeSendmail(int status);
    std::string SendmailArguments() const;
    std::string SendmailInput() const;

    // The e-mail log's bytes ("" when there is none) and its lines split at LF.
    std::string LogBytes() const;
    std::vector<std::string> LogLines() const;

    qbtest::ScratchDir scratch_;
    std::string logPath_;

  private:
    std::unique_ptr<qbtest::ScopedEnv> tmpdir_, caFile_, sendmail_;
    std::unique_ptr<SmtpTestServer> server_;
    std::unique_ptr<qbtest::ScratchDir> serverFolder_;
};

}  // namespace mailtest
