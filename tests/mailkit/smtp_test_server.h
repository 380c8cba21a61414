// The tests' SMTP server: smtp_server.py (aiosmtpd) on 127.0.0.1 with a port of its own choice,
// plain, STARTTLS or implicit TLS, optionally requiring AUTH; a port that refuses connections;
// and self-signed certificates made with openssl. The server reports its port and each message
// on a pipe, so every wait ends on its report or its exit (a failure at once), never on a clock;
// only a hung server reaches the ceiling of minutes. It stops when the object ends.
#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

#include "test_process.h"

namespace mailtest {

struct SmtpServerOptions {
    std::string mode = "plain";  // plain, starttls or tls
    std::string cert, key;       // PEM files for starttls and tls
    std::string user, password;  // non-empty user: AUTH required
    std::string mechanism;       // LOGIN or PLAIN: the only one offered; empty: both
};

class SmtpTestServer {
  public:
    // Starts the server with its files in `folder` and waits until it listens; throws
    // std::runtime_error when it exits first.
    SmtpTestServer(const std::string& folder, const SmtpServerOptions& options);

    int port() const { return port_; }
    // The summary of the n-th message received (1-based), waiting for the server to report it;
    // throws std::runtime_error when the server exits first.
    QJsonObject Message(int n) const;
    // Messages received so far.
    int ReceivedCount() const;
    // The AUTH mechanisms clients used, one a line.
    std::string AuthLog() const;

  private:
    std::string folder_;
    mutable ChildProcess process_;
    mutable int reported_ = 0;  // the messages the server has reported so far
    int port_ = 0;
};

// A port on 127.0.0.1 that refuses every connection while the object lives: a socket bound to it
// that does not listen, so no other process can take the port meanwhile.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

struct Certificate {
    std::string cert, key;
};

// A self-signed certificate for the subject alternative names given (e.g. "IP:127.0.0.1"),
// written as <folder>/<name>.crt and .key.
Certificate MakeSelfSignedCertificate(const std::string& folder, const std::string& name,
                                      const std::string& subjectAltNames);

// A parsed JSON file; throws std::runtime_error when it does not hold an object.
QJsonObject ReadJsonFile(const std::string& path);

// Decodes the base64 in a summary's "bytes_b64" field.
std::string DecodeBase64(const QJsonValue& value);

}  // namespace mailtest
