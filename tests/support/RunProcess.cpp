/*
 * Spawns a child process with its stdout and stderr sent to two temporary files, waits for it to
 * end, then reads the files back and deletes them. Because the output goes to files and not pipes,
 * the parent can wait first and read later without a full pipe stalling the child.
 */
#include "support/RunProcess.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ratiowise::testing {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath() {
    // mkstemp overwrites the X's in place and creates the file, so the array must be writable.
    char name[] = "/tmp/ratiowise-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        close(fd);
    }
    return name;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv) {
    const std::string outPath = TempPath();
    const std::string errPath = TempPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // The extra variables replace those of the same name: a program reads the first one.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& extra : extraEnv) {
            // Names must match whole: an extra "PATH=x" replaces "PATH=/bin" but leaves "PATHS=y".
            replaced = replaced || nameOf(extra) == nameOf(entry);
        }
        if (!replaced) {
            envStore.push_back(entry);
        }
    }
    for (const auto& e : extraEnv) {
        envStore.push_back(e);
    }
    // Pointers are taken only once envStore is complete, since its growth could move the strings
    // and leave them dangling.
    std::vector<char*> envp;
    for (auto& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads stdin gets end of file at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ProcessResult result;
    pid_t pid = 0;
    // No PATH search happens here, so program must be a path. If the spawn fails, exitCode stays
    // -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal also leaves -1, but its output up to then is still returned.
        if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

} // namespace ratiowise::testing
