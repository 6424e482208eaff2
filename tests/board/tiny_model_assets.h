/*
 * Sets up a temporary model installation for the lifetime of one object. The constructor points
 * the asset root and PROGRAMDATA into the same temporary folder, copies the model files to their
 * asset paths and resets the service singleton; the destructor resets it again while the folder
 * still exists.
 */
#pragma once

#include "../speech/speech_test_support.h"
#include "core/utils/asset_bundle.h"
#include "services/sherpa_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The speech tests' tiny generated model installed as the application's model assets, with
// the machine-wide model folder in a temporary place.
class TinyModelAssets {
public:
    TinyModelAssets() {
        AssetBundle::setRoot(dir_.filePath("data"));
        qputenv("PROGRAMDATA", dir_.filePath("programdata").toUtf8());
        const QDir tiny(SpeechTest::tinyModelDir());
        const QList<QPair<QString, QString>> files{{SherpaModelAssets::encoder, "encoder.onnx"},
                                                   {SherpaModelAssets::decoder, "decoder.onnx"},
                                                   {SherpaModelAssets::joiner, "joiner.onnx"},
                                                   {SherpaModelAssets::tokens, "tokens.txt"}};
        for (const auto &[asset, name] : files) {
            const QString target = AssetBundle::filePath(asset);
            QDir().mkpath(QFileInfo(target).absolutePath());
            // After one failed copy ok_ stays false and the remaining copies are skipped, so ok()
            // is true just when all four succeeded.
            ok_ = ok_ && QFile::copy(tiny.filePath(name), target);
        }
        SherpaService::instance().resetForTests();
    }
    ~TinyModelAssets() {
        // The singleton outlives this object, so it must not carry state into the next
        // installation.
        SherpaService::instance().resetForTests();
        qunsetenv("PROGRAMDATA");
    }
    bool ok() const { return ok_; }
    QString file(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};
