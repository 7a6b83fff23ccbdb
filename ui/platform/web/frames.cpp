// Frames: a window's client area is a software surface that the game draws on through
// window and paint device contexts; what was drawn is copied to the window's canvas in one
// piece when the loop has nothing more to do, so a handler that draws twice shows only its
// last frame, as the browser would show it anyway. Where the page shows a window's pixels at
// other than one device pixel each (page/layout.js), its texts go along, so that the page
// draws them again at the screen's resolution.
#include "ui/platform/web/web_backend.h"

namespace web_backend {

void WebToolkit::PresentFrames()
{
    if (m_pendingFrames.empty())
        return;
    const std::set<uint64_t> pending = std::move(m_pendingFrames);
    m_pendingFrames.clear();
    for (const uint64_t serial : pending) {
        DialogWindow* window = portable::FindWindow(serial);
        if (window != nullptr && window->controls.empty() && window->client.width > 0 && window->client.height > 0)
            Present(*window);
    }
}

// The surface's pixels are 0x00RRGGBB words; the page takes R, G, B, A bytes.
void WebToolkit::Present(DialogWindow& window)
{
    const portable::Surface& client = window.client;
    m_rgba.resize(client.pixels.size());
    const uint32_t* in = client.pixels.data();
    uint32_t* out = m_rgba.data();
    for (size_t index = 0, count = client.pixels.size(); index < count; ++index) {
        const uint32_t pixel = in[index];
        out[index] = 0xFF000000U | ((pixel & 0xFFU) << 16) | (pixel & 0xFF00U) | ((pixel >> 16) & 0xFFU);
    }
    const double serial = static_cast<double>(window.serial);
    if (kolvane_wants_text_runs(serial) != 0) {
        // Each text over the part of its band that still shows it, on the band's colour.
        const portable::PixelRect bounds { 0, 0, client.width, client.height };
        for (const portable::TextRun& run : client.textRuns) {
            const portable::PixelRect area = run.visible.Intersection(run.band).Intersection(bounds);
            if (area.Empty())
                continue;
            kolvane_show_text_run(serial, run.x, run.y, run.text.data(), static_cast<int32_t>(run.text.size()),
                portable::PixelFromColorref(run.backgroundColour), portable::PixelFromColorref(run.textColour),
                area.left, area.top, area.right, area.bottom);
        }
    }
    kolvane_show_frame(serial, reinterpret_cast<const uint8_t*>(m_rgba.data()), client.width, client.height);
}

} // namespace web_backend
