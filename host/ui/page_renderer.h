// Renders pages of PDF files into images with poppler's Splash rasteriser, for the viewer window.
// Each file is loaded once, its form kept within the host's bounds, and kept until Forget; a page
// is drawn within the host's page budget (qbhost/pd/page_budget.h), and one that goes beyond it
// is not shown; a file or page that cannot be rendered gives a null image and says why.
#pragma once

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "qbhost/pd/poppler_setup.h"

class PDFDoc;

namespace qbviewer {

class PageRenderer {
  public:
    PageRenderer();
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Page `page` (0-based) of `path` at `scale` pixels per point, turned by the page's /Rotate,
    // antialiased, on white; null with `error` set (naming the file and the page) when it cannot
    // be rendered. The file is read from `bytes` instead when they are given (the host
    // document's bytesToDraw) the first time the path is rendered.
    QImage Render(const std::string& path, int page, double scale, std::string& error,
                  std::shared_ptr<const std::string> bytes = nullptr);
    void Forget(const std::string& path);

  private:
    struct Loaded {
        // Declared first: both outlive document.
        std::unique_ptr<qbhost::pd::TableRebuilds> rebuilds;
        std::shared_ptr<const std::string> bytes;  // what document reads, if not the file
        std::unique_ptr<PDFDoc> document;
    };
    Loaded* Load(const std::string& path, std::shared_ptr<const std::string> bytes,
                 std::string& error);

    std::map<std::string, Loaded> documents_;
    // Pages displayed before (their widget fields bounded), with what a page that is not drawn
    // went beyond (empty for a page within the budget).
    std::map<std::pair<std::string, int>, std::string> pages_;
};

}  // namespace qbviewer
