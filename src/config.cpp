/*
 * Holds the site name, device id and site address in one object behind one mutex, and every getter
 * and setter reaches them through read or write, which take a pointer to the member.
 */
#include "config.h"

#include <mutex>

namespace config {

namespace {

struct Texts {
    std::mutex mutex;
    std::string site_name = "generic";
    std::string device_id = "undefined";
    std::optional<std::string> site_ip;
};

Texts& texts() {
    // Built on first use, so a call during static initialisation works too.
    static Texts t;
    return t;
}

template <typename T>
T read(T Texts::*field) {
    Texts& t = texts();
    const std::lock_guard lock(t.mutex);
    // The copy is made before the lock is released.
    return t.*field;
}

template <typename T>
void write(T Texts::*field, T value) {
    Texts& t = texts();
    const std::lock_guard lock(t.mutex);
    t.*field = std::move(value);
}

}  // namespace

std::string site_name() { return read(&Texts::site_name); }
void set_site_name(std::string name) { write(&Texts::site_name, std::move(name)); }
std::string device_id() { return read(&Texts::device_id); }
void set_device_id(std::string id) { write(&Texts::device_id, std::move(id)); }
std::optional<std::string> site_ip() { return read(&Texts::site_ip); }
void set_site_ip(std::optional<std::string> ip) { write(&Texts::site_ip, std::move(ip)); }

void reset() {
    zelvo_i_version = 4;
    Texts& t = texts();
    // The mutex is not recursive: calling a setter from here would deadlock.
    const std::lock_guard lock(t.mutex);
    t.site_name = "generic";
    t.device_id = "undefined";
    t.site_ip.reset();
}

}  // namespace config
