#pragma once
// A sprite folder of plain coloured rectangles of chosen sizes, so that the renderer's arithmetic
// can be checked against sizes the test picks.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <map>
#include <string>

#include "support/test_paths.h"
#include "vehicle_schema/model.h"

namespace schema_test {

struct SpriteSize {
    int w, h;
};

// Sizes used unless a test writes its own.
inline const std::map<std::string, SpriteSize>& default_sprite_sizes() {
    static const std::map<std::string, SpriteSize> sizes = {
        {"CarHead", {60, 40}},           {"CarBack", {40, 40}},
        {"CarTire", {20, 20}},           {"VanHead", {60, 40}},
        {"VanBack", {40, 40}},           {"VanTire", {20, 20}},
        {"HeavyHead", {60, 40}},         {"HeavyTire", {22, 22}},
        {"LightHead", {60, 40}},         {"LightTire", {22, 22}},
        {"BusHead", {80, 50}},           {"BusBack", {40, 50}},
        {"BusTire", {24, 24}},           {"BusLink", {10, 50}},
        {"MotorHead", {30, 30}},         {"MotorBack", {30, 30}},
        {"MotorTire", {12, 12}},         {"TractorHead", {40, 40}},
        {"TractorBack", {50, 40}},       {"TractorTire", {12, 12}},
        {"UncategorizedHead", {60, 40}}, {"UncategorizedBack", {40, 40}},
        {"UncategorizedTire", {20, 20}},
    };
    return sizes;
}

// Writes every sprite into a temporary folder and points the renderer at it while it lives.
class SpriteFolder {
  public:
    SpriteFolder() {
        for (const auto& [name, size] : default_sprite_sizes()) write(name, size.w, size.h);
        vehicle_schema::set_images_path(dir_.path());
    }
    ~SpriteFolder() { vehicle_schema::set_images_path({}); }
    SpriteFolder(const SpriteFolder&) = delete;
    SpriteFolder& operator=(const SpriteFolder&) = delete;

    // An opaque rectangle of one colour (red by default, to tell it from drawn black bodies).
    void write(const std::string& name, int w, int h, unsigned char r = 200, unsigned char g = 0,
               unsigned char b = 0) {
        wxImage image(w, h, false);
        image.SetRGB(wxRect(0, 0, w, h), r, g, b);
        ASSERT_TRUE(image.SaveFile((dir_.path() / (name + ".png")).string(), wxBITMAP_TYPE_PNG));
    }

    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    ovu_test::TempDir dir_;
};

}  // namespace schema_test
