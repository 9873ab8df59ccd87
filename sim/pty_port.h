// The master side of a pseudo-terminal, as the wire the simulated module sits on. The line settings the tool
// sets on the slave (speed, custom speeds included, and parity) are read back from the master.
#pragma once

#include <cstdint>
#include <string>

namespace vk6sim {

struct PtyLine {
    uint32_t speed = 0;
    bool parity = false;
};

class PtyPort {
  public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Opens a raw 8N1 pty at `initialSpeed`. The port keeps a slave descriptor of its own so the master never
    // sees a hang-up while the tool has the port closed. Throws std::runtime_error.
    void Open(uint32_t initialSpeed);
    void Close();
    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    PtyLine ReadLine() const;

  private:
    int master_ = -1;
    int slaveKeep_ = -1;
    std::string slavePath_;
};

// termios2 access, kept in its own file: <asm/termbits.h> cannot share a unit with <termios.h>.
bool ReadLineSettings(int fd, uint32_t& speed, bool& parity);
bool MakeRaw(int fd, uint32_t speed);

// The COMn link the tool finds in VK6_COM_DIR. Replaces a stale link; refuses to replace anything else.
class ComLink {
  public:
    ComLink() = default;
    ~ComLink();
    ComLink(const ComLink&) = delete;
    ComLink& operator=(const ComLink&) = delete;
    void Create(const std::string& dir, int number, const std::string& target);  // throws std::runtime_error
    void Remove();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace vk6sim
