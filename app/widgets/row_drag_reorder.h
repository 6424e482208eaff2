#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Reordering the rows of a list by dragging each row's handle (dragging elsewhere moves
// nothing): a line in the accent colour shows where the row would go, and the drop reports the
// old index and the new one, counted before the row is taken out. The report is queued, so the
// owner may rebuild the rows, the dragged one included, when it arrives.
class RowDragReorder : public QObject {
    Q_OBJECT
public:
    // container: the widget that holds the rows (the line is drawn in it).
    explicit RowDragReorder(QWidget *container);

    // rows[i] is dragged by handles[i].
    void setRows(const QList<QWidget *> &rows, const QList<QWidget *> &handles);

Q_SIGNALS:
    void moved(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int dropIndexAt(const QPoint &globalPosition) const;
    void showLine(int index);

    QWidget *container_;
    QWidget *line_;
    QList<QPointer<QWidget>> rows_;
    QList<QPointer<QWidget>> handles_;
    int dragged_ = -1;
};
