#include "features/shell/shell_shortcut_table.h"

#include "features/shell/shell_setting_pieces.h"
#include "features/shell/shell_style.h"
#include "widgets/flow_layout.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kSwitchColumn = 72;
constexpr int kChipGap = 6;

QLabel *headerCell(const QString &text, QWidget *parent) {
    auto *cell = new QLabel(text, parent);
    QFont font = cell->font();
    font.setPixelSize(ShellStyle::px(14));
    font.setWeight(QFont::DemiBold);
    cell->setFont(font);
    cell->setStyleSheet(QStringLiteral("color: #1D1B20; background: transparent;"));
    return cell;
}

QLabel *keyChip(const QString &caption, QWidget *parent) {
    auto *chip = new QLabel(caption, parent);
    // Keeps a caption from being taken for rich text, which a QLabel otherwise detects by itself.
    chip->setTextFormat(Qt::PlainText);
    QFont font = chip->font();
    font.setPixelSize(ShellStyle::px(12));
    font.setWeight(QFont::DemiBold);
    chip->setFont(font);
    chip->setStyleSheet(QStringLiteral("color: #2B2F36; background: #F1F3F5; border: 1px solid "
                                       "#DDE1E6; border-radius: 5px; padding: 2px 7px;"));
    return chip;
}

} // namespace

ShortcutRowWidget::ShortcutRowWidget(const ShellShortcutDefinition &definition, QWidget *parent)
    : QWidget(parent)
    , id_(definition.id)
    , label_(new QLabel(definition.label, this))
    , keys_(new QWidget(this))
    , check_(new ShellCheckBox(this)) {
    setObjectName(QStringLiteral("shortcut:") + definition.id);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 0, 8);
    row->setSpacing(0);
    QFont font = label_->font();
    font.setPixelSize(ShellStyle::px(14));
    label_->setFont(font);
    row->addWidget(label_, 3);
    // Long key combinations wrap inside their column rather than widen the table.
    auto *chips = new FlowLayout(keys_, kChipGap);
    for (int i = 0; i < definition.keys.size(); ++i) {
        if (i > 0) {
            auto *plus = new QLabel(QStringLiteral("+"), keys_);
            plus->setStyleSheet(QStringLiteral("color: #9AA0A6;"));
            chips->addWidget(plus);
        }
        chips->addWidget(keyChip(ShellShortcutDefinition::toLabel(definition.keys[i]), keys_));
    }
    keys_->setGraphicsEffect(new QGraphicsOpacityEffect(keys_));
    row->addWidget(keys_, 2);
    auto *switchCell = new QWidget(this);
    switchCell->setFixedWidth(kSwitchColumn);
    auto *centre = new QHBoxLayout(switchCell);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(check_, 0, Qt::AlignCenter);
    row->addWidget(switchCell);
    connect(check_, &QAbstractButton::clicked, this,
            [this](bool checked) { Q_EMIT toggled(id_, checked); });
}

void ShortcutRowWidget::setEnabledFlag(bool enabled) {
    check_->setChecked(enabled);
    label_->setStyleSheet(enabled ? QStringLiteral("color: #1D1B20;")
                                  : QStringLiteral("color: #9AA0A6;"));
    // The cast is unchecked and holds because the constructor installs exactly this type of
    // effect.
    static_cast<QGraphicsOpacityEffect *>(keys_->graphicsEffect())
        ->setOpacity(enabled ? 1.0 : 0.45);
}

ShellShortcutTable::ShellShortcutTable(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellShortcutTable"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("shortcutHeader"));
    header->setStyleSheet(QStringLiteral("#shortcutHeader { background: #F5F7FA; }"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 0, 10);
    headerRow->setSpacing(0);
    headerRow->addWidget(headerCell(QStringLiteral("功能"), header), 3);
    headerRow->addWidget(headerCell(QStringLiteral("快捷键"), header), 2);
    QLabel *enabled = headerCell(QStringLiteral("启用"), header);
    enabled->setFixedWidth(kSwitchColumn);
    enabled->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(enabled);
    column->addWidget(header);
    for (const ShellShortcutDefinition &definition : ShellShortcutDefinition::all()) {
        auto *row = new ShortcutRowWidget(definition, this);
        connect(row, &ShortcutRowWidget::toggled, this, &ShellShortcutTable::toggled);
        rows_.append(row);
        column->addWidget(row);
        // Every row, the last one too, is underlined.
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("shortcutDivider"));
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #ECEEF1;"));
        column->addWidget(line);
    }
}

void ShellShortcutTable::render(const std::function<bool(const QString &)> &isEnabled) {
    for (ShortcutRowWidget *row : rows_)
        row->setEnabledFlag(isEnabled(row->id()));
}

void ShellShortcutTable::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xDD, 0xE1, 0xE6));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on whole pixels; on the bare rectangle, the
    // antialiased border would blur and be partly cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
