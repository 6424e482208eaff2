/*
 * Decides once per run whether libmpv can be used, and writes the certificate file that a player
 * is given as its tls-ca-file option. MpvCore::create calls ensureInitialized before it makes a
 * handle, then asks for the bundle before initialising it.
 */
#include "services/media/media_playback.h"

#include "core/api/tls_trust.h"
#include "core/config/build_settings.h"
#include "core/utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QStandardPaths>

#include "services/media/mpv_library.h"

#include <clocale>

namespace {
bool checkLibrary() {
    if (!MpvLibrary::load())
        return false;
    const unsigned long runtime = mpvLibrary().client_api_version();
    // The major version sits in the upper 16 bits and the minor in the lower: 0x20001 is 2.1. Only
    // a different major is refused.
    if ((runtime >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        LogUtils::e(QStringLiteral("[CourseVideo] libmpv 接口版本不符: %1.%2")
                        .arg(runtime >> 16)
                        .arg(runtime & 0xffff));
        return false;
    }
    LogUtils::i(QStringLiteral("[CourseVideo] libmpv client API %1.%2")
                    .arg(runtime >> 16)
                    .arg(runtime & 0xffff));
    return true;
}

QString writeBundle() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // An empty path means no bundle; the player is then created without the option.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("media_ca_bundle.pem"));
    QByteArray pem;
    for (const QSslCertificate &certificate : TlsTrust::configuration().caCertificates())
        pem += certificate.toPem();
    QFile file(path);
    // The name is fixed and the file truncated, so each call replaces the previous bundle.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LogUtils::e(QStringLiteral("[CourseVideo] 证书文件无法写入: %1").arg(path));
        return {};
    }
    file.write(pem);
    return path;
}
} // namespace

bool MediaPlayback::ensureInitialized() {
    // The toolkit sets the user's locale when it starts; the library refuses any other
    // number format than C's.
    std::setlocale(LC_NUMERIC, "C");
    // Runs on the first call only, and a failure is remembered too: later calls return false
    // without trying to load again. The locale above is set on every call.
    static const bool usable = checkLibrary();
    return usable;
}

QString MediaPlayback::certificateBundle() {
    if (BuildSettings::instance().extraCaFile.isEmpty())
        return {};
    // Written afresh for each player: the trust may have been reloaded since.
    return writeBundle();
}
