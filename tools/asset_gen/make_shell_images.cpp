// Draws the main frame's pictures: the logo (white on transparent ground; the frame puts it on
// an accent-coloured circle) and the sidebar icons, drawn at twice their shown size so they
// stay sharp on high-density screens.
// usage: make_shell_images <output folder>   (writes logo.png and home/<icon>.png under it)
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {
// Canvas side in pixels for the pictures under home/. The drawing functions use fixed coordinates
// made for 50 x 50, so changing this number alone crops the icons or leaves an empty margin; it
// does not scale them.
constexpr int kIconSize = 50;
const QColor kInk(0x3C, 0x40, 0x43);

// Round caps and joins carry a stroke half its width past its end points: 1.8 px at the default
// 3.6. Coordinates near the canvas edge need that much room.
QPen inkPen(const QColor &color = kInk, qreal width = 3.6) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void monitor(QPainter &p) {
    p.setPen(inkPen());
    p.drawRoundedRect(QRectF(7, 9, 36, 25), 4, 4);
    p.drawLine(QPointF(25, 34), QPointF(25, 41));
    p.drawLine(QPointF(16, 42), QPointF(34, 42));
    p.drawLine(QPointF(15, 18), QPointF(30, 18));
    p.drawLine(QPointF(15, 25), QPointF(35, 25));
}

// Shared page with a folded corner. It leaves the ink pen set on the painter, and scripts() draws
// its text lines with that pen.
void documentOutline(QPainter &p) {
    QPainterPath page;
    page.moveTo(12, 6);
    page.lineTo(31, 6);
    page.lineTo(40, 15);
    page.lineTo(40, 44);
    page.lineTo(12, 44);
    page.closeSubpath();
    p.setPen(inkPen());
    p.drawPath(page);
    p.drawLine(QPointF(31, 6), QPointF(31, 15));
    p.drawLine(QPointF(31, 15), QPointF(40, 15));
}

void scripts(QPainter &p) {
    documentOutline(p);
    for (int y : {22, 29, 36})
        p.drawLine(QPointF(18, y), QPointF(34, y));
}

void chat(QPainter &p) {
    // The tail starts inside the bubble, at y 33 and 34 against a bottom edge at 35, so united()
    // merges both into one outline with no line across the joint.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(6, 8, 38, 27), 8, 8);
    QPainterPath tail;
    tail.moveTo(14, 33);
    tail.lineTo(12, 43);
    tail.lineTo(23, 34);
    p.setPen(inkPen());
    p.drawPath(bubble.united(tail));
    // Set only after the bubble is drawn, which keeps the bubble hollow and fills just the dots.
    // The pen widens each dot from radius 2.6 to 4.4, so dots 9 apart nearly touch.
    p.setBrush(kInk);
    for (int x : {16, 25, 34})
        p.drawEllipse(QPointF(x, 21.5), 2.6, 2.6);
}

void waveform(QPainter &p) {
    p.setPen(inkPen(kInk, 4));
    const int heights[] = {8, 18, 30, 20, 12, 24, 10};
    // Bars are centred on y 25 and run from x 8 to 41.6. The tallest, 30, spans y 10 to 40 before
    // its caps. The bound 7 has to match the number of heights.
    for (int i = 0; i < 7; ++i) {
        const qreal x = 8 + i * 5.6;
        p.drawLine(QPointF(x, 25 - heights[i] / 2.0), QPointF(x, 25 + heights[i] / 2.0));
    }
}

void linkedDocument(QPainter &p) {
    documentOutline(p);
    p.setPen(inkPen(kInk, 3));
    p.drawRoundedRect(QRectF(16, 25, 11, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(24, 29, 11, 7), 3.5, 3.5);
}

void shieldCheck(QPainter &p) {
    QPainterPath shield;
    shield.moveTo(25, 5);
    shield.lineTo(41, 11);
    shield.cubicTo(41, 28, 35, 39, 25, 45);
    // Mirrors the right-hand curve about x 25: 41 becomes 9 and 35 becomes 15.
    shield.cubicTo(15, 39, 9, 28, 9, 11);
    shield.closeSubpath();
    p.setPen(inkPen());
    p.drawPath(shield);
    QPainterPath tick;
    tick.moveTo(17, 25);
    tick.lineTo(23, 31);
    tick.lineTo(33, 19);
    p.drawPath(tick);
}

void recover(QPainter &p) {
    p.setPen(inkPen());
    const QRectF ring(9, 9, 32, 32);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 100 and spanning 290 ends at 30 degrees, leaving a 70 degree gap at the upper
    // right.
    p.drawArc(ring, 100 * 16, 290 * 16);
    // The arrow head at the open end of the ring, pointing along it.
    const qreal angle = qDegreesToRadians(100.0);
    // Repeats the ring's centre 25 and radius 16, so it must change with the rectangle. The sine
    // is subtracted because y grows downwards; the tip lands near (22.2, 9.2).
    const QPointF tip(25 + 16 * std::cos(angle), 25 - 16 * std::sin(angle));
    p.drawLine(tip, tip + QPointF(8, -3));
    p.drawLine(tip, tip + QPointF(3, 8));
    p.drawLine(QPointF(25, 17), QPointF(25, 26));
    p.drawLine(QPointF(25, 26), QPointF(31, 30));
}

void remote(QPainter &p) {
    p.setPen(inkPen());
    p.drawRoundedRect(QRectF(15, 14, 20, 32), 4, 4);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(25, 23), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(21, 32), QPointF(29, 32));
    p.drawLine(QPointF(21, 38), QPointF(29, 38));
    // Both signal arcs are symmetrical about the top: 30 to 150 degrees here, 35 to 145 for the
    // outer one.
    p.drawArc(QRectF(17, 3, 16, 12), 30 * 16, 120 * 16);
    p.drawArc(QRectF(11, -2, 28, 18), 35 * 16, 110 * 16);
}

// The program's mark: a prompter page (three text lines) with a play triangle, white.
void logo(QPainter &p) {
    // Coordinates here assume the 100 x 100 canvas that main() passes, not kIconSize.
    p.setPen(inkPen(Qt::white, 7));
    p.drawLine(QPointF(22, 32), QPointF(62, 32));
    p.drawLine(QPointF(22, 50), QPointF(52, 50));
    p.drawLine(QPointF(22, 68), QPointF(44, 68));
    QPainterPath play;
    play.moveTo(60, 52);
    play.lineTo(82, 65);
    play.lineTo(60, 78);
    play.closeSubpath();
    p.setPen(inkPen(Qt::white, 4));
    p.setBrush(Qt::white);
    p.drawPath(play);
}

// Each picture gets its own image and painter, so pens and brushes left set by one cannot affect
// the next.
bool draw(const QString &path, int size, const std::function<void(QPainter &)> &picture) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the ground has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    picture(painter);
    painter.end();
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make_shell_images: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_shell_images <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("home")))
        return 1;
    // This table alone decides which drawing goes into which file; the file names do not follow
    // the function names.
    const struct {
        const char *name;
        void (*picture)(QPainter &);
    } icons[] = {{"menu_pc.png", monitor},
                 {"menu_share.png", scripts},
                 {"menu_hd.png", chat},
                 {"menu_audio.png", waveform},
                 {"menu_link.png", linkedDocument},
                 {"menu_check.png", shieldCheck},
                 {"menu_recover.png", recover},
                 {"icon_remote.png", remote}};
    bool ok = draw(out.filePath(QStringLiteral("logo.png")), 100, logo);
    // draw() stands before "&& ok" so that an earlier failure does not short-circuit it: the
    // remaining icons are still written, and the exit code still becomes 1.
    for (const auto &icon : icons)
        ok = draw(out.filePath(QStringLiteral("home/") + QLatin1String(icon.name)), kIconSize,
                  icon.picture) &&
             ok;
    return ok ? 0 : 1;
}
