// Keeps a surface's list of text runs true to its pixels as later drawing changes them.
#include "ui/platform/drawing/text_runs.h"

#include <algorithm>
#include <utility>

namespace portable {

namespace {

// Saturates instead of wrapping: 2147483647 + 10 stays at 2147483647, so a far edge cannot
// reappear on the opposite side.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

PixelRect Bounds(const Surface& surface)
{
    return { 0, 0, surface.width, surface.height };
}

PixelRect Moved(const PixelRect& rect, int64_t dx, int64_t dy)
{
    return { Clamp32(rect.left + dx), Clamp32(rect.top + dy), Clamp32(rect.right + dx), Clamp32(rect.bottom + dy) };
}

// Keeps a run just drawn on the surface, forgetting those it covers.
void RememberTextRun(Surface& surface, TextRun run)
{
    const PixelRect bounds = Bounds(surface);
    run.visible = run.visible.Intersection(bounds);
    run.extent = run.extent.Intersection(bounds);
    // Forgetting comes before the push, or the new run would be erased by its own extent. It also
    // happens when the band lies wholly off the surface, because overhanging glyphs may still have
    // covered older text.
    ForgetTextRuns(surface, run.extent);
    if (!run.visible.Empty())
        surface.textRuns.push_back(std::move(run));
}

} // namespace

bool PixelRect::Intersects(const PixelRect& other) const
{
    return !Intersection(other).Empty();
}

// Rectangles that do not overlap give inverted edges: columns 0 to 10 and 20 to 30 yield left 20
// and right 10. Test the result with Empty before using its size.
PixelRect PixelRect::Intersection(const PixelRect& other) const
{
    return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom) };
}

// Right and bottom are exclusive: RectOf(7, 2, 17, 7) ends at 24 and 9.
PixelRect RectOf(int64_t x, int64_t y, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    return { Clamp32(x), Clamp32(y), Clamp32(x + width), Clamp32(y + height) };
}

void ForgetTextRuns(Surface& surface, const PixelRect& touched)
{
    if (touched.Empty())
        return;
    // One touched pixel drops the whole run. The test uses the extent rather than the band, since
    // glyphs can reach beyond the band.
    std::erase_if(surface.textRuns, [&touched](const TextRun& run) { return run.extent.Intersects(touched); });
}

void RememberTextLine(Surface& surface, int32_t x, int32_t y, std::u16string_view text, win::COLORREF backgroundColour,
    win::COLORREF textColour, const PixelRect& band, const PixelRect& extent)
{
    TextRun run;
    run.x = x;
    run.y = y;
    run.text = std::u16string(text);
    run.backgroundColour = backgroundColour;
    run.textColour = textColour;
    run.band = band;
    // Visible starts as the whole band and is then clipped, here and in later copies, while band
    // keeps its full size.
    run.visible = band;
    run.extent = extent;
    RememberTextRun(surface, std::move(run));
}

PixelRect BlitTarget(const Surface& destination, int32_t x, int32_t y, int32_t width, int32_t height,
    const Surface& source, int32_t sourceX, int32_t sourceY)
{
    const PixelRect block = RectOf(x, y, width, height);
    // The source's bounds in destination coordinates. Copying 20 by 20 pixels to (0, 0) from (5,
    // 5) of a 16 by 16 source shifts them to -5 to 11, so at most columns and rows 0 to 10 are
    // written.
    const PixelRect sourceSeen
        = Moved(Bounds(source), static_cast<int64_t>(x) - sourceX, static_cast<int64_t>(y) - sourceY);
    return block.Intersection(Bounds(destination)).Intersection(sourceSeen);
}

void CopyTextRuns(Surface& destination, int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source,
    int32_t sourceX, int32_t sourceY)
{
    const PixelRect target = BlitTarget(destination, x, y, width, height, source, sourceX, sourceY);
    if (target.Empty())
        return;
    const int64_t dx = static_cast<int64_t>(x) - sourceX;
    const int64_t dy = static_cast<int64_t>(y) - sourceY;
    // Read before the destination forgets anything: the source may be the same surface.
    std::vector<TextRun> copied;
    for (const TextRun& run : source.textRuns) {
        TextRun moved = run;
        moved.x = Clamp32(run.x + dx);
        moved.y = Clamp32(run.y + dy);
        moved.band = Moved(run.band, dx, dy);
        // Only the part inside the target was copied, so visible and extent are clipped to it. The
        // text position and band move unclipped, so a half-copied line still draws its glyphs in
        // the right place.
        moved.visible = Moved(run.visible, dx, dy).Intersection(target);
        moved.extent = Moved(run.extent, dx, dy).Intersection(target);
        if (!moved.visible.Empty())
            copied.push_back(std::move(moved));
    }
    // The old runs must go before the copies are added, as the copies lie inside the target and
    // would be erased too.
    ForgetTextRuns(destination, target);
    for (TextRun& run : copied)
        destination.textRuns.push_back(std::move(run));
}

} // namespace portable
