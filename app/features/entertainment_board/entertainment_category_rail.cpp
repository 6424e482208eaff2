/*
 * Draws round category buttons and stacks them in a narrow, vertically scrolling rail. The owner
 * passes a category list and a selection predicate; the rail rebuilds its buttons only when the
 * list looks different, then applies the predicate to every button. Each button keeps its own copy
 * of its category, loads the picture asynchronously and paints a fallback until one arrives. A
 * click leaves the rail as a signal carrying that copy; the rail does not move the selection
 * itself, so the owner calls in again with a new predicate.
 */
#include "features/entertainment_board/entertainment_category_rail.h"

#include "core/api/image_loader.h"
#include "core/utils/plain_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kTitleHeight = 18;
constexpr int kButtonGap = 10;

// Compares position by position, so a mere reorder counts as a change too. Only these four fields
// are looked at: a difference elsewhere in FolderItem keeps the present buttons and the copies
// they hold.
bool sameCategories(const QList<FolderItem> &a, const QList<EntertainmentCategoryButton *> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const FolderItem &shown = b.at(i)->category();
        if (a.at(i).id != shown.id || a.at(i).title != shown.title ||
            a.at(i).detailIcon != shown.detailIcon || a.at(i).isSystem != shown.isSystem)
            return false;
    }
    return true;
}
} // namespace

EntertainmentCategoryButton::EntertainmentCategoryButton(const FolderItem &category,
                                                         QWidget *parent)
    : QAbstractButton(parent)
    , category_(category) {
    setObjectName(QStringLiteral("yuleCategoryButton"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The button text is not what gets painted: paintEvent draws the elided title from category_.
    PlainText::setButtonText(this, category.title);
    setAccessibleName(category.title);
    setFixedSize(sizeHint());
    // Pictures come through the shared loader; whatever it refuses leaves the fallback.
    QPointer<EntertainmentCategoryButton> self(this);
    ImageLoader::instance()
        .load(category.detailIcon)
        .then(this, [self](const Result<QImage> &image) {
            // The answer can come after a rebuild has deleted the button, hence the guarded
            // pointer. Returning early leaves picture_ null, which is what paintEvent tests.
            if (!self || !image.ok() || image->isNull())
                return;
            // Twice the drawn width keeps detail on high-density screens. The height follows the
            // aspect ratio, so a 112 x 224 image is stored as 56 x 112.
            self->picture_ = image->scaledToWidth(kPicture * 2, Qt::SmoothTransformation);
            self->update();
        });
}

void EntertainmentCategoryButton::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

// 66 px wide and 40 + 2 + 18 = 60 px high. The constructor fixes the widget to this size, so the
// column cannot stretch it.
QSize EntertainmentCategoryButton::sizeHint() const {
    return QSize(EntertainmentCategoryRail::kWidth, kCircle + 2 + kTitleHeight);
}

QFont EntertainmentCategoryButton::titleFont() const {
    QFont font = this->font();
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// Measures with the same font paintEvent draws with; a different one would cut at the wrong width.
QString EntertainmentCategoryButton::shownTitle() const {
    return QFontMetricsF(titleFont()).elidedText(category_.title, Qt::ElideRight, kCircle);
}

void EntertainmentCategoryButton::paintFallback(QPainter &painter, const QRectF &box) const {
    // A speech bubble of our own for a category without a usable picture.
    QPainterPath bubble;
    // In the 28 px box the body is 24 x 18, which leaves 7 px below it for the tail.
    const QRectF body = box.adjusted(2, 3, -2, -7);
    bubble.addRoundedRect(body, 6, 6);
    QPainterPath tail;
    tail.moveTo(body.left() + 7, body.bottom() - 1);
    tail.lineTo(body.left() + 6, box.bottom() - 2);
    tail.lineTo(body.left() + 14, body.bottom() - 1);
    tail.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    // The fill is translucent, so the shapes are united first; drawn separately, the 1 px where
    // the tail reaches into the body would look denser.
    painter.drawPath(bubble.united(tail));
    painter.setBrush(QColor::fromRgba(kSeedColor));
    const qreal y = body.center().y();
    for (int dot = -1; dot <= 1; ++dot)
        painter.drawEllipse(QPointF(body.center().x() + dot * 6, y), 1.6, 1.6);
}

void EntertainmentCategoryButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle((width() - kCircle) / 2.0, 1, kCircle, kCircle);
    const QColor seed = QColor::fromRgba(kSeedColor);
    if (selected_) {
        QColor tint = seed;
        tint.setAlpha(46);
        painter.setBrush(tint);
        painter.setPen(QPen(seed, 1.5));
        // The inset is half the pen width, so the stroke stays inside the 40 px circle.
        painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QRectF pictureBox(circle.center().x() - kPicture / 2.0,
                            circle.center().y() - kPicture / 2.0, kPicture, kPicture);
    if (picture_.isNull()) {
        paintFallback(painter, pictureBox);
    } else {
        // A 56 x 112 picture becomes 14 x 28 here and is then centred in the box.
        QSizeF fitted = QSizeF(picture_.size()).scaled(pictureBox.size(), Qt::KeepAspectRatio);
        const QRectF target(pictureBox.center() - QPointF(fitted.width(), fitted.height()) / 2,
                            fitted);
        painter.drawImage(target, picture_);
    }
    // The title with a 3 px white outline, so it reads on any background.
    const QFont font = titleFont();
    const QString title = shownTitle();
    const QFontMetricsF metrics(font);
    const qreal x = (width() - metrics.horizontalAdvance(title)) / 2;
    // Centres ascent plus descent in the title band. With ascent 11 and descent 3 the baseline is
    // 41 + 2 + (18 + 11 - 3) / 2 = 56.
    const qreal baseline =
        circle.bottom() + 2 + (kTitleHeight + metrics.ascent() - metrics.descent()) / 2;
    QPainterPath text;
    text.addText(QPointF(x, baseline), font, title);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The outline has to come before the fill, which then covers its inner half and leaves 1.5 px
    // visible around the letters.
    painter.drawPath(text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? seed : QColor(Qt::black));
    painter.drawPath(text);
}

EntertainmentCategoryRail::EntertainmentCategoryRail(QWidget *parent)
    : QScrollArea(parent)
    , column_(new QWidget)
    , layout_(new QVBoxLayout(column_)) {
    setObjectName(QStringLiteral("yuleCategoryRail"));
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    column_->setObjectName(QStringLiteral("yuleCategoryColumn"));
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, #yuleCategoryColumn"
                                 " { background: transparent; }"
                                 "QScrollBar:vertical { width: 3px; background: transparent; }"
                                 "QScrollBar::handle:vertical { background: rgba(255,255,255,90);"
                                 " border-radius: 1px; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    layout_->setContentsMargins(0, 10, 0, 10);
    layout_->setSpacing(kButtonGap);
    // The trailing stretch takes the spare height, so a few buttons stay at the top. setCategories
    // relies on it being the last item.
    layout_->addStretch(1);
    // The scroll area takes ownership of the column, which was created without a parent.
    setWidget(column_);
}

// isSelected must be callable whenever there are categories, as it is invoked without a check.
void EntertainmentCategoryRail::setCategories(
    const QList<FolderItem> &categories,
    const std::function<bool(const FolderItem &)> &isSelected) {
    if (!sameCategories(categories, buttons_)) {
        qDeleteAll(buttons_);
        buttons_.clear();
        for (const FolderItem &category : categories) {
            auto *button = new EntertainmentCategoryButton(category, column_);
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { Q_EMIT pressed(button->category()); });
            // Inserting before the stretch keeps the list order: with two buttons in place the
            // count is 3 and the third goes to index 2.
            layout_->insertWidget(layout_->count() - 1, button, 0, Qt::AlignHCenter);
            buttons_.append(button);
        }
    }
    // Runs after a rebuild as well, since new buttons start unselected.
    for (EntertainmentCategoryButton *button : buttons_)
        button->setSelected(isSelected(button->category()));
}
