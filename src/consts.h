/*
 * Spells the configuration keys and relative paths as inline constexpr arrays, so each has one
 * object in the whole program and costs nothing at start; only the root folder is computed, by a
 * function. The prefix of a constant tells which group a key belongs to. The text alone does not:
 * "port", "host" and "interval" each recur under several prefixes, so a key means something only
 * together with its document.
 */
#pragma once
// A second, older set of key names of the service's configuration, and default paths of the
// service. The current vocabulary is helpers::consts; several names here repeat there (or in
// the configuration library) with other values, so each set keeps its own namespace.
#include <filesystem>

namespace consts {

// Default paths of the service on the machine it runs on. The root depends on the current
// user's home folder, so it is looked up when asked for.
std::filesystem::path DEF_ZELVO_ROOT();
// Relative, like the path below, so that it can be appended to the root: /home/u/zelvo / "sites"
// gives /home/u/zelvo/sites. With a leading slash, the path operator would drop the root.
inline constexpr char DEF_SITES_DIR[] = "sites";
inline constexpr char DEF_ZELVO_E_CONF[] = "zelvo-e/conf/zelvo.conf";

// Configuration documents and common keys
inline constexpr char MOD_AGGR[] = "aggregation";
inline constexpr char MOD_CAM[] = "camera";
inline constexpr char MOD_CAN[] = "can";
inline constexpr char MOD_COMM[] = "communication";
inline constexpr char MOD_EFOY[] = "efoy";
// Spelled HYST here, while the keys of the same group further down start with HIST_; a search for
// one prefix misses the other.
inline constexpr char MOD_HYST[] = "hysteresis";
inline constexpr char MOD_OUT[] = "output";
inline constexpr char MOD_PAP[] = "papago";
inline constexpr char MOD_PIC[] = "picture";
// The text is "acquisition", which shares nothing with the constant's name, so search a
// configuration for the value and not for "rec".
inline constexpr char MOD_REC[] = "acquisition";
inline constexpr char MOD_STAT[] = "status";
inline constexpr char MOD_OCLI[] = "output_client";
inline constexpr char MOD_NAME[] = "name";
// AGGR_ROOT and CAN_PATH hold the same text in arrays of their own; a change here does not reach
// them.
inline constexpr char ROOT_PATH[] = "root_path";
inline constexpr char SITE_NAME[] = "zelvo_site_name";
inline constexpr char ZELVO_E_VERSION[] = "zelvo_e_version";
inline constexpr char LOG_LEVEL[] = "log_level";
inline constexpr char LOG_LEVEL_CON[] = "log_level_console";
inline constexpr char LOG_ROTATING[] = "rotating_log";
inline constexpr char LOG_DIR[] = "i_log";
inline constexpr char LOG_LEVEL_DUMP[] = "log_level_dump";
// The leading dot is part of the file name and hides the file in ordinary Unix listings.
inline constexpr char VER_FILE[] = ".version";

// Global document
inline constexpr char GLOBAL_SYSTEM_ID[] = "system_id";
inline constexpr char GLOBAL_AUTO_UPDATE[] = "auto_update";
inline constexpr char GLOBAL_UPDATE_HOST[] = "update_host";
// Same text as STAT_UPDATE, but a separate constant: renaming the key in one group leaves the
// other as it is.
inline constexpr char GLOBAL_UPDATE_CHANNEL[] = "update_channel";
inline constexpr char GLOBAL_UPDATE_PROTOCOL[] = "update_protocol";
inline constexpr char GLOBAL_ALLOW_ROLLBACK[] = "allow_rollback";
inline constexpr char GLOBAL_SAVE_TO_EXT[] = "save_to_ext";

// Aggregation
inline constexpr char AGGR_TIMEOUT[] = "matching_timeout";
inline constexpr char AGGR_FUZZINESS[] = "fuzziness";
inline constexpr char AGGR_BOSS[] = "boss_receive";
inline constexpr char AGGR_ROOT[] = "root_path";
inline constexpr char AGGR_START[] = "reclassify_by_ff_start";
inline constexpr char AGGR_END[] = "reclassify_by_ff_end";
inline constexpr char AGGR_MP[] = "mp_mode";
// The switches for saving are worded differently from group to group: "save_to_disk" here and for
// the fuel cell, "save_data" for the output and its client, "save_original" for receive,
// "save_curr_to_disk" for status. One cannot stand in for another.
inline constexpr char AGGR_SAVE[] = "save_to_disk";

// Camera
inline constexpr char CAM_TYPE[] = "init_type";
inline constexpr char CAM_HOST[] = "host";
inline constexpr char CAM_PORT[] = "port";
inline constexpr char CAM_OFFSET[] = "fixed_offset";
inline constexpr char CAM_FOCUS[] = "cam_focus";
inline constexpr char CAM_LANES[] = "lanes";
inline constexpr char CAM_STORY[] = "story";
inline constexpr char CAM_EVENTS[] = "num_events_to_parse";
inline constexpr char CAM_MAX_DIFF[] = "max_time_diff";
inline constexpr char CAM_MAX_TIME[] = "max_wait_time";
// The short forms "uname" and "passw" are the keys themselves, shared with RCV_USER and RCV_PASS;
// written out in full they would name other entries.
inline constexpr char CAM_USER[] = "uname";
inline constexpr char CAM_PASS[] = "passw";
inline constexpr char CAM_PICTURE[] = "picture_type";
// A second name for the same array, not a copy: both read "cam_focus", so within one document a
// value written under either name replaces the other's. The reference keeps the array type, so
// sizeof gives 10 (nine characters and the terminator) and not the size of a pointer.
inline constexpr auto& CAM_LANE_OFFSET = CAM_FOCUS;

// CAN link
inline constexpr char CAN_RX_IP[] = "udp_rx_ip";
inline constexpr char CAN_RX_PORT[] = "udp_rx_port";
inline constexpr char CAN_TX_IP[] = "udp_tx_ip";
inline constexpr char CAN_TX_PORT[] = "udp_tx_port";
inline constexpr char CAN_E_IP[] = "udp_e_ip";
inline constexpr char CAN_E_PORT[] = "udp_e_port";
// Easily confused with CAN_INTERVAL below: this one is "interval", that one is "polling_interval",
// and both belong to the CAN group.
inline constexpr char CAN_SAVE_INTERVAL[] = "interval";
inline constexpr char CAN_PATH[] = "root_path";
inline constexpr char CAN_LISTENERS[] = "relevant_for_listeners";
inline constexpr char CAN_FWVER[] = "ap_fwver";
inline constexpr char CAN_BOARD_IDS[] = "board_ids";
inline constexpr char CAN_UPTIME[] = "ap_uptime";
inline constexpr char CAN_INTERVAL[] = "polling_interval";
inline constexpr char CAN_GV_IP[] = "gv_ip";
inline constexpr char CAN_GV_PORT[] = "gv_port";

// Communication
inline constexpr char COMM_PORT[] = "port";
inline constexpr char COMM_BACKLOG[] = "backlog";
inline constexpr char COMM_BUFFER[] = "recv_buffer_size";

// Fuel cell
inline constexpr char EFOY_HOST[] = "host";
inline constexpr char EFOY_PORT[] = "port";
inline constexpr char EFOY_INTERVAL[] = "polling_interval";
inline constexpr char EFOY_BUFFER[] = "recv_buffer_size";
inline constexpr char EFOY_SAVE[] = "save_to_disk";

// Hysteresis
inline constexpr char HIST_IP[] = "udp_ip";
inline constexpr char HIST_PORT[] = "udp_port";
inline constexpr char HIST_SERIAL[] = "serial_port";
inline constexpr char HIST_BAUD[] = "baud";
inline constexpr char HIST_INTERVAL[] = "interval";
inline constexpr char HIST_LISTENERS[] = "relevant_for_listeners";
inline constexpr char HIST_VPN[] = "vpn_host";
// The text mentions no timeout: it is "no_vpn_host_end", next to the "vpn_host" of the line above.
inline constexpr char HIST_VPN_TIMEOUT[] = "no_vpn_host_end";

// Output
inline constexpr char OUT_PORT[] = "port";
inline constexpr char OUT_BACKLOG[] = "backlog";
inline constexpr char OUT_MAX_THREADS[] = "max_client_threads";
inline constexpr char OUT_FILTER_RULES[] = "filter_rules";
inline constexpr char OUT_HEARTBEAT[] = "heartbeat_interval";
inline constexpr char OUT_SAVE[] = "save_data";

// Output client
inline constexpr char OCLI_PORT[] = "port";
inline constexpr char OCLI_HOST[] = "host";
inline constexpr char OCLI_FILTER_RULES[] = "filter_rules";
inline constexpr char OCLI_SAVE[] = "save_data";
inline constexpr char OCLI_IDLE[] = "max_idle_interval";

// Papago sensor
inline constexpr char PAPAGO_IP[] = "udp_ip";
inline constexpr char PAPAGO_PORT[] = "udp_port";
inline constexpr char PAPAGO_INTERVAL[] = "interval";
// A different entry from PAPAGO_IP, which is "udp_ip"; the group has both addresses.
inline constexpr char PAPAGO_DEVICE_IP[] = "device_ip";
inline constexpr char PAPAGO_START[] = "indexing_start";
inline constexpr char PAPAGO_LISTENERS[] = "relevant_for_listeners";

// Picture server
inline constexpr char PIC_PORT[] = "port";
inline constexpr char PIC_BACKLOG[] = "backlog";
// Without the "_size" that the communication, fuel cell and receive groups have in
// "recv_buffer_size"; using one of their constants here would look up another key.
inline constexpr char PIC_BUFFER[] = "recv_buffer";
inline constexpr char PIC_OLD[] = "old";
inline constexpr char PIC_CAM_TYPES[] = "default_cam_types";
inline constexpr char PIC_CAM_NAMES[] = "default_cam_names";
inline constexpr char PIC_THREADS[] = "max_client_threads";

// Receive
inline constexpr char RCV_TYPE[] = "typ";
// Written "typ", without an e; the camera group's counterpart is "init_type".
inline constexpr char RCV_HOST[] = "host";
inline constexpr char RCV_PORT[] = "port";
inline constexpr char RCV_BUFFER[] = "recv_buffer_size";
inline constexpr char RCV_SAVE[] = "save_original";
inline constexpr char RCV_OFFSET[] = "offset_from_boss";
inline constexpr char RCV_USER[] = "uname";
inline constexpr char RCV_PASS[] = "passw";
inline constexpr char RCV_CYPHER[] = "cypher_name";
inline constexpr char RCV_LANE_OFFSET_START[] = "lane_sep_offset_start";
inline constexpr char RCV_LANE_SEP_ANGLE[] = "lane_sep_angle";
inline constexpr char RCV_LEFT_LANE[] = "left_lane";
// Another name for "offset_from_boss". It is not the key of RCV_LANE_OFFSET_START, which is
// "lane_sep_offset_start" despite the similar name. An alias has to follow the array it refers to.
inline constexpr auto& RCV_LANE_OFFSET = RCV_OFFSET;

// Status
inline constexpr char STAT_INTERVAL[] = "time_interval";
inline constexpr char STAT_HOST[] = "host";
inline constexpr char STAT_UPDATE[] = "update_channel";
inline constexpr char STAT_VERSION[] = "version";
inline constexpr char STAT_URL[] = "url";
inline constexpr char STAT_PROTOCOL[] = "protocol";
inline constexpr char STAT_CONF[] = "ntp_conf_path";
inline constexpr char STAT_OVPN[] = "ovpn_path";
// Also reads "ntp_conf_path"; a change to STAT_CONF changes both names at once.
inline constexpr auto& STAT_NTP = STAT_CONF;
inline constexpr char STAT_SAVE[] = "save_curr_to_disk";
inline constexpr char STAT_VPN[] = "vpn_host";

}  // namespace consts
