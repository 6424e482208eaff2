#pragma once

#include <QString>

class StandinDb;

// The demo account and its codes; the stand-in prints them at start so a person can sign in.
struct StandinDemo {
    static QString phone() { return QStringLiteral("13800138000"); }
    static QString captcha() { return QStringLiteral("2468"); }
    static QString smsCode() { return QStringLiteral("1357"); }
};

// Fills an empty database with the demo account, its folders and scripts (manuscript text with
// headings, colours and Chinese), official speeches, courses and interaction categories and lines.
// extraScripts more scripts of the demo account (spread over its folders and none) make a
// large library for measuring the list.
class StandinSeed {
public:
    static bool seedIfEmpty(StandinDb &db, int extraScripts = 0);
};
