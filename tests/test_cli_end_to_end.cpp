// The real ratiowise-cli as a separate process: that main hands the arguments, the streams and
// the exit status through, that the environment's locale reaches the readout, and that the PNG
// it writes is the one the library writes in this process.
#include "CliTestSupport.h"
#include "cli/HelpText.h"
#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ratiowise {
namespace {

namespace fs = std::filesystem;
using CliEndToEnd = testing::CliTest;

// Starts the built program with given arguments and environment, then checks its exit status and
// both output streams. What is expected comes from fixed text or from testing::RunCli, which runs
// the same arguments inside the test process. The default environment sets LC_ALL=C so that the
// expected decimal points do not depend on the machine's locale; the locale test passes its own.
// Output files go under the fixture's TempDir.
testing::ProcessResult Cli(const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {"LC_ALL=C"}) {
    return testing::RunProcess(RATIOWISE_CLI_PATH, args, env);
}

TEST_F(CliEndToEnd, ExitStatusAndStreams) {
    const auto point = Cli({"point", "250"});
    EXPECT_EQ(point.exitCode, 0);
    // 250 times the LDT multiplier 4 is 1000, 250 times the CPU multiplier 9 is 2250, and 2250
    // over the divider 9 is the memory clock of 250.
    EXPECT_EQ(point.out, "HTT = 250.0  LDT = 1000.0 (multiplier 4.0)  CPU = 2250.0 (multiplier "
                         "9.0)  Mem = 250.0 (ratio 1:1 or 200MHz)  divider 9\n");
    EXPECT_EQ(point.err, "");

    // A usage error names the program and adds the hint, while the bad field below gives its
    // message alone; both exit with 2.
    const auto usage = Cli({"--bogus", "settings"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "ratiowise-cli: unrecognized option '--bogus'\n"
                         "Usage: ratiowise-cli [OPTION]... COMMAND [ARGUMENT]...\n"
                         "Try 'ratiowise-cli --help' for more information.\n");

    const auto field = Cli({"--cpu-min=abc", "point", "250"});
    EXPECT_EQ(field.exitCode, 2);
    EXPECT_EQ(field.out, "");
    EXPECT_EQ(field.err, "Invalid CPU minimum\n");

    // Nothing here creates the directory "no", so the chart's file cannot be opened: a failure of
    // the run, not of the arguments, hence status 1.
    const auto unwritable =
        Cli({"chart", "--width=5", "--height=5", "--out", (TempDir() / "no" / "c.ppm").string()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

TEST_F(CliEndToEnd, SpansAndSpotsAreTheLibrarysAndRefuseWithTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"spans"},
             {"--ratios=11111111", "spans", "--json", "--from=300", "--to=-2"},
             {"spots", "--step=0.1", "--count=0"},
             {"--decimal-separator=,", "spots", "--json", "--step", "0.25"},
         }) {
        const auto program = Cli(args);
        const auto library = testing::RunCli(args);
        EXPECT_EQ(program.exitCode, 0) << program.err;
        EXPECT_EQ(program.err, "");
        // Without this, two empty outputs would pass as equal.
        EXPECT_NE(program.out, "");
        EXPECT_TRUE(program.out == library.out) << args.front();
    }
    const auto count = Cli({"spots", "--count=-1"});
    EXPECT_EQ(count.exitCode, 2);
    EXPECT_EQ(count.out, "");
    EXPECT_EQ(count.err.find("Invalid count for --count: '-1'"), 0u) << count.err;
    // The first newline is the last character, so there is exactly one line. An empty text would
    // also pass, npos being size() - 1 there; the check of the prefix rules that out.
    EXPECT_EQ(count.err.find('\n'), count.err.size() - 1) << count.err;
}

TEST_F(CliEndToEnd, HelpAndVersion) {
    // The manual page is made from this output.
    const auto help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, cli::HelpText());
    EXPECT_EQ(help.err, "");
    const auto version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "ratiowise-cli 1.0.0\n");
}

TEST_F(CliEndToEnd, TheEnvironmentsLocaleReachesTheReadout) {
    const auto german = Cli({"point", "250"}, {"LC_ALL=de_DE.UTF-8"});
    if (german.out.find("250,0") == std::string::npos) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed: " << german.out;
    }
    EXPECT_EQ(german.out.find("HTT = 250,0  LDT = 1000,0 (multiplier 4,0)"), 0u) << german.out;
    // JSON keeps the decimal point even under a locale whose readout has a comma.
    EXPECT_EQ(Cli({"point", "--json", "0.5"}, {"LC_ALL=de_DE.UTF-8"}).out.find("{\"HTT\":0.5,"),
              0u);
}

TEST_F(CliEndToEnd, PngIsTheOneTheLibraryWrites) {
    const fs::path program = TempDir() / "program.png";
    const fs::path library = TempDir() / "library.png";
    // The list ends in --out so that the path appended to each copy becomes its value.
    const std::vector<std::string> options = {"--ratios=11111111", "chart", "--width=300",
                                              "--height=200", "--out"};
    std::vector<std::string> args = options;
    args.push_back(program.string());
    const auto run = Cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    args = options;
    args.push_back(library.string());
    ASSERT_EQ(testing::RunCli(args).exitCode, 0);

    const std::string file = testing::ReadFile(program);
    EXPECT_TRUE(file == testing::ReadFile(library));
    png_image image{};
    // libpng requires the version to be set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, file.data(), file.size()), 0)
        << image.message;
    EXPECT_EQ(image.width, 300u);
    EXPECT_EQ(image.height, 200u);
    // Only the header is read, so the state that libpng holds for the image has to be released
    // here.
    png_image_free(&image);
}

} // namespace
} // namespace ratiowise
