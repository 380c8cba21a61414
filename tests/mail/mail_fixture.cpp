/*
 * Gives the mail tests their shared certificates and a fixture that keeps each test's settings,
 * environment and files inside its scratch folder. The certificates are made lazily, once per
 * program, in a folder under the temporary directory captured before any test redirects TMPDIR.
 * SetUp resets the global stores and then overrides the log file and three environment variables.
 * StartServer, UseFakeSendmail and the log readers all build on the scratch folder that SetUp
 * prepares, so they only make sense after it has run.
 */
#include "mail_fixture.h"

#include <sys/stat.h>

#include <filesystem>

#include "file_bytes.h"
#include "mail/email_settings_dlg.h"
#include "store_reset.h"
#include "win/shell_execute.h"

namespace mailtest {
namespace {

// The temporary folder the program started with: the tests point TMPDIR at their own scratch
// folders, which are gone when each test ends, while the certificates serve every test.
const std::string g_startTemporaryFolder = std::filesystem::temp_directory_path().string();

// A function-local static, so the folder is made on first use and outlives every test rather than
// vanishing with a test's scratch folder.
qbtest::ScratchDir& CertificateFolder() {
    static qbtest::ScratchDir folder(g_startTemporaryFolder);
    return folder;
}

}  // namespace

const Certificate& TrustedCertificate() {
    static const Certificate cert =
        MakeSelfSignedCertificate(CertificateFolder().path(), "trusted", "IP:127.0.0.1");
    return cert;
}

const Certificate& UnknownCertificate() {
    static const Certificate cert =
        MakeSelfSignedCertificate(CertificateFolder().path(), "unknown", "IP:127.0.0.1");
    return cert;
}

void MailTest::SetUp() {
    // Resets first, because the stores' defaults would otherwise overwrite the assignments below.
    ResetGlobalStores();
    logPath_ = scratch_ / "emails_log.txt";
    g_emailSettings.EMAILLOGFILE = logPath_.c_str();
    tmpdir_ = std::make_unique<qbtest::ScopedEnv>("TMPDIR", scratch_.path());
    caFile_ = std::make_unique<qbtest::ScopedEnv>("QB_SMTP_CA_FILE", TrustedCertificate().cert);
    // Names a file that is never written, so no sendmail runs unless UseFakeSendmail replaces it.
    sendmail_ = std::make_unique<qbtest::ScopedEnv>("QB_SENDMAIL", scratch_ / "no-sendmail");
    win::shell::SetRecording(true);
    win::shell::ClearRecordedRequests();
}

// The explicit reset stops the server while its folder still exists: members are destroyed in
// reverse declaration order, which would remove serverFolder_ before server_.
void MailTest::TearDown() {
    win::shell::ClearRecordedRequests();
    server_.reset();
}

SmtpTestServer& MailTest::StartServer(const std::string& mode, bool requireLogin,
                                      const std::string& prefix, const Certificate* cert) {
    SmtpServerOptions options;
    options.mode = mode;
    if (mode != "plain" || cert) {
        const Certificate& used = cert ? *cert : TrustedCertificate();
        options.cert = used.cert;
        options.key = used.key;
    }
    if (requireLogin) {
        options.user = kUser;
        options.password = kPassword;
    }
    // Stops any earlier server before its folder is replaced, for the same ordering reason as in
    // TearDown.
    server_.reset();
    serverFolder_ = std::make_unique<qbtest::ScratchDir>();
    server_ = std::make_unique<SmtpTestServer>(serverFolder_->path(), options);
    g_emailSettings.EMAILSMTP = (prefix + "127.0.0.1:" + std::to_string(server_->port())).c_str();
    g_emailSettings.EMAILLOGIN = requireLogin ? kUser : "";
    g_emailSettings.EMAILPASSWORD = requireLogin ? kPassword : "";
    return *server_;
}

std::string MailTest::WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = scratch_ / name;
    qbtest::WriteFileBytes(path, bytes);
    return path;
}

void MailTest::UseFakeSendmail(int status) {
    const std::string path = scratch_ / "sendmail";
    // The script writes each argument on its own line to sendmail.argv and copies its standard
    // input to sendmail.eml; a non-zero status also prints a refusal to standard error.
    qbtest::WriteFileBytes(path,
                           "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               scratch_ / "sendmail.argv" + "'\ncat > '" +
                               scratch_ / "sendmail.eml" + "'\n" +
                               (status ? "echo 'recipient refused by policy' >&2\n" : "") +
                               "exit " + std::to_string(status) + "\n");
    // Without the execute bits the path in QB_SENDMAIL could not be run.
    chmod(path.c_str(), 0755);
    sendmail_.reset();  // puts the variable back first, so the new value is restored later
    sendmail_ = std::make_unique<qbtest::ScopedEnv>("QB_SENDMAIL", path);
}

std::string MailTest::SendmailArguments() const {
    return qbtest::ReadFileBytes(scratch_ / "sendmail.argv");
}
std::string MailTest::SendmailInput() const {
    return qbtest::ReadFileBytes(scratch_ / "sendmail.eml");
}

std::string MailTest::LogBytes() const {
    return std::filesystem::exists(logPath_) ? qbtest::ReadFileBytes(logPath_) : "";
}

// Splits at LF only, so a CR stays at the end of its line: "a\r\nb" gives "a\r" and "b", and a
// final LF adds no empty line.
std::vector<std::string> MailTest::LogLines() const {
    std::vector<std::string> lines;
    const std::string bytes = LogBytes();
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

}  // namespace mailtest
