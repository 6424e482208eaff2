#pragma once

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

// The stand-in service as its own process, announcing its ports on stdout.
class StandinProcess {
public:
    // arguments: further options of the stand-in ("--media-dir", "--version-number", …).
    explicit StandinProcess(const QStringList &arguments = {});
    ~StandinProcess();
    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // The remote-control relay's port (wss://127.0.0.1:<port>/socket).
    quint16 relayPort() const { return relayPort_; }
    // The image recognition's upload address (for the program's NORVA_OCR_UPLOAD_URL).
    QString ocrUrl() const { return ocrUrl_; }
    QString phone() const { return phone_; }
    QString captcha() const { return captcha_; }
    QString smsCode() const { return sms_; }
    // Signs the demo account in straight through the service API, as the computer
    // `deviceId`; yields the token, empty on failure.
    QString signIn(const QString &deviceId) const;
    // A GET of the service API with `token`; yields the reply's JSON, empty on failure.
    QJsonObject get(const QString &path, const QUrlQuery &query, const QString &token) const;
    // A POST of a JSON body with `token`; yields the reply's JSON, empty on failure.
    QJsonObject post(const QString &path, const QJsonObject &body, const QString &token) const;
    // The first hundred scripts of the account signed in with `token`.
    QJsonArray scripts(const QString &token) const;
    // The content of its script with the title; "" when there is none.
    QString scriptContent(const QString &token, const QString &title) const;

private:
    QProcess process_;
    QTemporaryDir dir_;
    quint16 port_ = 0;
    quint16 relayPort_ = 0;
    QString ocrUrl_;
    QString phone_, captcha_, sms_;
};

// The real program (host executable and data/app.so) with its own home folder, pointed at the
// stand-in (its API and, for a stand-in process, its relay); its window found and driven
// through xdotool.
class ProgramRun {
public:
    struct Start {
        QString token;    // stored as the preference "token" before the start
        QString location; // opened right after the start
        QString program;  // another bundle's host executable; the build's when empty
        QList<QPair<QString, QString>> environment; // further variables of the program
        QList<QPair<QString, QString>> preferences; // further text preferences stored with it
    };
    ProgramRun(const QString &home, quint16 apiPort, const Start &start = {});
    ~ProgramRun();

    // The program's visible top-level windows (the main one first).
    QStringList visibleWindows() const;
    bool waitForWindows(int count, int timeoutMs = 20000) const;
    QRect geometry(const QString &window) const;
    void click(const QString &window, const QPoint &at) const;
    // Presses the left button at `from` and releases it at `to` (both inside `area`, a window's
    // frame), moving there in six steps.
    static void drag(const QRect &area, const QPoint &from, const QPoint &to);
    void type(const QString &text) const;
    void key(const QString &name) const;
    QImage grab(const QRect &area) const;
    QString preferences() const;
    // True once the program has ended by itself within the time.
    bool waitForExit(int timeoutMs);
    qint64 processId() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }
    void stop();

    static QString xdotool(const QStringList &arguments);

private:
    QString home_;
    QProcess process_;
};

// The program started in a home of its own, with its main window found.
struct ProgramWindow {
    // Starts the program; false when its window did not come.
    bool open(quint16 apiPort, const ProgramRun::Start &start);
    QImage shot() const { return program->grab(frame); }
    void click(const QPoint &at) const { program->click(window, at); }

    QTemporaryDir home;
    std::unique_ptr<ProgramRun> program;
    QString window;
    QRect frame;
};

// What the program logs from the moment this is made on: its daily files beside the
// executable.
class ProgramLog {
public:
    ProgramLog();
    QString text() const;
    // Polls the files until they hold the text (another process: it cannot signal us).
    bool waitFor(const QString &line, int timeoutMs = 10000) const;

private:
    static QStringList files();
    QHash<QString, qint64> start_;
};

// Finding what a test needs in a screenshot of the program.
namespace ScreenPixels {
bool near(const QColor &color, QRgb target, int tolerance = 24);
// Pixels of the colour inside the area.
int count(const QImage &shot, const QRect &area, QRgb target, int tolerance = 24);
// The first pixel, row by row, of a filled patch of the colour (it and the pixels 4 to its
// right and 4 below match, so thin outlines are passed over), moved by `offset`; null if none.
QPoint firstFilled(const QImage &shot, const QRect &area, QRgb target, int tolerance,
                   const QPoint &offset);
// An overlay dialog is open while its backdrop dims the window's light bottom-left corner.
bool dimmed(const QImage &shot);
// Waits until the screen's area (screen coordinates) shows something else than `before`:
// another process drew a change it cannot signal. False when it did not within timeoutMs.
bool waitForChange(const ProgramRun &program, const QRect &area, const QImage &before,
                   int timeoutMs = 5000);
} // namespace ScreenPixels
