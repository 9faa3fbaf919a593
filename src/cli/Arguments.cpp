/*
 * Turns a list of arguments into options in one pass and leaves the judging of them to later
 * calls. ParseArguments sets the default flags and then runs the reader, which overwrites them and
 * keeps sizes and ranges as plain texts. The reader's position is shared state, because an option
 * may use up the argument after it. CheckCommand works on the finished options, since the command
 * may stand after the options it rules on, and ParseSize turns a size text into a number. Errors
 * travel as an optional message, with nullopt for success.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <charconv>

namespace ratiowise::cli {

namespace {

// The other options that take a value.
constexpr std::string_view OtherValueOptions[] = {
    "decimal-separator", "width", "height", "out",  "ratios",
    "ldt-mults",         "from",  "to",     "step", "count",
};

// N comes from the array passed in, so the number of digits asked for and the number named in the
// message both follow the mask's size.
template <std::size_t N>
std::optional<std::string> ParseMask(std::string_view option, std::string_view bits,
                                     std::array<unsigned char, N>& mask) {
    if (!ReadEnabledFlags(bits, mask.data(), static_cast<int>(N))) {
        return "--" + std::string(option) + " takes " + std::to_string(N) +
               " digits 0 or 1, not '" + std::string(bits) + "'";
    }
    return std::nullopt;
}

// Reads the arguments one at a time into `parsed`, stopping at help, the version or the first
// usage error.
class ArgumentReader {
  public:
    ArgumentReader(const std::vector<std::string>& args, ParsedArguments& parsed)
        : args_(args), parsed_(parsed), options_(parsed.options) {}

    void ReadAll() {
        // The loop header does not advance next_, because TakeValue moves it too when a value is
        // an argument of its own. Finished() is tested before each argument, so nothing after a
        // help request or an error is read.
        for (next_ = 0; next_ < args_.size() && !Finished();) {
            const std::string_view arg = args_[next_++];
            // Anything not starting with "--" is an argument, so negative numbers such as -5
            // read as HTT values.
            if (onlyPositional_ || arg.size() < 2 || arg.substr(0, 2) != "--") {
                // After "--", even "-h" is positional.
                if (!onlyPositional_ && arg == "-h") {
                    parsed_.request = Request::Help;
                } else {
                    options_.positional.emplace_back(arg);
                }
            } else if (arg == "--") {
                // The first "--" is dropped; a second one is kept as a positional argument.
                onlyPositional_ = true;
            } else {
                ReadOption(arg);
            }
        }
    }

  private:
    bool Finished() const {
        return parsed_.request != Request::Command || parsed_.usageError.has_value();
    }

    // An option "--name", "--name=value" or "--name value".
    void ReadOption(std::string_view arg) {
        name_ = arg.substr(2);
        // value_ outlives the call, so a value left from the option before must be cleared.
        value_.reset();
        // Splits at the first "=", so "--out=a=b" gives the name "out" and the value "a=b".
        if (const auto eq = name_.find('='); eq != std::string_view::npos) {
            // The value is cut out before the name: once name_ is shortened to eq characters, eq +
            // 1 lies past its end and substr would throw.
            value_ = name_.substr(eq + 1);
            name_ = name_.substr(0, eq);
        }
        if (name_ == "help" || name_ == "version" || name_ == "json") {
            ReadSwitch();
            return;
        }
        const int field = FieldOf(name_);
        // Unknown names are turned away before TakeValue, so they are reported as such even when
        // no argument follows.
        if (field < 0 && std::find(std::begin(OtherValueOptions), std::end(OtherValueOptions),
                                   name_) == std::end(OtherValueOptions)) {
            parsed_.usageError = "unrecognized option '" + std::string(arg) + "'";
            return;
        }
        std::string_view value;
        if (!TakeValue(value)) {
            return;
        }
        if (field >= 0) {
            // A repeated option overwrites the earlier value, so the last one counts.
            options_.texts[field] = std::string(value);
        } else if (name_ == "decimal-separator") {
            if (value.empty()) {
                parsed_.usageError = "--decimal-separator needs a character";
                return;
            }
            options_.separator = std::string(value);
        } else if (name_ == "width") {
            options_.width = std::string(value);
        } else if (name_ == "height") {
            options_.height = std::string(value);
        } else if (name_ == "out") {
            options_.out = std::string(value);
        } else if (name_ == "from") {
            options_.from = std::string(value);
        } else if (name_ == "to") {
            options_.to = std::string(value);
        } else if (name_ == "step") {
            options_.step = std::string(value);
        } else if (name_ == "count") {
            options_.count = std::string(value);
        } else if (name_ == "ratios") {
            parsed_.usageError = ParseMask(name_, value, options_.ratios);
        } else {
            // What remains here is "ldt-mults". A name added to OtherValueOptions without a branch
            // above would also land here and be read as a mask.
            parsed_.usageError = ParseMask(name_, value, options_.ldtMults);
        }
    }

    // An option that takes no value.
    void ReadSwitch() {
        // Tested first, so "--help=x" is an error and not a request for help. "--json=" fails as
        // well, since an empty value is still a value.
        if (value_) {
            parsed_.usageError = "option '--" + std::string(name_) + "' takes no value";
        } else if (name_ == "help") {
            parsed_.request = Request::Help;
        } else if (name_ == "version") {
            parsed_.request = Request::Version;
        } else {
            options_.json = true;
        }
    }

    // The value after "=", or else the next argument.
    bool TakeValue(std::string_view& value) {
        if (value_) {
            value = *value_;
            return true;
        }
        if (next_ >= args_.size()) {
            parsed_.usageError = "option '--" + std::string(name_) + "' needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, so "--from -5" works and "--out
        // --json" sets out to "--json".
        value = args_[next_++];
        return true;
    }

    // The index of the field whose option is `name`, or -1.
    static int FieldOf(std::string_view name) {
        // The index found also serves as the index into options_.texts.
        for (int f = 0; f < FieldCount; ++f) {
            if (name == Fields[f].option) {
                return f;
            }
        }
        return -1;
    }

    const std::vector<std::string>& args_;
    ParsedArguments& parsed_;
    Options& options_;
    std::size_t next_ = 0;
    bool onlyPositional_ = false;
    // Both views point into the strings of args_, which must stay unchanged while reading.
    std::string_view name_;
    std::optional<std::string_view> value_;
};

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    Options& options = parsed.options;
    std::copy(std::begin(DefaultRatioEnabled), std::end(DefaultRatioEnabled),
              options.ratios.begin());
    std::copy(std::begin(DefaultLDTMultEnabled), std::end(DefaultLDTMultEnabled),
              options.ldtMults.begin());
    ArgumentReader(args, parsed).ReadAll();
    return parsed;
}

std::optional<std::string> CheckCommand(const Options& options) {
    if (options.positional.empty()) {
        return "no command given";
    }
    // Safe after the test for an empty list above.
    const std::string& command = options.positional.front();
    if (command != "point" && command != "settings" && command != "chart" && command != "table" &&
        command != "spans" && command != "spots") {
        return "unknown command '" + command + "'";
    }
    if (command != "chart" && command != "table" && options.width) {
        return "--width applies to chart and table only";
    }
    if (command != "chart" && (options.height || options.out)) {
        return "--height and --out apply to chart only";
    }
    if (command != "spans" && command != "spots" && (options.from || options.to)) {
        return "--from and --to apply to spans and spots only";
    }
    if (command != "spots" && (options.step || options.count)) {
        return "--step and --count apply to spots only";
    }
    return std::nullopt;
}

std::optional<std::string> ParseSize(std::string_view option,
                                     const std::optional<std::string>& text, std::int32_t& size) {
    if (!text) {
        return "--" + std::string(option) + " is needed";
    }
    const std::string_view digits = *text;
    std::int64_t value = 0;
    // Nine digits at most keep the value far inside 64 bits, so the result of from_chars needs no
    // check. Leading zeros count towards the nine: "000000800" reads as 800, but "0000000800" is
    // refused.
    bool ok = !digits.empty() && digits.size() <= 9 &&
              digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (ok) {
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        ok = value >= 1 && value <= MaxSide;
    }
    if (!ok) {
        return "--" + std::string(option) + " takes a whole number of pixels from 1 to " +
               std::to_string(MaxSide) + ", not '" + *text + "'";
    }
    // The range test bounds value by MaxSide, 32768, so the narrowing loses nothing.
    size = static_cast<std::int32_t>(value);
    return std::nullopt;
}

} // namespace ratiowise::cli
