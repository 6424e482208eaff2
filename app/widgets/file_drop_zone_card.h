#pragma once

#include "widgets/file_drop_zone_kind.h"

#include <QImage>
#include <QWidget>

#include <optional>

class DashedBorder;
class ElidedTextLabel;
class QPushButton;
class QStackedLayout;
class FilePreviewView;

// The file card of the import tools: one tap target that asks for a file, a 420 px box with a
// dashed border that lights up while files are dragged over it, the empty texts or the chosen
// file, and below it, once a file is chosen, the start button. Drops are checked here: only the
// first file counts, and it must be a local file the tool takes, else the refusal toast shows.
class FileDropZoneCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 420;
    static constexpr int fileNameMaxWidth = 600;

    struct State {
        std::optional<QString> path; // the chosen file
        QImage preview;              // the picture shown for it (image card)
        bool loading = false;        // the card ignores taps and drops
        bool startAvailable = false; // the start button reacts
    };

    explicit FileDropZoneCard(const FileDropZoneKind &kind, QWidget *parent = nullptr);

    // A tool's screen around its card: centred and at most 980 px wide, the heading, the line
    // below it, then the card.
    static QWidget *toolColumn(const QString &heading, const QString &line, FileDropZoneCard *card);

    void setState(const State &state);
    bool isHighlighted() const { return highlighted_; }
    QPushButton *startButton() const { return start_; }
    // The file name as painted for the chosen file, cut when long (empty for the picture).
    QString shownFileName() const;

Q_SIGNALS:
    void pickRequested();
    void fileDropped(const QString &path);
    void startRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *buildEmptyView();
    QWidget *buildChosenView();
    void setHighlighted(bool highlighted);

    const FileDropZoneKind kind_;
    State state_;
    bool highlighted_ = false;
    DashedBorder *border_ = nullptr;
    QStackedLayout *views_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *chosen_ = nullptr;
    ElidedTextLabel *fileName_ = nullptr;
    FilePreviewView *preview_ = nullptr;
    QPushButton *start_ = nullptr;
};
