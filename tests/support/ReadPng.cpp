/*
 * Decodes a PNG into packed 8-bit RGB rows, through the Windows Imaging Component on Windows and
 * libpng's simplified API elsewhere. Both versions take the size and the alpha flag from the
 * file's own format first, then convert the pixels to three bytes each. The pixels and ok are set
 * last, so a failed read leaves a message and no pixels, though the size may already be filled in.
 */
#include "support/ReadPng.h"

#ifdef _WIN32
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#else
#include <png.h>
#endif

namespace ratiowise::testing {

#ifdef _WIN32

namespace {

// Owns one COM reference and gives it up at scope end; a copy would release the same reference
// twice.
template <class T> struct Released {
    T* p = nullptr;
    ~Released() {
        if (p != nullptr) {
            p->Release();
        }
    }
};

} // namespace

PngPicture ReadPng(const std::filesystem::path& path) {
    PngPicture picture;
    // Kept because only a successful call, S_FALSE included, must be balanced by CoUninitialize.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        // The inner block releases these interfaces before CoUninitialize runs below.
        Released<IWICImagingFactory> factory;
        Released<IWICBitmapDecoder> decoder;
        Released<IWICBitmapFrameDecode> frame;
        Released<IWICFormatConverter> converter;
        WICPixelFormatGUID format{};
        GUID container{};
        // The chain stops at the first failure, so no call uses a pointer that an earlier one
        // failed to fill. The container check turns away other formats WIC can decode, such as
        // JPEG.
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&factory.p))) ||
            FAILED(factory.p->CreateDecoderFromFilename(path.wstring().c_str(), nullptr,
                                                        GENERIC_READ, WICDecodeMetadataCacheOnLoad,
                                                        &decoder.p)) ||
            FAILED(decoder.p->GetContainerFormat(&container)) ||
            !IsEqualGUID(container, GUID_ContainerFormatPng) ||
            FAILED(decoder.p->GetFrame(0, &frame.p)) ||
            FAILED(frame.p->GetSize(&picture.width, &picture.height)) ||
            FAILED(frame.p->GetPixelFormat(&format)) ||
            FAILED(factory.p->CreateFormatConverter(&converter.p)) ||
            FAILED(converter.p->Initialize(frame.p, GUID_WICPixelFormat24bppBGR,
                                           WICBitmapDitherTypeNone, nullptr, 0,
                                           WICBitmapPaletteTypeCustom))) {
            picture.message = "not a PNG that the Windows Imaging Component reads";
        } else {
            picture.hasAlpha = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) ||
                               IsEqualGUID(format, GUID_WICPixelFormat32bppRGBA) ||
                               IsEqualGUID(format, GUID_WICPixelFormat64bppRGBA);
            // Rows carry no padding: a width of 5 gives 15 bytes, not 16.
            const UINT stride = picture.width * 3;
            std::string bgr(static_cast<std::size_t>(stride) * picture.height, '\0');
            if (FAILED(converter.p->CopyPixels(nullptr, stride, static_cast<UINT>(bgr.size()),
                                               reinterpret_cast<BYTE*>(bgr.data())))) {
                picture.message = "the pixels could not be read";
            } else {
                for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
                    std::swap(bgr[i], bgr[i + 2]);
                }
                picture.rgb = std::move(bgr);
                picture.ok = true;
            }
        }
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return picture;
}

#else

PngPicture ReadPng(const std::filesystem::path& path) {
    PngPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        picture.message = image.message;
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    // Must come before the format is overwritten with RGB, which has no alpha flag.
    picture.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format just set: 5 by 2 pixels take 30 bytes.
    std::string rgb(PNG_IMAGE_SIZE(image), '\0');
    // With no background given, libpng composites transparent pixels onto the buffer's zeros, that
    // is, onto black.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        picture.message = image.message;
        return picture;
    }
    picture.rgb = std::move(rgb);
    picture.ok = true;
    return picture;
}

#endif

} // namespace ratiowise::testing
