#pragma once

#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <optional>

class RichTextController;
class ToolbarIconButton;
class ToolbarTextButton;

// The editor's bottom toolbar: undo, redo, bold, italic, underline, the split text-colour and
// background-colour buttons and "清除格式". It redraws its state from the controller's selection
// style on every change; after every action the editing area gets the focus back.
class RichTextToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int heightPx = 56;

    explicit RichTextToolbar(QWidget *parent = nullptr);

    void setController(RichTextController *controller);
    // The widget that gets the focus back after a toolbar action.
    void setFocusTarget(QWidget *target) { focusTarget_ = target; }

    QRgb lastTextColor() const { return lastTextColor_; }
    QRgb lastBgColor() const { return lastBgColor_; }

    // The colour actions, as the buttons and menus run them.
    void toggleAttribute(const QString &key);
    void applyColor(std::optional<QRgb> color, bool background);
    void pickColor(QRgb color, bool background);
    void clearFormat();
    // Opens the colour menu under the arrow of the text-colour or background button.
    void openColorMenu(bool background);

    ToolbarIconButton *button(const QString &name) const;
    ToolbarTextButton *clearButton() const { return clearButton_; }

    void refresh();

private:
    void restoreEditorFocus();

    QPointer<RichTextController> controller_;
    QMetaObject::Connection changedConnection_;
    QPointer<QWidget> focusTarget_;
    QRgb lastTextColor_;
    QRgb lastBgColor_;
    ToolbarTextButton *clearButton_;
};
