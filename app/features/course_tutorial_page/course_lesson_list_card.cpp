/*
 * Shows lessons as a column of self-painted rows that can be hovered, tapped and selected.
 * setLessons matches the row widgets to the new list and tells each its position and whether it is
 * selected. A row turns the selection into one number, emphasis_, which paintEvent uses to blend
 * between the plain and the marked look. A tap travels from the row's mouse release through tapped
 * to the card's lessonTapped; the card does not move the mark itself, that takes another
 * setLessons call with the new id.
 */
#include "features/course_tutorial_page/course_lesson_list_card.h"

#include "features/course_tutorial_page/course_icons.h"
#include "features/course_tutorial_page/course_style.h"
#include "features/course_tutorial_page/course_tutorial_formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kRowPadding = 12;
constexpr int kBadge = 28;
constexpr int kChipHeight = 22;

// Mixes each channel linearly: red 247 towards 233 at t = 0.5 gives 240. The row's easing curve
// does not overshoot, so t stays within 0 to 1.
QColor blend(const QColor &from, const QColor &to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// Starts from the widget's own font, so the family is inherited and only size and weight change.
QFont fontOf(const QWidget *widget, int size, int weight) {
    QFont font = widget->font();
    font.setPixelSize(CourseStyle::px(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Lays out text in at most `lines` lines of `width`, the last cut with an ellipsis.
QStringList clampLines(const QString &text, const QFont &font, qreal width, int lines) {
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QFontMetricsF metrics(font);
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what breaks the line; its start and length are meaningful only
        // afterwards.
        line.setLineWidth(width);
        const QString piece = text.mid(line.textStart(), line.textLength());
        // On the last allowed line with text left over, everything from the line's start is
        // elided, not just the piece that fitted; the piece alone would fit and show no ellipsis.
        if (n == lines - 1 && line.textStart() + line.textLength() < text.size())
            out << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        else
            out << piece.trimmed();
    }
    layout.endLayout();
    return out;
}
} // namespace

CourseLessonListCard::CourseLessonListCard(QWidget *parent)
    : QFrame(parent) {
    // Named before the style is built, because cardStyle receives the object name.
    setObjectName(QStringLiteral("courseLessonList"));
    setStyleSheet(CourseStyle::cardStyle(objectName()));
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(16, 0, 16, 12);
    heading->setSpacing(8);
    heading->addWidget(new CourseIconView(CourseIcon::book, 18, CourseStyle::accent(), this));
    heading->addWidget(
        CourseStyle::label(QStringLiteral("教程列表"), 16, CourseStyle::nearBlack(), this, true),
        1);
    column->addLayout(heading);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E8EDF4; border: none;"));
    column->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("courseLessonScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area stretch the content to its viewport, so rows follow the available
    // width.
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral(
        "#courseLessonScroll { background: transparent; }"
        " QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }"
        " QScrollBar::handle:vertical { background: #C9D1DB; border-radius: 2px; min-height: 24px; "
        "}"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("courseLessonRows"));
    content->setStyleSheet(QStringLiteral("#courseLessonRows { background: transparent; }"));
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(10, 10, 6, 10);
    list_->setSpacing(8);
    // Stays behind the rows, which are inserted in front of it, and so keeps a short list at the
    // top.
    list_->addStretch(1);
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
}

void CourseLessonListCard::setLessons(const QList<LiveLessonItem> &items,
                                      std::optional<qint64> selectedId) {
    // Rows are reused, so a refresh keeps the scroll position and animates only what changed.
    while (rows_.size() > items.size())
        delete rows_.takeLast();
    // Going from 5 lessons to 3, the last two rows are gone by now and the first three are
    // refilled; from 3 to 5, three are refilled and two are added.
    for (int n = 0; n < items.size(); ++n) {
        const LiveLessonItem &item = items.at(n);
        if (n < rows_.size()) {
            rows_.at(n)->setLesson(n + 1, item);
        } else {
            auto *row = new CourseLessonRow(n + 1, item);
            // Asks the row for its lesson at the time of the tap, because a reused row may show
            // another lesson than the one it was created with.
            connect(row, &CourseLessonRow::tapped, this,
                    [this, row] { Q_EMIT lessonTapped(row->lesson()); });
            list_->insertWidget(n, row);
            rows_.append(row);
        }
        // The first test keeps a lesson without an id unmarked even when nothing is selected.
        // While the card is hidden the mark jumps into place instead of animating.
        rows_.at(n)->setSelected(item.id && item.id == selectedId, isVisible());
    }
}

CourseLessonRow::CourseLessonRow(int position, const LiveLessonItem &item, QWidget *parent)
    : QWidget(parent)
    , position_(position)
    , item_(item)
    , animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("courseLessonRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        emphasis_ = value.toReal();
        update();
    });
}

void CourseLessonRow::setLesson(int position, const LiveLessonItem &item) {
    position_ = position;
    item_ = item;
    // A new title may take one line instead of two, which changes the size hint, so the layout has
    // to ask again.
    updateGeometry();
    update();
}

void CourseLessonRow::setSelected(bool selected, bool animate) {
    if (selected == selected_)
        return;
    selected_ = selected;
    // A run still in progress would go on overwriting emphasis_, also after the direct assignment
    // below.
    animation_->stop();
    if (!animate) {
        emphasis_ = selected ? 1 : 0;
        update();
        return;
    }
    // Starts from the present value, so a row deselected at 0.6 fades from 0.6 to 0 without a
    // jump.
    animation_->setStartValue(emphasis_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

QString CourseLessonRow::titleText() const {
    const QString title = item_.title.trimmed();
    return title.isEmpty() ? QStringLiteral("未命名") : title;
}

QSize CourseLessonRow::sizeHint() const {
    const QFontMetrics title(fontOf(this, 15, QFont::DemiBold));
    // Takes off three paddings, the badge and 24 for the play mark: a width of 364 leaves 364 - 36
    // - 28 - 24 = 276. Neither this width nor the weight depends on the selection, so selecting a
    // row does not change its height.
    const int textWidth = qMax(100, width() - kRowPadding * 3 - kBadge - 24);
    const int lines =
        int(clampLines(titleText(), fontOf(this, 15, QFont::DemiBold), textWidth, 2).size());
    // With a line spacing of 20, one title line gives 24 + 20 + 8 + 22 = 74 and two give 94.
    return {CourseLessonListCard::width - 24,
            kRowPadding * 2 + qMax(1, lines) * title.lineSpacing() + 8 + kChipHeight};
}

void CourseLessonRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = CourseStyle::accent();
    // Drawn 1 px inside the widget, because the border grows to 1.5 px centred on this edge and
    // would otherwise be clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = blend(QColor(0xF7, 0xF8, 0xFA), QColor(0xE9, 0xF4, 0xF4), emphasis_);
    if (hovered_ && !selected_)
        fill = fill.darker(103);
    // At emphasis 0 the border has the same colour as the plain fill, so it does not show until
    // the row is being selected.
    painter.setPen(QPen(blend(QColor(0xF7, 0xF8, 0xFA), accent, emphasis_), 0.5 + emphasis_));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);

    const QRectF badge(kRowPadding, kRowPadding, kBadge, kBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blend(QColor(0xE4, 0xE8, 0xEE), accent, emphasis_));
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(blend(CourseStyle::darkGrey(), Qt::white, emphasis_));
    painter.setFont(fontOf(this, 13, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, QString::number(position_));

    const qreal left = badge.right() + kRowPadding;
    // Follows selected_, not emphasis_: the title wraps to its new width at once while the colours
    // are still fading.
    const qreal playSpace = selected_ ? 28 : 0;
    const qreal textWidth = qMax<qreal>(40, width() - left - kRowPadding - playSpace);
    const QFont titleFont = fontOf(this, 15, selected_ ? QFont::Bold : QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(CourseStyle::nearBlack());
    const QFontMetricsF metrics(titleFont);
    // Moves down with each title line, so the chips sit right below a title of one line or two.
    qreal y = kRowPadding;
    for (const QString &line : clampLines(titleText(), titleFont, textWidth, 2)) {
        painter.drawText(QRectF(left, y, textWidth, metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
    y += 8;
    // The returned width places the second chip 8 px after the first, however long the duration
    // text is.
    const qreal used = paintChip(painter, QPointF(left, y), CourseIcon::timer,
                                 formatCourseLessonDuration(item_.times), 80);
    paintChip(painter, QPointF(left + used + 8, y), CourseIcon::calendar,
              formatCourseCreateTime(item_.createTime), 140);

    if (selected_) {
        const QRectF play(width() - kRowPadding - 20, (height() - 20) / 2.0, 20, 20);
        // The mark fades in with the selection, but vanishes at once on deselection, since this
        // block needs selected_.
        painter.setOpacity(emphasis_);
        paintCourseIcon(painter, CourseIcon::play, play, accent);
        painter.setOpacity(1);
    }
}

qreal CourseLessonRow::paintChip(QPainter &painter, const QPointF &at, CourseIcon icon,
                                 const QString &text, int maxTextWidth) const {
    const QFont font = fontOf(this, 12, QFont::Normal);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, maxTextWidth);
    const qreal textWidth = qMin<qreal>(maxTextWidth, metrics.horizontalAdvance(shown));
    // The extra 34 is 8 before the icon, 14 for the icon, 4 between and 8 after the text: a text
    // of 50 px makes a chip of 84.
    const QRectF chip(at.x(), at.y(), textWidth + 34, kChipHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRoundedRect(chip, kChipHeight / 2.0, kChipHeight / 2.0);
    paintCourseIcon(painter, icon, QRectF(chip.left() + 8, chip.top() + 4, 14, 14),
                    CourseStyle::grey());
    painter.setFont(font);
    painter.setPen(CourseStyle::darkGrey());
    painter.drawText(QRectF(chip.left() + 26, chip.top(), textWidth + 2, kChipHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    return chip.width();
}

void CourseLessonRow::mousePressEvent(QMouseEvent *event) {
    // The base class is not called, as it would ignore the press and let it go on to the parent,
    // which would then receive the release.
    pressed_ = event->button() == Qt::LeftButton;
}

void CourseLessonRow::mouseReleaseEvent(QMouseEvent *event) {
    // The release reaches the row even when the mouse has left it, so the position is checked:
    // dragging off the row cancels the tap.
    const bool tap = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tap)
        Q_EMIT tapped();
}

void CourseLessonRow::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void CourseLessonRow::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
}
