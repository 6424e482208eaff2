/*
 * Plays the video at a URL by joining a player, an output for its picture, a view that shows the
 * output and a control bar over the bottom edge. The constructor opens the URL at once and setUrl
 * opens a different one, both through open(), which lets only http and https reach the player.
 * Leaving the page's route pauses playback, and so does destruction. Mouse events on the view and
 * the bar pass through eventFilter, which wakes the bar and toggles pause.
 */
#include "features/course_tutorial_page/course_media_kit_player.h"

#include "core/router/app_router.h"
#include "core/utils/log_utils.h"
#include "features/course_tutorial_page/course_player_controls.h"
#include "features/course_tutorial_page/course_video_view.h"
#include "services/media/media_playback.h"
#include "services/media/mpv_player.h"
#include "services/media/mpv_video_output.h"

#include <QEvent>
#include <QUrl>

namespace {
const QString kRoute = QStringLiteral("/course-tutorials");

QString platformName() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}
} // namespace

CourseMediaKitPlayer::CourseMediaKitPlayer(const QString &url, QWidget *parent)
    : QWidget(parent)
    , url_(url) {
    setObjectName(QStringLiteral("courseMediaKitPlayer"));
    setMouseTracking(true);
    MediaPlayback::ensureInitialized();
    player_ = new MpvPlayer(this);
    output_ = new MpvVideoOutput(player_, this);
    view_ = new CourseVideoView(output_, this);
    view_->setMouseTracking(true);
    view_->installEventFilter(this);
    controls_ = new CoursePlayerControls(player_, this);
    controls_->installEventFilter(this);
    connect(view_, &CourseVideoView::firstPicture, this, &CourseMediaKitPlayer::firstPicture);
    connect(player_, &MpvPlayer::loadFailed, this, [this](const QString &error) {
        LogUtils::e(QStringLiteral("[CourseVideo][mk] open failed: ") + error +
                    QStringLiteral("\nCourseMediaKitPlayer::open url=\"%1\"").arg(url_));
    });
    connect(&appRouter(), &AppRouter::navigated, this, &CourseMediaKitPlayer::onRouteChanged);
    listening_ = true;
    open();
}

CourseMediaKitPlayer::~CourseMediaKitPlayer() {
    disposed_ = true;
    if (listening_)
        disconnect(&appRouter(), nullptr, this, nullptr);
    listening_ = false;
    MpvPlayer *player = player_;
    MpvVideoOutput *output = output_;
    // Emptied before the deletes, so a handler that still runs during the teardown finds null and
    // leaves the player alone.
    player_.clear();
    output_.clear();
    if (player)
        player->pause();
    // The output lets go of the library first; the library itself ends off this thread.
    delete output;
    delete player;
}

void CourseMediaKitPlayer::setUrl(const QString &url) {
    if (url == url_)
        return;
    url_ = url;
    open();
}

void CourseMediaKitPlayer::open() {
    if (!player_ || disposed_)
        return;
    LogUtils::i(
        QStringLiteral("[CourseVideo][mk] open platform=%1 url=\"%2\"").arg(platformName(), url_));
    // Strict parsing rejects a malformed address instead of repairing it. The scheme is compared
    // in lower case, so "HTTPS" passes while "file" ends here with a warning, leaving what the
    // player had open as it was.
    const QUrl parsed(url_, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        LogUtils::w(QStringLiteral("[CourseVideo][mk] invalid url=\"%1\"").arg(url_));
        return;
    }
    // Reports only a failure known at once; one found later while loading arrives through
    // loadFailed.
    const Result<Unit> opened = player_->open(url_);
    if (!opened.ok())
        LogUtils::e(QStringLiteral("[CourseVideo][mk] open failed: ") + opened.error() +
                    QStringLiteral("\nCourseMediaKitPlayer::open"));
}

void CourseMediaKitPlayer::onRouteChanged() {
    const QString path = appRouter().currentPath();
    // Coming back to this route does not resume playback; the user has to start it again.
    if (path == kRoute || !player_)
        return;
    LogUtils::i(QStringLiteral("[CourseVideo][mk] route -> \"%1\", pause").arg(path));
    player_->pause();
}

void CourseMediaKitPlayer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
    placeControls();
}

void CourseMediaKitPlayer::placeControls() {
    // The bar lies over the bottom of the view rather than below it, so it is raised to stay on
    // top.
    controls_->setGeometry(0, height() - CoursePlayerControls::barHeight, width(),
                           CoursePlayerControls::barHeight);
    controls_->raise();
}

bool CourseMediaKitPlayer::eventFilter(QObject *watched, QEvent *event) {
    // Mouse tracking is on for the view, so moves arrive without a button held and the bar wakes
    // on plain movement.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        controls_->wake();
    // Only the view toggles pause; a release on the bar belongs to its own controls.
    if (watched == view_ && event->type() == QEvent::MouseButtonRelease && player_)
        player_->togglePause();
    return QWidget::eventFilter(watched, event);
}
