#include "helpers/i_alive.h"

#include "config.h"
#include "helpers/consts.h"
#include "vorpel_helpers/log.h"

namespace helpers::i_alive {

namespace {

namespace log = vorpel_helpers::log;
using tcp_client::ErrorKind;

log::Logger& alive_log() { return log::get_logger(consts::LOG_ALIVE); }

// What the reply says, for the window to apply on its own thread: commands read the form and
// the site facts there while they build a document, so this thread changes neither.
Cycle read_reply(const communication::AliveReply& reply, const PollParams& params,
                 const std::string& ip) {
    Cycle cycle;
    cycle.parsed = true;
    cycle.form = reply.form;
    if (reply.form != 4)
        cycle.site =
            SiteFacts{reply.site.value_or("generic"), reply.device_id.value_or("undefined"), ip};
    cycle.title =
        title_for(params.app_title, reply.form, cycle.site ? cycle.site->site_name : "", ip);
    return cycle;
}

// One contact with the service. Throws what the cycle's failure handling tells apart.
Cycle contact(const PollParams& params) {
    const communication::Endpoint endpoint = params.endpoint();
    tcp_client::TcpClient client(params.canceller);
    client.connect(endpoint.ip, endpoint.port, params.timeout);
    client.send_all(params.message, params.timeout);
    const std::string data = client.receive(consts::BUFFER_SIZE, params.timeout);
    alive_log().debug("Data received from I: " + communication::to_valid_utf8(data) + ".");
    const communication::AliveReply reply = communication::read_alive_reply(data);
    Cycle cycle = read_reply(reply, params, endpoint.ip);
    cycle.alive = reply.ok();
    if (!cycle.alive)
        alive_log().warning("Server responded with \"" + communication::cut_text(reply.status) +
                            "\" instead of \"OK\".");
    return cycle;
}

}  // namespace

void record_site(const Cycle& cycle) {
    if (!cycle.site) return;
    config::set_site_name(cycle.site->site_name);
    config::set_device_id(cycle.site->device_id);
    config::set_site_ip(cycle.site->ip);
}

std::string title_for(const std::string& app_title, int form, const std::string& site,
                      const std::string& ip) {
    if (form == 4) return app_title;
    return app_title + " connected to site " + site + " at " + ip + " running ZeLVO-I v" +
           std::to_string(form);
}

void i_alive(const PollParams& params) {
    alive_log().info("Starting for ip " + params.ip + ".");
    while (params.keep_going()) {
        if (params.take_resetting()) continue;
        Cycle cycle;
        try {
            cycle = contact(params);
        } catch (const tcp_client::NetError& e) {
            if (e.kind() == ErrorKind::aborted) break;  // the program closes
            if (e.kind() == ErrorKind::refused || e.kind() == ErrorKind::reset ||
                e.kind() == ErrorKind::timed_out)
                alive_log().warning(e.what());
            else
                alive_log().error(std::string("Stopping ... ") + e.what());
        } catch (const std::exception& e) {
            // Despite its words the poll goes on: the next cycle may find the service well.
            alive_log().error(std::string("Stopping ... ") + e.what());
        }
        params.on_cycle(cycle);
        alive_log().debug("Sleeping ...");
        if (params.wait(params.period)) continue;  // woken by the close: keep_going() says no
    }
    if (params.on_end) params.on_end();
    alive_log().info("Stopping for ip " + params.ip + ".");
}

}  // namespace helpers::i_alive
