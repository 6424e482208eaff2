#pragma once

#include "services/media/mpv_player.h"
#include "services/media/mpv_video_output.h"

#include <QPointer>
#include <QWidget>

class CoursePlayerControls;
class CourseVideoView;

// The embedded player of one video address: one libmpv player and its video output, the
// picture scaled to fit on black, and the control bar. Playback starts as soon as the media
// is open; it pauses when the router leaves the tutorials screen and when the player goes.
class CourseMediaKitPlayer : public QWidget {
    Q_OBJECT
public:
    explicit CourseMediaKitPlayer(const QString &url, QWidget *parent = nullptr);
    ~CourseMediaKitPlayer() override;

    // Opens another address in the same player.
    void setUrl(const QString &url);
    QString url() const { return url_; }
    MpvPlayer *player() const { return player_; }
    CourseVideoView *videoView() const { return view_; }

Q_SIGNALS:
    void firstPicture();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void onRouteChanged();
    void placeControls();

    QString url_;
    QPointer<MpvPlayer> player_;
    QPointer<MpvVideoOutput> output_;
    CourseVideoView *view_ = nullptr;
    CoursePlayerControls *controls_ = nullptr;
    bool listening_ = false;
    bool disposed_ = false;
};
