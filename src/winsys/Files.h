// Writing a file as a whole: the bytes go into a new temporary file in the target's folder,
// which is then moved over the target in one step. A reader sees the old file or the new one,
// and a failed write leaves no partial file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ratiowise::winsys {

// Writes `bytes` to the file at `path` (UTF-8; relative to the current folder or absolute),
// replacing a file that is there. On failure returns false with the system's reason in
// `error` (for example "The system cannot find the path specified") and leaves the target as
// it was.
bool WriteFileReplacing(const std::string& path, std::span<const unsigned char> bytes,
                        std::string& error);

// The system's text for a Win32 error code, in the user's language, without the final full
// stop and line break; "error N" when the system has none.
std::string SystemErrorText(std::uint32_t code);

} // namespace ratiowise::winsys
