// Draws the board's guide-line tile: one white dash and a gap, 2 px high, on transparent
// ground. The board repeats it across the window and tints it with the chosen colour.
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_xuxian <output.png>\n");
        return 2;
    }
    constexpr int kDash = 8;
    constexpr int kGap = 6;
    constexpr int kHeight = 2;
    QImage tile(kDash + kGap, kHeight, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.fillRect(0, 0, kDash, kHeight, Qt::white);
    painter.end();
    if (!tile.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_xuxian: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
