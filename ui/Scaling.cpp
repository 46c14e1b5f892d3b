#include "ui/Scaling.h"

#include <cstdint>

namespace tessary {

int ScaleValue(int value, int dpi) {
    if (dpi <= 0 || dpi == DesignDpi) {
        return value;
    }
    const std::int64_t product = static_cast<std::int64_t>(value) * dpi;
    const std::int64_t magnitude = ((product < 0 ? -product : product) + DesignDpi / 2) / DesignDpi;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

TRect ScaleRect(const TRect& rect, int dpi) {
    const int left = ScaleValue(rect.Left, dpi);
    const int top = ScaleValue(rect.Top, dpi);
    return {left, top, ScaleValue(rect.Left + rect.Width, dpi) - left, ScaleValue(rect.Top + rect.Height, dpi) - top};
}

TRect FormRect(const TControl& control) {
    const TControl* parent = control.Parent();
    if (!parent) {
        return {0, 0, control.Width(), control.Height()};
    }
    TRect own = control.Bounds();
    if (auto* sheet = dynamic_cast<const TTabSheet*>(&control)) {
        own = sheet->PageControl().SheetArea();
    }
    const TRect outer = FormRect(*parent);
    return {outer.Left + own.Left, outer.Top + own.Top, own.Width, own.Height};
}

TRect ScaledRect(const TControl& control, const TControl& within, int dpi) {
    const TRect place = ScaleRect(FormRect(control), dpi);
    const TRect origin = ScaleRect(FormRect(within), dpi);
    return {place.Left - origin.Left, place.Top - origin.Top, place.Width, place.Height};
}

} // namespace tessary
