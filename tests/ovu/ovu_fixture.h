#pragma once
// A temporary program folder (with the build's resources), scripted dialogs and a record of
// what the main log receives: what every start-up test of the main window needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "helpers/consts.h"
#include "shared_ui/find_window.h"
#include "support/gui_test.h"
#include "support/test_paths.h"
#include "vehicle_photos/vehicle_image.h"
#include "vorpel_helpers/log.h"

namespace ovu_test {

// Keeps every record it receives. Worker threads log while the test reads, so readers get a
// copy taken under the capture's own lock.
class CaptureHandler : public vorpel_helpers::log::Handler {
  public:
    std::vector<vorpel_helpers::log::Record> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

  protected:
    void emit(const std::string&, const vorpel_helpers::log::Record& record) override {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<vorpel_helpers::log::Record> records_;
};

class StartupFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Resources come from the build, as in a real program folder (the module folders hold
        // the placeholder photo and the sprites); the settings files are the test's own.
        for (const char* resources : {"res", "vehicle_photos", "vehicle_schema"})
            std::filesystem::create_directory_symlink(build_dir() / resources, folder / resources);
        helpers::consts::init(folder.path());
        // The photo viewer keeps its folder from first use; each test has a program folder of
        // its own.
        vehicle_photos::vehicle_image::load(folder.path());
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        shared_ui::set_dialogs(std::move(scripted));
        auto& root = vorpel_helpers::log::get_logger();
        old_level_ = root.level();
        root.set_level(vorpel_helpers::log::DEBUG);
        root.add_handler(capture);
    }

    void TearDown() override {
        for (wxWindow* window :
             std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            window->Destroy();
        pump_events();
        auto& root = vorpel_helpers::log::get_logger();
        root.remove_handler(capture);
        root.set_level(old_level_);
        shared_ui::set_dialogs(nullptr);
        helpers::consts::init(build_dir());
    }

    std::filesystem::path conf() const { return folder / "ovu.conf"; }
    std::filesystem::path systems() const { return folder / "systems.conf"; }

    // Index of the first record whose message contains `text`, or -1.
    int logged(const std::string& text) const {
        const auto records = capture->records();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].message.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    int count_logged(int level) const {
        const auto records = capture->records();
        return static_cast<int>(std::count_if(records.begin(), records.end(),
                                              [&](const auto& r) { return r.level == level; }));
    }
    std::vector<wxString> captions() const {
        std::vector<wxString> out;
        for (const auto& m : dialogs->messages) out.push_back(m.caption);
        return out;
    }

    TempDir folder;
    ScriptedDialogs* dialogs = nullptr;
    std::shared_ptr<CaptureHandler> capture = std::make_shared<CaptureHandler>();

  private:
    int old_level_ = 0;
};

// The settings text of a start-up test: General, the built-in Cameras, Multi, Tags and Units,
// with `general` as General's body; `extra` is appended.
inline std::string ovu_conf(const std::string& general, const std::string& extra = "",
                            bool with_cameras = true) {
    std::string text = "[General]\n" + general + "\n";
    if (with_cameras) {
        text += "[Cameras]\n";
        for (const auto& [type, rules] : helpers::consts::DEFAULT_CAMERA_CONF)
            text += std::string(type) + " = " + std::string(rules) + "\n";
    }
    text +=
        "\n[Multi]\nwim-acws = 8\nwim-ads = 7\n\n[Tags]\nwim-ts = on\nwim-lane = on\n"
        "wim-acws = on\nanpr-lp = on\n\n";
    return text + extra;
}

}  // namespace ovu_test
