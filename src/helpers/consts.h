#pragma once
// The program's shared vocabulary: program folder and resource paths, version and title,
// window names, units, module kinds, logger names and the key names of the service's
// configuration.
//
// Texts are `inline constexpr char[]`, so they compare with std::string and wxString, join
// with std::string and convert to wxString without ceremony. Values that depend on where the
// program runs (program folder, version, paths under the program folder, photo sizes) are
// decided once by `init`, which `main` calls before anything else; read them through the
// functions of the same names afterwards.
#include <array>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// glibc's clock-adjustment header defines MOD_STATUS as a macro, which would break the module
// kind of the same name. The program never adjusts the clock; <ctime> above has already pulled
// that header in, and its include guard keeps the macro from coming back.
#ifdef MOD_STATUS
#undef MOD_STATUS
#endif

namespace helpers::consts {

// ------------------------------------------------------------------ start-up
// Decides the program folder and everything derived from it. Without an override the folder
// is the one holding the executable, and "Using executable path" goes to standard output
// (when the executable cannot be found: the empty path and "No path found! Using default.").
// May be called again (tests point the program folder somewhere else).
void init(const std::optional<std::filesystem::path>& app_path_override = std::nullopt);

// The folder holding the running executable, or nothing when the system does not say.
std::optional<std::filesystem::path> executable_folder();

// ------------------------------------------------------------------ program folder and files
// These functions throw std::logic_error before `init` has run.
const std::filesystem::path& APP_PATH();
inline constexpr char DIR_TEMPLATES[] = "templates";  // relative to the working folder
inline constexpr char DIR_RESOURCES[] = "res";
inline constexpr char DIR_SPRITES[] = "res/sprites";  // relative
const std::filesystem::path& PLACEHOLDER_IMAGE();
const std::filesystem::path& CAMERA_IMAGE();
const std::filesystem::path& CONF();
const std::filesystem::path& CONF_SYSTEMS();
const std::filesystem::path& ICON();
const std::filesystem::path& SOUND_CONNECTED();
const std::filesystem::path& DOCUMENTATION();

// ------------------------------------------------------------------ version and identity
const std::string& VERSION_FULL();
const std::string& VERSION();
inline constexpr char APP_WINDOW_NAME[] = "zelvo_ov";
const std::string& APP_WINDOW_TITLE();

struct Contact {
    std::string_view caption;
    std::string_view address;
};
inline constexpr std::array<Contact, 2> AUTHORS_INFO{{
    {"Created by:", "development@zelvo.example"},
    {"Maintained by:", "support@zelvo.example"},
}};
inline constexpr char CHANGELOG[] = "https://zelvo.example/ovu/changelog";
inline constexpr char DOCUMENTATION_REMOTE[] = "https://zelvo.example/ovu/ovu_manual.pdf";

// The numeric part of a full version: the leading run of digit groups, each optionally
// preceded by one dot ("2.5.1-3-gabc" -> "2.5.1", ".5" -> ".5", "v2.5" -> "").
std::string numeric_version(std::string_view full);

// ------------------------------------------------------------------ photo viewer sizes
struct ImageSize {
    int w = 0;
    int h = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};
// Main photo slot size for a primary screen `screen_height` pixels high.
ImageSize image_size_for_screen(int screen_height);
// Small slot: each side of the main slot divided by 3, cut towards zero.
ImageSize small_image_size(ImageSize main);
// The screen height the sizes are taken from off Windows.
inline constexpr int IMAGE_BASE_HEIGHT = 500;
const ImageSize& IMAGE_SIZE();
const ImageSize& IMAGE_SIZE_SMALL();
inline constexpr char IMAGE_MAIN[] = "photo_main";
inline constexpr char IMAGE_SCRL[] = "photo_";
inline constexpr char IMAGE_LABEL_MAIN[] = "photo_label_main";
inline constexpr char IMAGE_LABEL_SCRL[] = "photo_label_scrl_";

// ------------------------------------------------------------------ units
inline constexpr char UNITS_D[] = "distance";
inline constexpr char UNITS_V[] = "velocity";
inline constexpr char UNITS_T[] = "temperature";
inline constexpr char UNITS_W[] = "weight";

struct UnitChoice {
    std::string_view symbol;
    std::string_view name;
};
inline constexpr std::array<UnitChoice, 3> UNITS_DISTANCE{
    {{"cm", "centimeter"}, {"m", "meter"}, {"km", "kilometer"}}};
inline constexpr std::array<UnitChoice, 2> UNITS_VELOCITY{
    {{"m/s", "meter per second"}, {"km/h", "kilometer per hour"}}};
inline constexpr std::array<UnitChoice, 1> UNITS_TEMPERATURE{{{"C", "Celsius"}}};
inline constexpr std::array<UnitChoice, 3> UNITS_WEIGHT{
    {{"kg", "kilogram"}, {"kN", "kilonewton"}, {"t", "metric ton"}}};

struct UnitQuantity {
    std::string_view quantity;
    std::span<const UnitChoice> choices;
};
// Each quantity with its unit choices, in the order the Units window offers them.
inline constexpr std::array<UnitQuantity, 4> UNITS_ALL{{
    {UNITS_D, UNITS_DISTANCE},
    {UNITS_V, UNITS_VELOCITY},
    {UNITS_T, UNITS_TEMPERATURE},
    {UNITS_W, UNITS_WEIGHT},
}};

// Factor from the base unit (m, m/s, C, kN) to each unit; the weight factors are fixed
// numbers, not derived from standard gravity.
inline constexpr std::array<std::pair<std::string_view, double>, 9> UNITS_CONVERSIONS{{
    {"C", 1.0},
    {"cm", 100.0},
    {"kg", 101.9716213},
    {"kN", 1.0},
    {"km", 0.001},
    {"km/h", 3.6},
    {"m", 1.0},
    {"m/s", 1.0},
    {"t", 0.1019716213},
}};
// Factor of `unit`, nothing for an unknown unit symbol.
std::optional<double> unit_factor(std::string_view unit);

// Vehicle-record tags whose values carry a unit, with their quantity.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> UNITS_CONVERTIBLE{{
    {"wim-v", UNITS_V},
    {"wim-gvw", UNITS_W},
    {"wim-acws", UNITS_W},
    {"wim-ads", UNITS_D},
    {"wim-T", UNITS_T},
    {"wim-prepend", UNITS_D},
    {"wim-append", UNITS_D},
    {"wim-temps", UNITS_T},
    {"wim-vol", UNITS_W},
}};
// Quantity of `tag`, nothing for a tag that is shown as received.
std::optional<std::string_view> unit_quantity(std::string_view tag);

// ------------------------------------------------------------------ module kinds
inline constexpr char MOD_AGGREGATION[] = "aggr";
inline constexpr char MOD_ALARM[] = "lrm";
inline constexpr char MOD_CAN[] = "can";
inline constexpr char MOD_CAMERA[] = "cam";
inline constexpr char MOD_QTU[] = "qtu";
inline constexpr char MOD_CUSTOM[] = "cus";
inline constexpr char MOD_EFOY[] = "efoy";
inline constexpr char MOD_HYSTERESIS[] = "hist";
inline constexpr char MOD_OUTPUT[] = "out";
inline constexpr char MOD_OUTPUT_CLIENT[] = "ocli";
inline constexpr char MOD_PAPAGO[] = "papago";
inline constexpr char MOD_PICTURE[] = "pic";
inline constexpr char MOD_RECEIVE[] = "rcv";
inline constexpr char MOD_STATUS[] = "stat";

// ------------------------------------------------------------------ logging
inline constexpr char LOG_MAIN[] = "ovu";
inline constexpr char LOG_ALIVE[] = "alive";
inline constexpr char LOG_UPDATE[] = "updater";
inline constexpr std::array<std::string_view, 5> LOG_LEVELS{"debug", "info", "warning", "error",
                                                            "critical"};
inline constexpr char LOG_LEVEL[] = "log_level";
inline constexpr char LOG_LEVEL_CON[] = "log_level_console";
inline constexpr char LOG_LEVEL_DUMP[] = "log_level_dump";
inline constexpr char LOG_ROTATING[] = "rotating_log";

// ------------------------------------------------------------------ menu texts
inline constexpr char MENU_MENU[] = "&Menu";
inline constexpr char MENU_OPTIONS[] = "&Options";
inline constexpr char MENU_ADVANCED[] = "&Advanced";
inline constexpr char MENU_HELP[] = "&Help";
inline constexpr char MENU_ITEM_UPDATE[] = "Use testing update channel";
inline constexpr char MENU_ITEM_RESET_CAMERA[] = "Automatically overwrite ovu.conf Cameras section";
inline constexpr char MENU_ITEM_RESET_COUNTRIES[] =
    "Automatically overwrite systems.conf Countries section";
inline constexpr char MENU_DEFAULT_PORTS[] = "Use GVIV default ports";

// ------------------------------------------------------------------ frame elements (form 4)
inline constexpr char X_UPDATE_HOST[] = "update_host";
inline constexpr char DEF_UPDATE_HOST[] = "update.zelvo.example";
inline constexpr char X_SITES_PATH[] = "sites_path";
inline constexpr char DEF_SITES_PATH[] = "D:/zelvo_gviii/sites";
inline constexpr char X_UPDATE_CHANNELS[] = "update_channel";
inline constexpr char X_MODULE[] = "module";
inline constexpr char X_MODULES[] = "modules";
inline constexpr char X_CAM_TYPE[] = "init_type";

// ------------------------------------------------------------------ main window names
inline constexpr char NOTEBOOK_MAIN[] = "notebook_main";
inline constexpr char PANE_MONITOR[] = "monitoring";
inline constexpr char BTN_MONITOR[] = "btn_monitor";
inline constexpr char LIST_CTRL[] = "list_control_vehicles";
inline constexpr char PANE_MONITOR_PHOTO[] = "photo";
inline constexpr char PANE_MONITOR_SCHEMATIC[] = "schematic";
inline constexpr char PANE_CONF_TOP[] = "configurators_top";
inline constexpr char PANE_CONF_TOP_LEFT[] = "configurators_top_left";
inline constexpr char PANE_CONF_TOP_RIGHT[] = "configurators_top_right";
inline constexpr char PANE_CONF_BOTTOM[] = "configurators_bottom";
inline constexpr char CANVAS[] = "graph";
inline constexpr char LIST_CTRL_ZLVSTAT[] = "list_control_zlvstat";
inline constexpr char LED[] = "static_bitmap_led";
// The Global box's fields are named after the frame elements they edit.
inline constexpr auto& MAIN_SITES = X_SITES_PATH;
inline constexpr auto& MAIN_UPDATE = X_UPDATE_HOST;
inline constexpr auto& MAIN_CHANNEL = X_UPDATE_CHANNELS;
inline constexpr char MAIN_LOG_LEVELS[] = "global_log_levels";
inline constexpr char MAIN_NEW_TYPE[] = "main_new_type";
inline constexpr char MAIN_ADD[] = "main_downstream";
inline constexpr char MAIN_REMOVE[] = "main_upstream";
inline constexpr auto& MAIN_LOG_LEVEL = LOG_LEVEL;

// ------------------------------------------------------------------ status_dict keys
inline constexpr char IP[] = "ip";
inline constexpr char PORT_OUT[] = "output";
inline constexpr char PORT_COMM[] = "communication";
inline constexpr char PORT_PIC[] = "pictures";
inline constexpr char PIC_TYPE[] = "pic_type";
inline constexpr char STORY[] = "story";

// ------------------------------------------------------------------ LED and tab marks
inline constexpr int LED_SIZE = 19;
inline constexpr char LED_GRAY[] = "gray";
inline constexpr char LED_RED[] = "red";
inline constexpr char LED_GREEN[] = "green";
// LED state -> image file, in the order gray, red, green. The status bar loads the images.
const std::vector<std::pair<std::string, std::filesystem::path>>& LEDS();
inline constexpr int TAB_GREEN = 0;
inline constexpr int TAB_YELLOW = 1;
inline constexpr int TAB_RED = 2;
// Tab mark index -> image file; the n-th entry is image n of a notebook's image list.
const std::vector<std::pair<int, std::filesystem::path>>& SQUARES();

// ------------------------------------------------------------------ own settings
inline constexpr char CONF_WARNING_CAMERA[] = "enable_camera_warning";
inline constexpr char CONF_WARNING_COUNTRIES[] = "enable_country_warning";
// Camera type -> comma-separated camera type rules, the default Cameras section.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> DEFAULT_CAMERA_CONF{{
    {"arh", "hide_conn,hide_cred,dis_storyb,dis_storya,dis_interval,hide_open"},
    {"axis", "hide_open,def_type_1"},
    {"ffgroup", "hide_open,dis_lanes,dis_storyb,dis_storya,dis_interval"},
    {"mobotix", "hide_cred,def_type_1,def_port_80"},
    {"default", "hide_open,hide_lanes"},
    {"tecdetect", "hide_open"},
}};

// ------------------------------------------------------------------ sizes and counts
inline constexpr int BUFFER_SIZE = 2048;
inline constexpr int BACKLOG = 5;
inline constexpr int EVENTS_NUM = 10;
inline constexpr int TIME_DIFF = 3000;

// ================================================================== service configuration keys
// Module element frame and lanes
inline constexpr char X0_NAME[] = "name";
inline constexpr char ATTR_TYPE[] = "type";
inline constexpr char ATTR_LABEL[] = "label";
inline constexpr char X0_DOWNSTREAM_MODULES[] = "downstream_modules";
inline constexpr char X1_DOWNSTREAM_MODULE[] = "downstream_module";
inline constexpr char ATTR_GLANCE[] = "second_glance";
inline constexpr char X0_LANES[] = "lanes";
inline constexpr char X1_LANE[] = "lane";
inline constexpr char ATTR_NUM[] = "num";
inline constexpr char ATTR_MP[] = "mp";
inline constexpr char ATTR_LANE[] = "lane";
inline constexpr char LANE_MODULES[] = "lane_modules";

// Settings shared by several module kinds
inline constexpr char X0_HOST[] = "host";
inline constexpr char X0_PORT[] = "port";
inline constexpr char X0_UDP_IP[] = "udp_ip";
inline constexpr char X0_UDP_PORT[] = "udp_port";
inline constexpr char X0_INTERVAL[] = "interval";
inline constexpr char X0_PROTOCOL[] = "protocol";
inline constexpr char X0_URL[] = "url";
inline constexpr char X0_RELEVANT_FOR_LISTENERS[] = "relevant_for_listeners";
inline constexpr char X0_SERVE_PHOTOS[] = "serve_photos";
inline constexpr char X0_VPN_HOST[] = "vpn_host";
inline constexpr char X0_SERIAL_PORT[] = "serial_port";
inline constexpr char X0_BAUD[] = "baud";
inline constexpr char X0_USERNAME[] = "uname";
inline constexpr char X0_PASSWORD[] = "passw";
inline constexpr char X0_PIC_TYPE[] = "picture_type";

// Aggregation
inline constexpr char X0_MATCHING_TIMEOUT[] = "matching_timeout";
inline constexpr char X0_FUZZINESS[] = "fuzziness";
inline constexpr char X0_BOSS_RECEIVE[] = "boss_receive";

// Alarm and its lane tabs
inline constexpr char X0_POLL_RATE[] = "poll_rate";
inline constexpr char X0_ALARM_TIMEOUT[] = "alarm_timeout";
inline constexpr char X0_MIN_U[] = "min_u";
inline constexpr char X0_U_TRESH[] = "u_tresh";
inline constexpr char X0_MIN_SPACE_D[] = "min_dd";
inline constexpr char X0_INTERVAL_START[] = "interval_start";
inline constexpr char X0_INTERVAL_END[] = "interval_end";
inline constexpr char X0_RESET_ENGINE[] = "reset_engine_on_traffic_timeout";
inline constexpr char X0_TIMEOUTS[] = "timeouts";
inline constexpr char X1_TIMEOUT[] = "timeout";
inline constexpr char X1_IMPL_INTERVAL_TIMEOUT[] = "impl_interval_timeout";

// Camera and its lane tabs
inline constexpr char X0_STORY[] = "story";
inline constexpr char X0_STORY_BEFORE[] = "story_before";
inline constexpr char X0_STORY_AFTER[] = "story_after";
inline constexpr char X0_SAMPLING_INTERVAL[] = "sampling_interval";
inline constexpr char X0_CAM_APP[] = "app";
inline constexpr char X0_CAM_FOCUS_V4[] = "cam_focus";
inline constexpr char X1_CLASS[] = "class";
inline constexpr char CAM_LANE_GRAPHIC[] = "cam_lane_graphic";
inline constexpr char NAME_CAM_TYPE[] = "cam_type";
inline constexpr char NAME_CAM_CONN[] = "cam_conn";
inline constexpr char NAME_CAM_CRED[] = "cam_cred";
inline constexpr char NAME_CAM_PIC[] = "cam_pic";
inline constexpr char NAME_CAM_OPEN[] = "cam_open";

// QTU, custom, fuel cell
inline constexpr char X0_VPN_PORT[] = "vpn_port";
inline constexpr char X0_DATA[] = "data";
inline constexpr char X0_SAVE_TO_DISK[] = "save_to_disk";

// Output (server and client)
inline constexpr char X0_OUTPUT_TYPE[] = "type";
inline constexpr char X0_HEARTBEAT[] = "heartbeat_interval";
inline constexpr char X0_FILTER_RULES[] = "filter_rules";
inline constexpr char X1_ELEMENT[] = "element";
inline constexpr char FILTER_ENTRY[] = "entry_tag";
inline constexpr char FILTER_SIBLING_RELATION[] = "sibling_status";
inline constexpr char FILTER_SIBLING_OF[] = "sibling_of";

// Papago sensor
inline constexpr char X0_INDEXING_START[] = "indexing_start";
inline constexpr char X0_DEVICE_IP[] = "device_ip";

// Picture server
inline constexpr char X0_DEF_CAM_NAMES[] = "default_cam_names";
inline constexpr char X1_CAM_NAME[] = "cam_name";
inline constexpr char X0_DEF_CAM_TYPES[] = "default_cam_types";
inline constexpr char X1_CAM_TYPE[] = "cam_type";
inline constexpr char X0_DEF_CAM_TYPE[] = "default_cam_type";
inline constexpr char X0_OLD[] = "old";
inline constexpr char ADD_CAMERA_TYPE[] = "add_cam_type";
inline constexpr char REMOVE_CAMERA_TYPE[] = "rem_cam_type";
inline constexpr char ADD_CAMERA[] = "add_camera";
inline constexpr char REMOVE_CAMERA[] = "remove_camera";
inline constexpr char CAMS[] = "cams";

// Receive and its lane tabs
inline constexpr char X0_TYP[] = "typ";
inline constexpr char X0_SAVE_ORIGINAL[] = "save_original";
inline constexpr char X0_VEHICLE_END[] = "vehicle_end";
inline constexpr char X0_OFFSET_FROM_BOSS_V4[] = "offset_from_boss";
inline constexpr char X0_OFFSET[] = "offset";
inline constexpr char X0_TEC4_TYPE[] = "request_type";
inline constexpr char X0_TEC4_CAM_TYPE[] = "camera";
inline constexpr char X0_TEC4_CAM_ID[] = "camera_id";
inline constexpr char X0_TEC4_ZONE_ID[] = "zone_id";
inline constexpr char NAME_REC_CONN[] = "rec_connection";
inline constexpr char NAME_REC_CRED[] = "rec_credentials";
inline constexpr char NAME_REC_SET[] = "rec_settings";
inline constexpr char NAME_REC_TEC4[] = "rec_tecdetect4";
// The Tecdetect4 device's address on the roadside network; a receive page selecting that
// source type points its host there.
inline constexpr char TEC4_DEVICE_IP[] = "192.168.1.50";

// Status
inline constexpr char X0_NTP_CONF_PATH[] = "ntp_conf_path";
inline constexpr char X0_OVPN_PATH[] = "ovpn_path";
inline constexpr char X0_SAVE_CURR_TO_DISK[] = "save_curr_to_disk";
inline constexpr char X0_TIME_INTERVAL_V4[] = "time_interval";

// CAN link
inline constexpr char X0_UDP_RX_IP[] = "udp_rx_ip";
inline constexpr char X0_UDP_RX_PORT[] = "udp_rx_port";
inline constexpr char X0_UDP_TX_IP[] = "udp_tx_ip";
inline constexpr char X0_UDP_TX_PORT[] = "udp_tx_port";
inline constexpr char X0_UDP_E_IP[] = "udp_e_ip";
inline constexpr char X0_UDP_E_PORT[] = "udp_e_port";
inline constexpr char X0_AP_FWVER[] = "ap_fwver";
inline constexpr char X0_BOARD_IDS[] = "board_ids";
inline constexpr char X1_BOARD_ID[] = "board_id";

inline constexpr char DEFAULT_TOOLTIP[] = "Leave default unless you have a good reason not to.";

}  // namespace helpers::consts
