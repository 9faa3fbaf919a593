// The chart and table commands run in this process: the pictures against the chart drawn here,
// bad sizes and files, and the table's lines.
#include "CliTestSupport.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "model/FrequencyModel.h"
#include "support/ReadPng.h"
#include "text/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ratiowise {
namespace {

using testing::ReadFile;
namespace fs = std::filesystem;

// std::getline drops each newline and reports no further line after the last one, so text ending
// in a newline gives no empty last entry: "a\nb\n" gives two lines and "" gives none. The size
// checks in the table tests count on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Both helpers return bare pixel bytes in the same layout, three bytes a pixel, row by row from
// the top, so a file's contents can be compared with the chart by plain string equality.
class CliChartTest : public testing::CliTest {
  protected:
    // The chart drawn in this process, as rows of 8-bit red, green and blue.
    static std::string ExpectedRGB(std::int32_t width, std::int32_t height,
                                   const TuningLimits& limits) {
        // Only the limits are passed in. The chart also depends on the global table flags, so a
        // test that runs with other flags must set the same ones here before it calls this.
        Raster raster(width, height);
        DrawChart(raster, width, height, limits);
        std::string rgb;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                // The colour holds red in its lowest byte, so taking the bytes from the low end up
                // gives the order of the picture files: 0x00112233 becomes 33, 22, 11.
                const TColor c = raster.PixelAt(x, y); // 0x00BBGGRR
                rgb += static_cast<char>(c & 0xFF);
                rgb += static_cast<char>((c >> 8) & 0xFF);
                rgb += static_cast<char>((c >> 16) & 0xFF);
            }
        }
        return rgb;
    }

    // The pixels of a binary PPM, after checking its header.
    static std::string PpmPixels(const std::string& file, std::int32_t width, std::int32_t height) {
        // For 559 x 424 this is "P6", "559 424" and "255", each with its newline: 15 bytes, with
        // the pixels right behind them.
        const std::string header =
            "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        // An ASSERT cannot be used here, because it returns from the function without a value.
        // After a mismatch the function goes on, so the next line has to cope with any file.
        EXPECT_EQ(file.substr(0, header.size()), header);
        // substr throws when its start lies past the end. With the smaller of the two sizes, a
        // file shorter than its header gives an empty string, and the comparison fails instead of
        // the test ending in an exception.
        return file.substr(std::min(header.size(), file.size()));
    }
};

TEST_F(CliChartTest, PpmMatchesTheChartDrawnInProcess) {
    const fs::path out = TempDir() / "chart.ppm";
    // With any earlier file gone, the picture read below can only come from this run. Removing a
    // file that is not there is no error.
    fs::remove(out);
    const testing::CliResult run =
        testing::RunCli({"chart", "--width", "559", "--height", "424", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string pixels = PpmPixels(ReadFile(out), 559, 424);
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both on a failure,
    // and each holds 559 x 424 x 3 = 711,048 bytes.
    EXPECT_TRUE(pixels == ExpectedRGB(559, 424, DefaultTuningLimits()));

    // The settings options and the tables reach the chart.
    const testing::CliResult tuned =
        testing::RunCli({"--ldt-graph-min=999.9999999", "--ratios=01000010", "--htt-min", "180",
                         "chart", "--width=97", "--height=61", "--out=" + out.string()});
    ASSERT_EQ(tuned.exitCode, 0) << tuned.err;
    TuningLimits limits = DefaultTuningLimits();
    // This graph minimum lies only 0.0000001 below the default LDT maximum of 1000, so the
    // option's text has to reach the chart with all its digits.
    limits.LDTGMin = 999.9999999;
    limits.HTTMin = 180;
    // The digits of --ratios count from the left, starting at 0: 01000010 turns on flags 1 and 6
    // and turns off the rest. The flags are set after the run and before ExpectedRGB, which draws
    // with them.
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 0);
    RatioEnabled[1] = 1;
    RatioEnabled[6] = 1;
    EXPECT_TRUE(PpmPixels(ReadFile(out), 97, 61) == ExpectedRGB(97, 61, limits));
    fs::remove(out);
}

TEST_F(CliChartTest, PngIsWrittenAndReadable) {
    // The second name checks that the ending is recognised in capitals too. Where file names
    // ignore case both names mean one file, so it is removed before and after each round.
    for (const char* name : {"chart.png", "chart.PNG"}) {
        SCOPED_TRACE(name);
        const fs::path out = TempDir() / name;
        fs::remove(out);
        const testing::CliResult run =
            testing::RunCli({"chart", "--width=200", "--height=150", "--out", out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const testing::PngPicture picture = testing::ReadPng(out);
        // The size and pixels mean something only if the file could be read, so a failed read
        // stops the test here with the reader's message.
        ASSERT_TRUE(picture.ok) << picture.message;
        EXPECT_EQ(picture.width, 200u);
        EXPECT_EQ(picture.height, 150u);
        EXPECT_FALSE(picture.hasAlpha); // no alpha channel is written
        EXPECT_TRUE(picture.rgb == ExpectedRGB(200, 150, DefaultTuningLimits()));
        fs::remove(out);
    }
}

TEST_F(CliChartTest, BadSizesAndFilesExitWithStatus2) {
    const fs::path& dir = TempDir();
    const std::string png = (dir / "bad.png").string();
    struct Case {
        std::vector<std::string> args;
        const char* message; // a part of what stderr says
    };
    // Each case is wrong in one respect. A width of 32769 is refused as a width, while 32768 by
    // 16384 is refused for its product, 536,870,912 pixels. The number must fill the whole text:
    // "12x", "1.5" and " 12" all fail, although the settings fields accept leading blanks.
    const std::vector<Case> cases = {
        {{"chart", "--width=0", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=-5", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=abc", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=1.5", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=12x", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width= 12", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=32769", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=99999999999999999999", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=10", "--height=0", "--out=" + png}, "--height"},
        {{"chart", "--width=32768", "--height=16384", "--out=" + png}, "pixels"},
        {{"chart", "--height=10", "--out=" + png}, "--width"},
        {{"chart", "--width=10", "--out=" + png}, "--height"},
        {{"chart", "--width=10", "--height=10"}, "--out"},
        {{"chart", "--width=10", "--height=10", "--out=" + (dir / "c.jpg").string()}, ".png"},
        {{"chart", "--width=10", "--height=10", "--out=" + (dir / "c").string()}, ".png"},
        {{"--cpu-min=x", "chart", "--width=10", "--height=10", "--out=" + png},
         "Invalid CPU minimum"},
        {{"table", "--width=0"}, "--width"},
        {{"table"}, "--width"},
        {{"table", "--width=10", "--height=10"}, "chart only"},
        {{"point", "250", "--width=10"}, "--width"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += " " + a;
        }
        SCOPED_TRACE(joined);
        const testing::CliResult run = testing::RunCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // Arguments have to be refused before the output file is created, so a rejected command
        // leaves nothing at that path.
        EXPECT_FALSE(fs::exists(png));
    }
}

TEST_F(CliChartTest, AFailedWriteSaysWhyAndExitsWithStatus1) {
    // On Linux this device can be opened, but every write to it fails as if the disk were full.
    // Systems without it skip the test.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to write to";
    }
    struct Case {
        const char* name;
        const char* size;
        const char* reason;
    };
    // At three bytes a pixel, the small PPM has 7,500 bytes of pixels and the large one
    // 12,000,000.
    const Case cases[] = {
        // Small files fail at the last flush; a large one while rows are written. Either way
        // the reason is the system's.
        {"small.png", "50", "No space left on device"},
        {"small.ppm", "50", "No space left on device"},
        {"large.png", "2000", "No space left on device"},
        {"large.ppm", "2000", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = TempDir() / c.name;
        // The link gives the device a name with an ending the command accepts. The run has to
        // write through the link: putting a finished temporary file in the link's place would
        // succeed and exit with 0. create_symlink throws if the name exists, so each case needs
        // its own.
        fs::create_symlink("/dev/full", out);
        const testing::CliResult run = testing::RunCli(
            {"chart", std::string("--width=") + c.size, "--height", c.size, "--out", out.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "ratiowise-cli: cannot write '" + out.string() + "': " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// A path as the command line takes it: UTF-8, whatever the system's own encoding of names is.
std::string Utf8(const fs::path& path) {
    // u8string() returns char8_t units, which do not convert to std::string by themselves. Copying
    // them one by one keeps the bytes unchanged.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(Utf8(entry.path().filename()));
    }
    // A directory iterator promises no order, so two listings of an unchanged folder are sure to
    // compare equal only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CliChartTest, ChartsGoWhereAPathWithAnyLettersSays) {
    const fs::path folder = TempDir() / fs::path(u8"Übertakten");
    fs::create_directories(folder);
    for (const char* name : {"chart.ppm", "kühl.png"}) {
        SCOPED_TRACE(name);
        // A path built from plain char is read in the system's own encoding, one built from
        // char8_t as UTF-8. The cast selects the second, so "kühl.png" names the same file as the
        // u8 literal below.
        const fs::path out = folder / fs::path(reinterpret_cast<const char8_t*>(name));
        const testing::CliResult run =
            testing::RunCli({"chart", "--width=97", "--height=61", "--out=" + Utf8(out)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(fs::exists(out));
    }
    EXPECT_TRUE(PpmPixels(ReadFile(folder / "chart.ppm"), 97, 61) ==
                ExpectedRGB(97, 61, DefaultTuningLimits()));
    const testing::PngPicture picture = testing::ReadPng(folder / fs::path(u8"kühl.png"));
    ASSERT_TRUE(picture.ok) << picture.message;
    EXPECT_TRUE(picture.rgb == ExpectedRGB(97, 61, DefaultTuningLimits()));

    // The message names the path as it was given.
    const std::string missing = Utf8(folder / "nowhere" / "chart.png");
    const testing::CliResult run =
        testing::RunCli({"chart", "--width=9", "--height=9", "--out=" + missing});
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 asks whether the text starts with this. What follows the colon is left
    // open, since the reason's wording depends on the system.
    EXPECT_EQ(run.err.rfind("ratiowise-cli: cannot write '" + missing + "': ", 0), 0u) << run.err;
}

// A chart replaces the file that is there; a write that fails leaves the folder as it was, with
// no partial or temporary file.
TEST_F(CliChartTest, AFileIsReplacedWholeOrLeftAsItWas) {
    const fs::path& dir = TempDir();
    const fs::path out = dir / "chart.ppm";
    {
        // The inner block closes the stream, so the old text is in the file before the command
        // runs. The new file has 11 header bytes and 60 of pixels; any old text left behind them
        // would make the pixel string too long.
        std::ofstream old(out, std::ios::binary);
        old << "an older file, longer than the chart that replaces it: " << std::string(200, 'x');
    }
    const testing::CliResult run =
        testing::RunCli({"chart", "--width=5", "--height=4", "--out=" + Utf8(out)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(PpmPixels(ReadFile(out), 5, 4) == ExpectedRGB(5, 4, DefaultTuningLimits()));

    // A folder with a valid ending passes the check of the name, so the failure comes only when
    // the file is to be put in place. The other target fails because its parent folder does not
    // exist.
    fs::create_directories(dir / "folder.png");
    const std::vector<std::string> before = Listing(dir);
    for (const fs::path& target : {dir / "folder.png", dir / "nowhere" / "chart.png"}) {
        SCOPED_TRACE(Utf8(target));
        const testing::CliResult failed =
            testing::RunCli({"chart", "--width=50", "--height=50", "--out=" + Utf8(target)});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find("cannot write"), std::string::npos) << failed.err;
        EXPECT_EQ(Listing(dir), before);
        // Listing does not look into subfolders, so a temporary file left inside folder.png needs
        // this check of its own.
        EXPECT_TRUE(fs::is_empty(dir / "folder.png"));
    }
}

TEST_F(CliChartTest, TableJsonCarriesThePointAndTheReadout) {
    const testing::CliResult run = testing::RunCli({"table", "--json", "--width", "559"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 559u);
    // JSON output has no header line, so the index is the column. The default HTT runs from 200 to
    // 300 over 558 steps, which puts column 279 at 200 + 279 x 100 / 558 = 250.
    const std::string& row = lines[279];
    EXPECT_EQ(row.rfind("{\"x\":279,", 0), 0u) << row;
    for (const char* text :
         {"\"lblHTT\":\"HTT = 250.0\"", "\"lblLDT\":\"LDT = 1000.0 (multiplier 4.0)\"",
          "\"lblCPU\":\"CPU = 2250.0 (multiplier 9.0)\"",
          "\"lblMem\":\"Mem = 250.0 (ratio 1:1 or 200MHz)\""}) {
        EXPECT_NE(row.find(text), std::string::npos) << text << " in " << row;
    }
    // The point's members are those of `point --json` for the same HTT.
    const testing::CliResult point = testing::RunCli({"point", "--json", "250"});
    ASSERT_EQ(point.exitCode, 0);
    // This cuts off the braces and the newline, and works because the object has no nested one:
    // the first closing brace is its end. The commas added in the search make sure that whole
    // members match, so a last value of 250 cannot match 2500.
    const std::string members = point.out.substr(1, point.out.find('}') - 1);
    EXPECT_NE(row.find("," + members + ","), std::string::npos) << members << " in " << row;
    EXPECT_EQ(lines.front().rfind("{\"x\":0,\"HTT\":200,", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back().rfind("{\"x\":558,\"HTT\":300,", 0), 0u) << lines.back();
}

TEST_F(CliChartTest, TableCsv) {
    const testing::CliResult run =
        testing::RunCli({"--decimal-separator=,", "table", "--width=101"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // One header line and 101 columns, so column x is at index x + 1.
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines[0], "x,HTT,LDTIndex,CPUMult,RatioIndex,LDTClock,CPUClock,MemDivider,"
                        "MemClock,lblHTT,lblLDT,lblCPU,lblMem");
    // Column 90 is HTT 290; the readout texts carry the comma and are quoted.
    EXPECT_EQ(lines[91], "90,290,4,7.5,2,870,2175,9,241.66666666666666,\"HTT = 290,0\","
                         "\"LDT = 870,0 (multiplier 3,0)\",\"CPU = 2175,0 (multiplier 7,5)\","
                         "\"Mem = 241,7 (ratio 5:6 or 166MHz)\"");

    // With no ratio the CPU multiplier, clock and divider are empty.
    const testing::CliResult none = testing::RunCli({"--ratios=00000000", "table", "--width=1"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    const std::vector<std::string> noneLines = Lines(none.out);
    ASSERT_EQ(noneLines.size(), 2u);
    // A single column lies at the HTT minimum, 200. The LDT part does not depend on the ratios and
    // is still filled in. These readout texts contain no comma and so stand without quotes.
    EXPECT_EQ(noneLines[1], "0,200,6,,-1,1000,,,-1,HTT = 200.0,LDT = 1000.0 (multiplier 5.0),"
                            "CPU = -1.0 (no multiplier),Mem = -1.0 (no ratio)");
}

} // namespace
} // namespace ratiowise
