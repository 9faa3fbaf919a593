/*
 * Encodes a raster as a PNG through the Windows Imaging Component, into a byte vector or on to a
 * file. The public functions wrap an in-memory step that starts COM, creates a growable memory
 * stream, has the encoder write to it and copies the result out. Pixels travel in batches of rows,
 * repacked from 32-bit words to three bytes. Steps report through one helper that is true on
 * failure, so chained conditions stop at the first error and keep its text.
 */
#include "winsys/PngEncoder.h"

#include "winsys/Files.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace ratiowise::winsys {

namespace {

// Holds one COM interface and releases it.
template <class T> class Com {
  public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    // For an interface not yet held: what is written through this pointer replaces the old value
    // without releasing it.
    T** Out() { return &p_; }

  private:
    T* p_ = nullptr;
};

// COM for this thread, for as long as the encoder runs. A thread that has COM already (the
// window's, in a single-threaded apartment) keeps it as it is.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        // A successful CoInitializeEx, S_FALSE included, needs one matching CoUninitialize.
        // RPC_E_CHANGED_MODE is a failure that added no reference, so it must not be balanced,
        // though COM is usable.
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return result_; }

  private:
    HRESULT result_;
};

bool Failed(HRESULT hr, const char* step, std::string& error) {
    if (SUCCEEDED(hr)) {
        return false;
    }
    error = std::string("the Windows Imaging Component failed to ") + step + ": " +
            SystemErrorText(static_cast<std::uint32_t>(hr));
    return true;
}

// Rows of 8-bit blue, green and red (WIC's 24bppBGR), which the PNG encoder stores as RGB.
// The raster's word 0xFFRRGGBB holds them in its three low bytes.
void RowToBGR(const Raster& raster, std::int32_t y, unsigned char* bgr) {
    // The row offset is widened before multiplying, so a large raster does not overflow 32 bits. A
    // pixel 0xFF112233 comes out as the bytes 33, 22, 11.
    const std::uint32_t* pixel = raster.Pixels() + static_cast<std::size_t>(y) * raster.Width();
    for (std::int32_t x = 0; x < raster.Width(); ++x) {
        const std::uint32_t p = pixel[x];
        *bgr++ = static_cast<unsigned char>(p);
        *bgr++ = static_cast<unsigned char>(p >> 8);
        *bgr++ = static_cast<unsigned char>(p >> 16);
    }
}

bool Encode(const Raster& raster, IStream* stream, std::string& error) {
    Com<IWICImagingFactory> factory;
    if (Failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())),
               "start", error)) {
        return false;
    }
    Com<IWICBitmapEncoder> encoder;
    if (Failed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()),
               "make a PNG encoder", error) ||
        Failed(encoder->Initialize(stream, WICBitmapEncoderNoCache), "start the PNG encoder",
               error)) {
        return false;
    }
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    if (Failed(encoder->CreateNewFrame(frame.Out(), options.Out()), "make a frame", error) ||
        Failed(frame->Initialize(options.Get()), "start the frame", error) ||
        Failed(
            frame->SetSize(static_cast<UINT>(raster.Width()), static_cast<UINT>(raster.Height())),
            "set the size", error)) {
        return false;
    }
    // SetPixelFormat takes this by pointer and may overwrite it with the nearest format the
    // encoder supports, so success alone does not prove that 24-bit BGR was accepted.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (Failed(frame->SetPixelFormat(&format), "set the pixel format", error)) {
        return false;
    }
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        error = "the PNG encoder does not take 24-bit colour";
        return false;
    }
    // A few rows at a time: the encoder copies what it is given, so the buffer stays small.
    const std::size_t stride = static_cast<std::size_t>(raster.Width()) * 3;
    // About 1 MiB per call: a width of 1000 gives a stride of 3000 and 349 rows. A row longer than
    // 1 MiB divides to 0, which max raises to 1, so the loop still advances. The stride is not
    // zero because the caller rejects empty rasters.
    const std::int32_t rowsPerCall =
        static_cast<std::int32_t>(std::max<std::size_t>(1, (std::size_t{1} << 20) / stride));
    std::vector<unsigned char> rows(stride * static_cast<std::size_t>(rowsPerCall));
    for (std::int32_t y = 0; y < raster.Height(); y += rowsPerCall) {
        // The last batch may be short: 1000 rows in batches of 349 go as 349, 349 and 302.
        const std::int32_t count = std::min(rowsPerCall, raster.Height() - y);
        for (std::int32_t i = 0; i < count; ++i) {
            RowToBGR(raster, y + i, rows.data() + stride * static_cast<std::size_t>(i));
        }
        if (Failed(frame->WritePixels(static_cast<UINT>(count), static_cast<UINT>(stride),
                                      static_cast<UINT>(stride * static_cast<std::size_t>(count)),
                                      rows.data()),
                   "take the pixels", error)) {
            return false;
        }
    }
    // The frame has to be committed before the encoder, and the file is complete only after both.
    return !Failed(frame->Commit(), "finish the frame", error) &&
           !Failed(encoder->Commit(), "finish the file", error);
}

bool EncodeInMemory(const Raster& raster, std::vector<unsigned char>& png, std::string& error) {
    error.clear();
    png.clear();
    if (raster.Width() <= 0 || raster.Height() <= 0) {
        error = "a PNG needs at least one pixel";
        return false;
    }
    // Declared before the stream so that it is destroyed after it: interfaces must be released
    // while COM is still running on this thread.
    const ComScope com;
    if (!com.Usable()) {
        Failed(com.Result(), "start COM", error);
        return false;
    }
    Com<IStream> stream;
    // TRUE makes the stream own its memory block and free it on its last release, so the bytes are
    // copied out below and the block is not freed here.
    if (Failed(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), "make a stream in memory",
               error) ||
        !Encode(raster, stream.Get(), error)) {
        return false;
    }
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    // The length comes from the stream because the memory block can be larger than what was
    // written. NONAME spares a name string that would have to be freed.
    if (Failed(stream->Stat(&stat, STATFLAG_NONAME), "measure the file", error) ||
        Failed(GetHGlobalFromStream(stream.Get(), &memory), "reach the file", error)) {
        return false;
    }
    const auto size = static_cast<std::size_t>(stat.cbSize.QuadPart);
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    png.assign(static_cast<const unsigned char*>(bytes),
               static_cast<const unsigned char*>(bytes) + size);
    GlobalUnlock(memory);
    return true;
}

} // namespace

bool EncodePng(const Raster& raster, std::vector<unsigned char>& png, std::string& error) {
    try {
        return EncodeInMemory(raster, png, error);
    } catch (const std::bad_alloc&) {
        // Drops bytes from an unfinished attempt, so a failure here leaves the vector empty.
        png.clear();
        error = "not enough memory for the PNG file";
        return false;
    }
}

bool SavePng(const std::string& path, const Raster& raster, std::string& error) {
    std::vector<unsigned char> png;
    // A failed encoding stops before the file step, so the file at the path is not touched.
    return EncodePng(raster, png, error) && WriteFileReplacing(path, png, error);
}

} // namespace ratiowise::winsys
