#include "program_run.h"

#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>
#include <QUrlQuery>

namespace {
// The program inherits the test's environment, but its home and XDG folders all lie under `home`,
// so it neither reads nor changes the real user's files and a test can find its data there.
QProcessEnvironment programEnvironment(const QString &home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    // A platform chosen for the test process must not reach the program: xdotool can only find and
    // drive real X windows.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir(home).mkpath(QStringLiteral("run"));
    // The XDG rules want the runtime folder open to its owner alone (0700), and Qt warns about
    // other modes.
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return environment;
}
// The relay of each running stand-in, by its API port: a program pointed at a stand-in's API
// reaches its relay too, as it would reach the service's.
QHash<quint16, quint16> &relayPorts() {
    // Filled by StandinProcess and read by ProgramRun. A port without an entry yields 0, which
    // ProgramRun takes as "no relay".
    static QHash<quint16, quint16> ports;
    return ports;
}
} // namespace

StandinProcess::StandinProcess(const QStringList &arguments) {
    process_.setProgram(buildPath(QStringLiteral("standin/norva_standin")));
    process_.setArguments(
        QStringList{QStringLiteral("--cert-dir"), qEnvironmentVariable("NORVA_TEST_CA_DIR"),
                    QStringLiteral("--db"), dir_.filePath(QStringLiteral("standin.sqlite"))} +
        arguments);
    process_.start();
    QByteArray out;
    QDeadlineTimer deadline(20000);
    // The output is gathered across reads because the ready line may arrive in pieces. The state
    // check ends the wait early when the process dies, for instance on a bad option.
    while (!out.contains("NORVA_STANDIN ready") && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
    }
    const QRegularExpression api(QStringLiteral("service=api port=(\\d+)"));
    const QRegularExpression demo(QStringLiteral("demo phone=(\\S+) captcha=(\\S+) sms=(\\S+)"));
    const QString text = QString::fromUtf8(out);
    const auto apiMatch = api.match(text);
    const auto demoMatch = demo.match(text);
    if (!apiMatch.hasMatch() || !demoMatch.hasMatch()) {
        qWarning("the stand-in did not start (%s): %s",
                 process_.state() == QProcess::Running ? "running" : "not running",
                 out.constData());
        return;
    }
    port_ = quint16(apiMatch.captured(1).toUInt());
    const QRegularExpression relay(QStringLiteral("service=relay port=(\\d+)"));
    // The relay and the recognition address are optional here: without a match the captured text
    // is empty, which gives port 0 and an empty address while the start still counts as good.
    relayPort_ = quint16(relay.match(text).captured(1).toUInt());
    relayPorts().insert(port_, relayPort_);
    const QRegularExpression ocr(QStringLiteral("service=ocr port=\\d+ url=(\\S+)"));
    ocrUrl_ = ocr.match(text).captured(1);
    phone_ = demoMatch.captured(1);
    captcha_ = demoMatch.captured(2);
    sms_ = demoMatch.captured(3);
}

StandinProcess::~StandinProcess() {
    relayPorts().remove(port_);
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
}

namespace {
QSslConfiguration testTls() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(
        QDir(qEnvironmentVariable("NORVA_TEST_CA_DIR")).filePath(QStringLiteral("ca.pem"))));
    return tls;
}

struct ApiReply {
    bool ok = false;
    QByteArray body;
    QByteArray keyHeader;
};

ApiReply send(quint16 port, const QString &path, const QUrlQuery &query, const QString &token,
              const QByteArray *jsonBody) {
    QNetworkAccessManager network;
    QUrl url(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setSslConfiguration(testTls());
    if (!token.isEmpty())
        request.setRawHeader("token", token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = jsonBody ? network.post(request, *jsonBody) : network.get(request);
    // The spy may be made after the request was issued: the reply finishes from the event loop,
    // which next runs inside wait().
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(10000);
    ApiReply answer{reply->error() == QNetworkReply::NoError, reply->readAll(),
                    reply->rawHeader("key")};
    delete reply;
    return answer;
}
} // namespace

// Takes the same three steps as a user, in this order: the captcha reply carries a key in its
// header, the SMS request sends that key back with the captcha's text, and the login uses the SMS
// code. Only the login's reply decides the result. The device id also serves as the device name.
QString StandinProcess::signIn(const QString &deviceId) const {
    const ApiReply captcha = send(port_, QStringLiteral("/api/ajax/getCaptcha"), {}, {}, nullptr);
    send(port_, QStringLiteral("/api/ajax/sendSms"),
         QUrlQuery{{QStringLiteral("phone"), phone_},
                   {QStringLiteral("key"), QString::fromUtf8(captcha.keyHeader)},
                   {QStringLiteral("code"), captcha_}},
         {}, nullptr);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("phone"), phone_},
                                                      {QStringLiteral("phoneCode"), sms_},
                                                      {QStringLiteral("deviceId"), deviceId},
                                                      {QStringLiteral("deviceName"), deviceId}})
                                .toJson();
    const ApiReply login = send(port_, QStringLiteral("/api/passport/pcLogin"), {}, {}, &body);
    if (!login.ok)
        return {};
    return QJsonDocument::fromJson(login.body)
        .object()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}

// The list sits in a page object, so "data" is unwrapped twice. A failed request or a missing
// level falls through as an empty array.
QJsonArray StandinProcess::scripts(const QString &token) const {
    return get(QStringLiteral("/api/dialogue/index"),
               QUrlQuery{{QStringLiteral("page"), QStringLiteral("1")},
                         {QStringLiteral("limit"), QStringLiteral("100")}},
               token)
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("data"))
        .toArray();
}

// Fetches the list anew on each call, so it sees what the program has just saved. With duplicate
// titles the first row wins.
QString StandinProcess::scriptContent(const QString &token, const QString &title) const {
    for (const QJsonValue &row : scripts(token))
        if (row.toObject().value(QStringLiteral("title")).toString() == title)
            return row.toObject().value(QStringLiteral("content")).toString();
    return QString();
}

QJsonObject StandinProcess::get(const QString &path, const QUrlQuery &query,
                                const QString &token) const {
    const ApiReply reply = send(port_, path, query, token, nullptr);
    return reply.ok ? QJsonDocument::fromJson(reply.body).object() : QJsonObject();
}

QJsonObject StandinProcess::post(const QString &path, const QJsonObject &body,
                                 const QString &token) const {
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const ApiReply reply = send(port_, path, {}, token, &json);
    return reply.ok ? QJsonDocument::fromJson(reply.body).object() : QJsonObject();
}

namespace {
// The preference file as the program writes it, holding the token and the further texts.
void storePreferences(const QString &home, const QString &token,
                      const QList<QPair<QString, QString>> &texts) {
    // This is the program's data folder as programEnvironment() sets it through XDG_DATA_HOME;
    // ProgramRun::preferences() reads the same path.
    const QString folder = home + QStringLiteral("/data/norva_desk");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/preferences.json"));
    file.open(QIODevice::WriteOnly);
    const auto entry = [](const QString &value) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("value"), value}};
    };
    // Each value is stored with its type, for example "token": {"type": "string", "value": "abc"}.
    // A further text under an existing name replaces the earlier one.
    QJsonObject values{{QStringLiteral("token"), entry(token)}};
    for (const auto &text : texts)
        values.insert(text.first, entry(text.second));
    file.write(QJsonDocument(
                   QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("values"), values}})
                   .toJson());
}
} // namespace

// Only starts the process; waitForWindows() tells when it is up. Without a token no preference
// file is written and start.preferences is not used, so a second run in the same home finds what
// the first one left.
ProgramRun::ProgramRun(const QString &home, quint16 apiPort, const Start &start)
    : home_(home) {
    if (!start.token.isEmpty())
        storePreferences(home, start.token, start.preferences);
    QProcessEnvironment environment = programEnvironment(home);
    if (!start.location.isEmpty())
        environment.insert(QStringLiteral("NORVA_START_LOCATION"), start.location);
    environment.insert(QStringLiteral("NORVA_API_HOST"),
                       QStringLiteral("127.0.0.1:%1").arg(apiPort));
    if (const quint16 relay = relayPorts().value(apiPort))
        environment.insert(QStringLiteral("NORVA_RELAY_HOST"),
                           QStringLiteral("127.0.0.1:%1").arg(relay));
    // Inserted after the API and relay hosts, so a test can override those. The certificate file
    // comes later still and cannot be overridden.
    for (const auto &variable : start.environment)
        environment.insert(variable.first, variable.second);
    environment.insert(
        QStringLiteral("NORVA_EXTRA_CA_FILE"),
        QDir(qEnvironmentVariable("NORVA_TEST_CA_DIR")).filePath(QStringLiteral("ca.pem")));
    process_.setProcessEnvironment(environment);
    // The program's error output appears in the test's own log, while its standard output stays
    // with the QProcess.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setProgram(start.program.isEmpty() ? buildPath(QStringLiteral("norva_desk"))
                                                : start.program);
    process_.start();
}

// Needs exactly one visible window. The frame is measured once, here, so shot() keeps grabbing
// this area even if the window is moved or resized later.
bool ProgramWindow::open(quint16 apiPort, const ProgramRun::Start &start) {
    program = std::make_unique<ProgramRun>(home.path(), apiPort, start);
    if (!program->waitForWindows(1))
        return false;
    window = program->visibleWindows().first();
    frame = program->geometry(window);
    return true;
}

ProgramRun::~ProgramRun() {
    stop();
}

// The state is checked first because waitForFinished() returns false for a process that has
// already ended.
bool ProgramRun::waitForExit(int timeoutMs) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

// Asks politely, then kills after 5 s. The last wait collects the killed process, so it is gone
// before its home folder is deleted. Calling it again does nothing, which lets the destructor
// follow an explicit stop().
void ProgramRun::stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(2000);
}

// The points are relative to the area's corner. A drag from (10, 10) to (70, 10) in an area at
// (100, 50) presses at (110, 60) and passes x = 120, 130 and so on up to 170; step 6 lands exactly
// on `to`, where the button is released.
void ProgramRun::drag(const QRect &area, const QPoint &from, const QPoint &to) {
    const auto at = [&area](const QPoint &p) {
        return QStringList{QString::number(area.x() + p.x()), QString::number(area.y() + p.y())};
    };
    xdotool(QStringList{QStringLiteral("mousemove")} + at(from));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 6; ++step)
        xdotool(QStringList{QStringLiteral("mousemove")} + at(from + (to - from) * step / 6));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Blocks until the tool ends, at most 10 s. A tool that is absent or finds nothing yields an empty
// string, which the callers read as no windows or an empty geometry.
QString ProgramRun::xdotool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList ProgramRun::visibleWindows() const {
    const QString pid = QString::number(process_.processId());
    const QString out = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid});
    QStringList windows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Qt's helper windows are 1 x 1 or smaller; the screens are what a user sees.
    windows.removeIf([this](const QString &window) { return geometry(window).width() < 100; });
    return windows;
}

// Waits for exactly `count` windows, so it serves for a dialog closing as well as opening. This
// process's own events are handled between the looks.
bool ProgramRun::waitForWindows(int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (visibleWindows().size() == count)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QTest::qWait(50); // another process: polled, it cannot signal us
    }
    // One last look, since the window may have come during the final pause; the same list then
    // feeds the log message.
    const QStringList windows = visibleWindows();
    if (windows.size() == count)
        return true;
    // What was there instead, for the test's log.
    QStringList seen;
    for (const QString &window : windows) {
        const QRect at = geometry(window);
        seen << QStringLiteral("%1 %2x%3+%4+%5")
                    .arg(window)
                    .arg(at.width())
                    .arg(at.height())
                    .arg(at.x())
                    .arg(at.y());
    }
    qWarning("waited for %d windows of the program (pid %lld, %s): %s", count,
             qlonglong(process_.processId()),
             process_.state() == QProcess::Running ? "running" : "not running",
             qPrintable(seen.isEmpty() ? QStringLiteral("none visible") : seen.join(", ")));
    return false;
}

// Parses lines such as "WIDTH=1200". Missing keys count as 0, so a window that vanished between
// the search and this call gets width 0 and visibleWindows() drops it.
QRect ProgramRun::geometry(const QString &window) const {
    const QString out =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QHash<QString, int> values;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// `at` is relative to the window. The position is asked for on each click, so a window that has
// moved is still hit.
void ProgramRun::click(const QString &window, const QPoint &at) const {
    const QRect area = geometry(window);
    xdotool({QStringLiteral("mousemove"), QString::number(area.x() + at.x()),
             QString::number(area.y() + at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// No window is named, so the keys go to whichever window has the focus; the test has to see to
// that first. The same holds for key().
void ProgramRun::type(const QString &text) const {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void ProgramRun::key(const QString &name) const {
    xdotool({QStringLiteral("key"), name});
}

// Grabs from the whole screen, not from one window, so anything lying over the area is in the
// picture too.
QImage ProgramRun::grab(const QRect &area) const {
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QString ProgramRun::preferences() const {
    QFile file(home_ + QStringLiteral("/data/norva_desk/preferences.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Remembers how long each log file is now. Make this object before the program starts, or its
// first lines are skipped.
ProgramLog::ProgramLog() {
    for (const QString &file : files())
        start_.insert(file, QFileInfo(file).size());
}

QString ProgramLog::text() const {
    QString out;
    for (const QString &path : files()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file that appeared later has no entry and is read from 0, so a new daily file is taken
        // whole.
        file.seek(start_.value(path, 0));
        out += QString::fromUtf8(file.readAll());
    }
    return out;
}

bool ProgramLog::waitFor(const QString &line, int timeoutMs) const {
    return QTest::qWaitFor([&] { return text().contains(line); }, timeoutMs);
}

QStringList ProgramLog::files() {
    const QDir logs(QDir(qEnvironmentVariable("NORVA_BUILD_DIR")).filePath(QStringLiteral("logs")));
    QStringList out;
    for (const QString &name : logs.entryList({QStringLiteral("*.txt")}, QDir::Files))
        out << logs.filePath(name);
    return out;
}

namespace ScreenPixels {

// Each channel must differ by less than the tolerance: a green of 147 with tolerance 16 accepts
// 132 to 162. The target's alpha is ignored, so plain 0xRRGGBB values work.
bool near(const QColor &color, QRgb target, int tolerance) {
    const QColor want = QColor::fromRgb(target);
    return qAbs(color.red() - want.red()) < tolerance &&
           qAbs(color.green() - want.green()) < tolerance &&
           qAbs(color.blue() - want.blue()) < tolerance;
}

int count(const QImage &shot, const QRect &area, QRgb target, int tolerance) {
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found += near(shot.pixelColor(x, y), target, tolerance) ? 1 : 0;
    return found;
}

QPoint firstFilled(const QImage &shot, const QRect &area, QRgb target, int tolerance,
                   const QPoint &offset) {
    const auto matches = [&](int x, int y) {
        return near(shot.pixelColor(x, y), target, tolerance);
    };
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (matches(x, y) && matches(x + 4, y) && matches(x, y + 4))
                return QPoint(x, y) + offset;
    return {};
}

// Needs a shot of the whole window. White has lightness 255, and under a half-transparent black
// backdrop it falls to about 127, below the limit of 200.
bool dimmed(const QImage &shot) {
    return shot.pixelColor(8, shot.height() - 8).lightness() < 200;
}

// Take `before` from the same area ahead of the action. Any differing pixel counts, even a
// blinking cursor, and a picture of another size differs at once.
bool waitForChange(const ProgramRun &program, const QRect &area, const QImage &before,
                   int timeoutMs) {
    return QTest::qWaitFor([&] { return program.grab(area) != before; }, timeoutMs);
}

} // namespace ScreenPixels
