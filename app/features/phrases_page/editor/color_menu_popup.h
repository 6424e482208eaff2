#pragma once

#include <QList>
#include <QRgb>
#include <QWidget>

#include <optional>

// The colour menu of a split colour button, drawn inside the program's window: it covers the
// window with a transparent layer (a press on it closes the menu without a choice, as does
// Escape) and shows a card of at least 150 px width and at most 260 px height beside the
// anchor: "默认" first, then one row per colour with its swatch and "#RRGGBB".
class ColorMenuPopup : public QWidget {
    Q_OBJECT
public:
    ColorMenuPopup(QWidget *anchor, const QList<QRgb> &colors);

    // Shows the menu; it deletes itself once closed.
    void open();
    QWidget *card() const { return card_; }

Q_SIGNALS:
    // The colour chosen, or EditorPalette::defaultMarker for "默认".
    void picked(QRgb color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCard();
    void choose(QRgb color);

    QWidget *anchor_;
    QWidget *card_;
};
