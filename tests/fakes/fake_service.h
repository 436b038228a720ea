#pragma once
// A fake of the service on 127.0.0.1: listeners for the communication, pictures and output
// ports (ephemeral unless given), a thread per connection, all joined by the destructor. It
// speaks the command protocol on the communication port, keeps one configuration (form 4 or 5)
// that `conf` replaces and `conf_request` returns, and misbehaves per command when a test asks.
// Every connection is recorded, so tests can read what the client sent and when it closed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ovu_test {

class FakeService {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Port { communication, pictures, output };

    enum class Misbehaviour {
        none,
        never_answer,         // reads the request, then keeps the connection open, silent
        close_without_reply,  // reads the request and closes
        reset_before_reply,   // reads the request and resets the connection (SO_LINGER 0)
        reset_mid_reply,      // sends half of the reply, then resets
        pieces,               // the reply in `piece_sizes` (then the rest), `delay` apart
        garbage,              // bytes that are neither XML nor UTF-8, then closes
        oversize,             // an unfinished document of `oversize_bytes`, then closes
        endless,              // an unfinished document without end, until the client leaves
        alive_oversize,       // an alive reply of more than 2048 bytes in one write
        alive_two_writes,     // the alive reply in two writes, `delay` apart
        bytes,                // `bytes` in place of the reply
    };

    struct Rule {
        Misbehaviour what = Misbehaviour::none;
        std::vector<std::size_t> piece_sizes;  // pieces: sizes of the first pieces
        std::chrono::milliseconds delay{50};
        std::size_t oversize_bytes = 100u * 1024u * 1024u;
        std::string bytes;
    };

    // What a reply says instead of the normal status: nullopt status leaves `status` out.
    struct StatusOverride {
        std::optional<std::string> status;
        std::optional<std::string> message;
    };

    struct Connection {
        Port port = Port::communication;
        Clock::time_point accepted;
        std::string raw;   // the request bytes as received
        std::string type;  // the request's type attribute, empty when unreadable
        // When the client's end of the stream was seen (half-close or close).
        std::optional<Clock::time_point> client_done;
        // When the fake's handling ended (its side closed).
        std::optional<Clock::time_point> closed;
    };

    struct Options {
        std::optional<int> communication_port;  // absent: ephemeral
        std::optional<int> pictures_port;
        std::optional<int> output_port;
        int form = 5;
        std::optional<int> alive_form;  // see set_alive_form
        std::string site = "S1";
        std::string device_id = "D1";
        std::string version = "5.3";
        // Called (on the connection's thread) with each finished connection; the program uses it.
        std::function<void(const Connection&)> on_connection;
    };

    FakeService();
    explicit FakeService(Options options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int port(Port which = Port::communication) const;
    std::string port_text(Port which = Port::communication) const;
    // A port on 127.0.0.1 whose backlog is full: connecting there times out.
    int blackhole_port();

    // Stops or restarts listening on a port: connecting is refused meanwhile.
    void set_listening(Port which, bool on);

    // ------------------------------------------------------------ what the service holds
    void set_form(int form);  // 4: XML configuration, no version; 5: configuration set
    // The form the alive replies speak when it differs from the configuration's (a service in
    // the middle of an update); nothing: the configuration's form.
    void set_alive_form(std::optional<int> form);
    void set_version(std::string version);
    void set_site(std::string site);
    void set_conf_xml(std::string conf_xml);  // a whole form-4 document, root `conf`
    void set_confs(std::vector<std::pair<std::string, std::string>> confs);
    std::string conf_xml() const;
    std::vector<std::pair<std::string, std::string>> confs() const;
    // The deletion list of the last form-5 upload: (child name, module name).
    std::vector<std::pair<std::string, std::string>> last_deletions() const;
    void set_log(const std::string& module, std::string text);
    void set_statistics(std::string report_xml);
    // Loads the configuration from tests/data/service (conf.xml, confs/*.toml).
    void load_sample_configuration();

    // ------------------------------------------------------------ misbehaviour
    // For command `type`: `count` next connections, or always when count is negative.
    void misbehave(const std::string& type, Rule rule, int count = -1);
    void misbehave(const std::string& type, Misbehaviour what, int count = -1);
    // Rules that need more than their kind.
    static Rule pieces(std::vector<std::size_t> sizes,
                       std::chrono::milliseconds delay = std::chrono::milliseconds(50));
    static Rule two_writes(std::chrono::milliseconds delay);
    static Rule oversize(std::size_t bytes);
    static Rule reply_bytes(std::string bytes);
    void set_status(const std::string& type, StatusOverride status, int count = -1);
    // conf_request replies without `conf`, or without the `global` document.
    void omit_conf(bool on);
    void omit_global(bool on);
    void clear_misbehaviour();

    // ------------------------------------------------------------ records
    std::vector<Connection> connections() const;
    std::vector<Connection> connections_of(const std::string& type) const;
    // Waits until `count` finished connections of `type` exist; false after `limit`.
    bool wait_for(const std::string& type, std::size_t count,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    void clear_records();

    // The reply bytes the fake would send now for a request (used by tests of the readers).
    std::string reply_for(const std::string& request);

    // ------------------------------------------------------------ output port (vehicle stream)
    struct StreamStep {
        std::string bytes;                   // one write
        std::chrono::milliseconds pause{0};  // after the write
    };
    // Each new output connection plays `steps`, then closes (`close_after`) or stays open until
    // the client leaves or the fake stops.
    void set_output_script(std::vector<StreamStep> steps, bool close_after = false);
    // Each new output connection sends next(0), next(1), ... `pause` apart until it gives no
    // value; a client that does not read holds the writes back.
    using StreamGenerator = std::function<std::optional<std::string>(std::size_t)>;
    void set_output_generator(StreamGenerator next, std::chrono::milliseconds pause,
                              bool close_after = false);
    // A stream that never completes a vehicle: the start of a document, then `chunk` bytes of
    // filler per write, for ever. Its connection ends when the client leaves or the fake stops.
    static StreamGenerator endless_document(std::size_t chunk = 64u * 1024u);
    // A vehicle document in the stream's form.
    static std::string vehicle_document(const std::string& ts, const std::string& lane,
                                        const std::string& site = "S1",
                                        const std::string& extra_wim = "");

    // ------------------------------------------------------------ pictures port
    // Replies to pic_request; the default one is default_picture_reply.
    using PictureReplier = std::function<std::string(const std::string& request)>;
    void set_picture_replier(PictureReplier replier);
    // Status OK and the photos of stories -max_story..+max_story of the requested time stamp,
    // each with its time marker 100 ms per story after the vehicle's time (none for an
    // unreadable time stamp).
    static std::string default_picture_reply(const std::string& request);
    // A small JPEG of ours (tests/data/photos) with a marker comment for `photo_time`, or none.
    static std::string photo(const std::optional<std::string>& photo_time, int variant = 0);
    // photo() whose frame header claims width × height: a decoder sizes its picture by that,
    // so a file of a few hundred bytes stands for a photo of any size.
    static std::string photo_of_size(int width, int height,
                                     const std::optional<std::string>& photo_time = std::nullopt);
    // The time stamp `micros` microseconds after `ts`, with `digits` fraction digits.
    static std::string shifted_time(const std::string& ts, long long micros, int digits = 3);

  private:
    struct Listener;
    struct Pending {
        Rule rule;
        int count;
    };
    struct StatusRule {
        StatusOverride status;
        int count;
    };

    void accept_loop(Listener& listener);
    void serve(int fd, Port port);
    std::string read_request(int fd, bool& client_done);
    Rule take_rule(const std::string& type);
    std::optional<StatusOverride> take_status(const std::string& type);
    std::string build_reply(const std::string& type, const std::string& request);
    void apply_upload(const std::string& request);
    void finish(Connection connection);
    bool send_bytes(int fd, std::string_view bytes);
    void hold_open(int fd, bool until_stop);
    void serve_output(int fd, Connection record);
    void serve_pictures(int fd, Connection record);
    bool pause_for(std::chrono::milliseconds pause);

    Options options_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    int blackhole_fd_ = -1;
    std::vector<int> blackhole_clients_;
    int blackhole_port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Connection> records_;
    std::map<std::string, std::vector<Pending>> rules_;
    std::map<std::string, std::vector<StatusRule>> statuses_;
    bool omit_conf_ = false;
    bool omit_global_ = false;
    std::string conf_xml_;
    std::vector<std::pair<std::string, std::string>> confs_;
    std::vector<std::pair<std::string, std::string>> deletions_;
    std::map<std::string, std::string> logs_;
    std::string statistics_;

    std::vector<StreamStep> output_steps_;
    StreamGenerator output_generator_;
    std::chrono::milliseconds output_pause_{0};
    bool output_close_after_ = false;
    PictureReplier picture_replier_;

    std::atomic<bool> stopping_{false};
    // A thread per connection; finished ones are joined as new ones start, so a long run of
    // the program does not pile them up.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex threads_mutex_;
    std::vector<Worker> threads_;
};

// Base64 of bytes (the fake's replies carry logs and reports so).
std::string encode_base64(std::string_view bytes);

}  // namespace ovu_test
