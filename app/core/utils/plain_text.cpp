#include "core/utils/plain_text.h"

#include "core/utils/text_clip.h"

#include <QAbstractButton>
#include <QKeySequence>

QString PlainText::toolTip(const QString &text) {
    if (text.isEmpty())
        return {};
    QString shown = TextClip::head(text, kToolTipChars);
    if (shown.size() < text.size())
        shown += QStringLiteral("…");
    // The <p> makes Qt take it as rich text however it starts; escaped, nothing in it is markup.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void PlainText::setToolTip(QWidget *widget, const QString &text) {
    widget->setToolTip(toolTip(text));
}

QString PlainText::mnemonicFree(const QString &text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void PlainText::setButtonText(QAbstractButton *button, const QString &text) {
    button->setText(text);
    button->setShortcut(QKeySequence());
}
