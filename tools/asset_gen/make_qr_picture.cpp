// Draws the stand-in's customer-service picture: a QR-like square of dark modules on white
// (three finder squares in the corners and a fixed pattern between them), 330 x 330. It is a
// picture for the demo and the window tests, not a code any reader can decode.
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {
constexpr int kModules = 29;
constexpr int kModulePx = 10;
constexpr int kQuietModules = 2;

void finder(QPainter &painter, int column, int row) {
    const auto square = [&](int inset, const QColor &colour) {
        painter.fillRect((column + inset) * kModulePx, (row + inset) * kModulePx,
                         (7 - 2 * inset) * kModulePx, (7 - 2 * inset) * kModulePx, colour);
    };
    square(0, Qt::black);
    square(1, Qt::white);
    square(2, Qt::black);
}

bool insideFinder(int column, int row) {
    const auto near = [](int value, int start) { return value >= start && value < start + 8; };
    return (near(column, 0) && near(row, 0)) || (near(column, kModules - 8) && near(row, 0)) ||
           (near(column, 0) && near(row, kModules - 8));
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_qr_picture <output.png>\n");
        return 2;
    }
    const int side = (kModules + 2 * kQuietModules) * kModulePx;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(kQuietModules * kModulePx, kQuietModules * kModulePx);
    // A small linear congruential sequence: the same picture on every build.
    quint32 state = 20240611u;
    for (int row = 0; row < kModules; ++row) {
        for (int column = 0; column < kModules; ++column) {
            state = state * 1664525u + 1013904223u;
            if (!insideFinder(column, row) && (state >> 16) % 2 == 0)
                painter.fillRect(column * kModulePx, row * kModulePx, kModulePx, kModulePx,
                                 Qt::black);
        }
    }
    finder(painter, 0, 0);
    finder(painter, kModules - 7, 0);
    finder(painter, 0, kModules - 7);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_qr_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
