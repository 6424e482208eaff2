#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// Small building blocks the list and tool screens share: labels that never read markup, the
// white rounded cards, the thin row separators and a see-through scroll area for rows.
namespace PagePieces {
// A label showing `text` as plain text, so outside text can never turn into markup.
QLabel *plainLabel(const QString &text, const QString &style);
// A white card with rounded corners; `name` is its object name (its style is scoped to it).
QWidget *whiteCard(const QString &name);
QWidget *separatorLine();
// A frameless scroll area over `rows` that lets the card's white show through.
QScrollArea *rowsScrollArea(QWidget *rows);
// The accent pill "开始提词" with its play icon that starts a script on the board.
QPushButton *startPill(QWidget *parent = nullptr);
} // namespace PagePieces
