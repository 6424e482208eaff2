#pragma once

#include "features/shell/installer_download.h"

#include <QFrame>

class QLabel;
class QProgressBar;

// The download's progress as the dialog shows it; starts at 0 bytes of an unknown total.
class BytesProgressValue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const BytesProgress &value() const { return value_; }
    void setValue(const BytesProgress &value) {
        value_ = value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    BytesProgress value_;
};

// The texts of one progress state; the fraction only when a positive total is known.
struct ProgressTexts {
    std::optional<double> fraction; // 0 .. 1
    QString sizeText;               // "1.00 MB / 2.00 MB" or "1.00 MB 已下载"
    QString percentText;            // "50.0%", empty without a total
    static ProgressTexts of(const BytesProgress &progress);
};

// The card of the download dialog: "正在下载安装包", an 8 px bar (indeterminate without a total),
// the sizes, the percentage, and a note when the server sends no size.
class UpgradeProgressCard : public QFrame {
    Q_OBJECT
public:
    explicit UpgradeProgressCard(BytesProgressValue *progress, QWidget *parent = nullptr);

private:
    void render();

    BytesProgressValue *progress_;
    QProgressBar *bar_;
    QLabel *size_;
    QLabel *percent_;
    QLabel *note_;
};
