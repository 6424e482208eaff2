#include "features/phrases_page/editor/idle_text_layout.h"

#include <QTextDocument>

TextLayoutPause::TextLayoutPause(QTextDocument *document, bool pause)
    : document_(document)
    , paused_(pause) {
    if (paused_)
        document_->setDocumentLayout(new IdleTextLayout(document_));
}

TextLayoutPause::~TextLayoutPause() {
    // Without a layout of its own the document makes its standard one on the next request
    // (a view asks at once) and lays itself out as a new document.
    if (paused_)
        document_->setDocumentLayout(nullptr);
}
