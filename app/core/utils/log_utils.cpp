#include "core/utils/log_utils.h"

#include "core/utils/clock.h"
#include "core/utils/text_clip.h"
#include "services/write_log_service.h"

#include <cstdio>

namespace {
void write(char level, const QString &text) {
    const QString message = TextClip::forLog(text);
    WriteLogService::log(QLatin1Char(level) + QStringLiteral(": ") + message);
#ifndef NDEBUG
    // Straight to stderr: the toolkit's message handler feeds the log, so going through
    // qDebug here would write every entry twice.
    const QByteArray line = (LogUtils::_getNowTime() + message).toUtf8();
    std::fprintf(stderr, "%c %s\n", level, line.constData());
#endif
}
} // namespace

void LogUtils::d(const QString &message) {
    write('D', message);
}
void LogUtils::i(const QString &message) {
    write('I', message);
}
void LogUtils::w(const QString &message) {
    write('W', message);
}
void LogUtils::e(const QString &message) {
    write('E', message);
}
void LogUtils::f(const QString &message) {
    write('F', message);
}

QString LogUtils::_getNowTime() {
    return Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).left(19) +
           QStringLiteral("=>>");
}
