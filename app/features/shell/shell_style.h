#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QString>

// The colours, font sizes and pictures the frame and its dialogs share.
class ShellStyle {
public:
    static QColor accent();
    static QColor nearBlack();
    static QColor darkGrey();
    static QColor grey();
    // A font size in pixels with the program's text scale applied.
    static int px(int size);
    // A picture of the application's resources by its asset path ("assets/images/logo.png").
    static QPixmap picture(const QString &assetPath);
};

// A text button in the accent colour, underlined by a thin accent line.
class ShellLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    ShellLinkButton(const QString &text, int pixelSize, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
