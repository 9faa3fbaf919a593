// ratiowise-cli: the headless face of Ratiowise, for people who script or post tables.
// Settings options take the text exactly as the matching entry field reads it.
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "model/FrequencyModel.h"
#include "text/NumberText.h"
#include "text/Readout.h"
#include "text/Settings.h"
#include "text/Table.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ratiowise;

constexpr int ExitUsage = 2;

// The largest chart the chart command draws: each side at most 32768 pixels and at most 2^28
// pixels in all (a raster of 1 GiB). The table command takes widths up to the same side.
constexpr std::int64_t MaxSide = 32768;
constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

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
  chart --width W --height H --out FILE
                         draw the chart, W x H pixels, into FILE: PNG when FILE ends in
                         .png, binary PPM (P6) when it ends in .ppm. W and H are whole
                         numbers from 1 to 32768, and W x H at most 268435456 pixels
  table --width W        one row for each column x = 0..W-1 of a chart W pixels wide
                         (W from 1 to 32768): x, the column's HTT, the operating point
                         and the four readout texts for the mouse over column x; CSV with
                         a header (fields quoted as RFC 4180 says), or with --json one
                         object a line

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
  --json                 one JSON object a line instead of text for people (point,
                         settings, table)
  --decimal-separator=C  decimal separator of the readout texts (default: the locale's)
  --width=W, --height=H  the chart's size in pixels (chart; table takes --width only)
  --out=FILE             the file that chart writes
  -h, --help             show this help and exit
  --version              show the version and exit

Exit status: 0 on success, 2 for a usage error, a text that is not a number (the
field's message, such as "Invalid CPU minimum", is printed on standard error), a
chart size out of range or a file that cannot be written.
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
    std::optional<std::string> width;
    std::optional<std::string> height;
    std::optional<std::string> out;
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
        if (name == "width") {
            options.width = std::string(takeValue());
            continue;
        }
        if (name == "height") {
            options.height = std::string(takeValue());
            continue;
        }
        if (name == "out") {
            options.out = std::string(takeValue());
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

// A size in pixels: a whole number from 1 to MaxSide, digits only.
std::int32_t ParseSize(std::string_view option, const std::optional<std::string>& text) {
    if (!text) {
        UsageError("--" + std::string(option) + " is needed");
    }
    const std::string_view digits = *text;
    std::int64_t value = 0;
    bool ok = !digits.empty() && digits.size() <= 9 &&
              digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (ok) {
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        ok = value >= 1 && value <= MaxSide;
    }
    if (!ok) {
        UsageError("--" + std::string(option) + " takes a whole number of pixels from 1 to " +
                   std::to_string(MaxSide) + ", not '" + *text + "'");
    }
    return static_cast<std::int32_t>(value);
}

enum class ImageFormat { Png, Ppm };

std::optional<ImageFormat> FormatOfFile(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "png") {
        return ImageFormat::Png;
    }
    if (ext == "ppm") {
        return ImageFormat::Ppm;
    }
    return std::nullopt;
}

// One row of the raster as 8-bit red, green and blue.
void RowToRGB(const Raster& raster, std::int32_t y, unsigned char* rgb) {
    const std::uint32_t* pixel = raster.Pixels() + static_cast<std::size_t>(y) * raster.Width();
    for (std::int32_t x = 0; x < raster.Width(); ++x) {
        const std::uint32_t p = pixel[x]; // 0xFFRRGGBB
        *rgb++ = static_cast<unsigned char>(p >> 16);
        *rgb++ = static_cast<unsigned char>(p >> 8);
        *rgb++ = static_cast<unsigned char>(p);
    }
}

bool WritePpm(std::FILE* file, const Raster& raster) {
    if (std::fprintf(file, "P6\n%d %d\n255\n", raster.Width(), raster.Height()) < 0) {
        return false;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(raster.Width()) * 3);
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        RowToRGB(raster, y, row.data());
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
            return false;
        }
    }
    return true;
}

struct PngErrorText {
    char text[200] = "";
};

void PngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The libpng calls, apart so that the jump back on an error crosses no C++ object: the row
// buffer belongs to the caller.
bool WritePngRows(png_structp png, png_infop info, std::FILE* file, const Raster& raster,
                  unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.Width()),
                 static_cast<png_uint_32>(raster.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        RowToRGB(raster, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool WritePng(std::FILE* file, const Raster& raster, std::string& error) {
    std::vector<unsigned char> row(static_cast<std::size_t>(raster.Width()) * 3);
    PngErrorText pngError;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng could not start";
        return false;
    }
    const bool ok = WritePngRows(png, info, file, raster, row.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        error = pngError.text;
    }
    return ok;
}

int CommandChart(const Options& options, const TuningLimits& limits) {
    if (options.positional.size() != 1) {
        UsageError("chart takes no arguments");
    }
    if (options.json) {
        UsageError("chart writes a picture; --json does not apply");
    }
    const std::int32_t width = ParseSize("width", options.width);
    const std::int32_t height = ParseSize("height", options.height);
    if (std::int64_t{width} * height > MaxPixels) {
        UsageError("a chart of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels is larger than the " + std::to_string(MaxPixels) +
                   " pixels that chart draws");
    }
    if (!options.out) {
        UsageError("--out is needed");
    }
    const std::string& path = *options.out;
    const std::optional<ImageFormat> format = FormatOfFile(path);
    if (!format) {
        UsageError("--out must name a .png or a .ppm file, not '" + path + "'");
    }

    Raster raster;
    try {
        raster.Resize(width, height);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ratiowise-cli: not enough memory for a chart of %d x %d pixels\n",
                     width, height);
        return ExitUsage;
    }
    DrawChart(raster, width, height, limits);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "ratiowise-cli: cannot write '%s': %s\n", path.c_str(),
                     std::strerror(errno));
        return ExitUsage;
    }
    std::string error;
    bool ok = *format == ImageFormat::Png ? WritePng(file, raster, error) : WritePpm(file, raster);
    if (!ok && error.empty()) {
        error = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        std::fprintf(stderr, "ratiowise-cli: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return ExitUsage;
    }
    return 0;
}

int CommandTable(const Options& options, const TuningLimits& limits) {
    if (options.positional.size() != 1) {
        UsageError("table takes no arguments");
    }
    const std::int32_t width = ParseSize("width", options.width);
    const std::string sep = options.separator ? *options.separator : LocaleSeparator();
    if (!options.json) {
        std::fputs(TableCsvHeader().c_str(), stdout);
    }
    for (std::int32_t x = 0; x < width; ++x) {
        std::string line;
        if (options.json) {
            const OperatingPoint p = OperatingPointAt(limits, ColumnToHTT(limits, x, width));
            const ReadoutTexts t = ReadoutTextsFor(p, sep);
            line = "{\"x\":" + std::to_string(x) + "," + PointJsonMembers(p) +
                   ",\"lblHTT\":" + JsonString(t.lblHTT) + ",\"lblLDT\":" + JsonString(t.lblLDT) +
                   ",\"lblCPU\":" + JsonString(t.lblCPU) + ",\"lblMem\":" + JsonString(t.lblMem) +
                   "}\n";
        } else {
            line = TableCsvRow(limits, x, width, sep);
        }
        std::fputs(line.c_str(), stdout);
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
    if (command != "point" && command != "settings" && command != "chart" && command != "table") {
        UsageError("unknown command '" + command + "'");
    }
    if (command != "chart" && command != "table" && options.width) {
        UsageError("--width applies to chart and table only");
    }
    if (command != "chart" && (options.height || options.out)) {
        UsageError("--height and --out apply to chart only");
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
    if (command == "chart") {
        return CommandChart(options, limits);
    }
    if (command == "table") {
        return CommandTable(options, limits);
    }
    return CommandSettings(options, limits);
}
