#pragma once

#include <QImage>
#include <QWidget>

// A category's picture from its `icon` address through the shared image loader, square with
// rounded corners. Without an address, or when the picture cannot be had (not HTTPS, too big,
// not a picture), it shows its fallback instead.
class CategoryIcon : public QWidget {
    Q_OBJECT
public:
    enum class Fallback { empty, blankSquare, folder };
    struct Look {
        int size = 28;
        int radius = 6;
        Fallback noAddress = Fallback::blankSquare;
        Fallback failed = Fallback::blankSquare;
    };

    CategoryIcon(const QString &address, Look look, QWidget *parent = nullptr);

    // What is shown (for tests): the loaded picture, or which fallback.
    bool showsPicture() const { return !picture_.isNull(); }
    Fallback shownFallback() const { return shown_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look look_;
    QImage picture_;
    Fallback shown_;
};
