// The picture page's form-5 writer with the real receive page beside a camera page. The receive
// page is built by another change; until both are on one branch this file holds no test.
#if __has_include("modules/receive.h")

#include "modules/camera_fixture.h"
#include "modules/receive.h"

namespace {

using namespace camera_test;

class PictureWithReceiveTest : public CameraFixture {};

TEST_F(PictureWithReceiveTest, TickedReceivePagesAreServedWithTheirSourceType) {
    config::zelvo_i_version = 5;
    auto* cam = add_page("cam1");
    cam->init();
    choose_type(cam, "axis");
    auto* receive = add_page<modules::receive::ReceivePanel>("rcv1");
    receive->init();
    control<wxCheckBox>(receive, "serve_photos")->SetValue(true);
    const std::string typ = from_wx(control<wxComboBox>(receive, "typ")->GetValue());
    auto* picture = add_page<PicturePanel>("pic1");
    picture->init();
    toml::Table table = picture->to_toml();
    EXPECT_EQ(toml::write_value(table.at("default_cam_names")), R"(["cam1", "rcv1"])");
    EXPECT_EQ(toml::write_value(table.at("default_cam_types")), "[\"axis\", \"" + typ + "\"]");

    control<wxCheckBox>(receive, "serve_photos")->SetValue(false);
    table = picture->to_toml();
    EXPECT_EQ(toml::write_value(table.at("default_cam_names")), R"(["cam1"])");
}

}  // namespace

#endif
