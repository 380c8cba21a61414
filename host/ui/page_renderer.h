// Renders pages of PDF files into images for the viewer window, drawn by the PDF reader process
// (qbhost/pd/page_reader.h). Each file is opened once in a reader and kept until Forget; a page
// that the reader does not draw (beyond its budget, past a limit, a crash) is not shown; a file
// or page that cannot be rendered gives a null image and says why.
#pragma once

#include <QImage>
#include <map>
#include <memory>
#include <string>

namespace qbhost::pd {
class PageReader;
}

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
    qbhost::pd::PageReader* Load(const std::string& path,
                                 const std::shared_ptr<const std::string>& bytes,
                                 std::string& error);

    std::map<std::string, std::unique_ptr<qbhost::pd::PageReader>> documents_;
    // Pages the reader did not draw, with its reason: not asked again.
    std::map<std::pair<std::string, int>, std::string> undrawn_;
};

}  // namespace qbviewer
