// The page in view as the viewer window shows it: the rendered image of one page with the
// highlight of a selection painted over it. It holds no document; the window gives it the
// image and the highlight rectangles (in image pixels).
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <vector>

namespace qbviewer {

class PageView : public QWidget {
  public:
    explicit PageView(QWidget* parent = nullptr);

    void SetImage(QImage image);
    void SetHighlights(std::vector<QRectF> highlights);
    // Nothing to show (no document in view).
    void Clear();

    const QImage& image() const { return image_; }
    const std::vector<QRectF>& highlights() const { return highlights_; }
    // The highlights' bounding rectangle in widget coordinates (empty without highlights).
    QRect HighlightBounds() const;

    QSize sizeHint() const override;

    static const QColor kHighlightColor;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
    std::vector<QRectF> highlights_;
};

}  // namespace qbviewer
