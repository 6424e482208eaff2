#pragma once

#include "features/phrases_page/manuscript/board_rich_content.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class BoardScrollController;

// What the board's text view and guide line read from the board engine. The engine
// implements it; the board screen calls the renderers' refresh() whenever the engine
// notifies a change.
class BoardTextViewModel {
public:
    virtual ~BoardTextViewModel() = default;

    virtual const QStringList &segments() const = 0;
    virtual const QList<QList<BoardStyleRun>> &styledRuns() const = 0;
    virtual bool hasStyledChunk(int index) const = 0;
    virtual int currentIndex() const = 0;
    virtual bool isAI() const = 0;
    virtual bool isHalfScreen() const = 0;
    virtual qreal dashedTop() const = 0;
    virtual BoardScrollController &scrollController() = 0;
    // Runs action through the engine's scroll debouncer (500 ms after the last call).
    virtual void debounceScroll(std::function<void()> action) = 0;
    // Reads the position back from the screen after a scroll.
    virtual void onScroll() = 0;
};

// The prompter settings as the text view uses them, with the colour choice already resolved
// from the palette.
struct BoardTextLook {
    QColor fontColor = Qt::white;
    qreal fontSize = 23;
    qreal lineHeight = 1.4;
    QStringList fontFamilies; // best first; empty: the default font
    QString alignType = QStringLiteral("left");
    bool isMirror = false;
    QString boardScreenDirection = QStringLiteral("vertical");
};

// The guide-line settings, colour resolved from the palette.
struct BoardGuideLineLook {
    QColor color = Qt::white;
    qreal opacityPercent = 100;
};
