/*
 * Shows a running download as a bar, sizes and a percentage. Each change of the shared
 * BytesProgressValue calls render, which has ProgressTexts::of turn the byte counts into texts and
 * an optional fraction. Whether that fraction is present decides between a measured bar with a
 * percentage and a busy bar with a note.
 */
#include "features/shell/upgrade_progress_card.h"

#include "features/shell/installer_file_name.h"
#include "main/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// One step is a tenth of a percent, the same precision as the percentage text.
constexpr int kBarSteps = 1000;

int px(int size) {
    return qRound(size * AppTheme::textScale());
}

QLabel *plainLabel(const QString &style, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}
} // namespace

ProgressTexts ProgressTexts::of(const BytesProgress &progress) {
    ProgressTexts texts;
    const qint64 total = progress.total.value_or(0);
    // A missing, zero or negative total leaves the fraction unset and the percentage empty, and
    // keeps the division below away from zero.
    if (total <= 0) {
        texts.sizeText = formatByteSize(progress.received) + QStringLiteral(" 已下载");
        return texts;
    }
    // Receiving more than announced stops at 1: 3 MB of 2 MB still gives "100.0%", while the size
    // text shows the real figures.
    const double fraction = std::clamp(double(progress.received) / double(total), 0.0, 1.0);
    texts.fraction = fraction;
    texts.sizeText =
        formatByteSize(progress.received) + QStringLiteral(" / ") + formatByteSize(total);
    texts.percentText =
        QString::number(std::clamp(fraction * 100.0, 0.0, 100.0), 'f', 1) + QStringLiteral("%");
    return texts;
}

// The card reads progress on every render and does not own it, so it must not be null and has to
// stay alive as long as updates can arrive.
UpgradeProgressCard::UpgradeProgressCard(BytesProgressValue *progress, QWidget *parent)
    : QFrame(parent)
    , progress_(progress) {
    setObjectName(QStringLiteral("upgradeProgressCard"));
    setFixedWidth(420);
    setStyleSheet(
        QStringLiteral("#upgradeProgressCard { background: white; border-radius: 18px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    auto *title = plainLabel(
        QStringLiteral("font-size: %1px; font-weight: bold; color: #1F2329;").arg(px(17)), this);
    title->setText(QStringLiteral("正在下载安装包"));
    column->addWidget(title);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("upgradeProgressBar"));
    bar_->setFixedHeight(8);
    bar_->setTextVisible(false);
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E6EEEE; border: none; border-radius: 4px; }"
                       " QProgressBar::chunk { background: #249393; border-radius: 4px; }"));
    column->addWidget(bar_);

    auto *row = new QHBoxLayout;
    size_ = plainLabel(QStringLiteral("font-size: %1px; color: #646A73;").arg(px(13)), this);
    size_->setObjectName(QStringLiteral("upgradeProgressSize"));
    percent_ = plainLabel(QStringLiteral("font-size: %1px; color: #249393;").arg(px(13)), this);
    percent_->setObjectName(QStringLiteral("upgradeProgressPercent"));
    row->addWidget(size_, 1);
    row->addWidget(percent_);
    column->addLayout(row);

    note_ = plainLabel(QStringLiteral("font-size: %1px; color: #8F959E;").arg(px(12)), this);
    note_->setObjectName(QStringLiteral("upgradeProgressNote"));
    note_->setWordWrap(true);
    note_->setText(QStringLiteral("服务器未返回文件大小，进度条为不确定状态"));
    column->addWidget(note_);

    connect(progress_, &BytesProgressValue::changed, this, &UpgradeProgressCard::render);
    // The signal reports only later changes, so the current value is drawn here, after all the
    // widgets that render touches exist.
    render();
}

void UpgradeProgressCard::render() {
    const ProgressTexts texts = ProgressTexts::of(progress_->value());
    if (texts.fraction) {
        // The range comes first because an earlier state may have left it at 0 to 0. A fraction of
        // 0.5 then becomes step 500.
        bar_->setRange(0, kBarSteps);
        bar_->setValue(qRound(*texts.fraction * kBarSteps));
    } else {
        // Equal limits of 0 put QProgressBar into its busy animation.
        bar_->setRange(0, 0);
    }
    size_->setText(texts.sizeText);
    percent_->setText(texts.percentText);
    percent_->setVisible(texts.fraction.has_value());
    note_->setVisible(!texts.fraction.has_value());
}
