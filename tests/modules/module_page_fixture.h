#pragma once
// Module pages on the real main window's modules notebook, made and labelled as the main
// window makes them before it calls init; the aggregation stand-in a receive page offers itself
// to. Shared by the tests of the receive and custom pages.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "config.h"
#include "helpers/consts.h"
#include "modules/aggregation.h"
#include "modules/base.h"
#include "ovu/ovu_fixture.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "vorpel_helpers/xml.h"

namespace receive_custom_test {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;
using modules::base::Base;
using modules::base::TOMLTable;
using shared_ui::from_wx;
using shared_ui::to_wx;

using modules::aggregation::AggregationPanel;

class ModulePageFixture : public ovu_test::StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        config::zelvo_i_version = 4;
        window = make_window();
        window->SetSize(1400, 900);
        modules = &shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    }
    void TearDown() override {
        config::zelvo_i_version = 4;
        StartupFixture::TearDown();
    }

    virtual ovu::ZelvoOv* make_window() {
        return new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
    }

    // Appends a page made by `make` as the main window does: ancestor, label, tab.
    template <class Page>
    Page* place(Page* page, const std::string& label = "") {
        page->set_ancestor(window);
        shared_ui::tab_labels::add_page(*modules, *page, to_wx(label.empty() ? page->name : label),
                                        false, consts::TAB_GREEN);
        modules->SendSizeEvent();
        return page;
    }
    template <class Page>
    Page* add_page(const std::string& name, const std::string& label = "") {
        return place(new Page(modules, name), label);
    }

    template <class T = wxWindow>
    T* control(wxWindow* scope, const std::string& name) {
        return &shared_ui::require_window<T>(scope, name);
    }
    std::string text_of(wxWindow* scope, const std::string& name) {
        return from_wx(control<wxTextEntryBase>(scope, name)->GetValue());
    }
    bool ticked(wxWindow* scope, const std::string& name) {
        return control<wxCheckBox>(scope, name)->GetValue();
    }
    static bool is_red(wxWindow* w) { return w->GetBackgroundColour() == *wxRED; }

    // The module element a page writes: `name` then the page's children.
    static std::string written_xml(Base* page) {
        vorpel_helpers::xml::ElementTree tree(consts::X_MODULE);
        page->to_xml(tree.root());
        return tree.root().to_string();
    }

    ovu::ZelvoOv* window = nullptr;
    wxNotebook* modules = nullptr;
};

}  // namespace receive_custom_test
