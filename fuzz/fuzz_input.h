#pragma once

// What every fuzz target shares: the input as text and a check that stops the run.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The bytes as text: UTF-16 (little endian) after a byte order mark, so that lone surrogates
// come in as well; UTF-8 otherwise, as clipboards and servers hand text over.
inline QString fuzzInputText(const uint8_t *data, size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        QString text((size - 2) / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(data[2 + 2 * i] | (data[3 + 2 * i] << 8)));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Units that are half of a surrogate pair without their other half.
inline qsizetype loneSurrogates(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            ++count;
    }
    return count;
}

// A broken property ends the run like a crash, with the input saved by the fuzzer.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property broken: %s (%s)\n", what, #condition);                  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
