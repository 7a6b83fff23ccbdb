// kolvane-snapshot: draws the game window through the headless backend into a PNG file,
// with the clock stopped at 0 so that a new game always shows the same three balls. With
// --scale N it draws the picture a screen of N device pixels a pixel shows, with
// --text-bands it prints where the texts lie, a line "band LEFT TOP RIGHT BOTTOM" each, and
// with --language LANG it speaks that catalog's language (the original otherwise, whatever
// the environment says).
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "ui/format.h"
#include "ui/kolvane_app.h"
#include "ui/kolvane_dlg.h"
#include "ui/platform/drawing/scaled_paint.h"
#include "ui/platform/headless/headless.h"
#include "ui/platform/unicode/utf.h"

namespace {

constexpr char kUsage[] = "usage: kolvane-snapshot OUT.png [--board FILE] [--select X,Y] [--hover X,Y] [--photos]\n"
                          "                        [--score N] [--level N] [--record NAME:SCORE]\n"
                          "                        [--scale N] [--text-bands] [--language LANG]\n";
constexpr int32_t kLargestScale = 8;

uint32_t StoppedClock()
{
    return 0;
}

struct Options {
    std::string output;
    std::optional<std::vector<int32_t>> board;
    std::optional<CellPos> select;
    std::optional<CellPos> hover;
    bool photos = false;
    int32_t scale = 1;
    bool textBands = false;
    std::optional<int32_t> score;
    std::optional<int32_t> level;
    std::optional<std::pair<std::string, int32_t>> record;
    std::string language;
};

bool ParseNumber(const std::string& text, int32_t* value)
{
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

bool ParseCell(const std::string& text, CellPos* cell)
{
    size_t comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), &cell->x)
        && ParseNumber(text.substr(comma + 1), &cell->y);
}

bool ReadBoard(const std::string& path, std::vector<int32_t>* board)
{
    std::ifstream file(path);
    std::string word;
    while (file >> word) {
        int32_t value = 0;
        if (!ParseNumber(word, &value))
            return false;
        board->push_back(value);
    }
    return board->size() == static_cast<size_t>(kCellCount);
}

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        std::string value = hasValue ? argv[i + 1] : "";
        if (argument == "--photos") {
            options.photos = true;
            continue;
        }
        if (argument == "--text-bands") {
            options.textBands = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0) {
            if (!options.output.empty())
                return std::nullopt;
            options.output = argument;
            continue;
        }
        if (!hasValue)
            return std::nullopt;
        ++i;
        CellPos cell {};
        int32_t number = 0;
        if (argument == "--board") {
            std::vector<int32_t> board;
            if (!ReadBoard(value, &board)) {
                std::fprintf(stderr, "kolvane-snapshot: %s does not hold 100 cell codes\n", value.c_str());
                return std::nullopt;
            }
            options.board = board;
        } else if (argument == "--select" && ParseCell(value, &cell)) {
            options.select = cell;
        } else if (argument == "--hover" && ParseCell(value, &cell)) {
            options.hover = cell;
        } else if (argument == "--score" && ParseNumber(value, &number)) {
            options.score = number;
        } else if (argument == "--scale" && ParseNumber(value, &number) && number >= 1 && number <= kLargestScale) {
            options.scale = number;
        } else if (argument == "--language") {
            options.language = value;
        } else if (argument == "--level" && ParseNumber(value, &number)) {
            options.level = number;
        } else if (argument == "--record" && value.rfind(':') != std::string::npos
            && ParseNumber(value.substr(value.rfind(':') + 1), &number)) {
            options.record = std::make_pair(value.substr(0, value.rfind(':')), number);
        } else {
            return std::nullopt;
        }
    }
    if (options.output.empty())
        return std::nullopt;
    return options;
}

void Apply(const Options& options, CKolvaneDlg& window)
{
    if (options.board) {
        for (int32_t i = 0; i < kCellCount; ++i)
            window.m_game.m_board[i] = (*options.board)[static_cast<size_t>(i)];
    }
    if (options.select) {
        window.m_game.m_selected = 1;
        window.m_game.m_selX = options.select->x;
        window.m_game.m_selY = options.select->y;
    }
    if (options.hover) {
        window.m_hoverX = options.hover->x;
        window.m_hoverY = options.hover->y;
    }
    window.m_photoMode = options.photos ? 1 : 0;
    if (options.score)
        window.m_game.m_score = *options.score;
    if (options.level) {
        window.m_game.m_level = *options.level;
        window.m_shownLevel = *options.level;
    }
    // The snapshot shows the record it is given, never the one stored on this machine.
    std::memset(&window.m_topUser, 0, sizeof(window.m_topUser));
    if (options.record) {
        std::u16string name = portable::FromUtf8(options.record->first);
        CopyBounded(window.m_topUser.userName, kNameUnits, name.c_str());
        window.m_topUser.score = options.record->second;
    }
}

// The frame as a screen with scale device pixels a pixel shows it.
bool WriteScaledPng(const portable::Surface& frame, int32_t scale, const std::string& path)
{
    portable::Surface copy = frame;
    cairo_surface_t* surface
        = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width * scale, frame.height * scale);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* context = cairo_create(surface);
    portable::PaintScaled(context, copy, scale);
    cairo_destroy(context);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

bool WritePng(const portable::Surface& frame, const std::string& path)
{
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, frame.width);
    std::vector<unsigned char> bytes(static_cast<size_t>(stride) * static_cast<size_t>(frame.height));
    for (int32_t y = 0; y < frame.height; ++y)
        std::memcpy(&bytes[static_cast<size_t>(y) * static_cast<size_t>(stride)],
            &frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width)],
            static_cast<size_t>(frame.width) * sizeof(uint32_t));
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_RGB24, frame.width, frame.height, stride);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    if (!headless::UseLanguage(options->language)) {
        std::fprintf(stderr, "kolvane-snapshot: this build has no catalog %s\n", options->language.c_str());
        return 2;
    }
    SetTickSource(StoppedClock);
    SetGeneratorState(1);
    headless::ResetDesktop([](const std::string& message) {
        std::fprintf(stderr, "kolvane-snapshot: %s\n", message.c_str());
        std::exit(1);
    });

    bool written = false;
    CKolvaneDlg window;
    theApp.m_pMainWnd = &window;
    Apply(*options, window);
    headless::RunModal(window, [&](headless::WindowDriver& driver) {
        window.DrawBoard();
        const portable::Surface& frame = driver.Frame();
        written = options->scale == 1 ? WritePng(frame, options->output)
                                      : WriteScaledPng(frame, options->scale, options->output);
        if (options->textBands) {
            for (const portable::TextRun& run : frame.textRuns) {
                const portable::PixelRect area = run.visible.Intersection(run.band);
                std::printf("band %d %d %d %d\n", area.left, area.top, area.right, area.bottom);
            }
        }
    });
    theApp.m_pMainWnd = nullptr;
    if (!written) {
        std::fprintf(stderr, "kolvane-snapshot: cannot write %s\n", options->output.c_str());
        return 1;
    }
    return 0;
}
