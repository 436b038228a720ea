#pragma once
// Module pages made on the real main window's modules notebook as the notebook makes them
// (construct, set_ancestor, label, add the tab, then init), with the module element and module
// table they write, and what they log.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dateevt.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base_test_page.h"
#include "ovu/ovu_fixture.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "vorpel_helpers/toml/document.h"
#include "vorpel_helpers/xml.h"

namespace device_pages_test {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace xml = vorpel_helpers::xml;
namespace ui = shared_ui::ui_methods;
using modules::base::Base;
using modules::base::TOMLTable;
using shared_ui::from_wx;

// One row as the user sees it: the control's kind, caption, tool tip and shown value.
struct Row {
    std::string key, caption, tool_tip, shown;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.key << ", " << r.caption << ", " << r.tool_tip << ", " << r.shown << "}";
}

class DevicePageTest : public ovu_test::StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        modules = &shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    }
    void TearDown() override {
        for (auto* logger : watched_) logger->remove_handler(capture);
        DevicePageTest::StartupFixture::TearDown();
    }
    // Page loggers write to the main log's file, not through the root logger: the test records
    // them by name (a lane panel's logger too, before the lane exists).
    void watch(const std::string& logger_name) {
        auto& logger = vorpel_helpers::log::get_logger(logger_name);
        if (std::find(watched_.begin(), watched_.end(), &logger) != watched_.end()) return;
        logger.add_handler(capture);
        watched_.push_back(&logger);
    }

    template <class Page>
    Page* add_page(const std::string& name, const std::string& label = "") {
        auto* page = new Page(modules, name);
        watch(name);
        page->set_ancestor(window);
        shared_ui::tab_labels::add_page(*modules, *page,
                                        shared_ui::to_wx(label.empty() ? name : label), false,
                                        consts::TAB_GREEN);
        return page;
    }

    // A module element as the documents read it: `name` first, then `children`.
    static xml::ElementTree element(const std::string& kind, const std::string& children) {
        return xml::ElementTree::parse_text("<module type=\"" + kind + "\"><name>m1</name>" +
                                            children + "</module>");
    }
    // The module element a page writes, as text.
    static std::string xml_of(Base* page, const std::string& kind) {
        auto doc = element(kind, "");
        page->to_xml(doc.root());
        return doc.root().to_string();
    }
    // The children the page writes after `name`, as text.
    static std::string children_of(Base* page) {
        xml::ElementTree doc("module");
        page->to_xml(doc.root());
        std::string text = doc.root().to_string();
        const std::string open = "<module>", close = "</module>";
        if (text == "<module/>") return "";
        return text.substr(open.size(), text.size() - open.size() - close.size());
    }
    static std::vector<std::string> tags_of(Base* page) {
        xml::ElementTree doc("module");
        page->to_xml(doc.root());
        std::vector<std::string> tags;
        for (const auto& child : doc.root().children()) tags.push_back(child.tag());
        return tags;
    }
    static std::string toml_of(Base* page) { return toml::write(page->to_toml()); }
    static TOMLTable table(const std::string& text) { return toml::parse(text); }

    template <class T = wxWindow>
    static T* control(wxWindow* page, const std::string& name) {
        return &shared_ui::require_window<T>(page, name);
    }
    static std::string text_of(wxWindow* page, const std::string& key) {
        return from_wx(control<wxTextCtrl>(page, key)->GetValue());
    }
    static std::string time_of(wxWindow* page, const std::string& key) {
        int h = 0, m = 0, s = 0;
        control<wxTimePickerCtrl>(page, key)->GetTime(&h, &m, &s);
        return from_wx(wxString::Format("%02d:%02d:%02d", h, m, s));
    }
    static void set_time(wxWindow* page, const std::string& key, int h, int m, int s) {
        auto* picker = control<wxTimePickerCtrl>(page, key);
        picker->SetTime(h, m, s);
        wxDateEvent changed(picker, picker->GetValue(), wxEVT_TIME_CHANGED);
        picker->GetEventHandler()->ProcessEvent(changed);
    }
    // Types into a text field as the user does: the field's validator runs.
    static void type(wxWindow* page, const std::string& key, const std::string& text) {
        control<wxTextCtrl>(page, key)->SetValue(shared_ui::to_wx(text));
    }
    // Clicks a check box: its value changes and its handler runs.
    static void click(wxWindow* scope, const std::string& name) {
        auto* box = control<wxCheckBox>(scope, name);
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    static void choose(wxWindow* page, const std::string& key, const std::string& item) {
        auto* combo = control<wxComboBox>(page, key);
        combo->SetSelection(combo->FindString(shared_ui::to_wx(item), true));
    }
    static bool is_red(wxWindow* w) { return w->GetBackgroundColour() == *wxRED; }
    static bool is_white(wxWindow* w) { return w->GetBackgroundColour() == *wxWHITE; }

    // Each setting control of a page, in creation order: key, caption, tool tip, shown value.
    static std::vector<Row> rows(Base* page) {
        std::vector<Row> out;
        for (wxWindow* box : page->GetChildren()) {
            if (dynamic_cast<wxStaticBox*>(box) == nullptr) continue;
            if (box->GetName() == consts::X0_LANES) continue;
            for (wxWindow* c : box->GetChildren()) {
                if (dynamic_cast<wxStaticText*>(c) != nullptr) continue;
                const std::string key = from_wx(c->GetName());
                Row row{key, "", from_wx(c->GetToolTipText()), ""};
                if (auto* caption = shared_ui::find_typed<wxStaticText>(box, "label_" + key)) {
                    row.caption = from_wx(caption->GetLabel());
                }
                if (dynamic_cast<wxTimePickerCtrl*>(c) != nullptr) {
                    row.shown = time_of(page, key);
                } else if (auto* check = dynamic_cast<wxCheckBox*>(c)) {
                    row.shown = check->GetValue() ? "ticked" : "unticked";
                } else if (auto* combo = dynamic_cast<wxComboBox*>(c)) {
                    row.shown = from_wx(combo->GetValue());
                    for (const wxString& item : combo->GetStrings()) {
                        row.shown += "|" + from_wx(item);
                    }
                } else if (auto* entry = dynamic_cast<wxTextEntryBase*>(c)) {
                    row.shown = from_wx(entry->GetValue());
                }
                out.push_back(row);
            }
        }
        return out;
    }
    // Captions of the group boxes of the page's first row as shown, left to right.
    static std::vector<std::string> box_order(Base* page) {
        std::vector<std::string> out;
        wxSizer* row = page->GetSizer()->GetItem(std::size_t{0})->GetSizer();
        for (wxSizerItem* item : row->GetChildren()) {
            if (auto* box = dynamic_cast<wxStaticBoxSizer*>(item->GetSizer())) {
                out.push_back(from_wx(box->GetStaticBox()->GetLabel()));
            }
        }
        return out;
    }
    // Captions of the group boxes in creation order.
    static std::vector<std::string> box_creation(Base* page) {
        std::vector<std::string> out;
        for (wxWindow* box : page->GetChildren()) {
            if (dynamic_cast<wxStaticBox*>(box) != nullptr) out.push_back(from_wx(box->GetLabel()));
        }
        return out;
    }

    ovu::ZelvoOv* window = nullptr;
    wxNotebook* modules = nullptr;

  private:
    std::vector<vorpel_helpers::log::Logger*> watched_;
};

}  // namespace device_pages_test
