/*
 * Builds a row of formatting buttons, turns clicks into calls on the controller and lights the
 * toggles from its selection style. A change comes back through the controller's changed signal to
 * refresh, so a click does not set its own toggle. The last picked colours are read from the
 * session on construction and written back on a pick. Button actions end by giving the keyboard
 * focus back to the focus target, so typing can go on.
 */
#include "features/phrases_page/editor/rich_text_toolbar.h"

#include "features/phrases_page/editor/color_menu_popup.h"
#include "features/phrases_page/editor/editor_palette.h"
#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/toolbar_buttons.h"

#include <QHBoxLayout>

using namespace editor_text_format;

namespace {

// clearFormat touches these keys only; an attribute missing here survives it.
const QStringList clearedAttributes = {bold, underline, color, background, italic, header, size};

// Drops the alpha byte and pads to six digits: 0xFF00AB0C becomes "#00AB0C".
QString hexText(QRgb rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QWidget *divider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedSize(1, 24);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #E5E5E5;"));
    return line;
}

} // namespace

RichTextToolbar::RichTextToolbar(QWidget *parent)
    : QWidget(parent)
    , lastTextColor_(EditorPalette::sessionLastTextColor())
    , lastBgColor_(EditorPalette::sessionLastBgColor())
    , clearButton_(new ToolbarTextButton(QStringLiteral("清除格式"), this)) {
    setFixedHeight(heightPx);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(4);

    // The object name is how button() finds the button later, so a changed name would cut it off
    // from refresh, pickColor or openColorMenu.
    const auto add = [&](const QString &name, ToolbarIcon icon, const QString &tooltip) {
        auto *button = new ToolbarIconButton(icon, tooltip, this);
        button->setObjectName(name);
        row->addWidget(button);
        return button;
    };
    connect(add(QStringLiteral("undo"), ToolbarIcon::undo, QStringLiteral("撤销")),
            &QAbstractButton::clicked, this, [this] {
                if (controller_)
                    controller_->undo();
                restoreEditorFocus();
            });
    connect(add(QStringLiteral("redo"), ToolbarIcon::redo, QStringLiteral("回退")),
            &QAbstractButton::clicked, this, [this] {
                if (controller_)
                    controller_->redo();
                restoreEditorFocus();
            });
    row->addWidget(divider(this));
    for (const auto &[key, icon, tooltip] :
         {std::tuple{bold, ToolbarIcon::bold, QStringLiteral("加粗")},
          std::tuple{italic, ToolbarIcon::italic, QStringLiteral("斜体")},
          std::tuple{underline, ToolbarIcon::underline, QStringLiteral("下划线")}}) {
        // The attribute key doubles as the button's name, which refresh relies on. The handler
        // keeps its own copy, as key refers into a list that is gone after the loop.
        const QString attribute = key;
        connect(add(attribute, icon, tooltip), &QAbstractButton::clicked, this,
                [this, attribute] { toggleAttribute(attribute); });
    }
    row->addWidget(divider(this));
    // The text colour pair comes first, then the background pair; each has a button that applies
    // the last colour and an arrow that opens the menu.
    for (const bool background : {false, true}) {
        const QString label = background ? QStringLiteral("背景颜色") : QStringLiteral("文字颜色");
        const QString name = background ? QStringLiteral("background") : QStringLiteral("color");
        ToolbarIconButton *apply =
            add(name, background ? ToolbarIcon::backgroundColor : ToolbarIcon::textColor, label);
        apply->setBarColor(QColor::fromRgba(background ? lastBgColor_ : lastTextColor_));
        // The colour is read at the click, so the button applies the latest pick and not the one
        // from construction.
        connect(apply, &QAbstractButton::clicked, this, [this, background] {
            applyColor(background ? lastBgColor_ : lastTextColor_, background);
        });
        ToolbarIconButton *arrow =
            add(name + QStringLiteral("Menu"), ToolbarIcon::arrow, QStringLiteral("选择") + label);
        row->setSpacing(4);
        connect(arrow, &QAbstractButton::clicked, this,
                [this, background] { openColorMenu(background); });
    }
    clearButton_->setObjectName(QStringLiteral("clearFormat"));
    row->addWidget(clearButton_);
    connect(clearButton_, &QAbstractButton::clicked, this, &RichTextToolbar::clearFormat);
    row->addStretch(1);
}

// Gives null when no direct child of this type has the name, so callers check the result.
ToolbarIconButton *RichTextToolbar::button(const QString &name) const {
    return findChild<ToolbarIconButton *>(name, Qt::FindDirectChildrenOnly);
}

// The old connection is cut first, or the former controller would go on refreshing this toolbar.
// Null is allowed and leaves the toggles unlit.
void RichTextToolbar::setController(RichTextController *controller) {
    disconnect(changedConnection_);
    controller_ = controller;
    if (controller)
        changedConnection_ =
            connect(controller, &RichTextController::changed, this, &RichTextToolbar::refresh);
    refresh();
}

void RichTextToolbar::refresh() {
    const QVariantMap style = controller_ ? controller_->selectionStyle() : QVariantMap();
    for (const QString &key : {bold, italic, underline}) {
        if (ToolbarIconButton *toggle = button(key))
            toggle->setSelected(style.contains(key));
    }
}

// A selection that is only partly bold does not count as bold, so the first click makes all of it
// bold and the second removes it.
void RichTextToolbar::toggleAttribute(const QString &key) {
    if (controller_) {
        const bool present = controller_->selectionStyle().contains(key);
        controller_->formatSelection(key, present ? QVariant() : QVariant(true));
    }
    restoreEditorFocus();
}

void RichTextToolbar::applyColor(std::optional<QRgb> colour, bool background) {
    // The parameter hides the attribute key of the same name, hence the qualified one. No colour
    // becomes an invalid value, which removes the attribute.
    if (controller_)
        controller_->formatSelection(background ? editor_text_format::background : color,
                                     colour ? QVariant(hexText(*colour)) : QVariant());
    restoreEditorFocus();
}

void RichTextToolbar::pickColor(QRgb colour, bool background) {
    // The marker stands for "no colour of its own": the attribute is removed, while the last
    // colour and the button's bar stay as they were.
    if (colour == EditorPalette::defaultMarker) {
        applyColor(std::nullopt, background);
        return;
    }
    if (background) {
        lastBgColor_ = colour;
        EditorPalette::setSessionLastBgColor(colour);
    } else {
        lastTextColor_ = colour;
        EditorPalette::setSessionLastTextColor(colour);
    }
    if (ToolbarIconButton *apply =
            button(background ? QStringLiteral("background") : QStringLiteral("color")))
        apply->setBarColor(QColor::fromRgba(colour));
    applyColor(colour, background);
}

void RichTextToolbar::openColorMenu(bool background) {
    QWidget *arrow =
        button(background ? QStringLiteral("backgroundMenu") : QStringLiteral("colorMenu"));
    if (!arrow)
        return;
    auto *menu = new ColorMenuPopup(arrow, background ? EditorPalette::colors()
                                                      : EditorPalette::textColors());
    menu->setObjectName(QStringLiteral("colorMenu"));
    connect(menu, &ColorMenuPopup::picked, this,
            [this, background](QRgb colour) { pickColor(colour, background); });
    // Tied to the end of the menu and not to a pick, so the focus also returns when it is closed
    // without choosing.
    connect(menu, &QObject::destroyed, this, [this] { restoreEditorFocus(); });
    menu->open();
}

void RichTextToolbar::clearFormat() {
    if (!controller_) {
        restoreEditorFocus();
        return;
    }
    const int start = controller_->selectionStart();
    const int end = controller_->selectionEnd();
    // With a caret only the pending style and the heading of its line can be cleared; the zero
    // length makes formatRange do just that.
    if (start == end) {
        const QVariantMap style = controller_->selectionStyle();
        for (const QString &key : clearedAttributes) {
            if (style.contains(key))
                controller_->formatRange(start, 0, key, QVariant());
        }
    } else {
        // Asks for attributes found anywhere in the selection, since those common to all of it
        // would miss a single bold word.
        const QStringList present = controller_->attributeKeysIn(start, end - start);
        bool any = false;
        for (const QString &key : clearedAttributes)
            any = any || present.contains(key);
        if (any) {
            controller_->setPendingStyle({});
            for (const QString &key : clearedAttributes) {
                // Keys that do not occur are left out, which spares a walk over the selection for
                // each of them.
                if (present.contains(key))
                    controller_->formatRange(start, end - start, key, QVariant());
            }
        }
    }
    restoreEditorFocus();
}

void RichTextToolbar::restoreEditorFocus() {
    // A target that already has the focus is left alone, and one that was never set or is gone is
    // skipped.
    if (focusTarget_ && !focusTarget_->hasFocus())
        focusTarget_->setFocus(Qt::OtherFocusReason);
}
