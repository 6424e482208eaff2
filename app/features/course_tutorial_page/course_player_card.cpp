/*
 * Shows either a note or a video player in one stacked layout. Every switch goes through
 * setLesson, which builds a key from the lesson's id and trimmed address, returns early when a
 * non-empty key is unchanged, and otherwise deletes the old player before it makes the next. The
 * constructor ends with a call for no lesson, so the note has its text from the start.
 */
#include "features/course_tutorial_page/course_player_card.h"

#include "features/course_tutorial_page/course_icons.h"
#include "features/course_tutorial_page/course_media_kit_player.h"
#include "features/course_tutorial_page/course_style.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

CoursePlayerCard::CoursePlayerCard(QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("coursePlayerCard"));
    setStyleSheet(
        QStringLiteral("#coursePlayerCard { background: #10151A; border-radius: 16px; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_);
    placeholder_ = new QWidget(this);
    auto *column = new QVBoxLayout(placeholder_);
    column->addStretch(1);
    column->addWidget(new CourseIconView(CourseIcon::video, 44, QColor(255, 255, 255, 150)), 0,
                      Qt::AlignHCenter);
    note_ = CourseStyle::label(QString(), 15, QColor(255, 255, 255, 190), placeholder_);
    note_->setObjectName(QStringLiteral("coursePlayerNote"));
    column->addSpacing(10);
    column->addWidget(note_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack_->addWidget(placeholder_);
    setLesson(std::nullopt);
}

QString CoursePlayerCard::noteText() const {
    // The label keeps its last text while a player covers it, so that text is not reported then.
    return player_ ? QString() : note_->text();
}

void CoursePlayerCard::setLesson(const std::optional<LiveLessonItem> &lesson) {
    const QString address = lesson ? lesson->videoUrl.trimmed() : QString();
    // Lesson 7 with the address "a.mp4" gives "mk_7_a.mp4"; a missing id counts as 0.
    const QString key = address.isEmpty()
                            ? QString()
                            : QStringLiteral("mk_%1_%2").arg(lesson->id.value_or(0)).arg(address);
    // The page calls this after every change of its view model, and an unchanged lesson must not
    // restart its video. An empty key goes on, because the note may have to change from one text
    // to the other.
    if (!key.isEmpty() && key == key_)
        return;
    key_ = key;
    if (player_) {
        // The old player is destroyed at once, before its successor is constructed, and the null
        // pointer keeps player() and noteText() from using it.
        stack_->removeWidget(player_);
        delete player_;
        player_ = nullptr;
    }
    if (address.isEmpty()) {
        note_->setText(lesson ? QStringLiteral("该课程暂无视频地址")
                              : QStringLiteral("从左侧选择一节教程"));
        stack_->setCurrentWidget(placeholder_);
        return;
    }
    player_ = new CourseMediaKitPlayer(address, this);
    stack_->addWidget(player_);
    stack_->setCurrentWidget(player_);
    // Sent last, when the key and the visible widget already belong to the new player.
    Q_EMIT playerCreated(player_);
}
