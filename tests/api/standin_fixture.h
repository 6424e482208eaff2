#pragma once

#include "api_server.h"
#include "ocr_server.h"

#include <QTemporaryDir>

#include <memory>

class TestFolders;

// The stand-in API and image recognition running in this process on free ports, with the
// program's settings pointed at them and the test CA trusted through the extra-CA setting.
// Also collects the log into a folder of its own so tests can read the lines written.
class StandinFixture {
public:
    StandinFixture();
    ~StandinFixture();
    bool started() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    StandinApiServer &api() { return api_; }
    StandinOcrServer &ocr() { return ocr_; }

    // Stores a valid token for the demo account as the preference "token".
    QString signInDemo();
    // The requests that reached a path, oldest first.
    QList<StandinRequestRecord> requestsTo(const QString &path) const;
    // Everything logged since the fixture started.
    QString log() const;

    static QString caDir();
    static QString decipherKey();
    // Points the clients at the given settings (environment) and forgets TLS state.
    static void applySettings();

private:
    std::unique_ptr<TestFolders> folders_;
    StandinApiServer api_;
    StandinOcrServer ocr_;
    QString error_;
};
