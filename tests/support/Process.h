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

// Runs `program` with `args`, waits for it to end; standard input is empty.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace Quenby::Testing
