// Creation and settings of the writer controller.
#include "writer/flash_wr_rx_cont.h"

QString ReplyText(const std::array<char, 10>& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(qstrnlen(text.data(), 9)));
}

void TFlashWrRXCont::ApplyDisplaySwitches(const MainWindowSettings& main) {
    log_.SetSwitches({main.debugDisplay, main.transmitLog, main.receiveLog});
}

TFlashWrRXCont::TFlashWrRXCont(LogArea* logArea, WriterSettings& settings, Host& host,
                               std::unique_ptr<SerialPort> port, Clock& clock, const KeySettings& keys)
    : mainSettings_(settings),
      host_(host),
      clock_(clock),
      keys_(keys),
      block_(settings.block),
      map_(TargetMapFor(block_.cpuKind, block_.romSizeIndex)),
      log_(logArea),
      link_(std::move(port), clock, host, log_),
      reader_(link_, log_, host, keys_, block_, mainSettings_, stop_, retries_),
      boot_(link_, log_, clock, host, block_, stop_, retries_),
      image_(map_, host, log_) {
    // An erased image of the ROM range; port number 0 means COM1; the port set up, not opened. The
    // display switches start as created (the main window overwrites them next).
    image_.Reset();
    if (block_.portNumber == 0) block_.portNumber = 1;
    link_.ApplySettings(block_);
}

TFlashWrRXCont::~TFlashWrRXCont() = default;

void TFlashWrRXCont::SetTargetMap(int32_t cpuKind, int32_t romSizeIndex) {
    block_.cpuKind = cpuKind;
    block_.romSizeIndex = romSizeIndex;
    map_ = TargetMapFor(cpuKind, romSizeIndex);
}
