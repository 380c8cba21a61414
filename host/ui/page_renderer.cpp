#include "ui/page_renderer.h"

#include <poppler-qt6.h>

namespace qbviewer {

PageRenderer::PageRenderer() = default;
PageRenderer::~PageRenderer() = default;

Poppler::Document* PageRenderer::Load(const std::string& path, std::string& error) {
    auto found = documents_.find(path);
    if (found != documents_.end()) return found->second.get();
    std::unique_ptr<Poppler::Document> document =
        Poppler::Document::load(QString::fromStdString(path));
    if (!document || document->isLocked()) {
        error = "cannot render '" + path +
                "': " + (document ? "the file needs a password" : "poppler cannot read it");
        return nullptr;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return documents_.emplace(path, std::move(document)).first->second.get();
}

QImage PageRenderer::Render(const std::string& path, int page, double scale, std::string& error) {
    Poppler::Document* document = Load(path, error);
    if (document == nullptr) return {};
    std::unique_ptr<Poppler::Page> pdfPage = document->page(page);
    if (!pdfPage) {
        error = "cannot render page " + std::to_string(page + 1) + " of '" + path + "'";
        return {};
    }
    QImage image = pdfPage->renderToImage(72.0 * scale, 72.0 * scale);
    if (image.isNull()) {
        error = "rendering page " + std::to_string(page + 1) + " of '" + path + "' failed";
    }
    return image;
}

void PageRenderer::Forget(const std::string& path) { documents_.erase(path); }

}  // namespace qbviewer
