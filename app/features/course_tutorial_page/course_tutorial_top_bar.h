#pragma once

#include <QWidget>

class CourseSpinner;
class CourseIconView;
class QLabel;
class QPushButton;

// The screen's top bar: "返回" to the home page, the title with its guide line, and the tonal
// "刷新列表" button, which reads "刷新中" with a small spinner and is disabled while loading.
class CourseTutorialTopBar : public QWidget {
    Q_OBJECT
public:
    explicit CourseTutorialTopBar(QWidget *parent = nullptr);
    void setLoading(bool loading);

Q_SIGNALS:
    void refreshRequested();

private:
    QPushButton *refresh_;
    CourseIconView *refreshIcon_;
    CourseSpinner *refreshSpinner_;
    QLabel *refreshText_;
};
