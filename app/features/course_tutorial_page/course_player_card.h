#pragma once

#include "models/live_lesson_item.h"

#include <QFrame>

#include <optional>

class CourseMediaKitPlayer;
class QLabel;
class QStackedLayout;

// The right-hand card: the player of the chosen lesson's video, or a note when no lesson is
// chosen ("从左侧选择一节教程") or it has no address ("该课程暂无视频地址"). Another lesson or
// another address makes a new player (its key is "mk_" + id + "_" + address).
class CoursePlayerCard : public QFrame {
    Q_OBJECT
public:
    explicit CoursePlayerCard(QWidget *parent = nullptr);
    void setLesson(const std::optional<LiveLessonItem> &lesson);
    CourseMediaKitPlayer *player() const { return player_; }
    QString playerKey() const { return key_; }
    QString noteText() const;

Q_SIGNALS:
    // A new player was made (the benchmark and tests follow its first picture).
    void playerCreated(CourseMediaKitPlayer *player);

private:
    QStackedLayout *stack_;
    QWidget *placeholder_;
    QLabel *note_;
    CourseMediaKitPlayer *player_ = nullptr;
    QString key_;
};
