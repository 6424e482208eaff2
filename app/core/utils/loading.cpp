/*
 * Draws the busy box and hands it to the toast layer, returning a handle that can delete it later.
 * A child ClockTimer turns the arc, and a ProgressValue, when given, triggers a repaint and a new
 * accessible name at each change. Painting and the accessible name share text(), so both carry the
 * same title and percentage.
 */
#include "core/utils/loading.h"

#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/progress_value.h"
#include "core/utils/toast_layer.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int spinnerSize = 30;
constexpr int spinnerTickMs = 50;

// The box: black at 70 % with rounded corners, a turning arc above a white title.
class LoadingBox : public QWidget {
public:
    LoadingBox(const QString &title, ProgressValue *progress)
        : title_(title)
        , progress_(progress) {
        setObjectName(QStringLiteral("loadingBox"));
        setFixedSize(Loading::boxSize, Loading::boxSize);
        setAttribute(Qt::WA_TranslucentBackground);
        // The text is also the box's accessible name, so screen readers announce it.
        setAccessibleName(text());
        if (progress_) {
            connect(progress_, &ProgressValue::valueChanged, this, [this] {
                setAccessibleName(text());
                update();
            });
        }
        auto *spin = new ClockTimer(this);
        connect(spin, &ClockTimer::timeout, this, [this] {
            // 30 degrees every 50 ms makes a full turn in 12 ticks, or 600 ms.
            angle_ = (angle_ + 30) % 360;
            update();
        });
        spin->start(spinnerTickMs);
    }

    QString text() const {
        // The pointer clears itself when the ProgressValue is destroyed, and the box then shows
        // the bare title. With the title "进度" and a value of 42 the text is "进度42%".
        if (!progress_)
            return title_;
        return title_ + QString::number(progress_->value()) + u'%';
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(rect(), 10, 10);
        painter.fillPath(box, QColor(0, 0, 0, 179));

        const QRectF spinner((width() - spinnerSize) / 2.0, 55, spinnerSize, spinnerSize);
        painter.setPen(
            QPen(QColor::fromRgba(Loading::accentColor), 3, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counterclockwise when positive: the minus sign
        // turns the arc clockwise, and 270 leaves a quarter open.
        painter.drawArc(spinner, -angle_ * 16, 270 * 16);

        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(QRectF(8, 100, width() - 16, 60),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    QString title_;
    QPointer<ProgressValue> progress_;
    int angle_ = 0;
};

} // namespace

LoadingHandle Loading::show(const QString &title, ProgressValue *compressProgress) {
    auto *box = new LoadingBox(title, compressProgress);
    if (!ToastLayer::instance().mountOverlay(box)) {
        // With nowhere to show the box, the title goes to the log and the caller gets an empty
        // handle, on which hide() does nothing.
        LogUtils::i(QStringLiteral("busy: ") + title);
        return {};
    }
    return LoadingHandle(box);
}

void Loading::hide(const LoadingHandle &handle) {
    handle.close();
}
