#pragma once
// Small module pages for the main window's notebook and graph tests: each bears the class name
// of a real page class and holds only the windows the notebook and graph code read.
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <set>
#include <string>

#include "helpers/consts.h"
#include "modules/base.h"
#include "ovu/module_registry.h"
#include "shared_ui/notebook.h"
#include "shared_ui/ui_methods.h"

namespace ovu_test {

class TestModulePage : public modules::base::Base {
  public:
    TestModulePage(wxWindow* notebook, const std::string& module_name, std::string class_name)
        : Base(module_name), class_name_(std::move(class_name)) {
        namespace ui = shared_ui::ui_methods;
        namespace consts = helpers::consts;
        // The window must exist before any control is made, because the controls below take this
        // page as their parent.
        create_window(notebook);
        auto* main = new wxBoxSizer(wxVERTICAL);
        // A name that matches no branch, such as "OutputPanel", gives a page with an empty sizer.
        if (class_name_ == "ReceivePanel") {
            auto* box = ui::make_static_box(this, "Settings", consts::NAME_REC_SET);
            ui::add_sizers(box, {ui::make_combo_box(this, box, "Type:", consts::X0_TYP, {},
                                                    {.choices = {"zelvo", "arh"}, .value = 0})});
            ui::add_group_boxes(main, {box});
            add_lane_notebook();
        } else if (class_name_ == "CameraPanel") {
            auto* box = ui::make_static_box(this, "Camera type", consts::NAME_CAM_TYPE);
            ui::add_sizers(box, {ui::make_combo_box(this, box, "Type:", consts::X_CAM_TYPE, {},
                                                    {.choices = {"axis", "hik"}, .value = 0})});
            ui::add_group_boxes(main, {box});
            add_lane_notebook();
        } else if (class_name_ == "AggregationPanel") {
            auto* box = ui::make_static_box(this, "Settings");
            ui::add_sizers(
                box, {ui::make_combo_box(this, box, "Boss receive:", consts::X0_BOSS_RECEIVE)});
            ui::add_group_boxes(main, {box});
        } else if (class_name_ == "PicturePanel") {
            // The text control is not put in the sizer; it belongs to the page as its child and
            // can be found by its window name.
            new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "cams");
        } else if (class_name_ == "CustomPanel") {
            new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE,
                           wxDefaultValidator, "data");
        }
        SetSizer(main);
    }
    std::string class_name() const override { return class_name_; }

  private:
    void add_lane_notebook() {
        auto* lanes = new shared_ui::Notebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                              helpers::consts::LANE_MODULES);
        auto* squares = new wxImageList(16, 16);
        // The position in the list is the image index a tab refers to: green 0, yellow 1, red 2.
        for (const wxColour& c : {*wxGREEN, *wxYELLOW, *wxRED}) {
            wxImage image(16, 16);
            image.SetRGB(wxRect(0, 0, 16, 16), c.Red(), c.Green(), c.Blue());
            squares->Add(wxBitmap(image));
        }
        // Assigning, unlike setting, hands the list to the notebook, which deletes it.
        lanes->AssignImageList(squares);
    }
    std::string class_name_;
};

// Gives the registry's classes among `classes` a factory making a test page.
inline void register_test_pages(ovu::module_registry::Registry& registry,
                                const std::set<std::string>& classes = {
                                    "ReceivePanel", "CameraPanel", "AggregationPanel",
                                    "PicturePanel", "OutputPanel", "CustomPanel"}) {
    for (auto& [kind, page_class] : registry.module_map) {
        // Classes outside the set keep the factory they had.
        if (!classes.contains(page_class.name)) continue;
        // The name is captured by value, so the factory stays usable after this loop has ended.
        page_class.factory = [class_name = page_class.name](
                                 wxWindow* notebook,
                                 const std::string& name) -> modules::base::Base* {
            return new TestModulePage(notebook, name, class_name);
        };
    }
}

}  // namespace ovu_test
