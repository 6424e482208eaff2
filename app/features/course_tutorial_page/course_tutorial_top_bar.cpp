/*
 * Builds the bar once and afterwards changes only the refresh button, between idle and busy. The
 * back button calls the router itself, while a refresh click is just passed on as
 * refreshRequested; the owner starts the load and reports its progress through setLoading. Both
 * buttons come from iconTextButton, and the refresh button gets a spinner in its row that takes
 * the icon's place during a load.
 */
#include "features/course_tutorial_page/course_tutorial_top_bar.h"

#include "core/router/app_router.h"
#include "features/course_tutorial_page/course_icons.h"
#include "features/course_tutorial_page/course_spinner.h"
#include "features/course_tutorial_page/course_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A button whose content is a row of an icon and a text.
QPushButton *iconTextButton(QWidget *icon, QLabel *text, const QString &style, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    // The button's own text stays empty; this layout supplies the content and makes the button the
    // parent of the icon and the text.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 16, 0);
    row->setSpacing(6);
    row->addWidget(icon);
    row->addWidget(text);
    // A click on the text has to reach the button underneath.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's own size hint ignores the layout inside it, so without this minimum the row
    // could be squeezed.
    button->setMinimumWidth(row->sizeHint().width());
    return button;
}
} // namespace

CourseTutorialTopBar::CourseTutorialTopBar(QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *backText = CourseStyle::label(QStringLiteral("返回"), 14, CourseStyle::nearBlack(), this);
    auto *back = iconTextButton(
        new CourseIconView(CourseIcon::back, 18, CourseStyle::nearBlack()), backText,
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px;"
                       " min-height: 36px; }"
                       " QPushButton:hover { background: rgba(0, 0, 0, 0.05); }"),
        this);
    back->setObjectName(QStringLiteral("courseBack"));
    // Goes to the fixed home route, whichever screen was open before.
    connect(back, &QPushButton::clicked, this, [] { appRouter().go(QStringLiteral("/home")); });
    row->addWidget(back);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        CourseStyle::label(QStringLiteral("视频教程"), 20, CourseStyle::nearBlack(), this, true));
    titles->addWidget(CourseStyle::label(QStringLiteral("新手引导 · 选左侧条目即可播放"), 13,
                                         CourseStyle::grey(), this));
    // The stretch lets the titles take the spare width and pushes the refresh button to the right
    // edge.
    row->addLayout(titles, 1);

    refreshIcon_ = new CourseIconView(CourseIcon::refresh, 16, CourseStyle::accent());
    refreshSpinner_ = new CourseSpinner(16, CourseStyle::accent());
    refreshText_ = CourseStyle::label(QStringLiteral("刷新列表"), 14, CourseStyle::accent(), this);
    refresh_ = iconTextButton(
        refreshIcon_, refreshText_,
        QStringLiteral("QPushButton { background: rgba(36, 147, 147, 0.12); border: none;"
                       " border-radius: 18px; min-height: 36px; }"
                       " QPushButton:hover { background: rgba(36, 147, 147, 0.18); }"
                       " QPushButton:disabled { background: rgba(36, 147, 147, 0.07); }"),
        this);
    refresh_->setObjectName(QStringLiteral("courseRefresh"));
    // The cast relies on iconTextButton having installed a QHBoxLayout. Index 1 puts the spinner
    // between the icon at 0 and the text, which moves to 2.
    static_cast<QHBoxLayout *>(refresh_->layout())->insertWidget(1, refreshSpinner_);
    // Starts in the idle state. A hidden widget takes no room in a layout, so the width measured
    // next counts the icon but not the spinner.
    refreshSpinner_->hide();
    // Wide enough for either text.
    refresh_->setMinimumWidth(refresh_->layout()->sizeHint().width() + 8);
    connect(refresh_, &QPushButton::clicked, this, &CourseTutorialTopBar::refreshRequested);
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
}

void CourseTutorialTopBar::setLoading(bool loading) {
    // A disabled button emits no clicks, so this button cannot ask for a second load while one
    // runs.
    refresh_->setEnabled(!loading);
    // Icon and spinner are both made with size 16 and are never visible together, so they share
    // one place in front of the text.
    refreshIcon_->setVisible(!loading);
    refreshSpinner_->setVisible(loading);
    // The busy text has three characters against four, so it fits the minimum width measured with
    // the idle text.
    refreshText_->setText(loading ? QStringLiteral("刷新中") : QStringLiteral("刷新列表"));
}
