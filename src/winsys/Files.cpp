/*
 * Builds a file's full contents under a temporary name, then swaps it in for the target, and turns
 * Win32 error codes into readable text. The public entry clears the error text, runs the worker
 * and converts an allocation failure into a plain false. Inside, a guard object owns the open
 * handle and the temporary name, so an early return both closes and deletes. The order is fixed:
 * write, close, move, then tell the guard to keep its hands off.
 */
#include "winsys/Files.h"

#include "winsys/Utf.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <string_view>

namespace ratiowise::winsys {

namespace {

// Closes the handle and deletes the temporary file unless the write got through.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::wstring path, HANDLE handle)
        : path_(std::move(path)), handle_(handle) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        Close();
        if (!kept_) {
            DeleteFileW(path_.c_str());
        }
    }

    HANDLE Handle() const { return handle_; }
    const std::wstring& Path() const { return path_; }
    // Can be called twice: the handle is forgotten even when closing fails, so the destructor does
    // not close it again.
    bool Close() {
        if (handle_ == INVALID_HANDLE_VALUE) {
            return true;
        }
        const bool ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }
    void Keep() { kept_ = true; }

  private:
    std::wstring path_;
    HANDLE handle_;
    bool kept_ = false;
};

// Call it straight after the failed call, before another API call replaces the thread's last
// error. In a return statement it runs before the destructors do.
bool Fail(std::string& error) {
    error = SystemErrorText(GetLastError());
    return false;
}

} // namespace

std::string SystemErrorText(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, hence LocalFree below, which accepts null.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        text = Utf8FromWide(std::wstring_view(buffer, length));
    }
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

namespace {

bool WriteReplacing(const std::string& path, std::span<const unsigned char> bytes,
                    std::string& error) {
    const std::wstring target = WideFromUtf8(path);
    if (target.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return Fail(error);
    }
    // A name beside the target that no other writer picks: the process and a counter, and a
    // fresh try while the name is taken.
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    static volatile LONG counter = 0;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        // For target "a.png", process 1234 and counter 7 this gives "a.png.1234-7.tmp". Being in
        // the same folder keeps the move on one volume.
        temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(InterlockedIncrement(&counter)) + L".tmp";
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return Fail(error);
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(error);
    }
    TemporaryFile file(temporary, handle);
    for (std::size_t done = 0; done < bytes.size();) {
        // WriteFile counts in 32 bits, so 2.5 GiB goes out as 1, 1 and 0.5 GiB. Empty input skips
        // the loop and yields an empty file.
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.Handle(), bytes.data() + done, chunk, &written, nullptr) ||
            written == 0) {
            return Fail(error);
        }
        done += written;
    }
    // The handle was opened without sharing, so the move would fail while it is still open.
    if (!file.Close()) {
        return Fail(error);
    }
    if (!MoveFileExW(file.Path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Fail(error);
    }
    file.Keep();
    return true;
}

} // namespace

bool WriteFileReplacing(const std::string& path, std::span<const unsigned char> bytes,
                        std::string& error) {
    error.clear();
    try {
        return WriteReplacing(path, bytes, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
        return false;
    }
}

} // namespace ratiowise::winsys
