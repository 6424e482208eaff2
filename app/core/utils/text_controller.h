#pragma once

#include <QObject>
#include <QString>

// The text of one input field as a view model holds it; the view's field and the model stay in
// step through it.
class TextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const { return text_; }
    QString trimmed() const { return text_.trimmed(); }
    void setText(const QString &text) {
        if (text == text_)
            return;
        text_ = text;
        Q_EMIT changed(text_);
    }

Q_SIGNALS:
    void changed(const QString &text);

private:
    QString text_;
};
