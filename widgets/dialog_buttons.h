// The default and cancel buttons every settings dialog ends with.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

struct DialogButtons {
    QPushButton* ok = nullptr;      // "OKBtn": the default button, accepts the dialog
    QPushButton* cancel = nullptr;  // "CancelBtn": rejects it
    QHBoxLayout* row = nullptr;     // both, right-aligned
};

DialogButtons MakeDialogButtons(QDialog* dialog, const QString& okText);
