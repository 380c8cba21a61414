#include "qbhost/pd/document.h"

namespace qbhost::pd {

class Document::Impl {};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;

Result<std::shared_ptr<Document>> Document::open(const std::string& path) {
    return Error{ErrorKind::Damaged, path + ": not implemented yet"};
}

}  // namespace qbhost::pd
