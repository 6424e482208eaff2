/*
 * Stacks an animated picture over a wrapped caption in a column without margins. If the animation
 * cannot be read, the error is logged and the caption still appears under an empty label.
 */
#include "widgets/component_empty_page.h"

#include "core/utils/log_utils.h"
#include "widgets/widget_assets.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {
constexpr int kPictureWidth = 130;
constexpr int kGap = 4;
constexpr int kCaptionPixelSize = 12;
const QColor kCaptionColor = QColor::fromRgba(0xFF8C8C8C);

QLabel *emptyPicture(QWidget *parent) {
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("emptyPicture"));
    picture->setAlignment(Qt::AlignCenter);
    // The label owns the movie, so both are deleted together.
    auto *movie =
        new QMovie(QStringLiteral(":/assets/images/icon_empty.gif"), QByteArray(), picture);
    if (!movie->isValid()) {
        LogUtils::e(QStringLiteral("空状态图片无法读取: ") + movie->lastErrorString());
        return picture;
    }
    // The natural size is known only once a frame is decoded, so the first one is loaded before
    // scaling.
    movie->jumpToFrame(0);
    const QSize natural = movie->currentImage().size();
    // Keeps the proportions: a 260x200 picture becomes 130x100. The lower bounds of 1 prevent a
    // division by zero and a zero height.
    movie->setScaledSize(
        QSize(kPictureWidth, qMax(1, natural.height() * kPictureWidth / qMax(1, natural.width()))));
    picture->setMovie(movie);
    movie->start();
    return picture;
}
} // namespace

ComponentEmptyPage::ComponentEmptyPage(const QString &text, QWidget *parent)
    : QWidget(parent) {
    ensureWidgetAssets();
    caption_ = new QLabel(text, this);
    caption_->setObjectName(QStringLiteral("emptyCaption"));
    // Markup in the caption is shown as typed instead of being interpreted.
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    QFont font = caption_->font();
    font.setPixelSize(kCaptionPixelSize);
    caption_->setFont(font);
    QPalette palette = caption_->palette();
    palette.setColor(QPalette::WindowText, kCaptionColor);
    caption_->setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(emptyPicture(this), 0, Qt::AlignHCenter);
    column->addWidget(caption_);
    // Maximum makes the size hint the upper limit of the height, so a surrounding layout cannot
    // stretch the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QString ComponentEmptyPage::text() const {
    return caption_->text();
}
