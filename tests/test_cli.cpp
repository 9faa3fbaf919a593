// The command line run in this process: arguments, the point and settings commands, messages,
// exit statuses and the locale's separator.
#include "CliTestSupport.h"
#include "cli/HelpText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace ratiowise {
namespace {

using testing::CliTest;
using testing::RunCli;
using Cli = CliTest;

std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) {
        joined += "[" + a + "]";
    }
    return joined;
}

TEST_F(Cli, PointJson) {
    const auto r = RunCli({"point", "--json", "250"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"HTT\":250,\"LDTIndex\":5,\"CPUMult\":9,\"RatioIndex\":0,\"LDTClock\":1000,"
                     "\"CPUClock\":2250,\"MemDivider\":9,\"MemClock\":250}\n");

    const auto twoThirds = RunCli({"--ratios=00000100", "point", "--json", "200"});
    EXPECT_EQ(twoThirds.exitCode, 0);
    EXPECT_NE(twoThirds.out.find("\"RatioIndex\":5"), std::string::npos) << twoThirds.out;
    EXPECT_NE(twoThirds.out.find("\"MemDivider\":16,\"MemClock\":125}"), std::string::npos)
        << twoThirds.out;

    const auto none =
        RunCli({"--ratios", "00000000", "--ldt-mults=0000000", "point", "--json", "250"});
    EXPECT_EQ(none.out, "{\"HTT\":250,\"LDTIndex\":-1,\"CPUMult\":null,\"RatioIndex\":-1,"
                        "\"LDTClock\":-1,\"CPUClock\":null,\"MemDivider\":null,\"MemClock\":-1}\n");

    // Doubles are written so that they read back to the same double; several HTTs, one line each.
    const auto exact = RunCli({"point", "--json", "244.80286738351253", "0.1"});
    EXPECT_EQ(exact.out.find("{\"HTT\":244.80286738351253,"), 0u) << exact.out;
    EXPECT_NE(exact.out.find("\n{\"HTT\":0.1,"), std::string::npos) << exact.out;
}

TEST_F(Cli, PointForPeopleFollowsTheLocaleOrTheOption) {
    const auto plain = RunCli({"--decimal-separator=.", "point", "250"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "HTT = 250.0  LDT = 1000.0 (multiplier 4.0)  CPU = 2250.0 (multiplier "
                         "9.0)  Mem = 250.0 (ratio 1:1 or 200MHz)  divider 9\n");
    const auto comma = RunCli({"point", "--decimal-separator", ",", "-5"}); // -5 is an HTT
    EXPECT_EQ(comma.exitCode, 0) << comma.err;
    EXPECT_EQ(comma.out.find("HTT = -5,0  LDT = -25,0 (multiplier 5,0)"), 0u) << comma.out;

    const testing::ScopedEnvironment german("LC_ALL", "de_DE.UTF-8");
    const auto inGerman = RunCli({"point", "250"});
    if (inGerman.out.find("250,0") == std::string::npos) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed: " << inGerman.out;
    }
    EXPECT_EQ(inGerman.out.find("HTT = 250,0  LDT = 1000,0 (multiplier 4,0)"), 0u) << inGerman.out;
    // The option wins over the locale.
    EXPECT_EQ(RunCli({"--decimal-separator=.", "point", "250"}).out, plain.out);
    // JSON and the fields' texts never follow the locale.
    EXPECT_EQ(RunCli({"point", "--json", "0.5"}).out.find("{\"HTT\":0.5,"), 0u);
    EXPECT_NE(RunCli({"--max-mult=2.5", "settings"}).out.find(" 2.5\n"), std::string::npos);
}

TEST_F(Cli, TheLocaleComesFromTheEnvironmentAndTheProcessKeepsItsOwn) {
    // A process whose own numbers are German, in an environment that names the C locale: the
    // readout follows the environment, as the program does, and the process stays German.
    const testing::ScopedNumericLocale processLocale("de_DE.UTF-8");
    if (!processLocale.ok()) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    const auto r = RunCli({"point", "250"});
    EXPECT_EQ(r.out.find("HTT = 250.0  "), 0u) << r.out;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
}

TEST_F(Cli, Settings) {
    const auto r =
        RunCli({"--cpu-min", "  2200", "--max-mult=10.3", "--htt-max=3e2", "settings", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "{\"editCPUMin\":\"2200\",\"editCPUMax\":\"2400\",\"editCPUGMin\":\"2050\","
                     "\"editMaxMult\":\"10.5\",\"editMemMin\":\"240\",\"editMemMax\":\"260\","
                     "\"editMemGMin\":\"200\",\"editLDTMin\":\"800\",\"editLDTMax\":\"1000\","
                     "\"editLDTGMin\":\"600\",\"editHTTMin\":\"200\",\"editHTTMax\":\"300\"}\n");
    const auto people = RunCli({"settings"});
    EXPECT_NE(people.out.find("CPU Min"), std::string::npos);
    EXPECT_NE(people.out.find("10.0"), std::string::npos);
    // Each field's group and caption in a column 26 characters wide, then its text.
    EXPECT_EQ(people.out.substr(0, 32), "CPU Min                    2200\n");
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string stderrHas;
};

TEST_F(Cli, ErrorsExitWithTwo) {
    const ErrorCase cases[] = {
        {{"--cpu-min=abc", "settings"}, "Invalid CPU minimum\n"},
        {{"--cpu-min", "abc", "point", "250"}, "Invalid CPU minimum\n"},
        {{"--htt-max=", "--mem-max=1,5", "settings"}, "Invalid memory maximum\n"},
        {{"--max-mult=1e400", "settings"}, "Invalid maximum multiplier\n"},
        {{"--htt-max", "300 ", "settings"}, "Invalid HTT maximum\n"},
        {{"--ratios=1010010", "settings"}, "--ratios takes 8 digits"},
        {{"--ldt-mults=00111x1", "settings"}, "--ldt-mults takes 7 digits"},
        {{"--bogus", "settings"}, "Usage: ratiowise-cli"},
        {{"settings", "--json=yes"}, "takes no value"},
        {{"--cpu-min"}, "needs a value"},
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"point"}, "at least one HTT"},
        {{"point", "250", "abc"}, "Invalid HTT: 'abc'"},
        {{"settings", "extra"}, "settings takes no arguments"},
        // An unknown option is reported as such even where it would need a value.
        {{"settings", "--bogus"}, "unrecognized option '--bogus'"},
        {{"--decimal-separator=", "point", "250"}, "--decimal-separator needs a character"},
        // The first error read wins, and a bad field is found before the command's own errors.
        {{"--ratios=1", "--bogus", "settings"}, "--ratios takes 8 digits"},
        {{"--cpu-min=x", "point"}, "Invalid CPU minimum\n"},
    };
    for (const ErrorCase& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << Joined(c.args);
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << Joined(c.args) << ": " << r.err;
        EXPECT_EQ(r.out, "") << Joined(c.args);
    }
}

TEST_F(Cli, UsageErrorsSayOneLineAndWhereToLook) {
    const auto r = RunCli({"--bogus", "settings"});
    EXPECT_EQ(r.err, "ratiowise-cli: unrecognized option '--bogus'\n"
                     "Usage: ratiowise-cli [OPTION]... COMMAND [ARGUMENT]...\n"
                     "Try 'ratiowise-cli --help' for more information.\n");
    // A text that is not a number prints only the field's message.
    EXPECT_EQ(RunCli({"--mem-min=1,5", "settings"}).err, "Invalid memory minimum\n");
}

TEST_F(Cli, HelpAndVersion) {
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.find("Usage: ratiowise-cli"), 0u);
    EXPECT_NE(help.out.find("--cpu-graph-min"), std::string::npos);
    EXPECT_EQ(help.out, cli::HelpText());
    EXPECT_EQ(help.err, "");
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "ratiowise-cli 1.0.0\n");

    // Help and the version answer as soon as they are read: an error after them does not
    // matter, one before them does; "-h" after "--" is an argument.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        bool help;
    } order[] = {
        {{"-h"}, 0, true},
        {{"point", "-h"}, 0, true},
        {{"--help", "--bogus"}, 0, true},
        {{"--cpu-min=x", "--help"}, 0, true},
        {{"--bogus", "--help"}, 2, false},
        {{"--help=x"}, 2, false},
        {{"--", "-h"}, 2, false},
    };
    for (const auto& c : order) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << Joined(c.args);
        EXPECT_EQ(r.out == help.out, c.help) << Joined(c.args);
    }
    EXPECT_EQ(RunCli({"--version", "--help"}).out, version.out);
}

} // namespace
} // namespace ratiowise
