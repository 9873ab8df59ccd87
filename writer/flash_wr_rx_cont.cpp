// Creation, settings and log of the writer controller.
#include "writer/flash_wr_rx_cont.h"

#include "writer/port_names.h"

QString ReplyText(const std::array<char, 10>& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(qstrnlen(text.data(), 9)));
}

void TFlashWrRXCont::ApplyDisplaySwitches(const MainWindowSettings& main) {
    DebugDisplay = main.debugDisplay;
    TransmitLog = main.transmitLog;
    ReceiveLog = main.receiveLog;
}

TFlashWrRXCont::TFlashWrRXCont(LogArea* logArea, WriterSettings& settings, Host& host,
                               std::unique_ptr<SerialPort> port, Clock& clock, const KeySettings& keys)
    : logArea_(logArea),
      mainSettings_(settings),
      host_(host),
      clock_(clock),
      port_(std::move(port)),
      keys_(keys) {
    // 1. the log area is kept; ErrorText starts empty
    // 2. copy of the serial and target block
    block_ = settings.block;
    // 3. target memory map
    SetTargetMap(block_.cpuKind, block_.romSizeIndex);
    // 4. flags and display switches as created (the main window overwrites the switches next)
    ReaderReady = false;
    ReWriteMode = false;
    DebugDisplay = false;
    TransmitLog = true;
    ReceiveLog = true;
    // 5. an erased image of the ROM range
    ImageReset();
    // 6. port number 0 means COM1
    if (block_.portNumber == 0) block_.portNumber = 1;
    // 7. serial component set up, not opened
    ApplySerialSettings();
    port_->onArrival = [this] { CommX1RxChar(); };
    port_->onError = [this](const QString& text) { CommX1Error(text); };
}

TFlashWrRXCont::~TFlashWrRXCont() {
    port_->onArrival = nullptr;
    port_->onError = nullptr;
    ClosePort();
}

void TFlashWrRXCont::ApplySerialSettings() {
    portNumber_ = block_.portNumber;
    port_->SetDevice(ComPortDevice(block_.portNumber));
    port_->SetBaudRate(block_.speed);
    const int parity = block_.parity & 0xFF;
    port_->SetParity(parity <= 4 ? static_cast<SerialPort::Parity>(parity) : SerialPort::Parity::None);
    switch (block_.flowControl) {
        case 1:
            port_->SetFlowControl(SerialPort::FlowControl::Hardware);
            break;
        case 2:
            port_->SetFlowControl(SerialPort::FlowControl::Software);
            break;
        default:
            port_->SetFlowControl(SerialPort::FlowControl::None);
            break;
    }
}

void TFlashWrRXCont::SetTargetMap(int32_t cpuKind, int32_t romSizeIndex) {
    block_.cpuKind = cpuKind;
    block_.romSizeIndex = romSizeIndex;
    map_ = TargetMapFor(cpuKind, romSizeIndex);
}

void TFlashWrRXCont::AddLog(const QString& text, bool force) {
    AppendLogLine(logArea_, DebugDisplay, text, force);
}

void TFlashWrRXCont::ShowErrorBox() {
    host_.ShowMessage(ErrorText, Host::MessageKind::Error);
}
