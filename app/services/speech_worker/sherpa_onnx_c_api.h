/*
 * Mirrors the memory layout of the speech library's configuration and result structs and declares
 * the functions that take them. A caller fills SherpaOnnxOnlineRecognizerConfig, creates a
 * recogniser from it and a stream from that recogniser, then feeds samples to the stream and
 * decodes for as long as it reports ready. The result is read and given back to its own destroy
 * function, and at an endpoint the stream is reset for the next utterance. The contract is the
 * order and width of the fields: a field may be renamed, but moving or resizing one makes the
 * library read the wrong bytes.
 */
#pragma once

// The few declarations of the speech library's C interface that the recogniser worker uses.
// The library ships without a header; these layouts match version 1.13.8 and are pinned by the
// static_asserts below (the worker's tests check them against the configuration the library
// echoes back when debug output is on). Only the C interface is used: the library's C++
// interface was built with another std::string ABI.

#include <cstddef>
#include <cstdint>

extern "C" {

// Embedded by value at the front of the model configuration, so a field added here would shift
// everything that follows it there.
struct SherpaOnnxOnlineTransducerModelConfig {
    const char *encoder;
    const char *decoder;
    const char *joiner;
};

struct SherpaOnnxOnlineParaformerModelConfig {
    const char *encoder;
    const char *decoder;
};

// One path wrapped in a struct, shared by the three model kinds that need nothing else. Inline it
// takes the same 8 bytes as a bare pointer.
struct SherpaOnnxSingleModelConfig {
    const char *model;
};

// Nested by value in the recogniser configuration. Start from a zeroed struct: a pointer left
// unset would otherwise hold an arbitrary address.
struct SherpaOnnxOnlineModelConfig {
    SherpaOnnxOnlineTransducerModelConfig transducer;
    SherpaOnnxOnlineParaformerModelConfig paraformer;
    SherpaOnnxSingleModelConfig zipformer2Ctc;
    const char *tokens;
    int32_t numThreads;
    const char *provider;
    int32_t debug;
    const char *modelType;
    const char *modelingUnit;
    const char *bpeVocab;
    const char *tokensBuf;
    int32_t tokensBufSize;
    SherpaOnnxSingleModelConfig nemoCtc;
    SherpaOnnxSingleModelConfig toneCtc;
};

struct SherpaOnnxFeatureConfig {
    int32_t sampleRate;
    int32_t featureDim;
};

struct SherpaOnnxOnlineCtcFstDecoderConfig {
    const char *graph;
    int32_t maxActive;
};

struct SherpaOnnxHomophoneReplacerConfig {
    const char *dictDir;
    const char *lexicon;
    const char *ruleFsts;
};

// The one struct passed in when a recogniser is created. Both parts at the top are held inline, so
// any growth of the model configuration moves every field from decodingMethod on.
struct SherpaOnnxOnlineRecognizerConfig {
    SherpaOnnxFeatureConfig feat;
    SherpaOnnxOnlineModelConfig model;
    const char *decodingMethod;
    int32_t maxActivePaths;
    int32_t enableEndpoint;
    float rule1MinTrailingSilence;
    float rule2MinTrailingSilence;
    float rule3MinUtteranceLength;
    const char *hotwordsFile;
    float hotwordsScore;
    SherpaOnnxOnlineCtcFstDecoderConfig ctcFstDecoder;
    const char *ruleFsts;
    const char *ruleFars;
    float blankPenalty;
    const char *hotwordsBuf;
    int32_t hotwordsBufSize;
    SherpaOnnxHomophoneReplacerConfig hr;
};

// Memory of the library: copy the text out before the result is destroyed, as the pointers inside
// die with it.
struct SherpaOnnxOnlineRecognizerResult {
    const char *text;
    const char *tokens;
    const char *const *tokensArr;
    float *timestamps;
    int32_t count;
    const char *json;
};

// Opaque handles, used only through pointers, so their size and content need not be known here.
struct SherpaOnnxOnlineRecognizer;
struct SherpaOnnxOnlineStream;

const char *SherpaOnnxGetVersionStr();

const SherpaOnnxOnlineRecognizer *
SherpaOnnxCreateOnlineRecognizer(const SherpaOnnxOnlineRecognizerConfig *config);
void SherpaOnnxDestroyOnlineRecognizer(const SherpaOnnxOnlineRecognizer *recognizer);

const SherpaOnnxOnlineStream *
SherpaOnnxCreateOnlineStream(const SherpaOnnxOnlineRecognizer *recognizer);
void SherpaOnnxDestroyOnlineStream(const SherpaOnnxOnlineStream *stream);

void SherpaOnnxOnlineStreamAcceptWaveform(const SherpaOnnxOnlineStream *stream, int32_t sampleRate,
                                          const float *samples, int32_t n);
// Non-zero while the stream holds enough input for another decoding step. Ask again before each
// SherpaOnnxDecodeOnlineStream call, as one batch of samples may allow several steps or none.
int32_t SherpaOnnxIsOnlineStreamReady(const SherpaOnnxOnlineRecognizer *recognizer,
                                      const SherpaOnnxOnlineStream *stream);
void SherpaOnnxDecodeOnlineStream(const SherpaOnnxOnlineRecognizer *recognizer,
                                  const SherpaOnnxOnlineStream *stream);

// Each call yields a separate result that needs its own destroy call, or it leaks.
const SherpaOnnxOnlineRecognizerResult *
SherpaOnnxGetOnlineStreamResult(const SherpaOnnxOnlineRecognizer *recognizer,
                                const SherpaOnnxOnlineStream *stream);
void SherpaOnnxDestroyOnlineRecognizerResult(const SherpaOnnxOnlineRecognizerResult *result);

void SherpaOnnxOnlineStreamReset(const SherpaOnnxOnlineRecognizer *recognizer,
                                 const SherpaOnnxOnlineStream *stream);
int32_t SherpaOnnxOnlineStreamIsEndpoint(const SherpaOnnxOnlineRecognizer *recognizer,
                                         const SherpaOnnxOnlineStream *stream);
}

// x86-64 System V layout of the 1.13.8 structures.
static_assert(sizeof(SherpaOnnxOnlineTransducerModelConfig) == 24);
static_assert(sizeof(SherpaOnnxOnlineParaformerModelConfig) == 16);
// The three inline structs come first: 24 + 16 + 8 = 48.
static_assert(offsetof(SherpaOnnxOnlineModelConfig, tokens) == 48);
static_assert(offsetof(SherpaOnnxOnlineModelConfig, numThreads) == 56);
// numThreads ends at 60, and the pointer after it is aligned to 8, which leaves 4 bytes of
// padding. The same gap follows debug and tokensBufSize.
static_assert(offsetof(SherpaOnnxOnlineModelConfig, provider) == 64);
static_assert(offsetof(SherpaOnnxOnlineModelConfig, debug) == 72);
static_assert(offsetof(SherpaOnnxOnlineModelConfig, modelType) == 80);
static_assert(offsetof(SherpaOnnxOnlineModelConfig, tokensBufSize) == 112);
static_assert(offsetof(SherpaOnnxOnlineModelConfig, nemoCtc) == 120);
static_assert(sizeof(SherpaOnnxOnlineModelConfig) == 136);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, model) == 8);
// 8 bytes of feature settings plus the 136 of the model configuration.
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, decodingMethod) == 144);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, maxActivePaths) == 152);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, rule1MinTrailingSilence) == 160);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, rule3MinUtteranceLength) == 168);
// The three rule floats fill 160 to 172, then padding leads up to the next pointer at 176.
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, hotwordsFile) == 176);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, hotwordsScore) == 184);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, ctcFstDecoder) == 192);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, ruleFsts) == 208);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, blankPenalty) == 224);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, hotwordsBuf) == 232);
static_assert(offsetof(SherpaOnnxOnlineRecognizerConfig, hr) == 248);
static_assert(sizeof(SherpaOnnxOnlineRecognizerConfig) == 272);
static_assert(offsetof(SherpaOnnxOnlineRecognizerResult, count) == 32);
// count ends at 36, padding runs to 40, and the json pointer closes the struct at 48.
static_assert(sizeof(SherpaOnnxOnlineRecognizerResult) == 48);
