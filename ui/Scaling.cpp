/*
 * Turns positions of the 96-dpi layout into pixels at another dpi. FormRect adds up offsets
 * through the parents, ScaleRect rounds the edges in form coordinates, and ScaledRect then
 * subtracts the ancestor's scaled origin. LabelRoom uses those results to measure the free space
 * beside a label. Nothing is cached, so the results follow the controls' present bounds.
 */
#include "ui/Scaling.h"

#include <algorithm>

namespace tessary {

int ScaleValue(int value, int dpi) {
    if (dpi <= 0 || dpi == DesignDpi) {
        return value;
    }
    // Halves round away from zero. A double holds the product exactly, and on 32-bit Windows it needs no 64-bit
    // division routine.
    const double scaled = static_cast<double>(value) * dpi / DesignDpi;
    // The cast cuts toward zero, hence the half added on the value's own side: 2 at 120 dpi is 2.5
    // and gives 3, and -2 gives -3.
    return static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

TRect ScaleRect(const TRect& rect, int dpi) {
    const int left = ScaleValue(rect.Left, dpi);
    const int top = ScaleValue(rect.Top, dpi);
    // At 144 dpi, neighbours 1 wide at 0 and 1 become 2 and 1 wide: the shared edge lands on 2 for
    // both.
    return {left, top, ScaleValue(rect.Left + rect.Width, dpi) - left, ScaleValue(rect.Top + rect.Height, dpi) - top};
}

TRect FormRect(const TControl& control) {
    const TControl* parent = control.Parent();
    if (!parent) {
        return {0, 0, control.Width(), control.Height()};
    }
    TRect own = control.Bounds();
    if (control.Kind() == TControlKind::TabSheet) {
        own = static_cast<const TTabSheet&>(control).PageControl().SheetArea();
    }
    const TRect outer = FormRect(*parent);
    return {outer.Left + own.Left, outer.Top + own.Top, own.Width, own.Height};
}

TRect ScaledRect(const TControl& control, const TControl& within, int dpi) {
    const TRect place = ScaleRect(FormRect(control), dpi);
    const TRect origin = ScaleRect(FormRect(within), dpi);
    return {place.Left - origin.Left, place.Top - origin.Top, place.Width, place.Height};
}

int LabelRoom(const TControl& label, int dpi) {
    const TControl* parent = label.Parent();
    if (!parent) {
        return ScaleValue(label.Width(), dpi);
    }
    const TRect own = ScaledRect(label, *parent, dpi);
    // In a parent 200 wide, a label at 10 may reach 190, which leaves it room for 180.
    int right = ScaledRect(*parent, *parent, dpi).Width - std::max(0, own.Left);
    for (const TControl* sibling : parent->Controls()) {
        if (sibling == &label || !sibling->Visible() || sibling->Kind() == TControlKind::TabSheet) {
            continue;
        }
        const TRect other = ScaledRect(*sibling, *parent, dpi);
        const bool sameRows = other.Top < own.Top + own.Height && own.Top < other.Top + other.Height;
        if (sameRows && other.Left > own.Left) {
            right = std::min(right, other.Left);
        }
    }
    return std::max(own.Width, right - own.Left);
}

} // namespace tessary
