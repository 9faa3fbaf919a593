// ratiowise-cli: the headless face of Ratiowise, for people who script or post tables. The
// command line itself lives in src/cli; this program hands it its arguments, its standard
// output's descriptor and its standard error.
#include "cli/Commands.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "winsys/Utf.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

// On Windows the arguments arrive as UTF-16 and go to the command line as UTF-8, so a path in
// any script works. The streams are binary: the CSV, JSON and picture bytes are the same as on
// Linux, with no CR added before a LF. A console shows the UTF-8 texts as such while the
// program runs.
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT consolePage = GetConsoleOutputCP();
    if (consolePage != 0) {
        SetConsoleOutputCP(CP_UTF8);
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(ratiowise::winsys::Utf8FromWide(argv[i]));
    }
    const int status = ratiowise::cli::RunToDescriptor(args, _fileno(stdout), std::cerr);
    std::cerr.flush();
    if (consolePage != 0) {
        SetConsoleOutputCP(consolePage);
    }
    return status;
}
#else
#include <csignal>
#include <unistd.h>

int main(int argc, char** argv) {
    // Beyond a file-size limit (ulimit -f) a write then fails with EFBIG, which is reported,
    // instead of the signal ending the program with a partial file and no word. SIGPIPE keeps
    // what the caller gave: by default it ends the program quietly when the reader of a pipe
    // has gone, as it ends the usual tools.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ratiowise::cli::RunToDescriptor(args, STDOUT_FILENO, std::cerr);
}
#endif
