#pragma once

#include "features/home_page/home_vm.h"

#include <QWidget>

class QLabel;
class QPushButton;

// A card of the home page: its gradient, title, subtitle (two lines at most) and, at the
// bottom, its one button; only the button reacts to a tap.
class HomeFeatureCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeFeatureCard(const HomeCard &card, QWidget *parent = nullptr);
    QPushButton *button() const { return button_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideSubtitle();

    HomeCard card_;
    QLabel *subtitle_;
    QPushButton *button_ = nullptr;
};

// The screen of "/home": a launch pad of seven feature cards.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    HomeVm *vm() const { return vm_; }
    const QList<HomeFeatureCard *> &cards() const { return cards_; }

private:
    QWidget *buildGrid();

    HomeVm *vm_;
    QList<HomeFeatureCard *> cards_;
};
