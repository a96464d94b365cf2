#pragma once
// Runs a program of the build and collects its exit code and output, for end-to-end tests.

#include <string>
#include <vector>

namespace Quenby::Testing {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args`, waits for it to end; standard input is empty. `environment` holds
// "NAME=value" entries that replace or add to this process's environment for the child.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

// This process's environment with `changes` ("NAME=value") replacing or added to it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

}  // namespace Quenby::Testing
