// What the program prints, through the descriptor of its standard output: a run that succeeds
// delivers every byte that the commands write, and a descriptor that refuses the bytes gives
// status 1 and the system's reason in one line. (tests/cli_output.sh tries the real program
// against full devices, size limits and pipes.)
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ratiowise {
namespace {

using CliOutput = testing::CliTest;

int OpenFile(const std::string& path, bool forWriting) {
#ifdef _WIN32
    return forWriting ? _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600)
                      : _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    return forWriting ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                      : open(path.c_str(), O_RDONLY);
#endif
}

void CloseFile(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

struct DescriptorRun {
    int status = -1;
    std::string err;
};

DescriptorRun RunInto(const std::vector<std::string>& args, int fd) {
    std::ostringstream err;
    DescriptorRun run;
    run.status = cli::RunToDescriptor(args, fd, err);
    run.err = err.str();
    return run;
}

TEST_F(CliOutput, EveryByteReachesTheDescriptor) {
    const std::string path = (TempDir() / "out.txt").string();
    // Short outputs, and ones far beyond the buffer in rows of every length.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"point", "250"},
             {"--help"},
             {"table", "--width", "3000"},
             {"table", "--json", "--width", "32768"},
             {"spans"},
         }) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const int fd = OpenFile(path, true);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const DescriptorRun run = RunInto(args, fd);
        CloseFile(fd);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const std::string written = testing::ReadFile(path);
        const testing::CliResult library = testing::RunCli(args);
        EXPECT_EQ(written.size(), library.out.size());
        EXPECT_TRUE(written == library.out);
    }
}

TEST_F(CliOutput, ARefusedWriteGivesStatus1AndTheReason) {
    const std::string path = (TempDir() / "read-only.txt").string();
    CloseFile(OpenFile(path, true));
    const int fd = OpenFile(path, false); // a descriptor that cannot be written
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string prefix = "ratiowise-cli: cannot write standard output: ";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"point", "250"},
             {"table", "--width", "3000"},
             {"--version"},
         }) {
        SCOPED_TRACE(args.front());
        const DescriptorRun run = RunInto(args, fd);
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
        EXPECT_GT(run.err.size(), prefix.size() + 1) << "no reason given";
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
#ifndef _WIN32
        EXPECT_EQ(run.err, prefix + std::strerror(EBADF) + "\n");
#endif
    }
    // A run that fails before it prints keeps its own status and message.
    const DescriptorRun usage = RunInto({"--cpu-min=x", "point", "250"}, fd);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "Invalid CPU minimum\n");
    CloseFile(fd);
    EXPECT_EQ(testing::ReadFile(path), "");
}

} // namespace
} // namespace ratiowise
