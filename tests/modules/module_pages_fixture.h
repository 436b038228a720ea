#pragma once
// Module pages made on the real main window's modules notebook, the way the notebook makes them:
// constructed, given the main window, labelled, added as a tab, then initialised by the test.
// Writing goes through the entry points, into a module element with its `name` child.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "base_test_page.h"
#include "config.h"
#include "modules/base.h"
#include "ovu/ovu_fixture.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "vorpel_helpers/xml.h"

namespace module_pages_test {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
using modules::base::TOMLTable;
using shared_ui::from_wx;
using shared_ui::to_wx;
using vorpel_helpers::xml::Element;
using vorpel_helpers::xml::ElementTree;

class ModulePages : public ovu_test::StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        config::zelvo_i_version = 4;
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        modules = &shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    }
    void TearDown() override {
        config::zelvo_i_version = 4;
        StartupFixture::TearDown();
    }

    template <class Page>
    Page* add_page(const std::string& name, const std::string& label = "") {
        auto* page = new Page(modules, name);
        page->set_ancestor(window);
        shared_ui::tab_labels::add_page(*modules, *page, to_wx(label.empty() ? name : label), false,
                                        consts::TAB_GREEN);
        return page;
    }

    // The module element the document writer builds around a page's elements.
    static ElementTree write_xml(modules::base::Base& page, const std::string& kind) {
        ElementTree tree("module");
        tree.root().set(consts::ATTR_TYPE, kind);
        tree.root()
            .append(consts::X0_NAME, page.name)
            .set(consts::ATTR_LABEL, from_wx(page.GetLabel()));
        page.to_xml(tree.root());
        return tree;
    }
    // The page's elements after `name`, as one text.
    static std::string written_xml(modules::base::Base& page, const std::string& kind) {
        const ElementTree tree = write_xml(page, kind);
        std::string text;
        for (const Element& child : tree.root().children()) {
            if (child.tag() != consts::X0_NAME) text += child.to_string();
        }
        return text;
    }
    static Element parse(ElementTree& holder, const std::string& text) {
        holder = ElementTree::parse_text(text);
        return holder.root();
    }
    // The keys and values of a table, one "key=value" per entry, in order; texts quoted.
    static std::string entries(const TOMLTable& table) {
        std::string text;
        for (const auto& entry : table) {
            const toml::Value& v = entry.value;
            std::string shown;
            if (v.is_string()) {
                shown = "\"" + v.as_string() + "\"";
            } else if (v.is_bool()) {
                shown = v.as_bool() ? "true" : "false";
            } else if (v.is_integer()) {
                shown = std::to_string(v.as_integer());
            } else {
                shown = "<" + std::string(toml::type_name(v.type())) + ">";
            }
            text += (text.empty() ? "" : " ") + entry.key + "=" + shown;
        }
        return text;
    }

    template <class T = wxWindow>
    T* control(wxWindow* page, const std::string& name) {
        return &shared_ui::require_window<T>(page, name);
    }
    // The user's click on a check box or choice in a combo box: value first, then the event.
    static void click(wxCheckBox* box, bool value) {
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(value ? 1 : 0);
        box->ProcessWindowEvent(event);
    }
    static void choose(wxComboBox* combo, const wxString& item) {
        combo->SetStringSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        event.SetString(item);
        event.SetInt(combo->GetSelection());
        combo->ProcessWindowEvent(event);
    }
    static void press(wxButton* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // The button with this label on `scope`, searched depth first.
    static wxButton* button(wxWindow* scope, const wxString& label) {
        for (wxWindow* child : scope->GetChildren()) {
            if (auto* b = dynamic_cast<wxButton*>(child); b != nullptr && b->GetLabel() == label) {
                return b;
            }
            if (wxButton* found = button(child, label)) return found;
        }
        return nullptr;
    }
    // Captions of the page's group boxes, in creation order.
    static std::vector<std::string> box_captions(wxWindow* page) {
        std::vector<std::string> captions;
        for (wxWindow* child : page->GetChildren()) {
            if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
                captions.push_back(from_wx(box->GetLabel()));
            }
        }
        return captions;
    }
    // Window names of the setting controls in the box of that caption, in creation order.
    static std::vector<std::string> box_controls(wxWindow* page, const std::string& caption) {
        std::vector<std::string> names;
        for (wxWindow* child : page->GetChildren()) {
            auto* box = dynamic_cast<wxStaticBox*>(child);
            if (box == nullptr || from_wx(box->GetLabel()) != caption) continue;
            for (wxWindow* control : box->GetChildren()) {
                if (dynamic_cast<wxStaticText*>(control) == nullptr &&
                    dynamic_cast<wxButton*>(control) == nullptr) {
                    names.push_back(from_wx(control->GetName()));
                }
            }
        }
        return names;
    }
    // Caption text of a control, by the control's key.
    std::string caption(wxWindow* page, const std::string& key) {
        return from_wx(control<wxStaticText>(page, "label_" + key)->GetLabel());
    }
    std::string tip(wxWindow* page, const std::string& key) {
        return from_wx(control(page, key)->GetToolTipText());
    }
    std::string text(wxWindow* page, const std::string& key) {
        return from_wx(control<wxTextCtrl>(page, key)->GetValue());
    }
    void set_text(wxWindow* page, const std::string& key, const std::string& value) {
        control<wxTextCtrl>(page, key)->SetValue(to_wx(value));
    }

    ovu::ZelvoOv* window = nullptr;
    wxNotebook* modules = nullptr;
};

}  // namespace module_pages_test
