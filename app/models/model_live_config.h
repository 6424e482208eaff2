#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The prompter's appearance settings: stored as one JSON object under the preference
// "live_config" and sent whole to the companion phone as the "setting" command. The member
// initialisers are the settings of a fresh installation (nothing stored yet).
struct ModelLiveConfig {
    qint64 fontColorValueChoice = 6;       // index into AppColors::colorsFont()
    qint64 backgroundColorValueChoice = 4; // index into AppColors::colorsBackground()
    QString screenOrientation = QStringLiteral("vertical"); // the phone's floating window
    QString alignType = QStringLiteral("left");
    double speedValue = 5;
    double fontSizeValue = 23.0;
    double lineHeightValue = 1.4;
    bool isMirror = false;
    qint64 opacityValue = 40; // the phone's floating window, percent
    QString boardScreenDirection = QStringLiteral("vertical");
    qint64 rotate = 0; // quarter turns
    bool overlayMicphone = true;
    qint64 sublineColorValueChoice = 2; // index into AppColors::colorsFont()
    qint64 sublinePositionValue = 100;  // pixels from the top of the board
    qint64 sublineOpacityValue = 100;   // percent
    QString fontFamilyValueChoice;      // "" is the theme's font

    // The sixteen keys in their fixed order (the order toJson() writes).
    static const QStringList &keys();

    // Strict reading: the first eight keys are required, each key has one JSON type, and a
    // later key that is absent takes its reading default (which differs from the member
    // initialisers: opacity 70, guide line at 80).
    static Result<ModelLiveConfig> fromJson(const QJsonObject &json);

    // The reading the boards rely on: never fails. A field that is absent, of the wrong type or
    // not one of its choices takes its default; numbers are held to the ranges the settings
    // panels offer. Each field that needed that is described in `repairs`.
    static ModelLiveConfig fromStored(const QJsonObject &json, QStringList *repairs);

    OrderedJsonObject toJson() const;

    bool operator==(const ModelLiveConfig &) const = default;
};

// Encodes a settings map with the sixteen keys in their fixed order first, then any other keys.
QByteArray encodeLiveConfigMap(const QJsonObject &map);
