// ratiowise-cli through the real binary: output, exit codes and messages.
#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ratiowise {
namespace {

using testing::RunProcess;

testing::ProcessResult Cli(const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {}) {
    return RunProcess(RATIOWISE_CLI_PATH, args, env);
}

TEST(Cli, PointJson) {
    const auto r = Cli({"point", "--json", "250"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"HTT\":250,\"LDTIndex\":5,\"CPUMult\":9,\"RatioIndex\":0,\"LDTClock\":1000,"
                     "\"CPUClock\":2250,\"MemDivider\":9,\"MemClock\":250}\n");

    const auto twoThirds = Cli({"--ratios=00000100", "point", "--json", "200"});
    EXPECT_EQ(twoThirds.exitCode, 0);
    EXPECT_NE(twoThirds.out.find("\"RatioIndex\":5"), std::string::npos) << twoThirds.out;
    EXPECT_NE(twoThirds.out.find("\"MemDivider\":16,\"MemClock\":125}"), std::string::npos)
        << twoThirds.out;

    const auto none =
        Cli({"--ratios", "00000000", "--ldt-mults=0000000", "point", "--json", "250"});
    EXPECT_EQ(none.out, "{\"HTT\":250,\"LDTIndex\":-1,\"CPUMult\":null,\"RatioIndex\":-1,"
                        "\"LDTClock\":-1,\"CPUClock\":null,\"MemDivider\":null,\"MemClock\":-1}\n");

    // Doubles are written so that they read back to the same double; several HTTs, one line each.
    const auto exact = Cli({"point", "--json", "244.80286738351253", "0.1"});
    EXPECT_EQ(exact.out.find("{\"HTT\":244.80286738351253,"), 0u) << exact.out;
    EXPECT_NE(exact.out.find("\n{\"HTT\":0.1,"), std::string::npos) << exact.out;
}

TEST(Cli, PointForPeopleFollowsTheLocaleOrTheOption) {
    const auto plain = Cli({"--decimal-separator=.", "point", "250"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "HTT = 250.0  LDT = 1000.0 (multiplier 4.0)  CPU = 2250.0 (multiplier "
                         "9.0)  Mem = 250.0 (ratio 1:1 or 200MHz)  divider 9\n");
    const auto comma = Cli({"point", "--decimal-separator", ",", "-5"}); // -5 is an HTT
    EXPECT_EQ(comma.exitCode, 0) << comma.err;
    EXPECT_EQ(comma.out.find("HTT = -5,0  LDT = -25,0 (multiplier 5,0)"), 0u) << comma.out;
    const auto german = Cli({"point", "250"}, {"LC_ALL=de_DE.UTF-8"});
    if (german.out.find("250,0") == std::string::npos) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed: " << german.out;
    }
    EXPECT_EQ(german.out.find("HTT = 250,0  LDT = 1000,0 (multiplier 4,0)"), 0u) << german.out;
    // JSON and the fields' texts never follow the locale.
    EXPECT_EQ(Cli({"point", "--json", "0.5"}, {"LC_ALL=de_DE.UTF-8"}).out.find("{\"HTT\":0.5,"),
              0u);
    EXPECT_NE(Cli({"--max-mult=2.5", "settings"}, {"LC_ALL=de_DE.UTF-8"}).out.find(" 2.5\n"),
              std::string::npos);
}

TEST(Cli, Settings) {
    const auto r =
        Cli({"--cpu-min", "  2200", "--max-mult=10.3", "--htt-max=3e2", "settings", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "{\"editCPUMin\":\"2200\",\"editCPUMax\":\"2400\",\"editCPUGMin\":\"2050\","
                     "\"editMaxMult\":\"10.5\",\"editMemMin\":\"240\",\"editMemMax\":\"260\","
                     "\"editMemGMin\":\"200\",\"editLDTMin\":\"800\",\"editLDTMax\":\"1000\","
                     "\"editLDTGMin\":\"600\",\"editHTTMin\":\"200\",\"editHTTMax\":\"300\"}\n");
    const auto people = Cli({"settings"});
    EXPECT_NE(people.out.find("CPU Min"), std::string::npos);
    EXPECT_NE(people.out.find("10.0"), std::string::npos);
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string stderrHas;
};

TEST(Cli, ErrorsExitWithTwo) {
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
    };
    for (const ErrorCase& c : cases) {
        const auto r = Cli(c.args);
        std::string joined;
        for (const auto& a : c.args) {
            joined += "[" + a + "]";
        }
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << joined << ": " << r.err;
        EXPECT_EQ(r.out, "") << joined;
    }
}

TEST(Cli, HelpAndVersion) {
    const auto help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.find("Usage: ratiowise-cli"), 0u);
    EXPECT_NE(help.out.find("--cpu-graph-min"), std::string::npos);
    const auto version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "ratiowise-cli 1.0.0\n");
}

} // namespace
} // namespace ratiowise
