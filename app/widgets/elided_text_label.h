#pragma once

#include <QWidget>

// Outside text (titles, descriptions, folder names) on at most maxLines lines, the last one cut
// with an ellipsis. Always plain text: it is painted, never parsed. Only the first few thousand
// units are laid out, so a description of megabytes costs no more than a short one.
class ElidedTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTextLabel(int maxLines = 1, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setColor(const QColor &color);
    // The text as painted (for tests): the lines joined with "\n".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList layoutLines(int width) const;

    int maxLines_;
    QString text_;
    QColor color_;
};
