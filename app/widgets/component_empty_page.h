#pragma once

#include <QWidget>

class QLabel;

// The empty-state placeholder of a list: the animated empty picture, 130 wide, and a grey
// caption under it. Only as tall as its content; the owner places it (usually centred).
class ComponentEmptyPage : public QWidget {
    Q_OBJECT
public:
    explicit ComponentEmptyPage(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QLabel *caption_;
};
