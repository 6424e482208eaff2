/*
 * Puts the top bar over a stack of three bodies (loading, load error, content) and chooses one
 * from the view model's state. User input goes to the view model: refresh and retry call load, and
 * a tapped lesson calls select. Its changed signal then runs render, which reads the whole state
 * and hands it to the child widgets. The page connects no child widget directly to another, so
 * what is visible is decided in render alone.
 */
#include "features/course_tutorial_page/course_tutorial_page.h"

#include "features/course_tutorial_page/course_icons.h"
#include "features/course_tutorial_page/course_lesson_list_card.h"
#include "features/course_tutorial_page/course_player_card.h"
#include "features/course_tutorial_page/course_spinner.h"
#include "features/course_tutorial_page/course_style.h"
#include "features/course_tutorial_page/course_tutorial_top_bar.h"
#include "features/course_tutorial_page/course_tutorial_vm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

CourseTutorialPage::CourseTutorialPage(QWidget *parent)
    : QWidget(parent)
    , vm_(new CourseTutorialVm(this)) {
    setObjectName(QStringLiteral("courseTutorialPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(0);
    topBar_ = new CourseTutorialTopBar(this);
    column->addWidget(topBar_);
    column->addSpacing(18);
    body_ = new QStackedLayout;
    loading_ = buildLoading();
    loadError_ = buildLoadError();
    // Sets list_ and player_. render uses player_ on each of its paths, so this has to happen
    // before the first load.
    content_ = buildContent();
    body_->addWidget(loading_);
    body_->addWidget(loadError_);
    body_->addWidget(content_);
    column->addLayout(body_, 1);

    connect(topBar_, &CourseTutorialTopBar::refreshRequested, vm_, &CourseTutorialVm::load);
    connect(vm_, &CourseTutorialVm::changed, this, &CourseTutorialPage::render);
    // load emits changed before it sends its request, so render already runs inside this call; the
    // bodies and the connections must be in place by now.
    vm_->load();
    render();
}

QWidget *CourseTutorialPage::buildLoading() {
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    // Made without a parent; adding it to the layout makes box its owner.
    column->addWidget(new CourseSpinner(36, CourseStyle::accent()), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(
        CourseStyle::label(QStringLiteral("加载教程列表…"), 14, CourseStyle::darkGrey(), box), 0,
        Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *CourseTutorialPage::buildLoadError() {
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("courseLoadError"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new CourseIconView(CourseIcon::cloudOff, 48, CourseStyle::grey()), 0,
                      Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(CourseStyle::label(QStringLiteral("加载失败，请稍后重试"), 15,
                                         CourseStyle::darkGrey(), box),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *retry = new QPushButton(box);
    retry->setObjectName(QStringLiteral("courseRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFixedHeight(38);
    auto *row = new QHBoxLayout(retry);
    row->setContentsMargins(18, 0, 20, 0);
    row->setSpacing(6);
    row->addWidget(new CourseIconView(CourseIcon::refresh, 16, Qt::white));
    auto *text = CourseStyle::label(QStringLiteral("重新加载"), 14, Qt::white, retry);
    // Mouse events over the text go through to the button, so it can be clicked there too.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text);
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it, so the row's width is set by hand.
    retry->setMinimumWidth(row->sizeHint().width());
    // A radius of 19 is half the fixed height of 38, which makes the ends fully round.
    retry->setStyleSheet(QStringLiteral("QPushButton { background: #249393; border: none;"
                                        " border-radius: 19px; padding: 0; }"
                                        " QPushButton:hover { background: #1F8383; }"));
    // load clears the error and emits changed while the list is empty, so the page moves from this
    // body to the loading body at once.
    connect(retry, &QPushButton::clicked, vm_, &CourseTutorialVm::load);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *CourseTutorialPage::buildContent() {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    list_ = new CourseLessonListCard(box);
    player_ = new CoursePlayerCard(box);
    row->addWidget(list_);
    // The stretch gives the player the width that the list leaves over.
    row->addWidget(player_, 1);
    // The tap does not touch the player card here; the new selection comes back through changed
    // and render, which updates both cards.
    connect(list_, &CourseLessonListCard::lessonTapped, vm_, &CourseTutorialVm::select);
    return box;
}

void CourseTutorialPage::render() {
    topBar_->setLoading(vm_->loading());
    const bool hasItems = !vm_->items().isEmpty();
    // The loading body is for an empty list only. A refresh with lessons on screen keeps the
    // content and the running video, and just the top bar shows that it is busy.
    if (vm_->loading() && !hasItems) {
        body_->setCurrentWidget(loading_);
        // Passing no lesson deletes the player, so no video plays on behind this body.
        player_->setLesson(std::nullopt);
        return;
    }
    // The view model empties its list when a load fails, so a failed refresh also ends here and
    // its video is removed.
    if (vm_->error() && !hasItems) {
        body_->setCurrentWidget(loadError_);
        player_->setLesson(std::nullopt);
        return;
    }
    // Also reached after a successful load without lessons; no lesson is selected then, and the
    // player card shows its note.
    body_->setCurrentWidget(content_);
    list_->setLessons(vm_->items(), vm_->selectedId());
    player_->setLesson(vm_->selectedItem());
}
