// The recogniser worker program. It talks to the UI side over its standard input and output;
// standard output is moved aside at once so that nothing the speech library might print
// there can corrupt the messages. The library's own diagnostics go to standard error, which
// the UI side reads into the log.
#include "services/speech_worker/sherpa_asr_worker.h"
#include "services/speech_worker/sherpa_online_recognizer.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", SherpaOnlineRecognizer::libraryVersion().toUtf8().constData());
        return 0;
    }
    const int messages = ::dup(STDOUT_FILENO);
    if (messages < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    return _sherpaAsrWorkerEntry(STDIN_FILENO, messages);
}
