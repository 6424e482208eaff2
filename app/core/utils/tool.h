#pragma once

#include "core/async/future.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

struct CustomDialogRequest {
    std::optional<QString> title{};       // "温馨提示" when none
    std::optional<QString> content{};     // "您确定吗?" when none
    std::optional<QString> confirmText{}; // "确定" when none
    bool showCancel = true;
};

// Small shared helpers: the one confirmation dialog, text clean-up and splitting, duration
// texts, and the installation of asset files (speech models) into the model folder.
class Tool {
public:
    // True only after the confirm button; cancel, a click outside or Escape give false.
    static Future<bool> customDialog(QWidget *context, const CustomDialogRequest &request = {});

    static QStringList splitText(const QString &text);
    static QString cleanString(const QString &text);
    static QString filterExtraNewlines(const QString &text);
    static QString constructTime(double seconds);

    // Copies an asset into the model folder when missing or of another size; yields its path.
    // An asset the build does not ship yields its path in the model folder as it is, present
    // or not.
    static Future<QString> copyAssetFile(const QString &assetPath);
    // The model folder, created when missing: "<PROGRAMDATA>/norva_desk/asr_models"
    // ("C:\ProgramData" without PROGRAMDATA on Windows, the user's application data folder +
    // "/asr_models" without it elsewhere), or the user's documents folder when it cannot be made.
    static Future<QString> _getModelTargetDirectory();
};
