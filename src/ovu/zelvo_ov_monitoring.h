#pragma once
// The vehicle stream thread of live monitoring.
#include <cstdint>
#include <memory>
#include <string>

#include "helpers/tcp_client.h"
#include "ovu/shared_state.h"
#include "vorpel_helpers/log.h"

namespace ovu {

// "monitor_" and the host with its dots as blanks.
std::string monitor_logger_name(const std::string& host);

// The log of the vehicle stream from `host`, set up at its first use: a file of its own under
// the working folder's logs, not passed on to the main log.
vorpel_helpers::log::Logger& monitor_logger(const std::string& host);

// Body of a vehicle stream thread (`id` its identity): reads the output port of `host` without
// a time-out until the stream ends, the canceller wakes it, or another thread becomes current.
// Rows are made on the GUI thread.
void monitoring_client(std::shared_ptr<SharedState> shared,
                       std::shared_ptr<helpers::tcp_client::Canceller> canceller, std::string host,
                       int port, std::uint64_t id);

}  // namespace ovu
