#pragma once

class QWidget;

// The application library's entry: prepares the log, error capture, the window and the speech
// engine bindings, then puts the root App into `rootView` (the widget the host shows).
class AppMain {
public:
    static void main(QWidget *rootView);

    // The host's window as the program wants it before it is shown.
    static void prepareWindow();
};
