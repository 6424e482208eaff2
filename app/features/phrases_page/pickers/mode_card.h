#pragma once

#include <QWidget>

#include <functional>

// The pictures of the mode cards, drawn in code.
enum class ModeIcon { playCircle, soundWave, remoteControl };

// One tappable mode: an icon in a circle on the left, the title above the subtitle on the
// right. The highlighted card is drawn in the seed colour, the others in neutral greys.
class ModeCard : public QWidget {
    Q_OBJECT
public:
    ModeCard(ModeIcon icon, const QString &title, const QString &subtitle, bool highlighted,
             std::function<void()> onTap, QWidget *parent = nullptr);

    bool highlighted() const { return highlighted_; }
    QString title() const;
    QString subtitle() const;

    static constexpr int iconCircle = 44;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintIcon(QPainter &painter, const QRectF &circle) const;

    ModeIcon icon_;
    bool highlighted_;
    std::function<void()> onTap_;
    class QLabel *title_;
    class QLabel *subtitle_;
    bool hovered_ = false;
    bool pressed_ = false;
};
