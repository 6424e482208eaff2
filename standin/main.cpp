// norva_standin: the local stand-in for every outside service the program talks to, on
// 127.0.0.1 with the test CA. Prints one machine-readable line per service:
//   NORVA_STANDIN service=<name> port=<port> url=<address>
// then the demo account, then "NORVA_STANDIN ready".
#include "api_server.h"
#include "ocr_server.h"
#include "realtime/realtime_services.h"
#include "realtime/realtime_tls.h"
#include "realtime/sse_script_catalogue.h"
#include "standin_seed.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonObject>

#include <cstdio>

namespace {
// Flushes each line, because stdout is usually fully buffered when it goes to a pipe, and a
// program waiting there would not see the line in time.
void announce(const QString &line) {
    std::fprintf(stdout, "NORVA_STANDIN %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A variable that is set but empty counts as unset and gives the fallback.
QString envOr(const char *name, const QString &fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// toUInt() gives 0 for text it cannot read, the same value that asks for a free port.
quint16 portOption(const QCommandLineParser &parser, const QString &name) {
    return quint16(parser.value(name).toUInt());
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in services for norva_desk"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("cert-dir"), QStringLiteral("Folder with server.pem and server.key."),
         QStringLiteral("dir"), envOr("NORVA_TEST_CA_DIR", QStringLiteral(NORVA_DEFAULT_CERT_DIR))},
        {QStringLiteral("db"),
         QStringLiteral("SQLite file to keep the state in (default: in memory)."),
         QStringLiteral("file")},
        {QStringLiteral("seed-scripts"),
         QStringLiteral("On a fresh database, this many more scripts for the demo account."),
         QStringLiteral("count"), QStringLiteral("0")},
        {QStringLiteral("hostile-texts"),
         QStringLiteral("Every text served to the demo account holds markup, \"&\", emoji, "
                        "right-to-left text, line breaks and 10,000 characters.")},
        {QStringLiteral("api-port"), QStringLiteral("Port of the service API (0: free)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("ocr-port"), QStringLiteral("Port of the image recognition (0: free)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("bot-port"), QStringLiteral("Port of the chat-bot API (0: free)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("relay-port"),
         QStringLiteral("Port of the remote-control relay (0: free)."), QStringLiteral("port"),
         QStringLiteral("0")},
        {QStringLiteral("dictation-port"),
         QStringLiteral("Port of the dictation service (0: free). The dictation host that the "
                        "program signs must name this port."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("ocr-app-id"), QStringLiteral("App id the image recognition accepts."),
         QStringLiteral("id"), envOr("NORVA_OCR_APP_ID", QStringLiteral("nrv0demo"))},
        {QStringLiteral("media-dir"), QStringLiteral("Folder of the course clips (/media/<name>)."),
         QStringLiteral("dir")},
        {QStringLiteral("course-shape"),
         QStringLiteral("Shape of the course list's data: page, list or other."),
         QStringLiteral("shape"), QStringLiteral("page")},
        {QStringLiteral("version-number"),
         QStringLiteral("Build number the version record offers (default: the build's own)."),
         QStringLiteral("number"), QString::number(NORVA_STANDIN_VERSION_NUMBER)},
        {QStringLiteral("version-title"), QStringLiteral("Version name the record offers."),
         QStringLiteral("name"), QStringLiteral(NORVA_STANDIN_VERSION_TITLE)},
        {QStringLiteral("installer"),
         QStringLiteral("Installer download: full, halfway (stops halfway) or short (100 bytes)."),
         QStringLiteral("mode"), QStringLiteral("full")},
        {QStringLiteral("bad-digest"), QStringLiteral("The version record's md5 does not match.")},
        {QStringLiteral("sse-script"),
         QStringLiteral("The next interaction stream of a path plays a named script, as "
                        "<path>=<name> (endless, error-mid-stream, abort, http-500, empty, markup, "
                        "huge-line, late-first-byte, hold); may be repeated."),
         QStringLiteral("path=name")},
        {QStringLiteral("upload-port"),
         QStringLiteral("Port of the transcription upload (0: free)."), QStringLiteral("port"),
         QStringLiteral("0")},
        {QStringLiteral("transcribe-polls"),
         QStringLiteral("The status query on which a transcription job ends."),
         QStringLiteral("count"), QStringLiteral("2")},
        {QStringLiteral("transcribe-outcome"),
         QStringLiteral("How transcription jobs end: finish, fail or never."),
         QStringLiteral("outcome"), QStringLiteral("finish")},
        {QStringLiteral("transcribe-text"), QStringLiteral("The text of a finished transcription."),
         QStringLiteral("text")},
        {QStringLiteral("bot-script"),
         QStringLiteral("The next chat-bot answer plays a named script (bot-hold, bot-break, "
                        "bot-non-string); may be repeated."),
         QStringLiteral("name")},
        {QStringLiteral("reply-delay"),
         QStringLiteral("Holds back the replies to an API path, as <path>=<ms>; may be repeated."),
         QStringLiteral("path=ms")},
    });
    parser.process(app);

    QString error;
    StandinApiServer api;
    StandinApiServer::Options apiOptions;
    apiOptions.certDir = parser.value(QStringLiteral("cert-dir"));
    apiOptions.dbPath = parser.value(QStringLiteral("db"));
    apiOptions.port = portOption(parser, QStringLiteral("api-port"));
    apiOptions.seedScripts = parser.value(QStringLiteral("seed-scripts")).toInt();
    apiOptions.hostileTexts = parser.isSet(QStringLiteral("hostile-texts"));
    apiOptions.decipherKey = qEnvironmentVariable("NORVA_DECIPHER_KEY");
    apiOptions.mediaDir = parser.value(QStringLiteral("media-dir"));
    apiOptions.uploadPort = portOption(parser, QStringLiteral("upload-port"));
    apiOptions.asrConfig = {
        {QStringLiteral("appid"), qEnvironmentVariable("NORVA_DICTATION_APP_ID")},
        {QStringLiteral("apiKey"), qEnvironmentVariable("NORVA_DICTATION_API_KEY")},
        {QStringLiteral("apiSecret"), qEnvironmentVariable("NORVA_DICTATION_API_SECRET")},
        {QStringLiteral("host"), qEnvironmentVariable("NORVA_DICTATION_HOST")}};
    if (!api.start(apiOptions, &error)) {
        std::fprintf(stderr, "norva_standin: the API server did not start: %s\n",
                     error.toUtf8().constData());
        return 1;
    }
    StandinVersionOptions version;
    version.versionNumber = parser.value(QStringLiteral("version-number")).toLongLong();
    version.versionTitle = parser.value(QStringLiteral("version-title"));
    version.badDigest = parser.isSet(QStringLiteral("bad-digest"));
    const QString installer = parser.value(QStringLiteral("installer"));
    version.installer =
        installer == QStringLiteral("halfway") ? StandinVersionOptions::Installer::halfway
        : installer == QStringLiteral("short") ? StandinVersionOptions::Installer::shortFile
                                               : StandinVersionOptions::Installer::full;
    api.setVersionOptions(version);
    const QString shape = parser.value(QStringLiteral("course-shape"));
    api.setCourseShape(shape == QStringLiteral("list")    ? StandinCourseShape::list
                       : shape == QStringLiteral("other") ? StandinCourseShape::other
                                                          : StandinCourseShape::page);
    StandinTranscriptionOptions transcription;
    transcription.pollsToFinish = parser.value(QStringLiteral("transcribe-polls")).toInt();
    const QString outcome = parser.value(QStringLiteral("transcribe-outcome"));
    transcription.outcome =
        outcome == QStringLiteral("fail")    ? StandinTranscriptionOptions::Outcome::fail
        : outcome == QStringLiteral("never") ? StandinTranscriptionOptions::Outcome::never
                                             : StandinTranscriptionOptions::Outcome::finish;
    if (parser.isSet(QStringLiteral("transcribe-text")))
        transcription.text = parser.value(QStringLiteral("transcribe-text"));
    api.setTranscriptionOptions(transcription);
    for (const QString &delay : parser.values(QStringLiteral("reply-delay"))) {
        const qsizetype equals = delay.lastIndexOf(QLatin1Char('='));
        bool isNumber = false;
        const int ms = equals > 0 ? delay.mid(equals + 1).toInt(&isNumber) : 0;
        if (!isNumber) {
            std::fprintf(stderr, "norva_standin: --reply-delay wants <path>=<ms>, not %s\n",
                         delay.toUtf8().constData());
            return 1;
        }
        api.setReplyDelay(delay.left(equals), ms);
    }
    announce(QStringLiteral("service=api port=%1 url=%2").arg(api.port()).arg(api.origin()));
    announce(QStringLiteral("service=upload port=%1 url=%2")
                 .arg(api.uploadServer().port())
                 .arg(api.transcribeUploadUrl()));

    StandinOcrServer ocr;
    if (!ocr.start({apiOptions.certDir, parser.value(QStringLiteral("ocr-app-id")),
                    portOption(parser, QStringLiteral("ocr-port"))},
                   &error)) {
        std::fprintf(stderr, "norva_standin: the image recognition did not start: %s\n",
                     error.toUtf8().constData());
        return 1;
    }
    announce(QStringLiteral("service=ocr port=%1 url=%2").arg(ocr.port()).arg(ocr.uploadUrl()));

    // The event streams share the API's server and its token check; the chat bot, the relay
    // and the dictation service listen on ports of their own.
    RealtimeServicesOptions realtimeOptions;
    realtimeOptions.tls =
        RealtimeTls::serverConfiguration(QStringLiteral("server"), apiOptions.certDir);
    realtimeOptions.botToken = api.botToken();
    realtimeOptions.tokenCheck = [&api](const QByteArray &token) { return api.tokenValid(token); };
    realtimeOptions.dictation = {qEnvironmentVariable("NORVA_DICTATION_APP_ID"),
                                 qEnvironmentVariable("NORVA_DICTATION_API_KEY"),
                                 qEnvironmentVariable("NORVA_DICTATION_API_SECRET")};
    realtimeOptions.botPort = portOption(parser, QStringLiteral("bot-port"));
    realtimeOptions.relayPort = portOption(parser, QStringLiteral("relay-port"));
    realtimeOptions.dictationPort = portOption(parser, QStringLiteral("dictation-port"));
    RealtimeServices realtime(realtimeOptions);
    if (!realtime.start(api.httpServer())) {
        std::fprintf(stderr, "norva_standin: a real-time service did not start (port taken?)\n");
        return 1;
    }
    for (const QString &named : parser.values(QStringLiteral("sse-script"))) {
        const qsizetype equals = named.lastIndexOf(QLatin1Char('='));
        const auto script =
            equals > 0 ? SseScriptCatalogue::byName(named.mid(equals + 1)) : std::nullopt;
        if (!script) {
            std::fprintf(stderr, "norva_standin: --sse-script wants <path>=<name>, not %s\n",
                         named.toUtf8().constData());
            return 1;
        }
        realtime.sse().queueScript(named.left(equals), *script);
    }
    for (const QString &name : parser.values(QStringLiteral("bot-script"))) {
        const auto script = SseScriptCatalogue::botByName(name);
        if (!script) {
            std::fprintf(stderr, "norva_standin: --bot-script does not know %s\n",
                         name.toUtf8().constData());
            return 1;
        }
        realtime.bot().queueScript(*script);
    }
    for (const QString &line : realtime.addressLines())
        announce(line);

    announce(QStringLiteral("demo phone=%1 captcha=%2 sms=%3")
                 .arg(StandinDemo::phone(), StandinDemo::captcha(), StandinDemo::smsCode()));
    announce(QStringLiteral("ready"));
    return app.exec();
}
