#include "smtp_test_server.h"

#include <QByteArray>
#include <QJsonDocument>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "file_bytes.h"

namespace mailtest {
namespace {

std::string ScriptPath(const char* name) {
    return qbtest::SourcePath(std::string("tests/mailkit/") + name);
}

std::vector<std::string> ServerCommand(const std::string& folder,
                                       const SmtpServerOptions& options) {
    std::vector<std::string> argv = {
        "/usr/bin/python3", ScriptPath("smtp_server.py"), "--dir", folder, "--mode", options.mode};
    if (!options.cert.empty())
        argv.insert(argv.end(), {"--cert", options.cert, "--key", options.key});
    if (!options.user.empty()) {
        argv.insert(argv.end(), {"--user", options.user, "--password", options.password});
    }
    if (!options.mechanism.empty()) argv.insert(argv.end(), {"--mechanism", options.mechanism});
    return argv;
}

// Polls for the file for up to the limit.
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

SmtpTestServer::SmtpTestServer(const std::string& folder, const SmtpServerOptions& options)
    : folder_(folder), process_(ServerCommand(folder, options)) {
    if (!WaitForFile(folder_ + "/port", std::chrono::seconds(10))) {
        throw std::runtime_error("the test SMTP server did not start");
    }
    port_ = std::stoi(qbtest::ReadFileBytes(folder_ + "/port"));
}

QJsonObject SmtpTestServer::Message(int n) const {
    std::string path = folder_ + "/" + std::to_string(n) + ".json";
    if (!WaitForFile(path, std::chrono::seconds(5))) {
        throw std::runtime_error("the test SMTP server received no message " + std::to_string(n));
    }
    return ReadJsonFile(path);
}

int SmtpTestServer::ReceivedCount() const {
    int count = 0;
    while (std::filesystem::exists(folder_ + "/" + std::to_string(count + 1) + ".json")) ++count;
    return count;
}

std::string SmtpTestServer::AuthLog() const {
    std::string path = folder_ + "/auth.log";
    return std::filesystem::exists(path) ? qbtest::ReadFileBytes(path) : "";
}

Certificate MakeSelfSignedCertificate(const std::string& folder, const std::string& name,
                                      const std::string& subjectAltNames) {
    Certificate files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    int status = RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                             "/CN=" + name, "-addext", "subjectAltName=" + subjectAltNames,
                             "-keyout", files.key, "-out", files.cert});
    if (status != 0) throw std::runtime_error("openssl could not make the certificate " + name);
    return files;
}

QJsonObject ReadJsonFile(const std::string& path) {
    QJsonParseError error{};
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(qbtest::ReadFileBytes(path)), &error);
    if (!document.isObject()) throw std::runtime_error("no JSON object in " + path);
    return document.object();
}

std::string DecodeBase64(const QJsonValue& value) {
    return QByteArray::fromBase64(value.toString().toLatin1()).toStdString();
}

}  // namespace mailtest
