#include "helpers/consts.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "helpers/text_forms.h"
#include "vorpel_helpers/log.h"

namespace helpers::consts {

namespace fs = std::filesystem;

namespace {

struct Runtime {
    fs::path app_path;
    fs::path placeholder_image;
    fs::path camera_image;
    fs::path conf;
    fs::path conf_systems;
    fs::path icon;
    fs::path sound_connected;
    fs::path documentation;
    std::string version_full;
    std::string version;
    std::string update_host;
    std::string window_title;
    ImageSize image_size;
    ImageSize image_size_small;
    std::vector<std::pair<std::string, fs::path>> leds;
    std::vector<std::pair<int, fs::path>> squares;
};

// Empty until init: the values depend on where the program runs, so they are never decided
// by a static initialiser.
std::optional<Runtime> g_runtime;

const Runtime& runtime() {
    if (!g_runtime) {
        throw std::logic_error(
            "The program constants were read before helpers::consts::init was called.");
    }
    return *g_runtime;
}

// A longer first line than this is not a version.
constexpr std::size_t kMaxVersionLine = 4096;

// The full version from the version file: its first line. A missing file gives the empty
// version; a file that is there but cannot be read is logged and gives the empty version too,
// so a damaged installation still starts.
std::string read_version_file(const fs::path& file, const char* what = "version") {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return {};
    auto fail = [&](const std::string& why) {
        const std::string message = std::string("The ") + what + " file " + file.string() +
                                    " cannot be read: " + why + ". The " + what + " is left empty.";
        auto& logger = vorpel_helpers::log::get_logger();
        logger.error(message);
        // This runs before logging is set up; without outputs the record would be lost.
        if (logger.handlers().empty()) std::cerr << message << std::endl;
        return std::string{};
    };
    if (ec) return fail(ec.message());
    if (status.type() != fs::file_type::regular) return fail("it is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("it cannot be opened");
    std::string head(kMaxVersionLine + 1, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.bad()) return fail("a read error occurred");
    head.resize(static_cast<std::size_t>(in.gcount()));
    // A text file's line ends in LF, CR LF or a lone CR.
    const std::size_t end = head.find_first_of("\r\n");
    if (end == std::string::npos && head.size() > kMaxVersionLine) {
        return fail("its first line is too long");
    }
    std::string line = head.substr(0, end);
    if (!text_forms::is_valid_utf8(line)) return fail("it is not UTF-8 text");
    return line;
}

// A host name, optionally with a port; anything else would change what the addresses built
// from it mean, so it is refused.
std::string update_host_of(const std::string& text) {
    constexpr std::string_view allowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:";
    if (text.size() > 253 || text.find_first_not_of(allowed) != std::string::npos) {
        vorpel_helpers::log::get_logger().error("The update host \"" + text.substr(0, 253) +
                                                "\" is not a host name; no update host is used.");
        return {};
    }
    return text;
}

}  // namespace

std::optional<fs::path> executable_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

void init(const std::optional<fs::path>& app_path_override) {
    Runtime r;
    if (app_path_override) {
        r.app_path = *app_path_override;
    } else if (auto folder = executable_folder()) {
        r.app_path = *folder;
        std::cout << "Using executable path" << std::endl;
    } else {
        std::cout << "No path found! Using default." << std::endl;
    }
    const fs::path res = r.app_path / DIR_RESOURCES;
    r.placeholder_image = res / "no_image.png";
    r.camera_image = res / "cam_icon.png";
    r.conf = r.app_path / "ovu.conf";
    r.conf_systems = r.app_path / "systems.conf";
    r.icon = res / "icon.png";
    r.sound_connected = res / "sounds" / "connected.wav";
    r.documentation = r.app_path / "ovu_manual.pdf";

    r.version_full = read_version_file(res / "version");
    r.version = numeric_version(r.version_full);
    r.window_title = "ZeLVO-OV " + r.version_full;
    r.update_host = update_host_of(read_version_file(res / "update_host", "update host"));

    r.image_size = image_size_for_screen(IMAGE_BASE_HEIGHT);
    r.image_size_small = small_image_size(r.image_size);

    r.leds = {{LED_GRAY, res / "led_gray.png"},
              {LED_RED, res / "led_red.png"},
              {LED_GREEN, res / "led_green.png"}};
    r.squares = {{TAB_GREEN, res / "square_green.jpg"},
                 {TAB_YELLOW, res / "square_yellow.jpg"},
                 {TAB_RED, res / "square_red.jpg"}};
    g_runtime = std::move(r);
}

const fs::path& APP_PATH() { return runtime().app_path; }
const fs::path& PLACEHOLDER_IMAGE() { return runtime().placeholder_image; }
const fs::path& CAMERA_IMAGE() { return runtime().camera_image; }
const fs::path& CONF() { return runtime().conf; }
const fs::path& CONF_SYSTEMS() { return runtime().conf_systems; }
const fs::path& ICON() { return runtime().icon; }
const fs::path& SOUND_CONNECTED() { return runtime().sound_connected; }
const fs::path& DOCUMENTATION() { return runtime().documentation; }
const std::string& VERSION_FULL() { return runtime().version_full; }
const std::string& VERSION() { return runtime().version; }
const std::string& DEF_UPDATE_HOST() { return runtime().update_host; }
const std::string& APP_WINDOW_TITLE() { return runtime().window_title; }
const ImageSize& IMAGE_SIZE() { return runtime().image_size; }
const ImageSize& IMAGE_SIZE_SMALL() { return runtime().image_size_small; }
const std::vector<std::pair<std::string, fs::path>>& LEDS() { return runtime().leds; }
const std::vector<std::pair<int, fs::path>>& SQUARES() { return runtime().squares; }

std::string numeric_version(std::string_view full) {
    auto digit = [&](std::size_t i) { return i < full.size() && full[i] >= '0' && full[i] <= '9'; };
    std::size_t pos = 0;
    for (;;) {
        std::size_t next = pos;
        if (next < full.size() && full[next] == '.') ++next;
        if (!digit(next)) break;
        while (digit(next)) ++next;
        pos = next;
    }
    return std::string(full.substr(0, pos));
}

ImageSize image_size_for_screen(int screen_height) {
    // Same arithmetic and order as the photo viewer's sizing: multiply, or divide by the
    // decimal 1.333333 first and multiply second, then cut towards zero.
    const double h = screen_height;
    return {static_cast<int>(h * 0.7), static_cast<int>(h / 1.333333 * 0.7)};
}

ImageSize small_image_size(ImageSize main) { return {main.w / 3, main.h / 3}; }

std::optional<double> unit_factor(std::string_view unit) {
    for (const auto& [symbol, factor] : UNITS_CONVERSIONS) {
        if (symbol == unit) return factor;
    }
    return std::nullopt;
}

std::optional<std::string_view> unit_quantity(std::string_view tag) {
    for (const auto& [name, quantity] : UNITS_CONVERTIBLE) {
        if (name == tag) return quantity;
    }
    return std::nullopt;
}

}  // namespace helpers::consts
