#pragma once

#include <QObject>

#include <algorithm>
#include <optional>

// An observable integer percentage, such as the progress of an upload or a download, that a
// busy box shows while it changes.
class ProgressValue : public QObject {
    Q_OBJECT
public:
    explicit ProgressValue(int value = 0, QObject *parent = nullptr)
        : QObject(parent)
        , value_(value) {}

    // Whole percent of a transfer, the fraction dropped, within 0 to 100; none while the total
    // is unknown (the transport reports 0 or -1 then), so the shown value stays.
    static std::optional<int> percentOf(qint64 done, qint64 total) {
        if (total <= 0)
            return std::nullopt;
        return int(std::clamp<qint64>(std::max<qint64>(done, 0) * 100 / total, 0, 100));
    }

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
