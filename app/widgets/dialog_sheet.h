#pragma once

#include <QColor>
#include <QFrame>

class OverlayDialog;

// The card of an overlay dialog that takes its size from the window it covers: as wide as the
// window allows up to a maximum, and as high as its content (or, filling, as high as allowed) up
// to a share of the window's height. Dialogs of the boards and pickers are built on it.
class DialogSheet : public QFrame {
    Q_OBJECT
public:
    struct Look {
        QColor background = Qt::white;
        int radius = 10;
        int maxWidth = 720;
        double maxHeightShare = 0.92; // of the covered window's height
        bool fillHeight = false;      // take all the allowed height, not just the content's
    };

    DialogSheet(QWidget *content, Look look, QWidget *parent = nullptr);

    // An overlay dialog over `context`'s window holding `content` on a sheet; a tap outside and
    // Escape reject it. The caller opens it.
    static OverlayDialog *dialog(QWidget *context, QWidget *content, Look look);

    QWidget *content() const { return content_; }
    // Recomputes the size for a covered area of `area`.
    void fitTo(const QSize &area);

    // Space kept free around the sheet on small windows.
    static constexpr int horizontalInset = 40;
    static constexpr int verticalInset = 24;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *content_;
    Look look_;
    QWidget *watched_ = nullptr;
};
