#pragma once

#include <QString>

// The leveled front of the log. Every entry goes to the daily file as "<L>: <message>";
// development builds also echo it to the console. A message longer than a few kilobytes is cut
// (and marked so). Never log tokens, signed URLs or keys.
class LogUtils {
public:
    static void d(const QString &message);
    static void i(const QString &message);
    static void w(const QString &message);
    static void e(const QString &message);
    static void f(const QString &message);

    // "yyyy-MM-dd HH:mm:ss=>>", the console prefix.
    static QString _getNowTime();
};
