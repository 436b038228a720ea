// The built-in values of every kind of configuration-set document and the conf name of every
// module kind.
#include <algorithm>

#include "vorpel_helpers/i_conf_manager.h"

namespace vorpel_helpers::i_conf_manager {

namespace {

#ifdef _WIN32
// Forward slashes match the form that windows_forward_slash gives the same two settings during
// conversion, so equal paths also compare equal as text.
constexpr char NTP_CONF_PATH[] = "C:/Program Files (x86)/NTP/etc/ntp.conf";
constexpr char OPENVPN_PATH[] = "C:/Program Files/OpenVPN/bin/openvpn.exe";
#else
constexpr char NTP_CONF_PATH[] = "/etc/ntp.conf";
constexpr char OPENVPN_PATH[] = "/usr/sbin/openvpn";
#endif

// Fixed private addresses of a site's network.
constexpr char CAN_TX_ADDRESS[] = "192.168.1.20";
constexpr char EFOY_ADDRESS[] = "192.168.1.30";
constexpr char OUTPUT_CLIENT_ADDRESS[] = "192.168.1.40";

// Orders the settings of one table by key, byte by byte, so the lists below may be written in any
// order. It sorts pointers into `entry`, which must stay unchanged until the values are copied to
// the new table.
toml::Table sorted(const toml::Table& entry) {
    std::vector<const toml::Entry*> items;
    for (const auto& item : entry) {
        items.push_back(&item);
    }
    std::sort(items.begin(), items.end(),
              [](const toml::Entry* a, const toml::Entry* b) { return a->key < b->key; });
    toml::Table out;
    for (const toml::Entry* item : items) {
        out.append(item->key, item->value);
    }
    return out;
}

toml::Table build_defaults() {
    const std::vector<std::pair<std::string, toml::Table>> entries = {
        {"shared",
         {{LOG_LEVEL, 30}, {LOG_LEVEL_CON, 40}, {LOG_LEVEL_DUMP, 40}, {LOG_ROTATING, false}}},
        {"global",
         {{GLOBAL_ALLOW_ROLLBACK, false},
          {GLOBAL_AUTO_UPDATE, true},
          {GLOBAL_UPDATE_CHANNEL, "stable"}}},
        {"aggr", {{AGGR_FUZZINESS, 0.0}, {AGGR_TIMEOUT, 0.0}, {AGGR_SAVE, true}}},
        {"cam",
         {{CAM_MAX_DIFF, 0.2},
          {CAM_MAX_TIME, 5},
          {CAM_PIC_TYPE, "overview"},
          {CAM_PORT, 80},
          {CAM_STORY, 0}}},
        {"can",
         {{CAN_FWVER, 1},
          {CAN_INTERVAL, 30},
          {CAN_LISTENERS, "t"},
          {CAN_E_IP, "127.0.0.1"},
          {CAN_E_PORT, 9000},
          {CAN_RX_IP, "0.0.0.0"},
          {CAN_RX_PORT, 8172},
          {CAN_TX_IP, CAN_TX_ADDRESS},
          {CAN_TX_PORT, 1234}}},
        {"comm", {{COMM_PORT, 8173}}},
        {"efoy", {{EFOY_HOST, EFOY_ADDRESS}, {EFOY_PORT, 10001}, {EFOY_SAVE, true}}},
        {"hist",
         {{HIST_BAUD, 9600},
          {HIST_INTERVAL, 30},
          {HIST_LISTENERS, "u"},
          {HIST_SERIAL, "auto"},
          {HIST_IP, "127.0.0.1"},
          {HIST_PORT, 9000},
          {HIST_VPN, DEFAULT_VPN_HOST},
          {HIST_VPN_TIMEOUT, 0}}},
        {"out", {{OUT_HEARTBEAT, 0}, {OUT_PORT, 8170}, {OUT_SAVE, true}}},
        {"ocli",
         {{OCLI_HOST, OUTPUT_CLIENT_ADDRESS},
          {OCLI_IDLE, 10},
          {OCLI_PORT, 8176},
          {OCLI_SAVE, true}}},
        {"papago",
         {{PAPAGO_INTERVAL, 30},
          {PAPAGO_LISTENERS, "t"},
          {PAPAGO_IP, "127.0.0.1"},
          {PAPAGO_PORT, 9000}}},
        {"pic", {{PIC_PORT, 8171}}},
        {"rcv", {{RCV_SAVE, false}}},
        {"stat",
         {{STAT_HOST, DEFAULT_STATUS_HOST},
          {STAT_INTERVAL, 600},
          {STAT_NTP, NTP_CONF_PATH},
          {STAT_OVPN, OPENVPN_PATH},
          {STAT_PROTOCOL, "http"},
          {STAT_SAVE, false},
          {STAT_URL, "/v1/agent/systems/register"}}},
    };
    // Only the inner tables are sorted; the kinds keep the order in which they are listed above.
    toml::Table out;
    for (const auto& [name, entry] : entries) {
        out.append(name, sorted(entry));
    }
    return out;
}

}  // namespace

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid. Its order is fixed, and a kind added here needs a table in build_defaults if it is
// to have built-in values.
const std::vector<std::pair<std::string, std::string>>& module_mapping() {
    static const std::vector<std::pair<std::string, std::string>> mapping = {
        {"aggr", MOD_AGGR},  {"can", MOD_CAN},   {"cam", MOD_CAM}, {"comm", MOD_COMM},
        {"efoy", MOD_EFOY},  {"hist", MOD_HYST}, {"out", MOD_OUT}, {"ocli", MOD_OCLI},
        {"papago", MOD_PAP}, {"pic", MOD_PIC},   {"rcv", MOD_REC}, {"stat", MOD_STAT},
    };
    return mapping;
}

// Compares the exact text, so case matters. Kinds that are no modules have no entry in the
// mapping: "rcv" gives a name, while "global" and "shared" give nothing, and the caller has to
// handle that case.
std::optional<std::string> conf_name_of(std::string_view kind) {
    for (const auto& [k, name] : module_mapping()) {
        if (k == kind) {
            return name;
        }
    }
    return std::nullopt;
}

// Built once at the first call, which C++ makes safe for concurrent callers, and shared by all of
// them afterwards. Code that wants to change a value has to work on its own copy.
const toml::Table& defaults() {
    static const toml::Table table = build_defaults();
    return table;
}

}  // namespace vorpel_helpers::i_conf_manager
