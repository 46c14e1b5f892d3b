/*
 * Shows a TImage as an owner-drawn static control. Made loads the named picture from the
 * resources, trying the compressed form first and a plain bitmap second, and DrawItem paints it
 * when the parent window passes on WM_DRAWITEM. The bitmap is kept at its own size and scaled at
 * each drawing, so a change of dpi needs a repaint but no new loading.
 */
#include "ui/win32/Peer.h"

#include "core/Inflate.h"
#include "ui/Scaling.h"
#include "ui/win32/GdiCache.h"

#include <cstring>
#include <memory>
#include <vector>

namespace tessary {

namespace win32 {

namespace {

// A bitmap stored compressed among the resources, of the type ZBITMAP: the size of the .bmp file (4 bytes, least
// significant first), then the file as one zlib stream. Empty when there is none or it is damaged.
TBitmapHandle LoadCompressedBitmap(const char* name) {
    HRSRC found = ::FindResourceA(Instance, name, "ZBITMAP");
    HGLOBAL loaded = found ? ::LoadResource(Instance, found) : nullptr;
    const auto* data = loaded ? static_cast<const unsigned char*>(::LockResource(loaded)) : nullptr;
    const DWORD length = found ? ::SizeofResource(Instance, found) : 0;
    if (!data || length < 4) {
        return {};
    }
    // The bytes 0, 16, 0, 0 give 4096. The last byte is cast before its shift because a value of
    // 128 or more would reach the sign bit of an int.
    const DWORD size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
    constexpr DWORD HeaderSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // The lower bound lets both headers be read from the buffer; the upper one, 64 MiB, limits
    // what a damaged size can make the vector allocate.
    if (size < HeaderSize || size > 64u << 20) {
        return {};
    }
    std::vector<unsigned char> file(size);
    std::size_t inflated = size;
    // A stream that yields fewer bytes than the stored size is refused, so no part of the buffer
    // is taken for picture data without having been filled.
    if (!InflateBuffer(data + 4, length - 4, file.data(), inflated) || inflated != size) {
        return {};
    }
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.data(), sizeof header);
    // With the offset no greater than size, the subtraction in the pixel check below cannot wrap
    // around.
    if (header.bfType != 0x4D42 || header.bfOffBits < HeaderSize || header.bfOffBits > size) {
        return {};
    }
    void* bits = nullptr;
    TBitmapHandle bitmap(::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0));
    DIBSECTION section{};
    if (!bitmap || ::GetObjectA(bitmap.Get(), sizeof section, &section) != sizeof section) {
        return {};
    }
    // Rows are padded to whole multiples of 4 bytes: a 24-bit picture 10 wide and 4 high has rows
    // of 32 bytes, so 128 bytes must follow the offset.
    const DWORD pixels = static_cast<DWORD>(section.dsBm.bmWidthBytes) * static_cast<DWORD>(section.dsBm.bmHeight);
    if (pixels > size - header.bfOffBits) {
        return {};
    }
    std::memcpy(bits, file.data() + header.bfOffBits, pixels);
    return bitmap;
}

class TImagePeer : public TWin32Peer {
public:
    TImagePeer(TImage& image, const TControl& windowParent) : TWin32Peer(image, windowParent), FImage(image) {}

    // The size drawn depends on the dpi, which may have changed with the placement, so the whole
    // picture is painted again.
    void Place() override {
        TWin32Peer::Place();
        ::InvalidateRect(FWindow.Get(), nullptr, TRUE);
    }
    void DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    TWindowSpec Spec() const override { return {"STATIC", SS_OWNERDRAW, 0, ""}; }
    // Loads the picture and shows it.
    void Made() override;
    bool MadeState(TChange what) const override { return what == TChange::Picture; }

    TImage& FImage;
    TBitmapHandle FBitmap;
};

void TImagePeer::Made() {
    // Closed first, so that an empty name leaves no bitmap and DrawItem paints just the
    // background.
    FBitmap.Close();
    if (!FImage.Picture().empty()) {
        const char* name = FImage.Picture().c_str();
        FBitmap = LoadCompressedBitmap(name);
        if (!FBitmap) {
            FBitmap = TBitmapHandle(
                static_cast<HBITMAP>(::LoadImageA(Instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        }
    }
    ::InvalidateRect(FWindow.Get(), nullptr, TRUE);
}

void TImagePeer::DrawItem(const DRAWITEMSTRUCT& item) {
    const TControl* parent = FImage.Parent();
    ::FillRect(item.hDC, &item.rcItem, Gdi().Brush(parent ? parent->Color() : clBtnFace));
    if (!FBitmap) {
        return;
    }
    BITMAP info{};
    ::GetObjectA(FBitmap.Get(), sizeof(info), &info);
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    TDcHandle memory(::CreateCompatibleDC(item.hDC));
    TSelection picture(memory.Get(), FBitmap.Get());
    // On a denser screen the picture is drawn larger, smoothed. The transparent colour is taken out at the picture's
    // own size first, over the background, so that smoothing does not blend it into the edges.
    HDC source = memory.Get();
    TDcHandle flat;
    TBitmapHandle flatBitmap;
    // Declared after the dc and the bitmap it refers to, so it is destroyed before them. It stays
    // null when the picture has no transparent colour.
    std::unique_ptr<TSelection> flatSelection;
    if (FImage.TransparentColor() != clNone) {
        flat = TDcHandle(::CreateCompatibleDC(item.hDC));
        flatBitmap = TBitmapHandle(::CreateCompatibleBitmap(item.hDC, width, height));
        flatSelection = std::make_unique<TSelection>(flat.Get(), flatBitmap.Get());
        RECT all{0, 0, width, height};
        ::FillRect(flat.Get(), &all, Gdi().Brush(parent ? parent->Color() : clBtnFace));
        ::GdiTransparentBlt(flat.Get(), 0, 0, width, height, memory.Get(), 0, 0, width, height,
                            ToRGB(FImage.TransparentColor()));
        source = flat.Get();
    }
    const int dpi = DpiOf(FImage);
    const int scaledWidth = ScaleValue(width, dpi);
    const int scaledHeight = ScaleValue(height, dpi);
    // At an unchanged size the pixels are copied one to one, with no smoothing.
    if (scaledWidth == width && scaledHeight == height) {
        ::BitBlt(item.hDC, 0, 0, width, height, source, 0, 0, SRCCOPY);
        return;
    }
    // HALFTONE averages the source pixels, and Windows requires the brush origin to be set after
    // choosing it. The dc belongs to the caller, so both settings are put back afterwards.
    int oldMode = ::SetStretchBltMode(item.hDC, HALFTONE);
    POINT oldOrigin{};
    ::SetBrushOrgEx(item.hDC, 0, 0, &oldOrigin);
    ::StretchBlt(item.hDC, 0, 0, scaledWidth, scaledHeight, source, 0, 0, width, height, SRCCOPY);
    ::SetBrushOrgEx(item.hDC, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(item.hDC, oldMode);
}

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TImage& image, const TControl& windowParent) {
    return std::make_unique<win32::TImagePeer>(image, windowParent);
}

} // namespace tessary
