/*
 * Stacks a header strip above a scrolling text list in one panel. setHeader works out from the
 * title and the pop mode which header parts show, and place() gives the list the height that
 * remains, when the header appears or goes and again on a resize. setText cuts the text into
 * chunks and hands them to the list as segments, while setLook turns a look into the list's font,
 * line height, alignment and colour. The scroll controller comes from the caller and is passed on
 * to the list.
 */
#include "features/entertainment_board/entertainment_yule_panel.h"

#include "core/utils/tool.h"
#include "features/entertainment_board/entertainment_pop_group.h"
#include "widgets/board/board_script_list.h"
#include "widgets/elided_text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// An empty or unknown alignType falls through to centred text.
Qt::Alignment alignmentFor(const QString &alignType) {
    if (alignType == QLatin1String("right"))
        return Qt::AlignRight;
    if (alignType == QLatin1String("left"))
        return Qt::AlignLeft;
    return Qt::AlignHCenter;
}

// The header's dark bar.
class YuleHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 71));
    }
};

} // namespace

EntertainmentYuleTitle::EntertainmentYuleTitle(QWidget *parent)
    : QWidget(parent)
    , label_(new ElidedTextLabel(1, this)) {
    setObjectName(QStringLiteral("yuleTitle"));
    auto *row = new QHBoxLayout(this);
    // The left margin of 22 keeps the text clear of the tag, which paintEvent draws up to x = 16.
    row->setContentsMargins(22, 0, 0, 0);
    row->setSpacing(0);
    QFont font = label_->font();
    font.setPixelSize(14);
    font.setBold(true);
    label_->setFont(font);
    label_->setColor(Qt::white);
    row->addWidget(label_, 1);
}

void EntertainmentYuleTitle::setTitle(const QString &title) {
    label_->setText(title);
    // Cleared after setText, so that the label has no tooltip whatever the new title is.
    label_->setToolTip(QString());
}

QString EntertainmentYuleTitle::shownText() const {
    return label_->shownText();
}

void EntertainmentYuleTitle::paintEvent(QPaintEvent *) {
    // A label tag before the title.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tag hangs on the middle line: at a height of 36, y is 18 and the tag spans 12 to 24.
    const qreal y = height() / 2.0;
    QPainterPath tag;
    tag.moveTo(2, y - 6);
    tag.lineTo(11, y - 6);
    tag.lineTo(16, y);
    tag.lineTo(11, y + 6);
    tag.lineTo(2, y + 6);
    tag.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawPath(tag);
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawEllipse(QPointF(6, y), 1.6, 1.6);
}

EntertainmentYulePanel::EntertainmentYulePanel(BoardScrollController &controller, QWidget *parent)
    : QWidget(parent)
    , header_(new YuleHeader(this))
    , titleSlot_(new QHBoxLayout)
    , title_(new EntertainmentYuleTitle)
    , titleGap_(new QWidget)
    , popGroup_(new EntertainmentPopGroup)
    , list_(new BoardScriptList(this)) {
    setObjectName(QStringLiteral("yulePanel"));
    header_->setObjectName(QStringLiteral("yuleHeader"));
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(0);
    titleSlot_->setContentsMargins(0, 0, 0, 0);
    titleSlot_->addWidget(title_);
    // The stretch of 1 gives the spare width to the title slot, which pushes the pop group to the
    // right edge.
    row->addLayout(titleSlot_, 1);
    titleGap_->setFixedWidth(kTitleGap);
    row->addWidget(titleGap_);
    row->addWidget(popGroup_);
    // The 12 is the row's top and bottom margin of 6 each, so the group fills the remaining 36
    // pixels exactly.
    popGroup_->setFixedHeight(kHeaderHeight - 12);
    list_->setObjectName(QStringLiteral("yuleText"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setScrollController(&controller);
    list_->setScrollBarLook(kScrollBarThickness, QColor(160, 160, 160));
    list_->setSpacers(0, kBottomSpace);
    header_->hide();
}

void EntertainmentYulePanel::setHeader(const QString &title, bool popMode,
                                       const QList<YuleRandSegment> &segments) {
    title_->setTitle(title);
    title_->setVisible(!title.isEmpty());
    // With the pop mode off the group gets an empty list, so segments of an earlier call do not
    // linger.
    popGroup_->setSegments(popMode ? segments : QList<YuleRandSegment>());
    // The gap parts two neighbours, so it goes when either is missing: a pop group without a title
    // starts with no gap before it.
    titleGap_->setVisible(popMode && !title.isEmpty());
    const bool shown = popMode || !title.isEmpty();
    if (shown != header_->isVisible()) {
        header_->setVisible(shown);
        place();
    }
}

// The same text again leaves the list's segments untouched; since text_ starts empty, a first call
// with an empty text does nothing either.
void EntertainmentYulePanel::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    QList<BoardListSegment> segments;
    for (const QString &chunk : Tool::splitText(text))
        segments.append({chunk, {}});
    list_->setSegments(std::move(segments));
}

void EntertainmentYulePanel::setLook(const BoardTextLook &look) {
    QFont font = list_->font();
    if (!look.fontFamilies.isEmpty())
        font.setFamilies(look.fontFamilies);
    // QFont needs a pixel size above zero: 15.6 becomes 16, while 0.3 rounds to 0 and is raised to
    // 1.
    font.setPixelSize(std::max(1, qRound(look.fontSize)));
    list_->setTextStyle(BoardListTextStyle{font, look.lineHeight, alignmentFor(look.alignType)});
    list_->setTextColor(look.fontColor);
}

void EntertainmentYulePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// With the header shown, a panel 300 high gives the list 252 pixels from y = 48; a panel lower
// than the header gives it height 0, not a negative one.
void EntertainmentYulePanel::place() {
    const int top = header_->isVisible() ? kHeaderHeight : 0;
    header_->setGeometry(0, 0, width(), kHeaderHeight);
    list_->setGeometry(0, top, width(), std::max(0, height() - top));
}
