/*
 * Ties an overlay dialog to the listening state of a voice search. A change to listening builds a
 * card with the live text and the waveform and opens it; the end of listening rejects the dialog.
 * In the other direction, a dialog that finishes calls closeListening on the search. dialog_ is
 * cleared before either side is told, so the two directions do not chase each other.
 */
#include "features/entertainment_board/voice_listening_dialog.h"

#include "core/utils/clock.h"
#include "core/utils/overlay_dialog.h"
#include "features/entertainment_board/entertainment_voice_search.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor kWaveColors[] = {QColor(0xFFAD394C), QColor(0xFF30DC9B), QColor(0xFF0F52A9)};
// The side margins of 24 leave 392 pixels, enough for the waveform's fixed 360.
constexpr int kCardWidth = 440;
} // namespace

VoiceWaveform::VoiceWaveform(QWidget *parent)
    : QWidget(parent)
    , timer_(new ClockTimer(this)) {
    setFixedSize(360, 80);
    timer_->setInterval(kFrameMs);
    connect(timer_, &ClockTimer::timeout, this, [this] {
        // A step of 0.35 radians every 40 ms takes the first wave through a full cycle in about
        // 0.7 seconds.
        phase_ += 0.35;
        update();
    });
}

// The timer runs between show and hide, so a hidden waveform causes no repaints.
void VoiceWaveform::showEvent(QShowEvent *event) {
    timer_->start();
    QWidget::showEvent(event);
}

void VoiceWaveform::hideEvent(QHideEvent *event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

void VoiceWaveform::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    for (int wave = 0; wave < 3; ++wave) {
        QPainterPath path;
        // The waves reach 0.85, 0.65 and 0.45 of the half height, which is 34, 26 and 18 of 40
        // pixels, so they stay inside the widget.
        const qreal amplitude = middle * (0.85 - wave * 0.2);
        for (int x = 0; x <= width(); x += 3) {
            const qreal t = qreal(x) / width();
            const qreal envelope = std::sin(M_PI * t); // quiet at both ends
            // Two full periods fit across the width. The phase factors 1, 1.3 and 1.6 make the
            // waves drift at different speeds, and the offset of 2.1 radians, about a third of a
            // turn, keeps them apart at the start.
            const qreal y =
                middle + amplitude * envelope *
                             std::sin(t * 4 * M_PI + phase_ * (1 + wave * 0.3) + wave * 2.1);
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        painter.setPen(QPen(kWaveColors[wave], 2.2));
        painter.drawPath(path);
    }
}

VoiceListeningCard::VoiceListeningCard(EntertainmentVoiceSearch *search, QWidget *parent)
    : QWidget(parent)
    , text_(new QLabel(this))
    , close_(new QPushButton(QStringLiteral("×"), this)) {
    setFixedWidth(kCardWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // Without this QLabel would guess the format, and text that looks like markup would be
    // rendered as such.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    QFont font = text_->font();
    font.setPixelSize(20);
    text_->setFont(font);
    text_->setStyleSheet(QStringLiteral("color: white;"));
    // The signal reports later changes, so the text that is already there has to be set by hand.
    text_->setText(search->voiceText());
    connect(search, &EntertainmentVoiceSearch::voiceTextChanged, text_, &QLabel::setText);
    column->addWidget(text_);
    column->addWidget(new VoiceWaveform(this), 0, Qt::AlignHCenter);
    // The layout adds its own spacing of 12, so a spacer of 8 makes up the 20.
    column->addSpacing(20 - column->spacing());
    close_->setFixedSize(40, 40);
    close_->setAccessibleName(QStringLiteral("关闭"));
    close_->setCursor(Qt::PointingHandCursor);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #333333; border: none; border-radius: 20px;"
        " font-size: 22px; } QPushButton:hover { background: #EEEEEE; }"));
    column->addWidget(close_, 0, Qt::AlignHCenter);
}

void VoiceListeningCard::paintEvent(QPaintEvent *) {
    // The text is white: a dark veil keeps it readable over a light board.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(rect(), 16, 16);
}

VoiceListeningDialog::VoiceListeningDialog(EntertainmentVoiceSearch *search, QWidget *context)
    : QObject(search)
    , search_(search)
    , context_(context) {
    connect(search, &EntertainmentVoiceSearch::listeningChanged, this, [this](bool listening) {
        if (listening)
            open();
        else
            close();
    });
}

VoiceListeningDialog::~VoiceListeningDialog() {
    close();
}

void VoiceListeningDialog::open() {
    close();
    // Both are guarded pointers, because the window or the search may be gone by the time this
    // runs.
    if (!context_ || !search_)
        return;
    OverlayDialog::Options options;
    options.backdrop = QColor(0, 0, 0, 0);
    options.rejectOnOutsideClick = false;
    auto *dialog = new OverlayDialog(context_, options);
    auto *card = new VoiceListeningCard(search_, dialog);
    dialog->setCard(card);
    connect(card->closeButton(), &QPushButton::clicked, dialog, &OverlayDialog::reject);
    // The close button's reject ends here too, so the button needs no call to the search of its
    // own.
    connect(dialog, &OverlayDialog::finished, this, [this] {
        dialog_ = nullptr;
        if (search_)
            search_->closeListening(); // nothing more when listening has ended already
    });
    dialog_ = dialog;
    dialog->open();
}

// dialog_ is emptied before reject(), so a nested close() set off by the finished handler finds
// null and does nothing. Calling it with no dialog open is harmless for the same reason.
void VoiceListeningDialog::close() {
    // The dialog deletes itself once it has closed.
    if (OverlayDialog *dialog = std::exchange(dialog_, nullptr); dialog && dialog->isOpen())
        dialog->reject();
}
