/*
 * Paints a tinted, tiled strip whose place is worked out anew at every paint from the view model's
 * top and the optional bound. The setters store their value and schedule a repaint; the widget's
 * own paint event and outside callers both go through paintLine().
 */
#include "widgets/board/widget_xu_xian_render.h"

#include "core/utils/log_utils.h"

#include <QPainter>

#include <algorithm>

namespace {
const QString kLineImage = QStringLiteral(":/assets/images/xuxian.png");
}

WidgetXuXianRender::WidgetXuXianRender(BoardTextViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , tile_(kLineImage) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (tile_.isNull())
        LogUtils::e(QStringLiteral("引导线图片无法读取: %1").arg(kLineImage));
}

void WidgetXuXianRender::setConfig(const BoardGuideLineLook &config) {
    config_ = config;
    update();
}

void WidgetXuXianRender::setMaxTop(std::optional<qreal> maxTop) {
    maxTop_ = maxTop;
    update();
}

QRectF WidgetXuXianRender::lineRect() const {
    qreal top = viewModel_.dashedTop();
    // The bound applies first, then zero: top 300 with bound 240 gives 240, and a negative bound
    // gives 0.
    if (maxTop_)
        top = std::max<qreal>(0, std::min(top, *maxTop_));
    return QRectF(0, top, width(), kThickness);
}

const QPixmap &WidgetXuXianRender::tintedTile() {
    if (tinted_.isNull() || tintedColor_ != config_.color) {
        QPixmap tinted = tile_;
        QPainter painter(&tinted);
        // SourceIn keeps the tile's alpha and replaces its colour, so the gaps stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), config_.color);
        painter.end();
        tinted_ = tinted;
        tintedColor_ = config_.color;
    }
    return tinted_;
}

void WidgetXuXianRender::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintLine(painter);
}

void WidgetXuXianRender::paintLine(QPainter &painter) {
    if (tile_.isNull())
        return;
    painter.save();
    // 40 percent becomes 0.4; values outside 0 to 100 are clamped.
    painter.setOpacity(std::clamp<qreal>(config_.opacityPercent / 100, 0, 1));
    painter.drawTiledPixmap(lineRect(), tintedTile());
    painter.restore();
}
