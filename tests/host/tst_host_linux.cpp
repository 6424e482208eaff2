// The Linux host program, run as a separate process from a copy beside a data folder of the
// test's own, under a real X server.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Bounds one wait, not a whole case: a case that waits for the window and then for the exit may
// take up to twice these 20 seconds.
constexpr int kDeadlineMs = 20000;

QString hostExecutable() {
    return qEnvironmentVariable("NORVA_BUILD_DIR") + "/norva_desk";
}
QString testEngine() {
    return qEnvironmentVariable("NORVA_TEST_ENGINE");
}

// A program folder: a copy of the host with data/app.so taken from the given library.
class ProgramFolder {
public:
    // An empty engine name leaves the data folder out altogether, which is how badDataFolder gets
    // a bare program folder to build its own layouts in.
    explicit ProgramFolder(const QString &engine = testEngine()) {
        QFile::copy(hostExecutable(), executable());
        QFile(executable()).setPermissions(QFile(hostExecutable()).permissions());
        if (!engine.isEmpty()) {
            QDir(dir_.path()).mkdir("data");
            QFile::copy(engine, dir_.filePath("data/app.so"));
        }
    }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QString executable() const { return dir_.filePath("norva_desk"); }
    QString log() const { return dir_.filePath("engine.log"); }
    QString control() const { return dir_.filePath("control"); }
    // Reads the log afresh on each call, since a running host keeps adding to it. A log that does
    // not exist yet gives an empty list, and the piece behind the last newline is dropped.
    QStringList logLines() const {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Returns the first line that starts with the prefix, or a null string. Because the match is
    // at the start, "shown" does not find "top-level shown", which is logged earlier.
    QString logLine(const QString &prefix) const {
        for (const QString &line : logLines())
            if (line.startsWith(prefix))
                return line;
        return {};
    }
    // The session the instances share: its own runtime folder, one fixed session id.
    QProcessEnvironment environment(const QString &runtimeFolder) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtimeFolder);
        env.insert("XDG_SESSION_ID", "test");
        // The log lies in the program folder while the session is shared, so two instances with a
        // folder each write separate logs, and an empty log shows that this instance started no
        // engine.
        env.insert("NORVA_TEST_ENGINE_LOG", log());
        env.insert("NORVA_TEST_ENGINE_CONTROL", control());
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

private:
    // Removes the folder with its contents on destruction. The cases declare the ProgramFolder
    // before the QProcess, so that the process is destroyed, and if need be killed, before its
    // folder goes.
    QTemporaryDir dir_;
};

// Sends one line to the control socket over a fresh connection and returns the one-line answer,
// for example "minimized=0 active=1 visible=1". Failures come back as text too and match none of
// the states the cases expect.
QString command(const ProgramFolder &folder, const QByteArray &text) {
    QLocalSocket socket;
    socket.connectToServer(folder.control());
    if (!socket.waitForConnected(kDeadlineMs))
        return QStringLiteral("no control connection");
    socket.write(text + '\n');
    if (!socket.waitForReadyRead(kDeadlineMs))
        return QStringLiteral("no answer");
    return QString::fromUtf8(socket.readLine()).trimmed();
}

// The host's top-level X window, found by its title among the root window's children.
class X11Session {
public:
    X11Session()
        : connection_(xcb_connect(nullptr, nullptr)) {}
    ~X11Session() { xcb_disconnect(connection_); }

    xcb_window_t findWindow(const QByteArray &title) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        xcb_window_t found = XCB_WINDOW_NONE;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t window = xcb_query_tree_children(tree)[i];
            if (property(window, XCB_ATOM_WM_NAME) == title && isMapped(window))
                found = window;
        }
        free(tree);
        return found;
    }

    // The application sets its own (empty) caption; its class stays the program's name.
    xcb_window_t findWindowOfClass(const QByteArray &name) {
        // Only the root's direct children are searched, so a window that a window manager has
        // wrapped in a frame would not be found.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        xcb_window_t found = XCB_WINDOW_NONE;
        // A failed query leaves tree null and the loop does not run. The server lists children
        // from the bottom of the stack to the top, so with several matches the topmost one wins.
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t window = xcb_query_tree_children(tree)[i];
            // WM_CLASS holds two strings, each ended by a zero byte. Splitting there and comparing
            // whole parts means that a name which merely contains the wanted one does not match.
            if (property(window, XCB_ATOM_WM_CLASS).split('\0').contains(name) && isMapped(window))
                found = window;
        }
        free(tree);
        return found;
    }

    QByteArray textProperty(xcb_window_t window, const char *name) {
        return property(window, atom(name));
    }

    // Asks the window to close, as a window manager's close button does.
    void requestClose(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, here the host, whichever events that client selected.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        // xcb keeps requests in a buffer, and no reply is awaited after this one that would push
        // it out.
        xcb_flush(connection_);
    }

private:
    // Reads up to 1024 bytes, because the length of 256 counts units of four bytes. The window may
    // vanish between being listed and being asked; the reply is then null and the result empty.
    QByteArray property(xcb_window_t window, xcb_atom_t name) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }
    bool isMapped(xcb_window_t window) {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return mapped;
    }
    xcb_atom_t atom(const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return value;
    }

    xcb_connection_t *connection_;
};

// A crash counts as not finished. Ask once per run: waitForFinished also returns false for a
// process whose end has already been noticed.
bool finished(QProcess &process) {
    return process.waitForFinished(kDeadlineMs) && process.exitStatus() == QProcess::NormalExit;
}
} // namespace

class TestHostLinux : public QObject {
    Q_OBJECT
private:
    // One runtime folder serves all cases, and with it the single-instance guard. A case therefore
    // has to end its host before the next one starts, or the new host would take itself for a
    // second instance.
    QTemporaryDir runtime_;

    void start(QProcess &process, const ProgramFolder &folder, const QStringList &arguments = {},
               const QStringList &extraEnv = {}) {
        // Entries in extraEnv have the form NAME=value and are cut at the first equals sign, so a
        // value may contain more of them. They are applied last and can override what the folder
        // sets.
        QProcessEnvironment env = folder.environment(runtime_.path());
        for (const QString &entry : extraEnv)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(folder.executable(), arguments);
        QVERIFY(process.waitForStarted(kDeadlineMs));
    }

    void waitShownThenClose(QProcess &process, const ProgramFolder &folder) {
        QTRY_VERIFY_WITH_TIMEOUT(!folder.logLine("shown").isEmpty(), kDeadlineMs);
        command(folder, "close");
        QVERIFY(finished(process));
        QCOMPARE(process.exitCode(), 0);
    }

private slots:
    void badDataFolder_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("no-data-folder") << "none";
        QTest::newRow("library-missing") << "empty";
        QTest::newRow("library-truncated") << "truncated";
        QTest::newRow("library-without-entry-symbols") << "foreign";
        QTest::newRow("library-is-a-folder") << "folder";
        QTest::newRow("data-is-a-file") << "file";
        QTest::newRow("library-only-in-working-folder") << "working";
    }
    // Each layout has to end the same way: exit code 1, a message on stderr and no line in the
    // engine log, as the host gives up before it creates an engine.
    void badDataFolder() {
        QFETCH(QString, layout);
        ProgramFolder folder(QString{});
        QDir dir(folder.path(""));
        QTemporaryDir working;
        if (layout != "none" && layout != "file" && layout != "working")
            dir.mkdir("data");
        if (layout == "truncated") {
            QFile engine(testEngine());
            QVERIFY(engine.open(QIODevice::ReadOnly));
            QFile part(folder.path("data/app.so"));
            QVERIFY(part.open(QIODevice::WriteOnly));
            // Keeps just the first 4096 bytes: the start of a real library with the rest cut off.
            // The file is closed, and its buffer written, at the end of this block, before the
            // host starts.
            part.write(engine.read(4096));
        } else if (layout == "foreign") {
            QVERIFY(QFile::copy(qEnvironmentVariable("NORVA_FOREIGN_LIBRARY"),
                                folder.path("data/app.so")));
        } else if (layout == "folder") {
            dir.mkpath("data/app.so");
        } else if (layout == "file") {
            QFile file(folder.path("data"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (layout == "working") {
            QDir(working.path()).mkdir("data");
            QVERIFY(QFile::copy(testEngine(), working.filePath("data/app.so")));
        }
        QProcess process;
        start(process, folder);
        process.setWorkingDirectory(working.path());
        QVERIFY(finished(process));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(process.readAllStandardError().contains("norva_desk: "), "no line on stderr");
        QVERIFY(folder.logLines().isEmpty());
    }

    void arguments_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("none") << QByteArrayList{} << QByteArrayList{};
        QTest::newRow("two-with-cjk")
            << QByteArrayList{"提词器", "second"} << QByteArrayList{"提词器", "second"};
        // A lone UTF-16 surrogate as it would be encoded in bytes: not valid UTF-8.
        QTest::newRow("lone-surrogate") << QByteArrayList{"before", "\xED\xA0\x80", "after"}
                                        << QByteArrayList{"before", "", "after"};
    }
    // An argument that is not valid UTF-8 is expected to arrive empty but to keep its place, so
    // the ones behind it do not move up.
    void arguments() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArrayList, expected);
        ProgramFolder folder;
        // Through the shell, so the bytes reach the program unchanged.
        QString script = "exec \"$0\"";
        // Percent-encoding turns bytes other than plain letters, digits and a few marks into %XX,
        // and replacing the percent sign gives an escape that printf understands: the first
        // character of the CJK row, bytes E6 8F 90, becomes \xE6\x8F\x90.
        for (int i = 0; i < arguments.size(); ++i)
            script +=
                QStringLiteral(" \"$(printf '%1')\"")
                    .arg(QString::fromLatin1(arguments[i].toPercentEncoding().replace('%', "\\x")));
        QProcess process;
        process.setProcessEnvironment(folder.environment(runtime_.path()));
        // bash -c takes the argument after the script as $0, the host's path. Thanks to exec the
        // host replaces the shell, so the exit code that waitShownThenClose sees is the host's
        // own.
        process.start("/bin/bash", {"-c", script, folder.executable()});
        QVERIFY(process.waitForStarted(kDeadlineMs));
        waitShownThenClose(process, folder);
        QByteArrayList received;
        for (const QString &line : folder.logLines())
            if (line.startsWith("argument"))
                received.append(QByteArray::fromHex(line.section(' ', 1).toLatin1()));
        QCOMPARE(received, expected);
    }

    // At a factor of 1.5 the logical rectangle 10,10 1280x720 becomes 15,15 1920x1080.
    void firstFrame_data() {
        QTest::addColumn<QString>("scaleFactor");
        QTest::addColumn<QString>("geometry");
        QTest::newRow("96-dpi") << "1"
                                << "10,10 1280x720";
        QTest::newRow("144-dpi") << "1.5"
                                 << "15,15 1920x1080";
    }
    // Hidden until the engine's first frame, then shown at the scaled rectangle.
    void firstFrame() {
        QFETCH(QString, scaleFactor);
        QFETCH(QString, geometry);
        ProgramFolder folder;
        QProcess process;
        start(process, folder, {}, {"QT_SCALE_FACTOR=" + scaleFactor});
        waitShownThenClose(process, folder);
        // Read after the host has ended, so the log is complete. The checks below go by position:
        // ten plugins occupy entries 2 to 11, and adding one would move the later indexes. value()
        // gives an empty string past the end, so a short log fails a comparison.
        const QStringList lines = folder.logLines();
        QCOMPARE(lines.value(0), "engine data/assets data/icudtl.dat data/app.so");
        QCOMPARE(lines.value(1), "controller 1280x720");
        const QStringList plugins{"file_drop",          "file_open_dialog", "media_playback",
                                  "media_video_output", "permissions",      "audio_recording",
                                  "screen_info",        "url_opener",       "system_volume",
                                  "window_manager"};
        for (int i = 0; i < plugins.size(); ++i)
            QCOMPARE(lines.value(2 + i), "plugin " + plugins[i]);
        QCOMPARE(lines.value(12), "frame callback set");
        QCOMPARE(lines.value(13), "redraw");
        QCOMPARE(lines.value(14), "frame minimized=0 active=0 visible=0");
        QCOMPARE(lines.value(15), "top-level shown");
        QVERIFY2(lines.value(16).startsWith("shown "), qPrintable(lines.value(16)));
        QVERIFY2(lines.value(16).endsWith("visible=1 " + geometry), qPrintable(lines.value(16)));
    }

    void missingEngineOrView_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no-engine") << "engine";
        QTest::newRow("no-view") << "view";
    }
    // The controller is created in both rows and has to be destroyed again before the host exits
    // with 1. No plugin may be registered and no window shown on the way.
    void missingEngineOrView() {
        QFETCH(QString, failure);
        ProgramFolder folder;
        QProcess process;
        start(process, folder, {}, {"NORVA_TEST_ENGINE_FAIL=" + failure});
        QVERIFY(finished(process));
        QCOMPARE(process.exitCode(), 1);
        const QStringList lines = folder.logLines();
        QVERIFY(lines.contains("controller 1280x720"));
        QVERIFY(lines.contains("controller destroyed"));
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith("plugin"), qPrintable(line));
            QVERIFY2(!line.contains("shown"), qPrintable(line));
        }
    }

    // The engine answers the close request itself, so the host never closes the window.
    void claimedEventNeverReachesBaseHandler() {
        ProgramFolder folder;
        QProcess process;
        start(process, folder, {}, {"NORVA_TEST_ENGINE_CLAIM=19"});
        QTRY_VERIFY_WITH_TIMEOUT(!folder.logLine("shown").isEmpty(), kDeadlineMs);
        command(folder, "close");
        // The claim is waited for first: before it is logged, the visible window below would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(folder.logLines().contains("claimed 19"), kDeadlineMs);
        QVERIFY(command(folder, "state").contains("visible=1"));
        QVERIFY(!folder.logLines().contains("controller destroyed"));
        QCOMPARE(process.state(), QProcess::Running);
        // A claimed close does not end this host, so it is killed, and waiting for its end keeps
        // it out of the next case's way.
        process.kill();
        process.waitForFinished(kDeadlineMs);
    }

    // The real application library: its view's first frame shows the window, and closing the
    // window ends the program normally.
    void applicationLibraryShowsWindow() {
        ProgramFolder folder(qEnvironmentVariable("NORVA_APP_LIBRARY"));
        QProcess process;
        start(process, folder);
        X11Session x11;
        // Looked up once per try and kept: the window has been seen unmapped for a moment just
        // after it first appeared (about one start in twelve), so a second lookup can miss it.
        xcb_window_t window = XCB_WINDOW_NONE;
        QVERIFY(QTest::qWaitFor(
            [&] { return (window = x11.findWindowOfClass("norva_desk")) != XCB_WINDOW_NONE; },
            kDeadlineMs));
        // The caption follows the system palette, light by default.
        QCOMPARE(x11.textProperty(window, "_GTK_THEME_VARIANT"), QByteArray("light"));
        x11.requestClose(window);
        QVERIFY(finished(process));
        QCOMPARE(process.exitCode(), 0);
    }

    void secondInstanceRaisesFirst() {
        ProgramFolder first;
        QProcess firstProcess;
        start(firstProcess, first);
        QTRY_VERIFY_WITH_TIMEOUT(!first.logLine("shown").isEmpty(), kDeadlineMs);
        // The answer confirms the minimised state before the second instance starts; otherwise the
        // state checked at the end could hold without anything having been raised.
        QVERIFY(command(first, "minimize").startsWith("minimized=1"));

        ProgramFolder second;
        QProcess secondProcess;
        start(secondProcess, second);
        QVERIFY(finished(secondProcess));
        QCOMPARE(secondProcess.exitCode(), 0);
        QVERIFY2(second.logLines().isEmpty(), "the second instance started an engine");

        QTRY_COMPARE_WITH_TIMEOUT(command(first, "state"), "minimized=0 active=1 visible=1",
                                  kDeadlineMs);
        command(first, "close");
        QVERIFY(finished(firstProcess));
        QCOMPARE(firstProcess.exitCode(), 0);
    }

    // The first instance holds the guard but has no window yet (the test plays it).
    void secondInstanceBeforeFirstWindow() {
        // For user id 1000 this is norva_desk_single_instance-1000-test.lock, where "test" is the
        // session id set in ProgramFolder::environment. The name has to be exactly the host's for
        // the lock to stop it.
        const QString lock = runtime_.filePath(
            QStringLiteral("norva_desk_single_instance-%1-test.lock").arg(getuid()));
        const int fd = open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        // LOCK_NB turns a lock that is still held elsewhere into a failed check instead of an
        // endless wait.
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
        ProgramFolder second;
        QProcess process;
        start(process, second);
        // The result is kept and the lock released before the next check that can leave the
        // function; an early return would leave the lock held for the rest of the test run.
        const bool ended = finished(process);
        close(fd);
        QVERIFY(ended);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(second.logLines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHostLinux)
#include "tst_host_linux.moc"
