/*
 * Builds the control bar over the player and keeps it in step with it. User actions go straight to
 * the player as commands, and its stateChanged signal brings the result back through render(),
 * which redraws icons, times and sliders from the player's state. The seeking_ flag keeps that
 * feedback from moving the seek handle during a drag. wake() shows the bar and restarts the
 * one-shot timer that hides it.
 */
#include "features/course_tutorial_page/course_player_controls.h"

#include "core/utils/clock.h"
#include "features/course_tutorial_page/course_icons.h"
#include "features/course_tutorial_page/course_style.h"
#include "services/media/mpv_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

namespace {
// The seek bar counts thousandths of the length, so its range stays the same whatever the media's
// duration.
constexpr int kSeekSteps = 1000;

// The layout makes the button the icon's parent and owner. Margins of 6 px leave 32 - 12 = 20 px,
// the size of the icons passed in. The icon view handles no mouse events, so a press on it reaches
// the button.
QToolButton *iconButton(CourseIconView *icon, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 16px; }"
                       " QToolButton:hover { background: rgba(255, 255, 255, 0.16); }"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(icon);
    return button;
}

QSlider *slider(const QString &name, QWidget *parent) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setCursor(Qt::PointingHandCursor);
    // The handle is 12 px high on a 4 px groove; the margin of -4 px lets it stand out equally
    // above and below (4 + 4 + 4).
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 0.3);"
        " border-radius: 2px; }"
        " QSlider::sub-page:horizontal { background: #249393; border-radius: 2px; }"
        " QSlider::add-page:horizontal { background: transparent; }"
        " QSlider::handle:horizontal { background: white; width: 12px; height: 12px;"
        " margin: -4px 0; border: none; border-radius: 6px; }"));
    return slider;
}
} // namespace

// The player must not be null: the connections and the first render() use it unchecked.
CoursePlayerControls::CoursePlayerControls(MpvPlayer *player, QWidget *parent)
    : QWidget(parent)
    , player_(player)
    , hideTimer_(new ClockTimer(this)) {
    setObjectName(QStringLiteral("coursePlayerControls"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 12, 14, 6);
    row->setSpacing(8);
    playPauseIcon_ = new CourseIconView(CourseIcon::pause, 20, Qt::white);
    playPause_ = iconButton(playPauseIcon_, QStringLiteral("coursePlayPause"), this);
    row->addWidget(playPause_);
    time_ = CourseStyle::label(QString(), 12, Qt::white, this);
    time_->setObjectName(QStringLiteral("coursePlayerTime"));
    // Room for the longest usual text is reserved, so the seek bar does not change width when
    // hours appear.
    time_->setMinimumWidth(
        QFontMetrics(time_->font()).horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00")));
    row->addWidget(time_);
    seek_ = slider(QStringLiteral("coursePlayerSeek"), this);
    seek_->setRange(0, kSeekSteps);
    row->addWidget(seek_, 1);
    muteIcon_ = new CourseIconView(CourseIcon::volume, 20, Qt::white);
    mute_ = iconButton(muteIcon_, QStringLiteral("coursePlayerMute"), this);
    row->addWidget(mute_);
    volume_ = slider(QStringLiteral("coursePlayerVolume"), this);
    volume_->setRange(0, 100);
    volume_->setFixedWidth(80);
    row->addWidget(volume_);

    connect(playPause_, &QToolButton::clicked, player_, &MpvPlayer::togglePause);
    connect(mute_, &QToolButton::clicked, player_,
            [this] { player_->setMuted(!player_->state().muted); });
    // The slider holds whole numbers while the player's volume may be fractional. With 54.6 in the
    // player and 55 on the slider the gap is below 1, so nothing is sent and the volume is not
    // rounded.
    connect(volume_, &QSlider::valueChanged, player_, [this](int value) {
        if (qAbs(value - player_->state().volume) >= 1)
            player_->setVolume(value);
    });
    connect(seek_, &QSlider::sliderPressed, this, [this] { seeking_ = true; });
    // The player seeks once, on release, not during the drag. With a length of 200 s and the
    // handle at 250, the target is 200 * 250 / 1000 = 50 s.
    connect(seek_, &QSlider::sliderReleased, this, [this] {
        seeking_ = false;
        player_->seek(player_->state().durationS * seek_->value() / kSeekSteps);
    });
    connect(player_, &MpvPlayer::stateChanged, this, &CoursePlayerControls::render);
    hideTimer_->setSingleShot(true);
    // A timeout while paused or dragging leaves the bar up; the next wake() starts the timer
    // again.
    connect(hideTimer_, &ClockTimer::timeout, this, [this] {
        if (!player_->state().paused && !seeking_)
            hide();
    });
    // Comes last because render() reads every widget created above.
    render();
    wake();
}

void CoursePlayerControls::wake() {
    show();
    raise();
    hideTimer_->start(hideAfterMs);
}

// Drops fractions and treats negative times as zero. Hours appear only when needed and without
// padding: 65 gives "01:05", 3725.9 gives "1:02:05".
QString CoursePlayerControls::clockText(double seconds) {
    const qint64 whole = qMax<qint64>(0, qint64(seconds));
    const qint64 hours = whole / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
}

void CoursePlayerControls::render() {
    const MediaPlayerState &state = player_->state();
    const bool showPlay = state.paused || state.ended;
    playPauseIcon_->setIcon(showPlay ? CourseIcon::play : CourseIcon::pause);
    muteIcon_->setIcon(state.muted ? CourseIcon::muted : CourseIcon::volume);
    time_->setText(clockText(state.positionS) + QStringLiteral(" / ") + clockText(state.durationS));
    // A position of 30 s in 120 s gives step 250. An unknown length of 0 gives step 0 instead of a
    // division by zero, and a position past the end stops at 1000.
    if (!seeking_) {
        const int step =
            state.durationS > 0
                ? qBound(0, int(state.positionS / state.durationS * kSeekSteps), kSeekSteps)
                : 0;
        if (seek_->value() != step)
            seek_->setValue(step);
    }
    if (!volume_->isSliderDown() && volume_->value() != qRound(state.volume)) {
        // Without the blocker, setValue() would emit valueChanged and could send the rounded
        // volume back to the player.
        const QSignalBlocker blocker(volume_);
        volume_->setValue(qRound(state.volume));
    }
    // isHidden() is true only for a bar hidden itself, not for one under a hidden parent, so
    // repeated state changes do not keep restarting the timer.
    if (showPlay && isHidden())
        wake();
}

// Fades from clear to about two thirds black (170 of 255), keeping the white controls readable
// over bright pictures.
void CoursePlayerControls::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(rect(), shade);
}
