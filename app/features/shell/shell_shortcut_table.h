#pragma once

#include "features/shell/shell_shortcut_definition.h"

#include <QWidget>

#include <functional>

class ShellCheckBox;
class QLabel;

// One row of the shortcut table: what it does, its key chips and the switch.
class ShortcutRowWidget : public QWidget {
    Q_OBJECT
public:
    ShortcutRowWidget(const ShellShortcutDefinition &definition, QWidget *parent = nullptr);

    const QString &id() const { return id_; }
    ShellCheckBox *checkBox() const { return check_; }
    // The key chips with the "+" between them.
    QWidget *keys() const { return keys_; }
    void setEnabledFlag(bool enabled);

Q_SIGNALS:
    void toggled(const QString &id, bool enabled);

private:
    QString id_;
    QLabel *label_;
    QWidget *keys_;
    ShellCheckBox *check_;
};

// The shortcut tab's bordered table of the 21 shortcuts with their switches.
class ShellShortcutTable : public QWidget {
    Q_OBJECT
public:
    explicit ShellShortcutTable(QWidget *parent = nullptr);

    // Shows each row's switch as `isEnabled` answers for its id.
    void render(const std::function<bool(const QString &)> &isEnabled);
    const QList<ShortcutRowWidget *> &rows() const { return rows_; }

Q_SIGNALS:
    void toggled(const QString &id, bool enabled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ShortcutRowWidget *> rows_;
};
