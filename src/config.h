#pragma once
// What the client knows about the service it edits or is connected to. The alive poll writes
// these from its worker thread while the GUI thread reads them, so the version is an atomic and
// the texts are read and written as whole copies under a lock. The facts are not updated
// together: a reader may see a new site name beside an older device id.
#include <atomic>
#include <optional>
#include <string>

namespace config {

// The configuration form the client works in: 4 (one XML document) or 5 (configuration set).
inline std::atomic<int> zelvo_i_version{4};

std::string site_name();  // "generic" until the service names its site
void set_site_name(std::string name);

std::string device_id();  // "undefined" until the service answers
void set_device_id(std::string id);

std::optional<std::string> site_ip();  // absent until the alive poll has an answer
void set_site_ip(std::optional<std::string> ip);

// Back to the values every start begins with.
void reset();

}  // namespace config
