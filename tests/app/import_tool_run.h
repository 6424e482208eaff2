#pragma once

#include "program_run.h"

#include <QDeadlineTimer>
#include <QTest>

// One of the import tools (document, picture, audio and video) open in the real program: the
// steps their window tests share, from the start on the tool's page through the file dialog
// and the edit dialog's "保存" to the script list.
class ImportToolRun : public ProgramWindow {
public:
    static constexpr QRgb accent = 0x249393;

    // The middle of the accent-coloured pixels in an area (the outlined start button below the
    // card's box: its ring and its text); null when there are none.
    static QPoint accentCentre(const QImage &shot, const QRect &area) {
        QRect found;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (ScreenPixels::near(shot.pixelColor(x, y), accent, 30))
                    found = found.united(QRect(x, y, 1, 1));
        return found.width() > 40 ? found.center() : QPoint();
    }
    // The script list: its start pills, filled accent patches taller than the card's thin ring.
    static bool scriptListShown(const QImage &shot) {
        return !ScreenPixels::firstFilled(
                    shot, QRect(shot.width() * 3 / 4, 200, shot.width() / 4 - 1, 400), accent, 16,
                    QPoint())
                    .isNull();
    }
    // Right of the sidebar, below the top bar.
    QRect contentArea() const { return QRect(270, 100, frame.width() - 271, frame.height() - 101); }
    QRect belowBox() const { return QRect(270, 640, frame.width() - 271, frame.height() - 641); }

    // Taps the card at the point and answers the file dialog with the path, as a user typing
    // it would.
    bool choose(const QPoint &card, const QString &path) const {
        program->click(window, card);
        if (!program->waitForWindows(2, 10000))
            return false;
        program->type(path);
        program->key(QStringLiteral("Return"));
        return program->waitForWindows(1, 10000);
    }
    // The start button once it shows; null when it did not within 10 s.
    QPoint startButton() const {
        QPoint start;
        // Null when it did not come: the caller checks the point.
        (void)QTest::qWaitFor([&] { return !(start = accentCentre(shot(), belowBox())).isNull(); },
                              10000);
        return start;
    }
    // Presses the edit dialog's "保存" until the dialog has closed: it waits for the dialog's
    // own loads first. False when it stayed open longer than the time given.
    bool saveEditDialog(int timeoutMs) const {
        const QRect topRight(frame.width() / 2, 20, frame.width() / 2 - 20, 100);
        QPoint button;
        if (!QTest::qWaitFor(
                [&] {
                    return !(button = ScreenPixels::firstFilled(shot(), topRight, accent, 16,
                                                                QPoint(30, 12)))
                                .isNull();
                },
                10000))
            return false;
        QDeadlineTimer deadline(timeoutMs);
        while (ScreenPixels::dimmed(shot()) && !deadline.hasExpired()) {
            program->click(window, button);
            QTest::qWait(1000);
        }
        return !ScreenPixels::dimmed(shot());
    }
};
