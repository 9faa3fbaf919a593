// ratiowise-cli: the headless face of Ratiowise, for people who script or post tables.
// Settings options take the text exactly as the matching entry field reads it.
#include "model/FrequencyModel.h"
#include "text/NumberText.h"
#include "text/Readout.h"
#include "text/Settings.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ratiowise;

constexpr int ExitUsage = 2;

// The command-line name of each field's option, in pass order.
constexpr std::array<const char*, FieldCount> FieldOptions = {
    "cpu-min",       "cpu-max", "cpu-graph-min", "max-mult",      "mem-min", "mem-max",
    "mem-graph-min", "ldt-min", "ldt-max",       "ldt-graph-min", "htt-min", "htt-max",
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "%s",
                 R"(Usage: ratiowise-cli [OPTION]... COMMAND [ARGUMENT]...
For each HTT (reference clock) value, choose the LDT multiplier, the CPU multiplier (in half
steps) and the memory ratio that bring the clocks nearest their ideals, exactly as the
Ratiowise window does.

Commands:
  point HTT...           the operating point for each HTT value (in MHz)
  settings               the twelve settings, written as the window's fields show them

Settings (TEXT is read exactly as the matching entry field reads it; --opt TEXT also works):
  --cpu-min=TEXT         CPU minimum (default 2200)
  --cpu-max=TEXT         CPU maximum and ideal (default 2400)
  --cpu-graph-min=TEXT   bottom of the CPU scale (default 2050)
  --max-mult=TEXT        maximum CPU multiplier, in half steps (default 10.0)
  --mem-min=TEXT         memory minimum (default 240)
  --mem-max=TEXT         memory maximum and ideal (default 260)
  --mem-graph-min=TEXT   bottom of the memory scale (default 200)
  --ldt-min=TEXT         LDT minimum (default 800)
  --ldt-max=TEXT         LDT maximum and ideal (default 1000)
  --ldt-graph-min=TEXT   bottom of the LDT scale (default 600)
  --htt-min=TEXT         HTT at the left edge of the chart (default 200)
  --htt-max=TEXT         HTT at the right edge of the chart (default 300)
  --ratios=BITS          enabled memory ratios, 8 digits 0/1 from 1:1 to 1:2
                         (1:1 11:12 5:6 3:4 5:7 2:3 5:8 1:2; default 10100101)
  --ldt-mults=BITS       enabled LDT multipliers, 7 digits 0/1 from 1.0x to 5.0x
                         (1.0 1.5 2.0 2.5 3.0 4.0 5.0; default 0011111)

Output:
  --json                 one JSON object a line instead of text for people
  --decimal-separator=C  decimal separator of the readout texts (default: the locale's)
  -h, --help             show this help and exit
  --version              show the version and exit

Exit status: 0 on success, 2 for a usage error or a text that is not a number (the
field's message, such as "Invalid CPU minimum", is printed on standard error).
)");
}

[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "ratiowise-cli: %s\n", message.c_str());
    std::fprintf(stderr, "Usage: ratiowise-cli [OPTION]... COMMAND [ARGUMENT]...\n"
                         "Try 'ratiowise-cli --help' for more information.\n");
    std::exit(ExitUsage);
}

struct Options {
    FieldTexts texts = InitialFieldTexts();
    std::array<unsigned char, RatioCount> ratios{};
    std::array<unsigned char, LDTMultCount> ldtMults{};
    bool json = false;
    std::optional<std::string> separator;
    std::vector<std::string> positional;
};

template <std::size_t N>
void ParseMask(std::string_view option, std::string_view bits, std::array<unsigned char, N>& out) {
    if (bits.size() != N || bits.find_first_not_of("01") != std::string_view::npos) {
        UsageError("--" + std::string(option) + " takes " + std::to_string(N) +
                   " digits 0 or 1, not '" + std::string(bits) + "'");
    }
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = bits[i] == '1' ? 1 : 0;
    }
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    std::copy(std::begin(DefaultRatioEnabled), std::end(DefaultRatioEnabled),
              options.ratios.begin());
    std::copy(std::begin(DefaultLDTMultEnabled), std::end(DefaultLDTMultEnabled),
              options.ldtMults.begin());
    bool onlyPositional = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Anything not starting with "--" is an argument, so negative numbers such as -5 read
        // as HTT values.
        if (onlyPositional || arg.size() < 2 || arg.substr(0, 2) != "--") {
            if (!onlyPositional && arg == "-h") {
                PrintUsage(stdout);
                std::exit(0);
            }
            options.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        if (const auto eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const auto takeValue = [&]() -> std::string_view {
            if (value) {
                return *value;
            }
            if (i + 1 >= argc) {
                UsageError("option '--" + std::string(name) + "' needs a value");
            }
            return argv[++i];
        };
        const auto noValue = [&] {
            if (value) {
                UsageError("option '--" + std::string(name) + "' takes no value");
            }
        };
        if (name == "help") {
            noValue();
            PrintUsage(stdout);
            std::exit(0);
        }
        if (name == "version") {
            noValue();
            std::printf("ratiowise-cli %s\n", RATIOWISE_VERSION);
            std::exit(0);
        }
        if (name == "json") {
            noValue();
            options.json = true;
            continue;
        }
        if (name == "decimal-separator") {
            const std::string_view sep = takeValue();
            if (sep.empty()) {
                UsageError("--decimal-separator needs a character");
            }
            options.separator = std::string(sep);
            continue;
        }
        if (name == "ratios") {
            ParseMask(name, takeValue(), options.ratios);
            continue;
        }
        if (name == "ldt-mults") {
            ParseMask(name, takeValue(), options.ldtMults);
            continue;
        }
        bool known = false;
        for (int f = 0; f < FieldCount; ++f) {
            if (name == FieldOptions[f]) {
                options.texts[f] = std::string(takeValue());
                known = true;
                break;
            }
        }
        if (!known) {
            UsageError("unrecognized option '" + std::string(arg) + "'");
        }
    }
    return options;
}

// The locale's decimal separator, as the readout labels of the window use it.
std::string LocaleSeparator() {
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    std::string sep = point != nullptr && *point != '\0' ? point : ".";
    std::setlocale(LC_NUMERIC, "C");
    return sep;
}

// A double that JSON reads back to the same double: the shortest round-trip form. An
// infinity, which a clock can round to at the very top of the double range, is written as a
// number that every JSON reader turns into an infinity again.
std::string JsonNumber(double value) {
    if (std::isnan(value)) {
        return "null";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-1e999" : "1e999";
    }
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string PointJsonMembers(const OperatingPoint& p) {
    const bool ratio = p.RatioIndex != NoIndex;
    std::string out;
    out += "\"HTT\":" + JsonNumber(p.HTT);
    out += ",\"LDTIndex\":" + std::to_string(p.LDTIndex);
    out += ",\"CPUMult\":" + (ratio ? JsonNumber(p.CPUMult) : "null");
    out += ",\"RatioIndex\":" + std::to_string(p.RatioIndex);
    out += ",\"LDTClock\":" + JsonNumber(p.LDTClock);
    out += ",\"CPUClock\":" + (ratio ? JsonNumber(p.CPUClock) : "null");
    out += ",\"MemDivider\":" + (ratio ? std::to_string(p.MemDivider) : "null");
    out += ",\"MemClock\":" + JsonNumber(p.MemClock);
    return out;
}

int CommandPoint(const Options& options, const TuningLimits& limits) {
    if (options.positional.size() < 2) {
        UsageError("point needs at least one HTT value");
    }
    const std::string sep = options.separator ? *options.separator : LocaleSeparator();
    std::vector<double> htts;
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        double htt = 0;
        if (!TextToNumber(options.positional[i], htt)) {
            std::fprintf(stderr, "Invalid HTT: '%s'\n", options.positional[i].c_str());
            return ExitUsage;
        }
        htts.push_back(htt);
    }
    for (const double htt : htts) {
        const OperatingPoint p = OperatingPointAt(limits, htt);
        if (options.json) {
            std::printf("{%s}\n", PointJsonMembers(p).c_str());
            continue;
        }
        const ReadoutTexts t = ReadoutTextsFor(p, sep);
        std::string divider =
            p.RatioIndex == NoIndex ? "" : "  divider " + std::to_string(p.MemDivider);
        std::printf("%s  %s  %s  %s%s\n", t.lblHTT.c_str(), t.lblLDT.c_str(), t.lblCPU.c_str(),
                    t.lblMem.c_str(), divider.c_str());
    }
    return 0;
}

int CommandSettings(const Options& options, const TuningLimits& limits) {
    if (options.positional.size() != 1) {
        UsageError("settings takes no arguments");
    }
    const FieldTexts texts = EscapeTexts(limits);
    if (options.json) {
        std::string out = "{";
        for (int i = 0; i < FieldCount; ++i) {
            out +=
                (i == 0 ? "" : ",") + JsonString(Fields[i].editName) + ":" + JsonString(texts[i]);
        }
        std::printf("%s}\n", out.c_str());
        return 0;
    }
    for (int i = 0; i < FieldCount; ++i) {
        const std::string label = std::string(Fields[i].group) + " " + Fields[i].caption;
        std::printf("%-26s %s\n", label.c_str(), texts[i].c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    if (options.positional.empty()) {
        UsageError("no command given");
    }
    const std::string& command = options.positional.front();
    if (command != "point" && command != "settings") {
        UsageError("unknown command '" + command + "'");
    }

    TuningLimits limits;
    const SettingsPassResult pass = RunSettingsPass(options.texts, limits);
    if (!pass.ok) {
        std::fprintf(stderr, "%s\n", Fields[pass.failedField].message);
        return ExitUsage;
    }
    std::copy(options.ratios.begin(), options.ratios.end(), RatioEnabled);
    std::copy(options.ldtMults.begin(), options.ldtMults.end(), LDTMultEnabled);

    if (command == "point") {
        return CommandPoint(options, limits);
    }
    return CommandSettings(options, limits);
}
