/*
 * Runs smtp_server.py under python3 as a ChildProcess and turns its reports on standard output
 * into waits. The constructor blocks on the first line, which must read "port N". Message blocks
 * until a "message N" line covers the message asked for, then reads the JSON summary the script
 * wrote as <folder>/<n>.json. ReceivedCount and AuthLog only look at the folder and never wait.
 * ClosedPort holds a bound, non-listening loopback socket while it lives,
 * MakeSelfSignedCertificate runs openssl through RunProgram, and ReadJsonFile and DecodeBase64
 * read what the server wrote.
 */
#include "smtp_test_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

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
    // --cert and --key go in together, and only when a certificate is named; for example, mode
    // "tls" with a.crt and a.key appends --cert a.crt --key a.key after --mode tls.
    if (!options.cert.empty())
        argv.insert(argv.end(), {"--cert", options.cert, "--key", options.key});
    if (!options.user.empty()) {
        argv.insert(argv.end(), {"--user", options.user, "--password", options.password});
    }
    if (!options.mechanism.empty()) argv.insert(argv.end(), {"--mechanism", options.mechanism});
    return argv;
}

// The number after `word ` at the start of the line, or nullopt.
std::optional<int> Report(const std::optional<std::string>& line, const std::string& word) {
    // Example: the line "message 3" with word "message" gives 3, while word "port" or a closed
    // output (nullopt) gives nullopt. If the prefix is followed by something std::stoi cannot
    // read, std::stoi throws std::invalid_argument.
    if (!line || !line->starts_with(word + " ")) return std::nullopt;
    return std::stoi(line->substr(word.size() + 1));
}

}  // namespace

SmtpTestServer::SmtpTestServer(const std::string& folder, const SmtpServerOptions& options)
    : folder_(folder), process_(ServerCommand(folder, options)) {
    // If the throw below fires, process_ is already fully constructed, so its destructor still
    // runs and ends the child.
    const std::optional<std::string> line = process_.ReadLine();
    const std::optional<int> port = Report(line, "port");
    if (!port) {
        throw std::runtime_error(
            "the test SMTP server did not start: " +
            (line ? "it printed \"" + *line + "\"" : "it " + process_.ExitDescription()));
    }
    port_ = *port;
}

QJsonObject SmtpTestServer::Message(int n) const {
    while (reported_ < n) {
        const std::optional<std::string> line = process_.ReadLine();
        if (!line) {
            throw std::runtime_error("the test SMTP server " + process_.ExitDescription() +
                                     " before message " + std::to_string(n) + " came");
        }
        // Lines that are not message reports are skipped. Example: with reported_ at 0 and n at 2,
        // "message 1" then "message 2" ends the loop, and a later call for n 1 reads no line at
        // all.
        if (const std::optional<int> message = Report(line, "message")) reported_ = *message;
    }
    return ReadJsonFile(folder_ + "/" + std::to_string(n) + ".json");
}

int SmtpTestServer::ReceivedCount() const {
    int count = 0;
    while (std::filesystem::exists(folder_ + "/" + std::to_string(count + 1) + ".json")) ++count;
    return count;
}

std::string SmtpTestServer::AuthLog() const {
    std::string path = folder_ + "/auth.log";
    // When no log file exists yet, the result is an empty string rather than an error.
    return std::filesystem::exists(path) ? qbtest::ReadFileBytes(path) : "";
}

ClosedPort::ClosedPort() : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The zeroed address leaves sin_port at 0, so bind lets the kernel choose a free port and
    // getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is copied before close can overwrite it.
        const std::string why = std::strerror(errno);
        if (socket_ >= 0) close(socket_);
        throw std::runtime_error("cannot bind a port on 127.0.0.1: " + why);
    }
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() { close(socket_); }

Certificate MakeSelfSignedCertificate(const std::string& folder, const std::string& name,
                                      const std::string& subjectAltNames) {
    Certificate files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    // Makes an unencrypted (-nodes) EC prime256v1 key with a two-day certificate. RunProgram
    // already throws on a hang or a signal, so only a non-zero exit is left for the check below.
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
