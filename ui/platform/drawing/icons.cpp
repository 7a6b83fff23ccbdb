// Icons: the image an icon was made with, kept premultiplied beside it, drawn at the
// system icon size (32 × 32, as GetSystemMetrics answers) by averaging the pixels each one
// covers and blending with their alpha.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/gdi_objects.h"

namespace win {

struct IconObject {
    portable::IconImage image;
    // The same pixels premultiplied by alpha, four channels (alpha, red, green, blue) apiece.
    std::vector<std::array<double, 4>> premultiplied;
    // The icon made before this one.
    std::unique_ptr<IconObject> earlier;
};

} // namespace win

namespace portable {

namespace {

constexpr int32_t kSystemIconSize = 32;

// Icons live until the program ends, as icons loaded from a module do: the last one made
// holds the one before it, and so on.
std::unique_ptr<win::IconObject>& LastIcon()
{
    static std::unique_ptr<win::IconObject> icon;
    return icon;
}

} // namespace

win::HICON CreateIconObject(IconImage image)
{
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return nullptr;
    auto icon = std::make_unique<win::IconObject>();
    icon->premultiplied.resize(image.pixels.size());
    for (size_t index = 0; index < image.pixels.size(); ++index) {
        const uint32_t pixel = image.pixels[index];
        const uint32_t alpha = pixel >> 24;
        const double coverage = alpha / 255.0;
        icon->premultiplied[index] = { static_cast<double>(alpha), ((pixel >> 16) & 0xFF) * coverage,
            ((pixel >> 8) & 0xFF) * coverage, (pixel & 0xFF) * coverage };
    }
    icon->image = std::move(image);
    icon->earlier = std::move(LastIcon());
    LastIcon() = std::move(icon);
    return LastIcon().get();
}

const IconImage* IconImageOf(win::HICON icon)
{
    if (icon == nullptr)
        return nullptr;
    for (const win::IconObject* made = LastIcon().get(); made != nullptr; made = made->earlier.get()) {
        if (made == icon)
            return &made->image;
    }
    return nullptr;
}

namespace {

// The share of each source pixel in the destination pixels across one dimension: the
// destination pixel d covers the source interval [d × source / destination,
// (d + 1) × source / destination), and each source pixel counts by how much of it lies there.
struct Coverage {
    int32_t first = 0;
    std::vector<double> weights;
};

std::vector<Coverage> CoverageOf(int32_t source, int32_t destination)
{
    std::vector<Coverage> coverage(static_cast<size_t>(destination));
    const double step = static_cast<double>(source) / destination;
    for (int32_t pixel = 0; pixel < destination; ++pixel) {
        const double begin = pixel * step;
        const double end = begin + step;
        Coverage& entry = coverage[static_cast<size_t>(pixel)];
        entry.first = static_cast<int32_t>(begin);
        for (int32_t index = entry.first; index < source && index < end; ++index) {
            const double share = std::min<double>(end, index + 1) - std::max<double>(begin, index);
            entry.weights.push_back(share / step);
        }
    }
    return coverage;
}

} // namespace

void DrawIconOnSurface(Surface& surface, int32_t x, int32_t y, win::HICON icon)
{
    const IconImage* image = IconImageOf(icon);
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + kSystemIconSize, surface.width);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + kSystemIconSize, surface.height);
    if (left >= right || top >= bottom)
        return;
    const std::vector<Coverage> across = CoverageOf(image->width, kSystemIconSize);
    const std::vector<Coverage> down = CoverageOf(image->height, kSystemIconSize);
    for (int64_t row = top; row < bottom; ++row) {
        const Coverage& rows = down[static_cast<size_t>(row - y)];
        for (int64_t column = left; column < right; ++column) {
            const Coverage& columns = across[static_cast<size_t>(column - x)];
            std::array<double, 4> sum {};
            for (size_t j = 0; j < rows.weights.size(); ++j) {
                const size_t sourceRow = static_cast<size_t>(rows.first) + j;
                for (size_t i = 0; i < columns.weights.size(); ++i) {
                    const double weight = rows.weights[j] * columns.weights[i];
                    const std::array<double, 4>& pixel
                        = icon->premultiplied[sourceRow * static_cast<size_t>(image->width)
                            + static_cast<size_t>(columns.first) + i];
                    for (size_t channel = 0; channel < 4; ++channel)
                        sum[channel] += weight * pixel[channel];
                }
            }
            // Premultiplied "over": the icon's colour plus what its transparency lets through.
            uint32_t& target = surface.pixels[static_cast<size_t>(row) * static_cast<size_t>(surface.width)
                + static_cast<size_t>(column)];
            const double through = 1.0 - sum[0] / 255.0;
            uint32_t blended = 0;
            for (int channel = 1; channel < 4; ++channel) {
                const int shift = 8 * (3 - channel);
                const double below = static_cast<double>((target >> shift) & 0xFF);
                const double value = std::clamp(sum[static_cast<size_t>(channel)] + below * through, 0.0, 255.0);
                blended |= static_cast<uint32_t>(value + 0.5) << shift;
            }
            target = blended;
        }
    }
}

} // namespace portable

namespace win {

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return portable::kSystemIconSize;
    default:
        return 0;
    }
}

} // namespace win
