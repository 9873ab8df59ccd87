#include "app/number_edit.h"

#include <QLocale>

namespace {
// Enough for any decimal a user types into these edits; the spin box rounds values to this many places.
constexpr int kFreeDecimals = 6;
}  // namespace

NumberEdit::NumberEdit(int fixedDecimals, QWidget* parent)
    : QDoubleSpinBox(parent), fixedDecimals_(fixedDecimals) {
    setDecimals(fixedDecimals >= 0 ? fixedDecimals : kFreeDecimals);
    setRange(-kLimit, kLimit);
    setSingleStep(1.0);
    setAccelerated(true);
    setLocale(QLocale::c());
}

QString NumberEdit::textFromValue(double value) const {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    if (fixedDecimals_ >= 0) return c.toString(value, 'f', fixedDecimals_);
    return c.toString(value, 'f', QLocale::FloatingPointShortest);
}
