#pragma once

#include "core/async/result.h"
#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The image recognition service's reply and its parts. Lists and nested records are none when
// the reply lacks them and are written back only when present. Rotation and confidence must
// always be sent.

// A pixel position in the picture.
struct Coord {
    std::optional<qint64> x;
    std::optional<qint64> y;

    static Result<Coord> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

// One word of a line.
struct Words {
    std::optional<QList<Coord>> coord; // outline
    double conf = 0;                   // confidence
    QString content;

    static Result<Words> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

// One recognised piece of a line; the pieces in reading order make up the line's text.
struct WordUnits {
    std::optional<Coord> centerPoint;
    std::optional<QList<Coord>> coord; // outline
    double conf = 0;                   // confidence
    QString content;

    static Result<WordUnits> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

// One text line of a page.
struct Lines {
    std::optional<qint64> exception; // status of the line
    std::optional<QList<Coord>> coord;
    std::optional<QList<Words>> words;
    double angle = 0; // rotation
    double conf = 0;  // confidence
    std::optional<QList<WordUnits>> wordUnits;

    static Result<Lines> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

// One page of the picture, its lines top to bottom.
struct Pages {
    std::optional<qint64> exception; // status of the page
    std::optional<qint64> width;
    double angle = 0; // rotation
    std::optional<QList<Lines>> lines;
    std::optional<qint64> height;

    static Result<Pages> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};

struct ModelXfOcr {
    std::optional<QList<Pages>> pages;
    QString category; // kind of recognition
    QString version;  // version of the service

    static Result<ModelXfOcr> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
