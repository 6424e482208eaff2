#pragma once

#include "../api/standin_fixture.h"
#include "realtime/dictation_server.h"
#include "realtime/realtime_services.h"

#include <memory>

// The dictation account the tests' stand-in accepts and their clients sign with.
inline const DictationAccount kTestDictationAccount{
    QStringLiteral("a1b2c3d4"), QStringLiteral("0123456789abcdef0123456789abcdef"),
    QStringLiteral("c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0")};

// The stand-in API with every real-time service beside it (event streams, chat bot, dictation,
// over loopback TLS; tokens checked against the API's sign-ins) and the program's clients
// pointed at them. The settings and the dictation client are put back on the way out.
struct RealtimeStand {
    StandinFixture fixture;
    std::unique_ptr<RealtimeServices> services;

    bool start();
    // start, then signed in as the demo account.
    bool startSignedIn();
    ~RealtimeStand();
};
