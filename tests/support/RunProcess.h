// Runs a program with arguments (no shell) and captures its exit status, stdout and stderr.
#pragma once

#include <string>
#include <vector>

namespace ratiowise::testing {

struct ProcessResult {
    int exitCode = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// `extraEnv` ("NAME=value") is added to this process's environment, replacing a variable of
// the same name.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv = {});

} // namespace ratiowise::testing
