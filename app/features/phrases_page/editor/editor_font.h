#pragma once

#include <QFont>

// The font the editing area shows its document in: the given font at the given pixel size.
// Chinese text is drawn in whatever face the platform falls back to for it; that face is named
// after the font's own, so each character finds its glyph at once instead of the toolkit
// checking every fallback face before it on each character (the bulk of laying out a long
// Chinese paste). What is drawn stays the same.
QFont editorDisplayFont(const QFont &font, int pixelSize);
