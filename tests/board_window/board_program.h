#pragma once

#include "../app/program_run.h"

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <functional>

// The real program opened on a board by its address, signed in before it starts, and the
// window facts a user sees: the board's pixels with their alpha, the X properties, the chips.
namespace BoardProgram {

// A start of the program signed in as the demo account and opened on `location`.
ProgramRun::Start signedInAt(const StandinProcess &standin, const QString &location);
// The window's own pixels, alpha channel included.
QImage grabWindow(const QString &window);
// A line of `xwininfo -id` or `xprop -id` output.
QString windowInfo(const QString &window);
QString windowProperty(const QString &window, const QString &property);
// White icon and label pixels in an area (the window controls, a chip's label).
int brightPixels(const QImage &image, const QRect &area);
// Whether the window controls show at the board's top right (they come while it is hovered,
// on a later frame of the program).
bool controlsShown(const QString &window);
// The board's own pixel at its left edge, where no text reaches: an overlay dialog's backdrop
// (a question, a settings panel) changes it.
QColor edgePixel(const QString &window);
// Waits until the picture has stayed the same for `quietMs` (the program has drawn its last
// frame of a change), at most `timeoutMs`; yields the last picture.
QImage settledPicture(const std::function<QImage()> &shot, int quietMs, int timeoutMs = 20000);
// The bottom bar's chips of a board in constant-speed mode, in order.
QStringList constantSpeedChips();
// Where the centre of a chip of the bottom bar lies in the window, the chips shown being
// `shown` in order (a 28 px gap after "切换台词").
QPoint chipCenter(const QSize &window, const QStringList &shown, const QString &label);
// The centres of the window-control buttons, right to left: exit, full screen, minimise, pin.
QPoint controlCenter(const QSize &window, int fromRight);
// The centre of the move handle, the leftmost of the window controls.
QPoint moveHandleCenter(const QSize &window);
// The preference's value in the program's preferences text, as JSON.
QJsonValue preference(const QString &preferences, const QString &key);
// The interaction folder page in the 1200 x 800 window shows its first category selected and
// that category's lines.
bool interactionFolderShown(const QImage &shot);
// From the interaction folder page: its first line card, the mode picker's constant-speed card,
// then the see-through interaction board at its default opacity; false when it did not come.
bool openInteractionBoard(const ProgramRun &program, const QString &window);

// The window manager (Debian's openbox) for the length of a test.
class Openbox {
public:
    Openbox();
    ~Openbox();
    // Waits until it manages the screen.
    bool ready();

private:
    QProcess process_;
};

} // namespace BoardProgram
