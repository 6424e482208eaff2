#pragma once

#include <QWidget>

class QLabel;

// The heading of a settings section: a short rounded bar in the theme's colour, then the
// heading in white, optionally with a smaller second line under it.
class TitleComponent : public QWidget {
    Q_OBJECT
public:
    explicit TitleComponent(const QString &title, const QString &subtitle = {},
                            QWidget *parent = nullptr);

    QString title() const;

    static constexpr int barWidth = 5;
    static constexpr int barHeight = 20;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *title_;
};
