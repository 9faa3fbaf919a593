// ratiowise-cli: the headless face of Ratiowise, for people who script or post tables. The
// command line itself lives in src/cli; this program hands it its arguments and streams.
#include "cli/Commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ratiowise::cli::Run(args, std::cout, std::cerr);
}
