#pragma once

#include <QPointer>
#include <QWidget>

class RichTextArea;
class RichTextController;
class RichTextToolbar;

// The script editor: a white area with the editing area on top and the toolbar (56 px,
// scrolling sideways when narrow) at the bottom. The controller belongs to the caller, who may
// swap it; the editor follows the one it is given.
//
// The preview font size (the edit dialog's slider, 12 to 36) scales what the area shows:
// clamp(size / 18, 0.5, 3.0) times the base size of 18 px, as the document's default font.
// The document itself keeps no size.
class RichTextEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr double baseFontPx = 18;

    explicit RichTextEditor(RichTextController *controller, QWidget *parent = nullptr);

    void setController(RichTextController *controller);
    RichTextController *controller() const { return controller_; }

    void setPreviewFontSize(double size);
    double previewScale() const { return scale_; }
    static double previewScaleFor(double size);

    // The editing area: the focus of the editor.
    RichTextArea *textArea() const { return area_; }
    RichTextToolbar *toolbar() const { return toolbar_; }
    void setPlaceholderText(const QString &text);

private:
    void applyScale();

    QPointer<RichTextController> controller_;
    RichTextArea *area_;
    RichTextToolbar *toolbar_;
    double scale_ = 1.0;
};
