#include "cli/Commands.h"

#include "chart/Chart.h"
#include "chart/Raster.h"
#include "cli/Arguments.h"
#include "cli/HelpText.h"
#include "cli/ImageWriters.h"
#include "cli/JsonWriter.h"
#include "model/FrequencyModel.h"
#include "text/NumberText.h"
#include "text/Readout.h"
#include "text/Settings.h"
#include "text/Table.h"
#ifdef _WIN32
#include "winsys/Locale.h"
#endif

#include <algorithm>
#include <clocale>
#include <new>
#include <ostream>

namespace ratiowise::cli {

namespace {

int ReportUsageError(std::ostream& err, const std::string& message) {
    err << "ratiowise-cli: " << message << '\n' << UsageHint();
    return ExitUsage;
}

// The readout's decimal separator: the option's, or else the locale's.
std::string SeparatorOf(const Options& options) {
    return options.separator ? *options.separator : LocaleSeparator();
}

int CommandPoint(const Options& options, const TuningLimits& limits, std::ostream& out,
                 std::ostream& err) {
    if (options.positional.size() < 2) {
        return ReportUsageError(err, "point needs at least one HTT value");
    }
    const std::string sep = SeparatorOf(options);
    // Every HTT is read before the first line is written: a bad one prints nothing else.
    std::vector<double> htts;
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        double htt = 0;
        if (!TextToNumber(options.positional[i], htt)) {
            err << "Invalid HTT: '" << options.positional[i] << "'\n";
            return ExitUsage;
        }
        htts.push_back(htt);
    }
    for (const double htt : htts) {
        const OperatingPoint p = OperatingPointAt(limits, htt);
        if (options.json) {
            out << PointJsonLine(p);
            continue;
        }
        const ReadoutTexts t = ReadoutTextsFor(p, sep);
        const std::string divider =
            p.RatioIndex == NoIndex ? "" : "  divider " + std::to_string(p.MemDivider);
        out << t.lblHTT + "  " + t.lblLDT + "  " + t.lblCPU + "  " + t.lblMem + divider + "\n";
    }
    return ExitSuccess;
}

int CommandSettings(const Options& options, const TuningLimits& limits, std::ostream& out,
                    std::ostream& err) {
    if (options.positional.size() != 1) {
        return ReportUsageError(err, "settings takes no arguments");
    }
    const FieldTexts texts = EscapeTexts(limits);
    if (options.json) {
        out << SettingsJsonLine(texts);
        return ExitSuccess;
    }
    // Each field's group and caption, padded to a column of 26 characters, then its text.
    constexpr std::size_t LabelColumn = 26;
    for (int i = 0; i < FieldCount; ++i) {
        std::string label = std::string(Fields[i].group) + " " + Fields[i].caption;
        label.resize(std::max(label.size(), LabelColumn), ' ');
        out << label + " " + texts[i] + "\n";
    }
    return ExitSuccess;
}

int CommandChart(const Options& options, const TuningLimits& limits, std::ostream& err) {
    if (options.positional.size() != 1) {
        return ReportUsageError(err, "chart takes no arguments");
    }
    if (options.json) {
        return ReportUsageError(err, "chart writes a picture; --json does not apply");
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (const auto error = ParseSize("width", options.width, width)) {
        return ReportUsageError(err, *error);
    }
    if (const auto error = ParseSize("height", options.height, height)) {
        return ReportUsageError(err, *error);
    }
    if (std::int64_t{width} * height > MaxPixels) {
        return ReportUsageError(err, "a chart of " + std::to_string(width) + " x " +
                                         std::to_string(height) + " pixels is larger than the " +
                                         std::to_string(MaxPixels) + " pixels that chart draws");
    }
    if (!options.out) {
        return ReportUsageError(err, "--out is needed");
    }
    const std::string& path = *options.out;
    const std::optional<ImageFormat> format = FormatOfFile(path);
    if (!format) {
        return ReportUsageError(err, "--out must name a .png or a .ppm file, not '" + path + "'");
    }

    Raster raster;
    try {
        raster.Resize(width, height);
    } catch (const std::bad_alloc&) {
        err << "ratiowise-cli: not enough memory for a chart of " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels\n";
        return ExitUsage;
    }
    DrawChart(raster, width, height, limits);

    std::string error;
    if (!WriteImageFile(path, *format, raster, error)) {
        err << "ratiowise-cli: cannot write '" + path + "': " + error + "\n";
        return ExitUsage;
    }
    return ExitSuccess;
}

int CommandTable(const Options& options, const TuningLimits& limits, std::ostream& out,
                 std::ostream& err) {
    if (options.positional.size() != 1) {
        return ReportUsageError(err, "table takes no arguments");
    }
    std::int32_t width = 0;
    if (const auto error = ParseSize("width", options.width, width)) {
        return ReportUsageError(err, *error);
    }
    const std::string sep = SeparatorOf(options);
    if (!options.json) {
        out << TableCsvHeader();
    }
    for (std::int32_t x = 0; x < width; ++x) {
        out << (options.json ? TableJsonLine(limits, x, width, sep)
                             : TableCsvRow(limits, x, width, sep));
    }
    return ExitSuccess;
}

} // namespace

#ifdef _WIN32
// Windows keeps the number format in the user's Region settings, not in the environment.
std::string LocaleSeparator() {
    return winsys::UserDecimalSeparator();
}
#else
std::string LocaleSeparator() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    std::string sep = point != nullptr && *point != '\0' ? point : ".";
    std::setlocale(LC_NUMERIC, previous.c_str());
    return sep;
}
#endif

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArguments parsed = ParseArguments(args);
    if (parsed.usageError) {
        return ReportUsageError(err, *parsed.usageError);
    }
    if (parsed.request == Request::Help) {
        out << HelpText();
        return ExitSuccess;
    }
    if (parsed.request == Request::Version) {
        out << "ratiowise-cli " RATIOWISE_VERSION "\n";
        return ExitSuccess;
    }
    const Options& options = parsed.options;
    if (const auto error = CheckCommand(options)) {
        return ReportUsageError(err, *error);
    }

    TuningLimits limits;
    const SettingsPassResult pass = RunSettingsPass(options.texts, limits);
    if (!pass.ok) {
        err << Fields[pass.failedField].message << '\n';
        return ExitUsage;
    }
    std::copy(options.ratios.begin(), options.ratios.end(), RatioEnabled);
    std::copy(options.ldtMults.begin(), options.ldtMults.end(), LDTMultEnabled);

    const std::string& command = options.positional.front();
    if (command == "point") {
        return CommandPoint(options, limits, out, err);
    }
    if (command == "chart") {
        return CommandChart(options, limits, err);
    }
    if (command == "table") {
        return CommandTable(options, limits, out, err);
    }
    return CommandSettings(options, limits, out, err);
}

} // namespace ratiowise::cli
