#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

// One feature card of the home page.
struct HomeCard {
    QColor from; // the gradient runs left to right from `from` to `to`
    QColor to;
    QString title;
    QString subtitle;
    QString buttonText;
    QString route;
    int height = 200;
};

// The home page's state object: the seven cards in reading order (three rows: 3, 3, 1).
class HomeVm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static const QList<HomeCard> &cards();
    // Cards per row, top to bottom.
    static QList<int> rowSizes() { return {3, 3, 1}; }

Q_SIGNALS:
    void changed();
};
