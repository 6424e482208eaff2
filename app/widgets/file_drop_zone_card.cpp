/*
 * Builds the file card and turns taps, drags and drops into signals. The constructor creates both
 * views of the box, the one for no file and the one for a chosen file, and from then on what they
 * show changes through setState alone. A tap, a drop or a click on the start button only emits a
 * signal; the card keeps its state until its owner answers with setState. The loading flag of that
 * state holds back all three signals. The dashed border's highlight is kept apart from the state
 * and follows the drag events.
 */
#include "widgets/file_drop_zone_card.h"

#include "core/utils/toast_layer.h"
#include "widgets/dashed_border.h"
#include "widgets/elided_text_label.h"
#include "widgets/file_kind_icon.h"
#include "widgets/page_pieces.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>

namespace {
const QColor accent(0x24, 0x93, 0x93);
const QColor lightGrey(0xD9, 0xDC, 0xE1);
constexpr int maxColumnWidth = 980;

DashedBorderStyle borderStyle(bool highlighted) {
    DashedBorderStyle style;
    style.color = highlighted ? accent : lightGrey;
    style.radius = 12;
    return style;
}

// The film reel is returned after the switch, so an icon added to the enum without a case here
// would also show as a film reel.
FileKindIcon::Shape emptyShape(FileDropZoneKind::Icon icon) {
    switch (icon) {
    case FileDropZoneKind::Icon::letterW:
        return FileKindIcon::Shape::letterW;
    case FileDropZoneKind::Icon::picture:
        return FileKindIcon::Shape::picture;
    case FileDropZoneKind::Icon::filmReel:
        break;
    }
    return FileKindIcon::Shape::filmReel;
}
} // namespace

// The chosen picture, scaled to fit its box and centred, never enlarged beyond its size.
class FilePreviewView : public QWidget {
public:
    explicit FilePreviewView(QWidget *parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("filePreview"));
        // Mouse events pass through to the card beneath, so a tap on the picture asks for a file
        // like a tap anywhere else on the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setImage(const QImage &image) {
        image_ = image;
        update();
    }
    const QImage &image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *) override {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect area = rect().adjusted(12, 12, -12, -12);
        const qreal ratio = devicePixelRatioF();
        // The size is taken in device pixels and divided by the screen's ratio, so a small picture
        // is painted pixel for pixel. At ratio 2 a 3000x2000 picture counts as 1500x1000; in an
        // area of 900x396 it is too large and shrinks to 594x396. A picture that already fits
        // skips the scaling and keeps its size.
        QSize shown = image_.size() / ratio;
        if (shown.width() > area.width() || shown.height() > area.height())
            shown.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), shown);
        target.moveCenter(area.center());
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

// The card keeps its own copy of the kind, so the caller's need not outlive it. The views, the
// border and the button must all exist before the setState call at the end, which uses them
// without a null check.
FileDropZoneCard::FileDropZoneCard(const FileDropZoneKind &kind, QWidget *parent)
    : QWidget(parent)
    , kind_(kind) {
    setObjectName(QStringLiteral("fileDropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("fileDropBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the white background and the rounding do not spread to the
    // widgets inside it.
    box->setStyleSheet(QStringLiteral("#fileDropBox { background: white; border-radius: 12px; }"));
    box->setFixedHeight(boxHeight);
    views_ = new QStackedLayout(box);
    empty_ = buildEmptyView();
    chosen_ = buildChosenView();
    views_->addWidget(empty_);
    views_->addWidget(chosen_);
    border_ = new DashedBorder(box, borderStyle(false));
    layout->addWidget(border_);

    start_ = new QPushButton(kind_.startText);
    start_->setObjectName(QStringLiteral("fileDropStart"));
    start_->setFixedSize(200, 44);
    start_->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #249393; border: 1px solid #249393;"
                       " border-radius: 22px; font-size: 15px; font-weight: 600; }"
                       "QPushButton:hover { background: #F0F8F8; }"
                       "QPushButton:disabled { color: #A7D3D3; border-color: #A7D3D3; }"));
    layout->addWidget(start_, 0, Qt::AlignHCenter);
    // Repeats the condition by which setState enables the button, so the signal depends on the
    // state itself and not just on how the button looks.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (state_.startAvailable && !state_.loading)
            Q_EMIT startRequested();
    });
    // The default state has no path: it brings up the empty view and hides the start button.
    setState({});
}

// The layouts reparent what is added to them, so the returned page owns the card from here on; the
// page itself has no parent yet and belongs to the caller.
QWidget *FileDropZoneCard::toolColumn(const QString &heading, const QString &line,
                                      FileDropZoneCard *card) {
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 32, 24, 24);
    auto *column = new QWidget;
    column->setMaximumWidth(maxColumnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(PagePieces::plainLabel(
        heading, QStringLiteral("font-size: 24px; font-weight: 600; color: #1D2129;")));
    layout->addWidget(
        PagePieces::plainLabel(line, QStringLiteral("font-size: 14px; color: #86909C;")));
    layout->addSpacing(16);
    layout->addWidget(card);
    layout->addStretch();
    // The column takes the width up to its maximum; what is left goes to both sides alike.
    outer->addStretch(1);
    // The factor of 1000 against 1 and 1 gives the column nearly all the width until it meets its
    // maximum. With 1452 px between the margins it stops at 980 and about 236 px remain on each
    // side.
    outer->addWidget(column, 1000);
    outer->addStretch(1);
    return page;
}

QWidget *FileDropZoneCard::buildEmptyView() {
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(14);
    layout->addStretch();
    layout->addWidget(new FileKindIcon(emptyShape(kind_.icon), 64), 0, Qt::AlignHCenter);
    QLabel *bold = PagePieces::plainLabel(
        kind_.boldLine, QStringLiteral("font-size: 16px; font-weight: 600; color: #1D2129;"));
    bold->setAlignment(Qt::AlignCenter);
    layout->addWidget(bold);
    QLabel *hint =
        PagePieces::plainLabel(kind_.hint, QStringLiteral("font-size: 13px; color: #86909C;"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
    return view;
}

// Creates either preview_ or fileName_, never both, and the other stays null for the life of the
// card because the kind is fixed. setState and shownFileName rely on that null to tell which view
// they have.
QWidget *FileDropZoneCard::buildChosenView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("fileDropChosen"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet(
        QStringLiteral("#fileDropChosen { background: #F5F6F8; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(view);
    if (kind_.chosenView == FileDropZoneKind::ChosenView::imagePreview) {
        layout->setContentsMargins(0, 0, 0, 0);
        preview_ = new FilePreviewView;
        layout->addWidget(preview_);
        return view;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // This stretch and the one after the name centre the icon and the name as a pair, which works
    // because setState fixes the label's width to its text.
    row->addStretch();
    const bool media = kind_.chosenView == FileDropZoneKind::ChosenView::mediaFileName;
    row->addWidget(
        new FileKindIcon(media ? FileKindIcon::Shape::play : FileKindIcon::Shape::pdfDocument, 36));
    fileName_ = new ElidedTextLabel(1);
    fileName_->setObjectName(QStringLiteral("fileDropName"));
    QFont font = fileName_->font();
    font.setPixelSize(15);
    fileName_->setFont(font);
    fileName_->setColor(QColor(0x1D, 0x21, 0x29));
    row->addWidget(fileName_);
    row->addStretch();
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return view;
}

// Replaces the whole state, so a caller passes every field each time; one left out falls back to
// its default, for example no path, which returns the card to the empty view.
void FileDropZoneCard::setState(const State &state) {
    state_ = state;
    views_->setCurrentWidget(state.path ? chosen_ : empty_);
    if (fileName_) {
        // As wide as the name, so the icon and the name stay together in the middle; a long
        // name is cut with an ellipsis at the label's largest width.
        const QString name = state.path ? FileDropZoneKind::fileNameOf(*state.path) : QString();
        fileName_->setText(name);
        // The 4 px are slack beyond the measured text: a name 200 px wide gets a label of 204, one
        // of 900 px gets the 600 px limit and is cut.
        fileName_->setFixedWidth(
            qMin(fileName_->fontMetrics().horizontalAdvance(name) + 4, fileNameMaxWidth));
    }
    if (preview_)
        preview_->setImage(state.preview);
    // Visibility follows the path and enabling follows the work, so during loading the button
    // stays in place but greyed out.
    start_->setVisible(state.path.has_value());
    start_->setEnabled(state.startAvailable && !state.loading);
    setCursor(state.loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString FileDropZoneCard::shownFileName() const {
    return fileName_ && state_.path ? fileName_->shownText() : QString();
}

void FileDropZoneCard::mousePressEvent(QMouseEvent *event) {
    event->accept(); // the release comes here only when the press was taken
}

// A tap counts when the left button is let go inside the card; dragging the pointer off before the
// release cancels it.
void FileDropZoneCard::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !state_.loading)
        Q_EMIT pickRequested();
}

// Any drag that carries URLs is accepted, whatever the files are. Qt sends no drop event after a
// refused enter, so a stricter check here would keep dropEvent from showing the refusal toast.
void FileDropZoneCard::dragEnterEvent(QDragEnterEvent *event) {
    if (!event->mimeData()->hasUrls())
        return event->ignore();
    event->acceptProposedAction();
    setHighlighted(true);
}

void FileDropZoneCard::dragLeaveEvent(QDragLeaveEvent *event) {
    event->accept();
    setHighlighted(false);
}

void FileDropZoneCard::dropEvent(QDropEvent *event) {
    // No leave event follows a drop, so the highlight has to be cleared here, before any of the
    // early returns.
    setHighlighted(false);
    // A file taken while the last one is still being read would change what the result is
    // for; the card stays as it is until the work is done.
    if (state_.loading)
        return event->ignore();
    const std::optional<QString> path = kind_.acceptedDrop(event->mimeData()->urls());
    if (!path) {
        event->ignore();
        ToastLayer::instance().showText(kind_.refusal);
        return;
    }
    event->acceptProposedAction();
    // Only announces the path; the box shows the file once the owner passes it back through
    // setState.
    Q_EMIT fileDropped(*path);
}

// The early return spares the border a new style when the highlight already stands as asked.
void FileDropZoneCard::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    border_->setStyle(borderStyle(highlighted));
}
