#include "win32_window.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <xcb/xcb.h>

// The window manager draws the caption; it follows the window's "_GTK_THEME_VARIANT"
// property, which is set from the system palette (dark when its window colour is dark).
void ApplySystemTheme(QWidget *window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window)
        return;
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    xcb_connection_t *connection = x11->connection();
    const char name[] = "_GTK_THEME_VARIANT";
    xcb_intern_atom_reply_t *property = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    xcb_intern_atom_reply_t *utf8 = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, 11, "UTF8_STRING"), nullptr);
    if (property && utf8) {
        const QByteArray variant = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                            static_cast<xcb_window_t>(window->winId()), property->atom, utf8->atom,
                            8, variant.size(), variant.constData());
        xcb_flush(connection);
    }
    free(property);
    free(utf8);
}
