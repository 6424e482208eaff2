#pragma once

#include "core/utils/tool.h"

#include <QDialog>

class QFrame;

// The one confirmation dialog: a card over a dimmed copy of its window. Accepting is the confirm
// button only; cancel, a click outside the card and Escape reject it.
class CustomDialog : public QDialog {
    Q_OBJECT
public:
    CustomDialog(QWidget *parent, const CustomDialogRequest &request);

    QFrame *card() const { return card_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool outsideCard(const QPoint &position) const;

    QFrame *card_;
    bool pressedOutside_ = false;
};
