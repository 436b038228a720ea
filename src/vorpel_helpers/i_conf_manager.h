#pragma once
// The service's form-5 configuration set: documents with their GLOBAL and DEFAULT tables,
// module tables merged over DEFAULT, redundant keys, TOML text, the built-in defaults and the
// table from module kind to conf name.
//
// Ordered mappings of plain values (the `data` of _dict_to_toml, the entries of `defaults`) are
// held as toml::Table as well: an ordered key -> value list is exactly what they are.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorpel_helpers/aliases.h"
#include "vorpel_helpers/toml/document.h"

namespace vorpel_helpers::i_conf_manager {

using aliases::PathLike;
using aliases::TOMLDocument;
using aliases::TOMLInlineTable;
using aliases::TOMLTable;

// ------------------------------------------------------------------ documents and tables
inline constexpr char CONF_GLOBAL[] = "global";
inline constexpr char CONF_DOWNSTREAM[] = "downstream";
inline constexpr char CONF_DIR[] = "i_conf";
inline constexpr char SEC_DEFAULT[] = "DEFAULT";
inline constexpr char SEC_GLOBAL[] = "GLOBAL";
inline constexpr char GLOBAL_SITE_ID[] = "site_name";
inline constexpr char GLOBAL_DEVICE_ID[] = "device_id";

// ------------------------------------------------------------------ conf names per module kind
inline constexpr char MOD_AGGR[] = "aggregation";
inline constexpr char MOD_CAN[] = "can";
inline constexpr char MOD_CAM[] = "camera";
inline constexpr char MOD_COMM[] = "communication";
inline constexpr char MOD_EFOY[] = "efoy";
inline constexpr char MOD_HYST[] = "hysteresis";
inline constexpr char MOD_OUT[] = "output";
inline constexpr char MOD_OCLI[] = "output_client";
inline constexpr char MOD_PAP[] = "papago";
inline constexpr char MOD_PIC[] = "picture";
inline constexpr char MOD_REC[] = "acquisition";
inline constexpr char MOD_STAT[] = "status";

// ------------------------------------------------------------------ key names
// shared logging keys of every module document
inline constexpr char LOG_LEVEL[] = "log_level";
inline constexpr char LOG_LEVEL_CON[] = "log_level_console";
inline constexpr char LOG_LEVEL_DUMP[] = "log_level_dump";
inline constexpr char LOG_ROTATING[] = "rotating_log";
// global
inline constexpr char GLOBAL_ALLOW_ROLLBACK[] = "allow_rollback";
inline constexpr char GLOBAL_AUTO_UPDATE[] = "auto_update";
inline constexpr char GLOBAL_UPDATE_CHANNEL[] = "update_channel";
inline constexpr char GLOBAL_UPDATE_HOST[] = "update_host";
inline constexpr char GLOBAL_UPDATE_PROTOCOL[] = "update_protocol";
// aggregation
inline constexpr char AGGR_FUZZINESS[] = "fuzziness";
inline constexpr char AGGR_TIMEOUT[] = "matching_timeout";
inline constexpr char AGGR_SAVE[] = "save_to_disk";
// camera
inline constexpr char CAM_MAX_DIFF[] = "max_time_diff";
inline constexpr char CAM_MAX_TIME[] = "max_wait_time";
inline constexpr char CAM_PIC_TYPE[] = "picture_type";
inline constexpr char CAM_PORT[] = "port";
inline constexpr char CAM_STORY[] = "story";
inline constexpr char CAM_OFFSET[] = "offset";
inline constexpr char CAM_USER[] = "uname";
inline constexpr char CAM_PASS[] = "passw";
// can
inline constexpr char CAN_FWVER[] = "ap_fwver";
inline constexpr char CAN_INTERVAL[] = "interval";
inline constexpr char CAN_LISTENERS[] = "relevant_for_listeners";
inline constexpr char CAN_E_IP[] = "udp_e_ip";
inline constexpr char CAN_E_PORT[] = "udp_e_port";
inline constexpr char CAN_RX_IP[] = "udp_rx_ip";
inline constexpr char CAN_RX_PORT[] = "udp_rx_port";
inline constexpr char CAN_TX_IP[] = "udp_tx_ip";
inline constexpr char CAN_TX_PORT[] = "udp_tx_port";
// communication
inline constexpr char COMM_PORT[] = "port";
// efoy
inline constexpr char EFOY_HOST[] = "host";
inline constexpr char EFOY_PORT[] = "port";
inline constexpr char EFOY_SAVE[] = "save_to_disk";
// hysteresis
inline constexpr char HIST_BAUD[] = "baud";
inline constexpr char HIST_INTERVAL[] = "interval";
inline constexpr char HIST_LISTENERS[] = "relevant_for_listeners";
inline constexpr char HIST_SERIAL[] = "serial_port";
inline constexpr char HIST_IP[] = "udp_ip";
inline constexpr char HIST_PORT[] = "udp_port";
inline constexpr char HIST_VPN[] = "vpn_host";
inline constexpr char HIST_VPN_TIMEOUT[] = "vpn_ping_num";
// output
inline constexpr char OUT_HEARTBEAT[] = "heartbeat_interval";
inline constexpr char OUT_PORT[] = "port";
inline constexpr char OUT_SAVE[] = "save_data";
inline constexpr char OUT_MAX_THREADS[] = "max_clients";
// output client
inline constexpr char OCLI_HOST[] = "host";
inline constexpr char OCLI_IDLE[] = "max_idle_interval";
inline constexpr char OCLI_PORT[] = "port";
inline constexpr char OCLI_SAVE[] = "save_data";
// papago
inline constexpr char PAPAGO_INTERVAL[] = "interval";
inline constexpr char PAPAGO_LISTENERS[] = "relevant_for_listeners";
inline constexpr char PAPAGO_IP[] = "udp_ip";
inline constexpr char PAPAGO_PORT[] = "udp_port";
// picture
inline constexpr char PIC_PORT[] = "port";
// acquisition (receive)
inline constexpr char RCV_SAVE[] = "save_original";
inline constexpr char RCV_TYPE[] = "type";
inline constexpr char RCV_HOST[] = "host";
inline constexpr char RCV_PORT[] = "port";
inline constexpr char RCV_BUFFER[] = "buffer";
inline constexpr char RCV_OFFSET[] = "offset";
// status
inline constexpr char STAT_HOST[] = "host";
inline constexpr char STAT_INTERVAL[] = "interval";
inline constexpr char STAT_NTP[] = "ntp_conf_path";
inline constexpr char STAT_OVPN[] = "ovpn_path";
inline constexpr char STAT_PROTOCOL[] = "protocol";
inline constexpr char STAT_SAVE[] = "save_curr_to_disk";
inline constexpr char STAT_URL[] = "url";
// of no document in particular
inline constexpr char MOD_TYPE[] = "type";
inline constexpr char FFGROUP_VEH_END[] = "vehicle_end";

// Private addresses of a site's network that a new status module reports to and a new
// hysteresis module reaches the VPN at; the module pages start with the same values.
inline constexpr char DEFAULT_STATUS_HOST[] = "10.8.0.1";
inline constexpr char DEFAULT_VPN_HOST[] = "10.8.0.1";

// ------------------------------------------------------------------ built-in tables

// Module kind -> conf name, 12 entries in a fixed order ("lrm", "qtu", "cus" have none).
const std::vector<std::pair<std::string, std::string>>& module_mapping();

// The conf name of a module kind, or nothing when the kind has no entry.
std::optional<std::string> conf_name_of(std::string_view kind);

// Entry name -> table of built-in values, 14 entries in a fixed order: shared, global, aggr,
// cam, can, comm, efoy, hist, out, ocli, papago, pic, rcv, stat. The keys of every entry are
// in ascending byte order. Callers copy entries; the tables never change.
const toml::Table& defaults();

// ------------------------------------------------------------------ document operations

// A new document: GLOBAL (site_name = site, device_id = get_id(device_hash)), then DEFAULT
// filled from `default_values` with _dict_to_toml. Absent and empty values behave the same.
TOMLDocument init_toml(std::string_view site, const toml::Table& default_values = {},
                       std::string_view device_hash = {});

// Appends the pairs of `data` to `doc` in order. A nested table (standard or inline) becomes a
// standard table filled by the same rule; every other value is appended as it is. A key that
// `doc` already holds throws toml::DuplicateKeyError; the keys appended before it stay.
void _dict_to_toml(toml::Table& doc, const toml::Table& data);

// `device` when it is not empty, else the machine identifier: the node field of a time-based
// UUID made on this computer, as 12 lower-case hexadecimal digits.
std::string get_id(std::string_view device = {});

// Names of the top-level entries other than DEFAULT and GLOBAL, in document order.
std::vector<std::string> get_sections(const TOMLDocument& conf);

// The module table `module_name` with every key it lacks filled in from DEFAULT: DEFAULT's keys
// in their order (taking the module's value where it sets one), then the module's own keys in
// its order. Shallow: a nested value of the module replaces DEFAULT's whole. Without DEFAULT it
// logs a warning and returns the module table. A name the document lacks throws
// toml::KeyNotFoundError.
TOMLTable _get_module(const TOMLDocument& conf, std::string_view module_name);

// The TOML text of `conf` as UTF-8 bytes, in the document's order (sorted keys when `sort`).
std::string serialize_conf(const TOMLDocument& conf, bool sort = false);

// The document of a TOML text. Absent or empty text gives an empty document; bytes that are
// not valid UTF-8 are read as Latin-1. A text that is not TOML throws toml::ParseError.
TOMLDocument deserialize_conf(std::optional<std::string_view> conf = std::nullopt);

// Removes from every module table the keys whose values equal DEFAULT's (toml::Value
// equality), logging each at INFO; DEFAULT and GLOBAL stay as they are. A top-level entry that
// is not a table is logged at ERROR and skipped; without DEFAULT nothing changes (one WARNING).
void remove_redundant_keys(TOMLDocument& conf);

// Text of a value for a log line: texts without quotes, other values in TOML notation; the
// value of a password key ("passw", any key holding "pass") is masked, also inside tables and
// lists.
std::string log_value_text(std::string_view key, const toml::Value& value);

// A copy of `value` in which the values of password keys are "***" at any depth, for text that
// may reach a log or a message box.
toml::Value masked(const toml::Value& value);

// ------------------------------------------------------------------ configuration-set files

// A configuration set: conf name -> document, in order.
using ConfSet = std::vector<std::pair<std::string, TOMLDocument>>;

// One configuration-set file: DEFAULT and GLOBAL as they are, every module table merged over
// DEFAULT (_get_module). Throws exceptions::ConfError for a missing file, an unexpected
// character, a key or table defined twice, or a top-level entry that is not a table; other
// faults pass unchanged.
TOMLDocument read_conf(const PathLike& path);

// The *.toml files directly in the folder `path`, in name order, stem -> read_conf. "downstream"
// is taken when `downstream`, "global" when `general`, every other stem when `modules`. A
// folder that does not exist gives an empty set; one whose state cannot be told (no access, a
// loop of links) throws std::filesystem::filesystem_error.
ConfSet read_confs(const PathLike& path, bool modules = true, bool downstream = false,
                   bool general = false);

// Removes the redundant keys of `conf` (they stay removed even when the write fails) and
// writes it to `path` in the library's own layout: one block per table, `key = value` lines,
// one level of mappings unfolded as dotted keys. The folder is made when missing; the file is
// replaced through a temporary file. Throws exceptions::ConfError when the text does not
// parse back. `sort` is accepted for callers and leaves the layout in the document's order.
void write_conf(TOMLDocument& conf, const PathLike& path, bool sort = false);

// One line of write_conf: option + " = " + the value's form + "\n".
std::string generate_line(std::string_view option, const toml::Value& value);

// write_conf for every document, into `path` / <conf name>.toml, in order; stops at the first
// error. Other files in the folder stay.
void write_confs(ConfSet& confs, const PathLike& path = "confs", bool sort = false);

// ------------------------------------------------------------------ form-4 conversion

// Converts the form-4 XML configuration at `path` into a configuration set written to
// `out_dir`, logging every decision to the logger "convert". An unreadable file throws
// xml::IOError, a malformed one std::runtime_error; values that cannot be read end the
// conversion with std::runtime_error before anything is written. An empty `device_hash` means
// this computer.
void convert_conf(std::string_view site, const PathLike& path = "conf/conf.xml",
                  const PathLike& out_dir = "confs", std::string_view device_hash = {});

}  // namespace vorpel_helpers::i_conf_manager
