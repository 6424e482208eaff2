#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A turning accent arc: the busy sign of the tutorials screen.
class CourseSpinner : public QWidget {
    Q_OBJECT
public:
    CourseSpinner(int size, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor color_;
    QVariantAnimation *turn_;
};
