#pragma once

#include <QObject>

// An observable integer percentage, such as the progress of an upload or a download, that a
// busy box shows while it changes.
class ProgressValue : public QObject {
    Q_OBJECT
public:
    explicit ProgressValue(int value = 0, QObject *parent = nullptr)
        : QObject(parent)
        , value_(value) {}

    int value() const { return value_; }
    void setValue(int value) {
        if (value == value_)
            return;
        value_ = value;
        Q_EMIT valueChanged(value);
    }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int value_;
};
