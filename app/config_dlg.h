// The settings dialog: target microcontroller, boot-mode clock values, waits, debug display and the
// EEPROM initialisation flags. It only shows and reads controls; the main window decides what is stored.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <cstdint>
#include <optional>

#include "writer/boot/frame_values.h"
#include "writer/writer_settings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class NumberEdit;

// CPU kind <-> item of CBSelCPU, as the CPU profiles place them; a kind or item that names none gives the
// default kind's item or kind.
int CpuItemForKind(int32_t cpuKind);
int32_t CpuKindForItem(int item);
// An edit's value cut toward zero; the ratio keeps its low 8 bits, the others their low 32 bits.
uint8_t RatioFromEdit(double value);
int32_t IntegerFromEdit(double value);

class TConfigDlg final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(TConfigDlg)

  public:
    explicit TConfigDlg(QWidget* parent = nullptr);

    // Fills every control from the settings.
    void ShowSettings(const WriterSettings& settings);

    // What the controls say, in the settings' terms.
    int32_t RwSpeedIndex() const;
    bool DebugDisplay() const;
    bool TransmitLog() const;
    bool ReceiveLog() const;
    float InputFrequency() const;
    uint8_t Ratio1() const;
    uint8_t Ratio2() const;
    int32_t NewBitRate() const;
    int32_t ResetWait() const;
    bool EepromRestore() const;
    bool ScanModeInit() const;
    bool SkipIfCurrent() const;
    bool AutoBitRate() const;
    bool AuditLog() const;
    QString AuditLogFile() const;
    int32_t CpuKind() const;
    // -1 when the typed text names no entry.
    int32_t RomSizeIndex() const;

    // The first value, top to bottom, that its boot-frame field cannot carry, and the edit that holds it.
    struct UnfitValue {
        FrameValueProblem problem;
        NumberEdit* edit;
    };
    std::optional<UnfitValue> FirstUnfitValue() const;

    QTabWidget* PageControl1;
    QComboBox* CBSelCPU;
    QComboBox* CBRomSize;
    NumberEdit* EdFreq;
    NumberEdit* EdTeibai1;
    NumberEdit* EdTeibai2;
    NumberEdit* EdSpeed;
    NumberEdit* EdResTime;
    QGroupBox* RGProgSpeed;
    QButtonGroup* RGProgSpeedButtons;
    QCheckBox* CBDispDebugInfo;
    QCheckBox* CBDispTxInfo;
    QCheckBox* CBDispRecInfo;
    QCheckBox* CBInit;
    QCheckBox* CBInitScanMode;
    QCheckBox* CBSkipIfCurrent;
    QCheckBox* CBAutoBitRate;
    QCheckBox* CBAuditLog;
    QLineEdit* EdAuditLogFile;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildCpuPage();
    QWidget* BuildProgramPage();
};
