// The arguments of ratiowise-cli read into options. Nothing here prints or exits: a usage error
// comes back as its one-line message, without the program's name.
#pragma once

#include "model/FrequencyModel.h"
#include "text/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ratiowise::cli {

// The largest chart the chart command draws: each side at most 32768 pixels and at most 2^28
// pixels in all (a raster of 1 GiB). The table command takes widths up to the same side.
inline constexpr std::int64_t MaxSide = 32768;
inline constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

// Everything the command line sets. The sizes and the file stay texts here: whether they are
// needed and what they may be depends on the command.
struct Options {
    FieldTexts texts = InitialFieldTexts();
    std::array<unsigned char, RatioCount> ratios{};
    std::array<unsigned char, LDTMultCount> ldtMults{};
    bool json = false;
    std::optional<std::string> separator;
    std::optional<std::string> width;
    std::optional<std::string> height;
    std::optional<std::string> out;
    // The HTT range of spans and spots, and the grid step and the number of spots of spots.
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> step;
    std::optional<std::string> count;
    std::vector<std::string> positional; // the command, then its arguments
};

// What the command line asks for. Help and the version win as soon as they are read, so that
// an error in a later argument does not hide them; the first error read wins likewise.
enum class Request { Command, Help, Version };

struct ParsedArguments {
    Request request = Request::Command;
    Options options;
    std::optional<std::string> usageError;
};

// Reads the arguments that follow the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// The usage error of options that the command does not take, or that name no command.
std::optional<std::string> CheckCommand(const Options& options);

// A size in pixels for `--option`: a whole number from 1 to MaxSide, digits only. Returns the
// usage error of a missing or bad size and leaves `size` alone then.
std::optional<std::string> ParseSize(std::string_view option,
                                     const std::optional<std::string>& text, std::int32_t& size);

} // namespace ratiowise::cli
