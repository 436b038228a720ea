#pragma once
// Watches the photo viewer decode photos: which photos, on which thread, how many wait to decode
// at the same time; and can hold the first decode of a chosen photo off the GUI thread until the
// test releases it, so a test can act while a photo is being read.
#include <wx/thread.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vehicle_photos/vehicle_image.h"

namespace ovu_test {

class DecodeProbe {
  public:
    struct Decode {
        std::string path;
        bool on_gui_thread = false;
    };

    // `hold_when` picks the decode to hold (the first one it accepts off the GUI thread; the
    // GUI thread is never held, it would wait on itself).
    explicit DecodeProbe(std::function<bool(const std::string& path)> hold_when = {})
        : hold_when_(std::move(hold_when)) {
        vehicle_photos::vehicle_image::set_decode_probe(
            [this](const std::string& path) { on_decode(path); });
    }
    ~DecodeProbe() {
        release();
        vehicle_photos::vehicle_image::set_decode_probe({});
        // A thread may still be inside on_decode; it leaves once released.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return inside_ == 0; });
    }
    DecodeProbe(const DecodeProbe&) = delete;
    DecodeProbe& operator=(const DecodeProbe&) = delete;

    std::vector<Decode> decodes() const {
        std::lock_guard lock(mutex_);
        return decodes_;
    }
    // How many decodes of photos whose path holds `text`.
    int count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(
            std::count_if(decodes_.begin(), decodes_.end(),
                          [&](const Decode& d) { return d.path.find(text) != std::string::npos; }));
    }
    bool any_on_gui_thread() const {
        std::lock_guard lock(mutex_);
        return std::any_of(decodes_.begin(), decodes_.end(),
                           [](const Decode& d) { return d.on_gui_thread; });
    }
    // True while a decode is held.
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // The most decodes that were about to begin at the same time.
    int most_at_once() const {
        std::lock_guard lock(mutex_);
        return most_at_once_;
    }

  private:
    void on_decode(const std::string& path) {
        const bool gui = wxIsMainThread();
        std::unique_lock lock(mutex_);
        decodes_.push_back({path, gui});
        ++inside_;
        most_at_once_ = std::max(most_at_once_, inside_);
        if (!gui && !held_once_ && hold_when_ && hold_when_(path)) {
            held_once_ = true;
            holding_ = true;
            changed_.wait(lock, [this] { return released_; });
            holding_ = false;
        }
        --inside_;
        changed_.notify_all();
    }

    std::function<bool(const std::string&)> hold_when_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Decode> decodes_;
    int inside_ = 0;
    int most_at_once_ = 0;
    bool held_once_ = false;
    bool holding_ = false;
    bool released_ = false;
};

}  // namespace ovu_test
