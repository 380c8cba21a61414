#include "ui/page_renderer.h"

#include <PDFDoc.h>
#include <Stream.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include "qbhost/pd/form_fields.h"
#include "qbhost/pd/page_budget.h"
#include "qbhost/pd/poppler_setup.h"

namespace qbviewer {

PageRenderer::PageRenderer() = default;
PageRenderer::~PageRenderer() = default;

PageRenderer::Loaded* PageRenderer::Load(const std::string& path,
                                         std::shared_ptr<const std::string> bytes,
                                         std::string& error) {
    auto found = documents_.find(path);
    if (found != documents_.end()) return &found->second;
    qbhost::pd::ensurePopplerReady();
    auto rebuilds = std::make_unique<qbhost::pd::TableRebuilds>();
    auto document =
        bytes ? std::make_unique<PDFDoc>(new MemStream(bytes->data(), 0,
                                                       static_cast<Goffset>(bytes->size()),
                                                       Object(objNull)),  // taken by the document
                                         std::nullopt, std::nullopt, nullptr, rebuilds->callback())
              : std::make_unique<PDFDoc>(std::make_unique<GooString>(path), std::nullopt,
                                         std::nullopt, nullptr, rebuilds->callback());
    if (!document->isOk()) {
        error = "cannot render '" + path + "': " +
                (document->getErrorCode() == errEncrypted ? "the file needs a password"
                                                          : "poppler cannot read it");
        return nullptr;
    }
    // Before the first page is displayed: displaying builds the form.
    qbhost::pd::boundFormFields(*document, *rebuilds);
    return &documents_
                .emplace(path, Loaded{std::move(rebuilds), std::move(bytes), std::move(document)})
                .first->second;
}

QImage PageRenderer::Render(const std::string& path, int page, double scale, std::string& error,
                            std::shared_ptr<const std::string> bytes) {
    Loaded* loaded = Load(path, std::move(bytes), error);
    if (loaded == nullptr) return {};
    PDFDoc* document = loaded->document.get();
    if (page < 0 || page >= document->getNumPages() || document->getPage(page + 1) == nullptr) {
        error = "cannot render page " + std::to_string(page + 1) + " of '" + path + "'";
        return {};
    }
    // Once per page, before it is first displayed.
    auto [known, first] = pages_.try_emplace({path, page});
    if (first) qbhost::pd::boundWidgetFields(*document, page + 1, *loaded->rebuilds);
    const auto beyondBudget = [&] {
        error = "cannot render page " + std::to_string(page + 1) + " of '" + path +
                "': its content expands beyond " + known->second + ", more than the viewer draws";
        return QImage();
    };
    if (!known->second.empty()) return beyondBudget();

    SplashColor paper = {255, 255, 255};
    qbhost::pd::PageBudget budget(*document->getXRef(), *loaded->rebuilds, [&] {
        qbhost::pd::boundFormAgain(*document, page + 1, *loaded->rebuilds);
    });
    qbhost::pd::BudgetedDevice<SplashOutputDev> output(budget, splashModeRGB8, 4, false, paper);
    output.setFontAntialias(true);
    output.setVectorAntialias(true);
    output.startDoc(document);
    qbhost::pd::displayWithinBudget(*document, page + 1, output, 72.0 * scale, budget);
    if (budget.spent()) {
        known->second = budget.overrun();
        return beyondBudget();
    }

    SplashBitmap* bitmap = output.getBitmap();
    QImage image;
    if (bitmap != nullptr && bitmap->getWidth() > 0 && bitmap->getHeight() > 0) {
        // The bitmap's rows stay the bitmap's; the converted image owns its own.
        image = QImage(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(),
                       bitmap->getRowSize(), QImage::Format_RGB888)
                    .convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull()) {
        error = "rendering page " + std::to_string(page + 1) + " of '" + path + "' failed";
    }
    return image;
}

void PageRenderer::Forget(const std::string& path) {
    documents_.erase(path);
    std::erase_if(pages_, [&](const auto& entry) { return entry.first.first == path; });
}

}  // namespace qbviewer
