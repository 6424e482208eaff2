#include "core/utils/overlay_dialog.h"

#include "core/utils/toast_layer.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

int OverlayDialog::openCount_ = 0;

namespace {
// Line edits, text areas and spin boxes take typed text; read-only ones and labels do not.
bool takesTypedText(const QWidget *widget, const QWidget *card) {
    return widget->testAttribute(Qt::WA_InputMethodEnabled) &&
           (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
           widget->isVisibleTo(card);
}
} // namespace

OverlayDialog::OverlayDialog(QWidget *context, Options options)
    : QWidget(hostFor(context))
    , options_(options)
    , host_(parentWidget()) {
    setObjectName(QStringLiteral("overlayDialog"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide() keeps the dialog hidden until open(), even when the host is shown later.
    hide();
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a host this is a top-level window with no geometry to copy, hence the fixed size.
    if (host_)
        host_->installEventFilter(this);
    else
        resize(800, 600);
}

OverlayDialog::~OverlayDialog() {
    if (isOpen())
        --openCount_;
    // A dialog destroyed before done() still settles its future, so a caller is not left waiting.
    if (!result_.isFinished())
        result_.complete(Result<int>(Rejected));
}

QWidget *OverlayDialog::hostFor(QWidget *context) {
    QWidget *toastHost = ToastLayer::instance().host();
    if (!context)
        return toastHost;
    // Inside the program window the overlay sits beside the toast layer's widgets, so the
    // layer can keep itself above it.
    if (toastHost && toastHost->window() == context->window())
        return toastHost;
    return context->window();
}

void OverlayDialog::setCard(QWidget *card) {
    delete card_.data();
    card_ = card;
    card->setAttribute(Qt::WA_NoMousePropagation);
    static_cast<QGridLayout *>(layout())->addWidget(card, 0, 0, options_.cardAlignment);
}

Future<int> OverlayDialog::open() {
    if (opened_)
        return result_;
    opened_ = true;
    ++openCount_;
    focusBefore_ = host_ ? host_->window()->focusWidget() : nullptr;
    cover();
    show();
    raise();
    ToastLayer::instance().raiseAbove();
    focusFirstField();
    return result_;
}

void OverlayDialog::done(int result) {
    if (closed_)
        return;
    closed_ = true;
    // done() may come without open(), and then this dialog was not counted.
    if (opened_)
        --openCount_;
    hide();
    if (focusBefore_)
        focusBefore_->setFocus();
    Q_EMIT finished(result);
    result_.complete(Result<int>(result));
    // Deferred, since done() may be running inside an event handler of this dialog or of a button
    // on its card.
    deleteLater();
}

void OverlayDialog::cover() {
    if (host_)
        setGeometry(host_->rect());
}

void OverlayDialog::focusFirstField() {
    if (!card_) {
        setFocus();
        return;
    }
    // A card that placed the focus itself while showing (the sign-in step's field) keeps it.
    QWidget *focused = window()->focusWidget();
    if (focused && card_->isAncestorOf(focused))
        return;
    // Labels and headings come before the field in the chain; the first widget that takes
    // typed text is the field a user means to type into. A card without one keeps the keys in
    // the dialog, so Escape still closes it.
    QWidget *field = nullptr;
    for (QWidget *widget = card_->nextInFocusChain(); widget && widget != card_;
         widget = widget->nextInFocusChain()) {
        if (card_->isAncestorOf(widget) && takesTypedText(widget, card_)) {
            field = widget;
            break;
        }
    }
    if (field)
        field->setFocus();
    else
        setFocus();
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == host_ && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), options_.backdrop);
}

// Presses on the card stay with the card, so whatever arrives here is outside it.
void OverlayDialog::mousePressEvent(QMouseEvent *event) {
    pressedOutside_ = !card_ || !card_->geometry().contains(event->position().toPoint());
    event->accept();
}

void OverlayDialog::mouseReleaseEvent(QMouseEvent *event) {
    // Press and release must both fall outside: dragging from the card onto the backdrop does not
    // close the dialog.
    const bool outside =
        pressedOutside_ && (!card_ || !card_->geometry().contains(event->position().toPoint()));
    pressedOutside_ = false;
    event->accept();
    if (outside && options_.rejectOnOutsideClick)
        reject();
}

void OverlayDialog::keyPressEvent(QKeyEvent *event) {
    // Keys typed into the dialog never reach the screen below it.
    event->accept();
    if (event->key() == Qt::Key_Escape && options_.rejectOnEscape)
        reject();
}
