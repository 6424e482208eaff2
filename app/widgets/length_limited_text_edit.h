#pragma once

#include <QPlainTextEdit>

// A plain-text field that holds at most maxLength UTF-16 units, however the text arrives
// (typing, paste, drop, input method): the part of an insertion past the limit is cut, never
// in the middle of a surrogate pair. Rich text is never accepted.
class LengthLimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LengthLimitedTextEdit(int maxLength, QWidget *parent = nullptr);

    int maxLength() const { return maxLength_; }
    // The length of the text in UTF-16 units.
    int length() const;

private:
    void cutPastLimit(int position, int added);

    int maxLength_;
    bool cutting_ = false;
};
