#pragma once

#include <QWidget>

class CourseLessonListCard;
class CoursePlayerCard;
class CourseTutorialTopBar;
class CourseTutorialVm;
class QStackedLayout;

// The screen of "/course-tutorials": the course videos listed on the left, the chosen one
// playing on the right. Creates its view model and loads the list at once.
class CourseTutorialPage : public QWidget {
    Q_OBJECT
public:
    explicit CourseTutorialPage(QWidget *parent = nullptr);

    CourseTutorialVm *viewModel() const { return vm_; }
    CourseLessonListCard *lessonList() const { return list_; }
    CoursePlayerCard *playerCard() const { return player_; }

private:
    QWidget *buildContent();
    QWidget *buildLoading();
    QWidget *buildLoadError();
    void render();

    CourseTutorialVm *vm_;
    CourseTutorialTopBar *topBar_;
    QStackedLayout *body_;
    QWidget *loading_;
    QWidget *loadError_;
    QWidget *content_;
    CourseLessonListCard *list_ = nullptr;
    CoursePlayerCard *player_ = nullptr;
};
