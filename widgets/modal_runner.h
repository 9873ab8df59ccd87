// How a dialog is run modally: exec() in the program, a script in widget tests.
#pragma once

#include <QDialog>
#include <functional>

using ModalRunner = std::function<int(QDialog&)>;

inline int RunModal(const ModalRunner& runner, QDialog& dialog) {
    return runner ? runner(dialog) : dialog.exec();
}
