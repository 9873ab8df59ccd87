// A pseudo-terminal whose slave is reachable as COMn through a private VK6_COM_DIR.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class PtyPair {
  public:
    // Opens the master and links COM<number> to the slave in a fresh directory named by VK6_COM_DIR.
    explicit PtyPair(int comNumber);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    QString slavePath() const { return slavePath_; }
    QString comDir() const { return dir_.path(); }

    // Writes from the peer's side.
    void Write(const QByteArray& bytes);
    // Reads what the tool wrote, waiting up to timeoutMs for at least minBytes.
    QByteArray Read(size_t minBytes, int timeoutMs);
    // The peer goes away (a device unplugged).
    void CloseMaster();

  private:
    QTemporaryDir dir_;
    int master_ = -1;
    QString slavePath_;
    QByteArray previousComDir_;
    bool hadComDir_ = false;
};
