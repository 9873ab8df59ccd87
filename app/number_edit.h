// A numeric edit with up/down arrows that takes any value: no practical limits, steps of 1, and numbers
// shown as they are (4, 4.5, 115200) unless a fixed count of decimals is asked for.
#pragma once

#include <QDoubleSpinBox>

class NumberEdit final : public QDoubleSpinBox {
  public:
    // fixedDecimals < 0: the shortest text that gives the value back.
    explicit NumberEdit(int fixedDecimals = -1, QWidget* parent = nullptr);

    QString textFromValue(double value) const override;

    // Far beyond anything a setting here can mean, yet exact in a double and in a 64-bit integer.
    static constexpr double kLimit = 1e12;

  private:
    int fixedDecimals_;
};
