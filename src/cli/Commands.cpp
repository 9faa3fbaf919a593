/*
 * Runs one command line from its arguments to an exit status. Parsing comes first, then the
 * settings pass that fills the limits, then the enabled ratios and multipliers are copied into
 * shared arrays, and only then does the named command run. The commands check their input before
 * they print, so a refused command line leaves the output stream empty and puts its message on the
 * error stream. Rows are written one at a time, and a failed stream ends the loop. The descriptor
 * variant wraps the same run and replaces its status when the bytes could not be written.
 */
#include "cli/Commands.h"

#include "chart/Chart.h"
#include "chart/Raster.h"
#include "cli/Arguments.h"
#include "cli/CsvWriter.h"
#include "cli/HelpText.h"
#include "cli/ImageWriters.h"
#include "cli/JsonWriter.h"
#include "cli/Output.h"
#include "model/FrequencyModel.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"
#include "text/NumberText.h"
#include "text/Readout.h"
#include "text/Settings.h"
#include "text/SpotTexts.h"
#include "text/Table.h"
#ifdef _WIN32
#include "winsys/Locale.h"
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

namespace ratiowise::cli {

namespace {

// Returns the exit status as well as printing, so that a caller can report and leave in one return
// statement. The message needs no line break of its own: one is added here, and the hint ends with
// its own.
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
    // The command's name is itself the first positional, so "point 200" has size 2 and the values
    // start at index 1. The commands without arguments test for a size of exactly 1 for the same
    // reason.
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
    // The stream is tested before each line, so a long list stops soon after a write fails. The
    // status is still ExitSuccess then; RunToDescriptor turns the failure into ExitOutput.
    for (std::size_t i = 0; i < htts.size() && out; ++i) {
        const double htt = htts[i];
        const OperatingPoint p = OperatingPointAt(limits, htt);
        if (options.json) {
            out << PointJsonLine(p);
            continue;
        }
        const ReadoutTexts t = ReadoutTextsFor(p, sep);
        // Without a memory ratio there is no divider to show, so the whole piece, its leading
        // spaces included, is left out.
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
    for (int i = 0; i < FieldCount && out; ++i) {
        std::string label = std::string(Fields[i].group) + " " + Fields[i].caption;
        // The larger of the two lengths is taken because resize also shortens: a label of 20
        // characters gains 6 spaces, while one of 30 stays whole instead of being cut to 26.
        label.resize(std::max(label.size(), LabelColumn), ' ');
        out << label + " " + texts[i] + "\n";
    }
    return ExitSuccess;
}

// Takes no output stream, since the picture goes to the file that --out names. Size, pixel count
// and file name are checked before the raster is allocated, so a mistake in the options costs no
// drawing and touches no file.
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
    // One side is widened first so that the product is formed in 64 bits. By the limit the help
    // text gives, 32768 x 8192 is exactly 268435456 pixels and passes, while 32768 x 8193 is
    // refused although each side is in range.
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
        // Too little memory counts as a size that cannot be met, so it shares the status of an
        // oversized chart. ExitOutput is kept for a file that could not be written.
        return ExitUsage;
    }
    DrawChart(raster, width, height, limits);

    std::string error;
    if (!WriteImageFile(path, *format, raster, error)) {
        err << "ratiowise-cli: cannot write '" + path + "': " + error + "\n";
        return ExitOutput;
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
    // The full width goes with each column because a column's HTT depends on both. Rows run from x
    // = 0 to width - 1, so a width of 3 gives columns 0, 1 and 2.
    for (std::int32_t x = 0; x < width && out; ++x) {
        out << (options.json ? TableJsonLine(limits, x, width, sep)
                             : TableCsvRow(limits, x, width, sep));
    }
    return ExitSuccess;
}

// The HTT range of spans and spots: --from and --to, each the settings' HTT minimum or maximum
// where it is not given, read as a field reads an HTT. Either order; CutIntoSpans and
// RankSweetSpots take the lower end first themselves.
bool ReadRange(const Options& options, const TuningLimits& limits, double& from, double& to,
               std::ostream& err) {
    // Stores the fallback before looking at the text, so an option that is not given succeeds with
    // the limit. The two calls below are joined by &&, so a bad --from is reported alone and --to
    // is not read.
    const auto read = [&](const std::optional<std::string>& text, std::string_view option,
                          double fallback, double& value) {
        value = fallback;
        if (text && !TextToNumber(*text, value)) {
            err << "Invalid HTT for --" << option << ": '" << *text << "'\n";
            return false;
        }
        return true;
    };
    return read(options.from, "from", limits.HTTMin, from) &&
           read(options.to, "to", limits.HTTMax, to);
}

// Cuts the range into its spans, or says that it holds too many.
bool CutRange(const TuningLimits& limits, double from, double to, std::size_t maxSpans,
              std::vector<Span>& spans, std::ostream& err) {
    if (!CutIntoSpans(limits, from, to, spans, maxSpans)) {
        err << TooManySpansMessage() << '\n';
        return false;
    }
    return true;
}

int CommandSpans(const Options& options, const TuningLimits& limits, std::size_t maxSpans,
                 std::ostream& out, std::ostream& err) {
    if (options.positional.size() != 1) {
        return ReportUsageError(err, "spans takes no arguments");
    }
    double from = 0;
    double to = 0;
    std::vector<Span> spans;
    // The range has to be read before it can be cut, and || keeps that order: a bad number skips
    // the cut. Both steps print their own message, so only the status is left to return.
    if (!ReadRange(options, limits, from, to, err) ||
        !CutRange(limits, from, to, maxSpans, spans, err)) {
        return ExitUsage;
    }
    const std::string sep = SeparatorOf(options);
    if (!options.json) {
        out << SpansCsvHeader();
    }
    for (std::size_t i = 0; i < spans.size() && out; ++i) {
        const Span& span = spans[i];
        // A span fixes the choice of multipliers and ratio, but the clocks still change with the
        // HTT inside it. They are therefore worked out here for the span's last HTT.
        const OperatingPoint atTo = OperatingPointAt(limits, span.To);
        out << (options.json ? SpanJsonLine(span, atTo) : SpanCsvRow(span, atTo, sep));
    }
    return ExitSuccess;
}

// The number of spots to print: digits only, from 0 (every spot) to what an int holds.
bool ReadCount(const std::optional<std::string>& text, int& count, std::ostream& err) {
    count = 10;
    if (!text) {
        return true;
    }
    constexpr int Max = std::numeric_limits<int>::max();
    const std::string_view digits = *text;
    long long value = 0;
    // The digit test refuses a sign, a space or a decimal point, as well as an empty text, before
    // any conversion.
    bool ok = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (ok) {
        // For a text of zeros only, the search finds nothing and min brings the result back to the
        // text's length. "000" gives first = 3 and no digits left, so from_chars leaves value at
        // 0, which means every spot. "0012" gives first = 2 and reads 12.
        const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
        // Ten digits at most after the leading zeros, so the value cannot overflow.
        ok = digits.size() - first <= 10;
        if (ok) {
            std::from_chars(digits.data() + first, digits.data() + digits.size(), value);
            // Ten digits can still exceed an int: 2147483647 is accepted where int has 32 bits and
            // 2147483648 is refused. The comparison is made in long long, before the narrowing
            // cast below.
            ok = value <= Max;
        }
    }
    if (!ok) {
        err << "Invalid count for --count: '" << *text << "' (a whole number from 0 to " << Max
            << "; 0 for every spot)\n";
        return false;
    }
    count = static_cast<int>(value);
    return true;
}

int CommandSpots(const Options& options, const TuningLimits& limits, std::size_t maxSpans,
                 std::ostream& out, std::ostream& err) {
    if (options.positional.size() != 1) {
        return ReportUsageError(err, "spots takes no arguments");
    }
    double from = 0;
    double to = 0;
    if (!ReadRange(options, limits, from, to, err)) {
        return ExitUsage;
    }
    GridStep step; // 1 MHz, the step most boards offer
    if (options.step && !TextToGridStep(*options.step, step)) {
        err << "Invalid step for --step: '" << *options.step
            << "' (MHz, a decimal number of 0 or more; 0 for no grid)\n";
        return ExitUsage;
    }
    int count = 0;
    std::vector<Span> spans;
    // The count is checked before the range is cut, so a mistyped --count is reported without the
    // work of finding the spans.
    if (!ReadCount(options.count, count, err) ||
        !CutRange(limits, from, to, maxSpans, spans, err)) {
        return ExitUsage;
    }
    std::vector<SweetSpot> spots;
    // Works on the spans cut just above, with the same from and to. A refusal ends the command
    // before the CSV header is written.
    const SpotsRefusal refusal = RankSweetSpots(limits, spans, from, to, step, spots);
    if (refusal != SpotsRefusal::None) {
        err << SpotsRefusalMessage(refusal) << '\n';
        return ExitUsage;
    }
    const std::string sep = SeparatorOf(options);
    if (!options.json) {
        out << SpotsCsvHeader();
    }
    // Zero means all, and a count above the number found is lowered to it: with 4 spots, a count
    // of 10 shows 4 and a count of 3 shows 3. The cast keeps the value because ReadCount stores no
    // negative count.
    const std::size_t shown =
        count == 0 ? spots.size() : std::min(spots.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < shown && out; ++i) {
        const int rank = static_cast<int>(i) + 1;
        out << (options.json ? SpotJsonLine(rank, spots[i]) : SpotCsvRow(rank, spots[i], sep));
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
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to. Without the copy, the restore below could ask for the wrong locale.
    const std::string previous = current != nullptr ? current : "C";
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    // Copied into a string before the old locale is restored, since localeconv's data may change
    // with that call. A null or empty decimal point becomes ".".
    std::string sep = point != nullptr && *point != '\0' ? point : ".";
    std::setlocale(LC_NUMERIC, previous.c_str());
    return sep;
}
#endif

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::size_t maxSpans) {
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
    // Has to come before the command is picked, because front() below needs at least one
    // positional. Help and version are answered earlier and so need no command.
    if (const auto error = CheckCommand(options)) {
        return ReportUsageError(err, *error);
    }

    TuningLimits limits;
    const SettingsPassResult pass = RunSettingsPass(options.texts, limits);
    if (!pass.ok) {
        err << Fields[pass.failedField].message << '\n';
        return ExitUsage;
    }
    // These arrays are global and keep their values after the run. They must be filled before a
    // command runs, or the choice would follow the ratios and multipliers of an earlier run in the
    // same process.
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
    if (command == "spans") {
        return CommandSpans(options, limits, maxSpans, out, err);
    }
    if (command == "spots") {
        return CommandSpots(options, limits, maxSpans, out, err);
    }
    // Reached by whatever name the tests above do not match, so a new command needs its own branch
    // before this line or it would run as settings.
    return CommandSettings(options, limits, out, err);
}

int RunToDescriptor(const std::vector<std::string>& args, int fd, std::ostream& err) {
    DescriptorBuffer buffer(fd);
    int status = ExitSuccess;
    {
        std::ostream out(&buffer);
        status = Run(args, out, err);
        // Bytes may still wait in the buffer when Run returns, so an error can first appear in
        // this flush. Error() is read after it, or a failure on the last bytes would be missed.
        out.flush();
    }
    const int error = buffer.Error();
    // With no write error the command's own status stands, a usage error included. Otherwise
    // ExitOutput replaces it, even when the command had succeeded.
    if (error == 0) {
        return status;
    }
    if (error != EPIPE) {
        err << "ratiowise-cli: cannot write standard output: " << std::strerror(error) << '\n';
    }
    return ExitOutput;
}

} // namespace ratiowise::cli
