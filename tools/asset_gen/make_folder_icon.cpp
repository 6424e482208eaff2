// Draws the script folder picture: a folder with a tab in the accent colour, 48 x 48 on
// transparent ground (shown at 16 to 24 px beside folder names).
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_folder_icon <output.png>\n");
        return 2;
    }
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(4, 8, 18, 10), 3, 3);
    painter.fillPath(tab, QColor(0xF5, 0xB9, 0x42));
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 13, 40, 28), 4, 4);
    painter.fillPath(body, QColor(0xFF, 0xCA, 0x5F));
    painter.fillRect(QRectF(4, 18, 40, 2), QColor(255, 255, 255, 110));
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_folder_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
