// Fixed dialogs of the tool (the port dialogs and the main window's own) open in the middle of the screen,
// not over their parent.
#pragma once

#include <QScreen>
#include <QWidget>

inline void CentreOnScreen(QWidget* widget) {
    const QScreen* screen = widget->screen();
    if (screen == nullptr) return;
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}
