// The vk6sim program: slave path on stdout, the COMn link, the report on SIGUSR1 and at exit, key errors,
// and the sample generator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "sim/sample_firmware.h"
#include "tests/sim/wire_client.h"

namespace {

using namespace vk6test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Holds the child's process id and the parent's read ends of its two pipes, as Spawn fills them
// in.
struct Child {
    pid_t pid = -1;
    int out = -1;  // stdout
    int err = -1;  // stderr

    // Reads byte by byte, so nothing after the newline is taken from the pipe. It blocks until a
    // newline or end of file; a child that exits without printing gives an empty string.
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Runs until end of file, so it returns once the child's end of stderr is closed. The pipe
    // keeps what was written, so it can be called after Wait.
    std::string ReadAllErr() {
        std::string text;
        char buf[512];
        ssize_t n;
        while ((n = ::read(err, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        return text;
    }
    // Reaps the child and gives its exit status, or -1 when a signal ended it. A result of 0 after
    // SIGTERM therefore means the program handled the signal and exited normally.
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The pipes exist before the fork, so both processes share them. The child inherits the test's
// environment and adds env on top.
Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        // putenv keeps the pointer instead of copying; the strings in env stay alive until execv
        // replaces the process.
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv = {const_cast<char*>(VK6SIM_EXECUTABLE)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VK6SIM_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // With the write ends closed in the parent, reading ends when the child exits instead of
    // blocking.
    c.out = out[0];
    c.err = err[0];
    return c;
}

// A file that cannot be opened gives an empty string, which then fails the caller's content
// checks.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Expects one space after the colon and an unsigned number without exponent. A missing key fails
// the test and returns -1, so the test can go on.
double JsonNumber(const std::string& json, const std::string& key) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(json, m, std::regex("\"" + key + "\": ([0-9.]+)"))) << key;
    return m.empty() ? -1 : std::stod(m[1]);
}

// Polls up to 400 times, 10 ms apart, so it gives up after about 4 seconds.
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Tests in one process share the path, so it is cleared both before and after each test.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vk6sim-prog-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ProgramTest, LinkReportAndComputedWireTime) {
    const fs::path comDir = dir / "com";
    const fs::path report = dir / "report.json";
    Child c = Spawn({"--com", "7", "--report", report.string(), "--program-mode-code", "123456789"},
                    {"VK6_COM_DIR=" + comDir.string()});
    // The program prints this line when it is up, so the read also serves as the wait before
    // looking at the link.
    const std::string slave = c.ReadLine();
    ASSERT_FALSE(slave.empty());
    ASSERT_TRUE(fs::is_symlink(comDir / "COM7"));
    EXPECT_EQ(fs::read_symlink(comDir / "COM7").string(), slave);
    {
        WireClient wire((comDir / "COM7").string(), 19200);
        const Bytes reply = wire.Exchange(
            {0x02, 0x00, 0x4E, 0x07, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x03, 0x63, 0x0D}, 8);
        ASSERT_EQ(reply.size(), 8u);  // paced at 19200: 14 bytes in, 8 bytes out
    }
    ::kill(c.pid, SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(report); }));
    const std::string live = Slurp(report);
    EXPECT_NE(live.find("\"DousaModeSet\": 1"), std::string::npos);
    // 10 bits per byte at 19200 bit/s.
    EXPECT_NEAR(JsonNumber(live, "wire_time_rx_ms"), 14 * 10 * 1000.0 / 19200, 0.01);
    // 14 bytes in take 140 bits, about 7.29 ms; 8 bytes out take 80 bits, about 4.17 ms.
    EXPECT_NEAR(JsonNumber(live, "wire_time_tx_ms"), 8 * 10 * 1000.0 / 19200, 0.01);
    EXPECT_EQ(JsonNumber(live, "bytes_received"), 14);
    // Removed so that the report read after the exit must be a newly written one.
    fs::remove(report);

    ::kill(c.pid, SIGTERM);
    EXPECT_EQ(c.Wait(), 0);
    EXPECT_FALSE(fs::exists(comDir / "COM7")) << "link removed on exit";
    const std::string final = Slurp(report);
    EXPECT_NE(final.find("\"rom_version\": \"V1.01.000\""), std::string::npos);
    EXPECT_NE(final.find("\"flash_crc\": \""), std::string::npos);
    EXPECT_NE(final.find("\"mode\": \"reader_firmware\""), std::string::npos);
    EXPECT_EQ(final.find("123456789"), std::string::npos) << "never the program-mode code";
}

TEST_F(ProgramTest, StaleLinkIsReplacedAnythingElseRefused) {
    const fs::path comDir = dir / "com";
    fs::create_directories(comDir);
    fs::create_symlink("/dev/null", comDir / "COM3");
    Child c = Spawn({"--com", "3", "--no-wire-timing"}, {"VK6_COM_DIR=" + comDir.string()});
    const std::string slave = c.ReadLine();
    ASSERT_FALSE(slave.empty());
    EXPECT_EQ(fs::read_symlink(comDir / "COM3").string(), slave);
    ::kill(c.pid, SIGINT);
    EXPECT_EQ(c.Wait(), 0);

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(comDir / "COM4") << "not a link";
    Child d = Spawn({"--com", "4", "--no-wire-timing"}, {"VK6_COM_DIR=" + comDir.string()});
    EXPECT_EQ(d.Wait(), 1);
    EXPECT_NE(d.ReadAllErr().find("not a link"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(comDir / "COM4"));
}

TEST_F(ProgramTest, MalformedKeyStopsTheStartNamingTheSetting) {
    Child c = Spawn({"--no-wire-timing"}, {"VK6_PRIMARY_ID_CODE=SHORT"});
    // Stdout closes without a slave path: the key is checked before the port is announced.
    EXPECT_EQ(c.ReadLine(), "");
    EXPECT_EQ(c.Wait(), 2);
    const std::string err = c.ReadAllErr();
    EXPECT_NE(err.find("VK6_PRIMARY_ID_CODE"), std::string::npos);
    // The message names the variable but must not repeat its value.
    EXPECT_EQ(err.find("SHORT"), std::string::npos);
}

// A usage error shares exit status 2 with a malformed key; a refused link gives 1.
TEST_F(ProgramTest, BadOptionIsAUsageError) {
    Child c = Spawn({"--nak-page"}, {});
    EXPECT_EQ(c.Wait(), 2);
    EXPECT_NE(c.ReadAllErr().find("--nak-page"), std::string::npos);
}

TEST_F(ProgramTest, SampleGeneratorWritesTheImage) {
    const fs::path out = dir / "HexData1.bin";
    const std::string cmd = std::string(VK6GEN_SAMPLE_EXECUTABLE) + " " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string bytes = Slurp(out);
    const auto expected = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    ASSERT_EQ(bytes.size(), expected.size());
    // char may be signed, so both sides are compared as uint8_t. The size check above keeps the
    // iteration inside expected.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    EXPECT_NE(
        std::system((std::string(VK6GEN_SAMPLE_EXECUTABLE) + " " + out.string() + " TOOLONGVERSION").c_str()),
        0);
}

}  // namespace
