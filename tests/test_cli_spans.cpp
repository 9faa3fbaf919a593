// The spans and spots commands run in this process: their JSON lines read back to the very
// doubles that CutIntoSpans and RankSweetSpots give, the CSV carries the same numbers and the
// readout's texts, the range's defaults, and every refusal with its message and status.
#include "CliTestSupport.h"
#include "cli/Arguments.h"
#include "cli/HelpText.h"
#include "extended/BitCast.h"
#include "model/FrequencyModel.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"
#include "text/NumberText.h"
#include "text/Settings.h"
#include "text/SpotTexts.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ratiowise {
namespace {

using testing::RunCli;
using CliSpans = testing::CliTest;

// Runs the spans and spots commands through RunCli and checks their output against the model
// called directly with the same arguments. RequestOf turns an argument list into limits, a range
// and the enabled flags, SpansOf cuts that range, and the JSON and CSV readers turn printed lines
// back into doubles for SameDouble to compare. The enabled flags live in the shared arrays
// RatioEnabled and LDTMultEnabled, not in the Request, so RequestOf has to run before the model
// calls that belong to it. The remaining tests compare runs with each other or with fixed
// messages. Joined labels a failure with its arguments.
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) {
        joined += "[" + a + "]";
    }
    return joined;
}

// The newline that ends the text adds no empty line, and an empty text gives no lines, so the
// number of lines can be compared directly with the number of spans or spots.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A flat JSON object of numbers and nulls, as the spans and spots lines are: its keys in
// order, and each value as the double it reads as (std::from_chars rounds correctly), or none
// for null.
struct JsonObject {
    // The map sorts its keys, so the order of the line is kept here. A repeated key would be
    // listed twice, which makes the comparison with the expected list fail on repeats as well as
    // on a changed order.
    std::vector<std::string> keys;
    std::map<std::string, std::optional<double>> values;

    // A missing key records a failure and reads as none, so it cannot pass for a null that was
    // expected. The lookup uses find because a const map has no operator[] and a read should not
    // add a key.
    std::optional<double> operator[](const std::string& key) const {
        const auto it = values.find(key);
        EXPECT_NE(it, values.end()) << "no key " << key;
        return it == values.end() ? std::nullopt : it->second;
    }
};

// Walks the line one pair at a time, with i on the opening quote of a key. In
// {"HTT":0.5,"To":null} the first key starts at i = 1 and its closing quote is at 5, so the key is
// the 3 characters from 2. The value runs from 7 up to the comma at 10, and the next key starts at
// 11.
JsonObject ParseJsonLine(const std::string& line) {
    JsonObject object;
    EXPECT_TRUE(line.size() >= 2 && line.front() == '{' && line.back() == '}') << line;
    std::size_t i = 1;
    // After the last value i is one past the closing brace, which ends the loop; {} has size 2 and
    // gives no keys at all.
    while (i + 1 < line.size()) {
        const std::size_t keyEnd = line.find("\":", i + 1);
        // Leaving the loop here keeps npos out of the position arithmetic below.
        if (line[i] != '"' || keyEnd == std::string::npos) {
            ADD_FAILURE() << "not a key at " << i << " of " << line;
            break;
        }
        const std::string key = line.substr(i + 1, keyEnd - i - 1);
        // The first comma or brace ends the value. This holds for numbers and null only; a string
        // value containing either would be cut short.
        std::size_t valueEnd = line.find_first_of(",}", keyEnd + 2);
        const std::string value = line.substr(keyEnd + 2, valueEnd - keyEnd - 2);
        std::optional<double> number;
        if (value != "null") {
            double d = 0;
            // std::from_chars ignores the locale and stops at the first character that does not
            // fit, so the end is compared too: a value such as 0,5 or 0.5x fails instead of being
            // read in part.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), d);
            EXPECT_TRUE(error == std::errc() && end == value.data() + value.size())
                << key << ": " << value;
            number = d;
        }
        object.keys.push_back(key);
        object.values[key] = number;
        i = valueEnd + 1;
    }
    return object;
}

// The fields of a CSV line (RFC 4180 quoting).
std::vector<std::string> CsvFields(const std::string& line) {
    // Starting with one field makes the count one more than the number of separating commas, so an
    // empty field at the end of a line is kept.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes a doubled quote stands for one quote character. This has to be tested
        // before the single quote below, which would otherwise close and reopen the field and lose
        // the character.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            // The quote itself is dropped and only switches the state, so "200,0" arrives as the
            // one field 200,0.
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// An empty field is the CSV's form of the JSON null. The numeric columns keep the decimal point
// under --decimal-separator=, so a comma in one of them is reported as a failure.
std::optional<double> CsvNumber(const std::string& field) {
    if (field.empty()) {
        return std::nullopt;
    }
    double d = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), d);
    EXPECT_TRUE(error == std::errc() && end == field.data() + field.size()) << field;
    return d;
}

std::uint64_t Bits(double value) {
    return BitCast<std::uint64_t>(value);
}

// The same double, bit for bit (so 0.0 is not -0.0), or both none.
::testing::AssertionResult SameDouble(const std::optional<double>& got,
                                      const std::optional<double>& want) {
    // Once both sides agree on having a value, an empty got means that both are empty, so neither
    // is dereferenced. Comparing bits also accepts a NaN of the same pattern, which == would
    // refuse.
    if (got.has_value() == want.has_value() && (!got || Bits(*got) == Bits(*want))) {
        return ::testing::AssertionSuccess();
    }
    // Shows 18 digits and the bit pattern, so that two doubles one unit apart in the last place
    // look different in the failure message.
    const auto show = [](const std::optional<double>& v) {
        return v ? FormatGeneral(*v, 18, ".") + " (0x" +
                       [&] {
                           std::ostringstream hex;
                           hex << std::hex << Bits(*v);
                           return hex.str();
                       }() +
                       ")"
                 : std::string("null");
    };
    return ::testing::AssertionFailure() << show(got) << " instead of " << show(want);
}

// Every 32-bit integer is exact as a double, so integer columns can go through SameDouble like the
// others.
std::optional<double> IntegerOrNone(std::int32_t value, bool present) {
    return present ? std::optional<double>(value) : std::nullopt;
}

// The limits the command line makes of `args` and the range it takes, as a caller of the model
// makes them: the settings pass on the option texts, the flags the options set, and --from and
// --to or else the settings' HTT range.
struct Request {
    TuningLimits limits;
    double from = 0;
    double to = 0;
};

// Follows the path of the command line but hands the result to the caller instead of printing. A
// failed step is recorded without ending the test, so the returned Request is only meaningful when
// no failure was reported.
Request RequestOf(const std::vector<std::string>& args) {
    const cli::ParsedArguments parsed = cli::ParseArguments(args);
    EXPECT_FALSE(parsed.usageError.has_value()) << Joined(args);
    Request request;
    EXPECT_TRUE(RunSettingsPass(parsed.options.texts, request.limits).ok) << Joined(args);
    // The flags go into the shared arrays, replacing those of an earlier call. Two Requests with
    // different flags therefore cannot be used in turn without calling RequestOf again.
    std::copy(parsed.options.ratios.begin(), parsed.options.ratios.end(), RatioEnabled);
    std::copy(parsed.options.ldtMults.begin(), parsed.options.ldtMults.end(), LDTMultEnabled);
    // The settings fill both ends first and an option then replaces its own end only:
    // --htt-min=300 with --to=200 gives from 300 and to 200. The reversed order is kept for the
    // model to deal with.
    request.from = request.limits.HTTMin;
    request.to = request.limits.HTTMax;
    if (parsed.options.from) {
        EXPECT_TRUE(TextToNumber(*parsed.options.from, request.from));
    }
    if (parsed.options.to) {
        EXPECT_TRUE(TextToNumber(*parsed.options.to, request.to));
    }
    return request;
}

// A refusal by CutIntoSpans fails the test, so the callers treat the result as the complete list
// for the range.
std::vector<Span> SpansOf(const Request& request) {
    std::vector<Span> spans;
    EXPECT_TRUE(CutIntoSpans(request.limits, request.from, request.to, spans));
    return spans;
}

// Settings and ranges for both commands: the defaults, every ratio and multiplier, a reversed
// and a negative range, one double, no memory ratio (the nulls), minimums that a missing clock
// meets, and a step of the decimal 0.1.
const std::vector<std::vector<std::string>> Settings = {
    {},
    {"--ratios=11111111", "--ldt-mults=1111111"},
    {"--from=300", "--to=200"},
    {"--from=2", "--to=-3.5", "--ldt-mults=1111111"},
    {"--from=250", "--to=250"},
    {"--htt-min=1", "--htt-max=1000", "--ratios=11111111", "--ldt-mults=1111111"},
    {"--ratios=00000000"},
    {"--ratios=00000000", "--cpu-min=-1", "--mem-min=-1", "--ldt-min=-1"},
    {"--max-mult=25", "--from=0", "--to=40"},
};

TEST_F(CliSpans, SpansJsonReadsBackToTheModelsSpans) {
    const std::vector<std::string> keys = {"From",     "To",         "SweetFrom",  "LDTIndex",
                                           "CPUMult",  "RatioIndex", "MemDivider", "LDTClock",
                                           "CPUClock", "MemClock"};
    for (const auto& settings : Settings) {
        std::vector<std::string> args = settings;
        // The settings come first and the command after them, so these runs also show that options
        // are accepted ahead of the command.
        args.insert(args.end(), {"spans", "--json"});
        const auto run = RunCli(args);
        ASSERT_EQ(run.exitCode, 0) << Joined(args) << run.err;
        EXPECT_EQ(run.err, "");
        const Request request = RequestOf(args);
        const std::vector<Span> spans = SpansOf(request);
        const std::vector<std::string> lines = Lines(run.out);
        // The loop below indexes both lists with the same i, so a difference in length has to end
        // the test here.
        ASSERT_EQ(lines.size(), spans.size()) << Joined(args);
        // With no spans the loop would compare nothing and the case would pass.
        ASSERT_FALSE(spans.empty()) << Joined(args);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const Span& s = spans[i];
            const JsonObject o = ParseJsonLine(lines[i]);
            // Compares names, count and order at once; a new or moved key in the output has to be
            // entered in the list above.
            ASSERT_EQ(o.keys, keys) << lines[i];
            // Without a memory ratio the CPU multiplier, divider and CPU clock are expected as
            // null, whatever the model's fields hold. RatioIndex is still a number then, equal to
            // NoIndex.
            const bool ratio = s.RatioIndex != NoIndex;
            // A span stores multipliers and indices but the line also gives clocks, which are
            // those at the upper end To. With To = 200.002 and the multipliers 5 and 10 that is
            // 1000.01 for LDT and 2000.02 for the CPU.
            const OperatingPoint atTo = OperatingPointAt(request.limits, s.To);
            const std::string where = Joined(args) + " line " + std::to_string(i + 1);
            EXPECT_TRUE(SameDouble(o["From"], s.From)) << where;
            EXPECT_TRUE(SameDouble(o["To"], s.To)) << where;
            EXPECT_TRUE(SameDouble(o["SweetFrom"], s.SweetFrom)) << where;
            EXPECT_TRUE(SameDouble(o["LDTIndex"], double(s.LDTIndex))) << where;
            EXPECT_TRUE(SameDouble(o["CPUMult"], ratio ? std::optional(s.CPUMult) : std::nullopt))
                << where;
            EXPECT_TRUE(SameDouble(o["RatioIndex"], double(s.RatioIndex))) << where;
            EXPECT_TRUE(SameDouble(o["MemDivider"], IntegerOrNone(s.MemDivider, ratio))) << where;
            EXPECT_TRUE(SameDouble(o["LDTClock"], atTo.LDTClock)) << where;
            EXPECT_TRUE(
                SameDouble(o["CPUClock"], ratio ? std::optional(atTo.CPUClock) : std::nullopt))
                << where;
            // The memory clock, like the LDT clock, is compared as the model gives it, with or
            // without a ratio.
            EXPECT_TRUE(SameDouble(o["MemClock"], atTo.MemClock)) << where;
        }
    }
}

TEST_F(CliSpans, SpotsJsonReadsBackToTheRanking) {
    const std::vector<std::string> keys = {"Rank",       "HTT",      "From",     "To",
                                           "Score",      "LDTIndex", "CPUMult",  "RatioIndex",
                                           "MemDivider", "LDTClock", "CPUClock", "MemClock"};
    const struct {
        std::vector<std::string> spotOptions;
        // A step is a whole number and a power of ten, which keeps decimal steps exact: 0.1 is {1,
        // -1} and 2.5e-1 is {25, -2}. The first grid passes no options and so fixes the defaults,
        // a step of 1 MHz and ten spots; {0, 0} is no grid.
        GridStep step;
        std::optional<std::size_t> count; // none: every spot
    } grids[] = {
        {{}, GridStep{1, 0}, 10},
        {{"--step=0.1", "--count=0"}, GridStep{1, -1}, std::nullopt},
        {{"--step", "0", "--count", "3"}, GridStep{0, 0}, 3},
        {{"--step=2.5e-1", "--count=2147483647"}, GridStep{25, -2}, std::nullopt},
    };
    // Totals over all settings and grids, checked at the end, because a single combination may
    // rightly have few spots or none.
    std::size_t spotsSeen = 0;
    std::size_t spotsWithoutScore = 0;
    for (const auto& settings : Settings) {
        for (const auto& grid : grids) {
            std::vector<std::string> args = settings;
            args.push_back("spots");
            args.insert(args.end(), grid.spotOptions.begin(), grid.spotOptions.end());
            args.push_back("--json");
            const auto run = RunCli(args);
            ASSERT_EQ(run.exitCode, 0) << Joined(args) << run.err;
            EXPECT_EQ(run.err, "");
            const Request request = RequestOf(args);
            std::vector<SweetSpot> spots;
            // The ranking is made from the same spans, range and step as the command's, and must
            // not be refused for any of these combinations.
            ASSERT_EQ(RankSweetSpots(request.limits, SpansOf(request), request.from, request.to,
                                     grid.step, spots),
                      SpotsRefusal::None)
                << Joined(args);
            const std::vector<std::string> lines = Lines(run.out);
            // --count only shortens the list: with 3 asked for and 2 found, 2 lines are expected.
            ASSERT_EQ(lines.size(), grid.count ? std::min(*grid.count, spots.size()) : spots.size())
                << Joined(args);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const SweetSpot& s = spots[i];
                const OperatingPoint& p = s.Point;
                const bool ratio = p.RatioIndex != NoIndex;
                const JsonObject o = ParseJsonLine(lines[i]);
                ASSERT_EQ(o.keys, keys) << lines[i];
                const std::string where = Joined(args) + " line " + std::to_string(i + 1);
                // Ranks count from 1 and follow the model's order, so the line at i = 0 has rank
                // 1.
                EXPECT_TRUE(SameDouble(o["Rank"], double(i + 1))) << where;
                EXPECT_TRUE(SameDouble(o["HTT"], s.HTT)) << where;
                EXPECT_TRUE(SameDouble(o["From"], s.From)) << where;
                EXPECT_TRUE(SameDouble(o["To"], s.To)) << where;
                // The score may be none, which the line gives as null; such spots are counted
                // below.
                EXPECT_TRUE(SameDouble(o["Score"], s.Score)) << where;
                EXPECT_TRUE(SameDouble(o["LDTIndex"], double(p.LDTIndex))) << where;
                EXPECT_TRUE(
                    SameDouble(o["CPUMult"], ratio ? std::optional(p.CPUMult) : std::nullopt))
                    << where;
                EXPECT_TRUE(SameDouble(o["RatioIndex"], double(p.RatioIndex))) << where;
                EXPECT_TRUE(SameDouble(o["MemDivider"], IntegerOrNone(p.MemDivider, ratio)))
                    << where;
                EXPECT_TRUE(SameDouble(o["LDTClock"], p.LDTClock)) << where;
                EXPECT_TRUE(
                    SameDouble(o["CPUClock"], ratio ? std::optional(p.CPUClock) : std::nullopt))
                    << where;
                EXPECT_TRUE(SameDouble(o["MemClock"], p.MemClock)) << where;
                spotsWithoutScore += !o["Score"].has_value();
            }
            spotsSeen += lines.size();
        }
    }
    // The cases reach spots, and spots without a score (no memory ratio, minimums at -1).
    EXPECT_GT(spotsSeen, 50u);
    EXPECT_GT(spotsWithoutScore, 0u);
}

TEST_F(CliSpans, CsvGivesTheNumbersExactlyAndTheReadoutsTexts) {
    // The JSON lines, checked against the model in the tests above, serve here as the reference
    // for the CSV. Both runs need the same ratios for their rows to match; the separator affects
    // the readout texts only.
    const auto json = RunCli({"--ratios=11111111", "spans", "--json"});
    const auto csv = RunCli({"--ratios=11111111", "--decimal-separator=,", "spans"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> jsonLines = Lines(json.out);
    const std::vector<std::string> lines = Lines(csv.out);
    // The CSV has a header line more than the JSON, so span i is on line i + 1.
    ASSERT_EQ(lines.size(), jsonLines.size() + 1);
    ASSERT_EQ(lines[0], "From,To,SweetFrom,LDTIndex,CPUMult,RatioIndex,MemDivider,LDTClock,"
                        "CPUClock,MemClock,From (readout),To (readout),SweetFrom (readout),"
                        "LDT at To,CPU at To,Mem at To");
    const std::vector<std::string> header = CsvFields(lines[0]);
    for (std::size_t i = 0; i < jsonLines.size(); ++i) {
        const JsonObject o = ParseJsonLine(jsonLines[i]);
        const std::vector<std::string> fields = CsvFields(lines[i + 1]);
        ASSERT_EQ(fields.size(), header.size()) << lines[i + 1];
        // The JSON keys and the first ten columns share names and order, so position f pairs them.
        // The six columns after those are readout texts and are not read as numbers.
        for (std::size_t f = 0; f < o.keys.size(); ++f) {
            EXPECT_TRUE(SameDouble(CsvNumber(fields[f]), o[o.keys[f]]))
                << header[f] << " in " << lines[i + 1];
        }
    }

    // Worked rows: the first span of the defaults, and one without a sweet part.
    const auto defaults = Lines(RunCli({"--decimal-separator=,", "spans"}).out);
    ASSERT_GE(defaults.size(), 3u);
    // 200.002 times 5 is 1000.01 and times 10 is 2000.02, and 2000.02 over the divider 10 is
    // 200.002 again. The readout rounds to one decimal, so both ends read 200,0. The missing sweet
    // part leaves its number and its text empty, and texts with a decimal comma are quoted.
    EXPECT_EQ(defaults[1], "200,200.00199999999998,,6,10,0,10,1000.0099999999999,"
                           "2000.0199999999998,200.00199999999998,\"200,0\",\"200,0\",,"
                           "\"1000,0 (multiplier 5,0)\",\"2000,0 (multiplier 10,0)\","
                           "\"200,0 (ratio 1:1 or 200MHz)\"");

    // No memory ratio: the CPU multiplier, its clock and the divider are empty.
    const auto none = Lines(RunCli({"--ratios=00000000", "spans"}).out);
    ASSERT_GE(none.size(), 2u);
    const std::vector<std::string> noneFields = CsvFields(none[1]);
    ASSERT_EQ(noneFields.size(), header.size());
    // The joined text is empty only if all three fields are. The readout columns below say in
    // words what is missing.
    EXPECT_EQ(noneFields[4] + noneFields[6] + noneFields[8], "") << none[1];
    EXPECT_EQ(noneFields[5], "-1");
    EXPECT_EQ(noneFields[14], "-1.0 (no multiplier)");
    EXPECT_EQ(noneFields[15], "-1.0 (no ratio)");
}

TEST_F(CliSpans, SpotsCsvGivesTheHTTToSetAsTyped) {
    // --count=0 asks for every spot, so the rows cover the whole ranking and not just its first
    // ten.
    const auto json = RunCli({"--ratios=11111111", "spots", "--step=0.1", "--count=0", "--json"});
    const auto csv =
        RunCli({"--ratios=11111111", "--decimal-separator=,", "spots", "--step=0.1", "--count=0"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> jsonLines = Lines(json.out);
    const std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), jsonLines.size() + 1);
    ASSERT_GT(jsonLines.size(), 3u);
    ASSERT_EQ(lines[0], "Rank,HTT,From,To,Score,LDTIndex,CPUMult,RatioIndex,MemDivider,LDTClock,"
                        "CPUClock,MemClock,HTT to set,CPU (readout),Mem (readout),LDT (readout)");
    for (std::size_t i = 0; i < jsonLines.size(); ++i) {
        const JsonObject o = ParseJsonLine(jsonLines[i]);
        const std::vector<std::string> fields = CsvFields(lines[i + 1]);
        // Twelve columns of numbers, as in the JSON, and four readout texts.
        ASSERT_EQ(fields.size(), 16u) << lines[i + 1];
        for (std::size_t f = 0; f < o.keys.size(); ++f) {
            EXPECT_TRUE(SameDouble(CsvNumber(fields[f]), o[o.keys[f]])) << lines[i + 1];
        }
        // A grid value of step 0.1 is the double a field reads its decimal as, so the HTT to
        // set reads as that decimal: one decimal at most, here with the comma.
        std::string typed = fields[12];
        const std::size_t comma = typed.find(',');
        // In 200,5 the comma is at 3 and the size is 5, so 3 + 2 matches; a whole number has no
        // comma.
        EXPECT_TRUE(comma == std::string::npos || comma + 2 == typed.size()) << typed;
        if (comma != std::string::npos) {
            // The text is read back through TextToNumber with a decimal point, whatever separator
            // it was printed with.
            typed[comma] = '.';
        }
        double back = 0;
        ASSERT_TRUE(TextToNumber(typed, back)) << typed;
        // Typing the printed HTT must set the very double that was ranked, since a neighbouring
        // one could fall on the other side of a span's edge.
        EXPECT_TRUE(SameDouble(back, *o["HTT"])) << typed;
    }
}

TEST_F(CliSpans, TheRangeDefaultsToTheSettingsInEitherOrder) {
    for (const char* command : {"spans", "spots"}) {
        const auto plain = RunCli({command, "--json"});
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        // The comparisons below are between outputs, and two empty ones would be equal.
        ASSERT_NE(plain.out, "");
        for (const std::vector<std::string>& same : std::vector<std::vector<std::string>>{
                 {"--from=200", "--to=300"},
                 {"--from=300", "--to=200"},
                 {"--to=200", "--from", "300"},
                 {"--from=200"},
                 {"--to=300"},
                 {"--htt-min=300", "--htt-max=200"},
                 {"--htt-min=300", "--to=200"},
             }) {
            std::vector<std::string> args = same;
            args.insert(args.end(), {command, "--json"});
            // The defaults run from 200 to 300, so each list above names the same range: in full,
            // reversed, by one end, or through the settings. The whole output must match, not just
            // the number of lines.
            EXPECT_EQ(RunCli(args).out, plain.out) << Joined(args);
        }
        // Another range gives other spans.
        EXPECT_NE(RunCli({command, "--json", "--to=250"}).out, plain.out) << command;
        // Shows that the settings' end is really used when --to is absent.
        EXPECT_NE(RunCli({"--htt-max=250", command, "--json"}).out, plain.out) << command;
    }
    // Ten spots by default: the best ten of all of them.
    const std::vector<std::string> wide = {"--htt-min=1", "--htt-max=1000", "--ratios=11111111",
                                           "--ldt-mults=1111111", "spots"};
    std::vector<std::string> allArgs = wide;
    allArgs.push_back("--count=0");
    const std::vector<std::string> all = Lines(RunCli(allArgs).out);
    const std::vector<std::string> ten = Lines(RunCli(wide).out);
    // The header and ten spots make 11 lines, so more than 11 means that the default count really
    // leaves some out.
    ASSERT_GT(all.size(), 11u);
    // The list is ranked before it is cut, so the default output is the beginning of the full one,
    // header included.
    EXPECT_EQ(ten, std::vector<std::string>(all.begin(), all.begin() + 11));
}

TEST_F(CliSpans, BadValuesSayOneLineAndExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        std::string err; // the whole of standard error
    } cases[] = {
        {{"spans", "--from=abc"}, "Invalid HTT for --from: 'abc'\n"},
        {{"spots", "--to", "1e400"}, "Invalid HTT for --to: '1e400'\n"},
        {{"spans", "--from=inf"}, "Invalid HTT for --from: 'inf'\n"},
        {{"spans", "--to=nan"}, "Invalid HTT for --to: 'nan'\n"},
        {{"spans", "--from="}, "Invalid HTT for --from: ''\n"},
        {{"spans", "--to=250,5"}, "Invalid HTT for --to: '250,5'\n"},
        {{"spots", "--step=-1"},
         "Invalid step for --step: '-1' (MHz, a decimal number of 0 or more; 0 for no grid)\n"},
        {{"spots", "--step=abc"},
         "Invalid step for --step: 'abc' (MHz, a decimal number of 0 or more; 0 for no grid)\n"},
        {{"spots", "--step=1e2147483648"},
         "Invalid step for --step: '1e2147483648' (MHz, a decimal number of 0 or more; 0 for no "
         "grid)\n"},
        {{"spots", "--count=-1"},
         "Invalid count for --count: '-1' (a whole number from 0 to 2147483647; 0 for every "
         "spot)\n"},
        {{"spots", "--count=2147483648"},
         "Invalid count for --count: '2147483648' (a whole number from 0 to 2147483647; 0 for "
         "every spot)\n"},
        {{"spots", "--count=99999999999999999999999"},
         "Invalid count for --count: '99999999999999999999999' (a whole number from 0 to "
         "2147483647; 0 for every spot)\n"},
        {{"spots", "--count=1.5"},
         "Invalid count for --count: '1.5' (a whole number from 0 to 2147483647; 0 for every "
         "spot)\n"},
        {{"spots", "--count="},
         "Invalid count for --count: '' (a whole number from 0 to 2147483647; 0 for every "
         "spot)\n"},
        // A grid of more values in the range than are listed, and one whose values are beyond
        // what it can name there.
        {{"spots", "--step=0.000001"}, SpotsRefusalMessage(SpotsRefusal::TooManyGridValues) + "\n"},
        {{"spots", "--from=0", "--to=10.000001", "--step=0.000001"},
         SpotsRefusalMessage(SpotsRefusal::TooManyGridValues) + "\n"},
        {{"spots", "--from=250", "--to=250", "--step=1e-300"},
         SpotsRefusalMessage(SpotsRefusal::GridOutOfReach) + "\n"},
        // A bad field is found first, and the first bad option of the range.
        {{"--cpu-min=x", "spots", "--step=-1"}, "Invalid CPU minimum\n"},
        {{"spots", "--from=x", "--step=-1"}, "Invalid HTT for --from: 'x'\n"},
    };
    // The values sit at the edges of what is read: 1e400 overflows a double, 2147483648 is one
    // more than a 32-bit int holds, and a range from 0 to 10.000001 in steps of 0.000001 has
    // 10000002 grid values. The last two cases fix the order of the checks: fields before the
    // step, and --from before the step.
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << Joined(c.args);
        // The whole text is compared, so these messages carry neither the program's name nor the
        // usage hint, unlike the errors in OptionsApplyToTheirCommandsOnly.
        EXPECT_EQ(r.err, c.err) << Joined(c.args);
        EXPECT_EQ(r.out, "") << Joined(c.args);
    }
    // The last count an int holds, with leading zeros, is a count.
    EXPECT_EQ(RunCli({"spots", "--count=0002147483647"}).exitCode, 0);
}

TEST_F(CliSpans, TooManySpansAreRefusedBeforeAnythingIsWritten) {
    // Counts the spans of the default range so that the limits below can be set exactly at the
    // edge, whatever the model gives.
    const std::size_t spans = SpansOf(RequestOf({"spans"})).size();
    // Keeps spans - 1 well above 0, so the refusal is tested with an ordinary limit.
    ASSERT_GT(spans, 2u);
    for (const char* command : {"spans", "spots"}) {
        for (const bool json : {false, true}) {
            std::vector<std::string> args = {command};
            if (json) {
                args.push_back("--json");
            }
            std::ostringstream out;
            std::ostringstream err;
            // The last argument is the largest number of spans accepted. One less than needed is
            // refused with status 2, and exactly the number needed is accepted below. The spots
            // command meets the same limit because its ranking starts from the spans.
            EXPECT_EQ(cli::Run(args, out, err, spans - 1), 2) << Joined(args);
            // The refusal has to come before the first line, the CSV header included, so that no
            // partial list is left in the output.
            EXPECT_EQ(out.str(), "") << Joined(args);
            EXPECT_EQ(err.str(), TooManySpansMessage() + "\n") << Joined(args);
            std::ostringstream enoughOut;
            std::ostringstream enoughErr;
            EXPECT_EQ(cli::Run(args, enoughOut, enoughErr, spans), 0) << enoughErr.str();
        }
    }
}

TEST_F(CliSpans, OptionsApplyToTheirCommandsOnly) {
    const struct {
        std::vector<std::string> args;
        std::string message; // the first line of standard error, after the program's name
    } cases[] = {
        {{"spans", "extra"}, "spans takes no arguments"},
        {{"spots", "250"}, "spots takes no arguments"},
        {{"point", "--from=200", "250"}, "--from and --to apply to spans and spots only"},
        {{"table", "--to=200", "--width=5"}, "--from and --to apply to spans and spots only"},
        {{"spans", "--step=1"}, "--step and --count apply to spots only"},
        {{"spans", "--count=1"}, "--step and --count apply to spots only"},
        {{"spans", "--width=5"}, "--width applies to chart and table only"},
        {{"spots", "--count"}, "option '--count' needs a value"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << Joined(c.args);
        // Usage errors have the program's name in front and the hint behind; the table holds only
        // the part in between.
        EXPECT_EQ(r.err, "ratiowise-cli: " + c.message + "\n" + std::string(cli::UsageHint()))
            << Joined(c.args);
        EXPECT_EQ(r.out, "") << Joined(c.args);
    }
    // A negative HTT as the value of --from, in either form.
    EXPECT_EQ(RunCli({"spans", "--from", "-5", "--json"}).out,
              RunCli({"spans", "--from=-5", "--json"}).out);
    // Two refused runs would both print nothing and compare equal above, so success is checked
    // separately. It also shows that -5 after --from is taken as its value and not as an option.
    EXPECT_EQ(RunCli({"spans", "--from", "-5"}).exitCode, 0);
}

TEST_F(CliSpans, HelpDescribesBothCommands) {
    const std::string help(cli::HelpText());
    for (const char* text : {"  spans [--from HTT] [--to HTT]\n",
                             "  spots [--from HTT] [--to HTT] [--step MHz] [--count N]\n",
                             "  --step=MHz ", "  --count=N ", "  --from=HTT, --to=HTT "}) {
        // The leading spaces and the newline or space at the end are part of each text, so it has
        // to appear as an entry of its own and not inside a longer word.
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

} // namespace
} // namespace ratiowise
