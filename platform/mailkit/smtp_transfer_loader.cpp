// SendOverSmtp: loads the SMTP transport module (smtp_transfer_module.h) from the mail kit's own
// folder on the first send and hands every message to its entry.
#include <dlfcn.h>

#include <string>

#include "mailkit/smtp_transfer.h"
#include "mailkit/smtp_transfer_module.h"

namespace qb::mail {
namespace {

// The folder of the library that holds this code, with its trailing '/'.
std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&SendOverSmtp), &info) || !info.dli_fname) return "";
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The module's entry, loaded once; throws SmtpError naming the module when it cannot be loaded.
SmtpTransferEntry TransferEntry() {
    static SmtpTransferEntry entry = nullptr;
    if (entry) return entry;
    const std::string path = OwnFolder() + kSmtpTransportModule;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        throw SmtpError("cannot load the SMTP transport " + path + ": " + (why ? why : "?"));
    }
    entry = reinterpret_cast<SmtpTransferEntry>(dlsym(module, kSmtpTransferEntry));
    if (!entry) {
        throw SmtpError("the SMTP transport " + path + " has no entry " + kSmtpTransferEntry);
    }
    return entry;
}

}  // namespace

void SendOverSmtp(const SmtpServer& server, const std::string& sender,
                  const std::vector<std::string>& recipients, const std::string& message) {
    std::string error;
    if (!TransferEntry()(server, sender, recipients, message, error)) throw SmtpError(error);
}

}  // namespace qb::mail
