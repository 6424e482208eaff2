#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

// Text from outside (titles, folder, category and line names, user and course names, file names,
// service messages) where Qt would otherwise read it as something else. A tooltip has no plain
// mode: Qt renders it as rich text whenever Qt::mightBeRichText() says so and loads its <img>
// sources (a title `<img src="file:///dev/zero">` ended the program on hover). In a menu, action
// or button text "&" marks a mnemonic; a button also makes Alt and the next letter its shortcut.
class PlainText {
public:
    // A tooltip shows at most this many characters of the text, then "…".
    static constexpr qsizetype kToolTipChars = 500;

    // Rich text that shows the text as it is, line breaks and runs of blanks kept; empty text
    // gives no tooltip.
    static QString toolTip(const QString &text);
    static void setToolTip(QWidget *widget, const QString &text);
    // A menu, action or push-button text that shows every "&" as typed.
    static QString mnemonicFree(const QString &text);
    // For a button that paints its own text(): the text as typed, without the shortcut that
    // QAbstractButton makes from an "&" in it.
    static void setButtonText(QAbstractButton *button, const QString &text);
};
