#pragma once
// What the client knows about the service it edits or is connected to. The GUI thread sets
// them when it applies what the alive poll handed over, and commands read them there. The
// version is an atomic and the texts are whole copies under a lock all the same: cheap, and a
// read from any other thread is never torn.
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
