/*
 * Shows one rendered page image at its own size and paints translucent highlight rectangles over
 * it. SetImage and SetHighlights each store their value and schedule a repaint, and Clear empties
 * both.
 */
#include "ui/page_view.h"

#include <QPainter>

namespace qbviewer {

// Blue fill at alpha 90 of 255; paintEvent reuses the same color at alpha 220 for the outline.
const QColor PageView::kHighlightColor(0, 120, 255, 90);

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PageView::SetImage(QImage image) {
    image_ = std::move(image);
    // The widget is fixed to the image's size so the enclosing scroll area scrolls over the whole
    // page; a null image shrinks it to 0x0.
    setFixedSize(image_.isNull() ? QSize(0, 0) : image_.size());
    update();
}

void PageView::SetHighlights(std::vector<QRectF> highlights) {
    highlights_ = std::move(highlights);
    update();
}

void PageView::Clear() {
    highlights_.clear();
    SetImage({});
}

QRect PageView::HighlightBounds() const {
    QRectF bounds;
    // The default null QRectF drops out of the first union, so the result is exactly the union of
    // the highlights.
    for (const QRectF& rect : highlights_) bounds = bounds.united(rect);
    return bounds.toAlignedRect();
}

QSize PageView::sizeHint() const { return image_.size(); }

void PageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
    if (highlights_.empty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = kHighlightColor;
    outline.setAlpha(220);
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(kHighlightColor);
    // Words are drawn a little larger than their quads, so a short word stays visible.
    for (const QRectF& rect : highlights_) painter.drawRect(rect.adjusted(-2, -2, 2, 2));
}

}  // namespace qbviewer
