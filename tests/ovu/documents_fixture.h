#pragma once
// The main window with stand-in pages for the classes whose real pages are not part of this
// build (receive, custom, camera, picture, alarm) and the real output and aggregation pages:
// what the configuration document tests share.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <set>
#include <string>

#include "config.h"
#include "helpers/consts.h"
#include "modules/aggregation.h"
#include "modules/base.h"
#include "modules/base_test_page.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/xml.h"

namespace documents_test {

namespace consts = helpers::consts;
namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;
using modules::base::Base;
using modules::base::InitArgs;
using modules::base::Keys;
using modules::base::TOMLTable;
using shared_ui::from_wx;
using shared_ui::to_wx;
using vorpel_helpers::xml::Element;
using vorpel_helpers::xml::ElementTree;

// A page with settings, lanes and lane tabs, under the class name of a real page. A receive
// stand-in refuses a module table without `type`, as the real one does.
class StandInPage : public base_test::TestPage {
  public:
    StandInPage(wxWindow* notebook, const std::string& name, std::string class_name)
        : TestPage(notebook, name, class_name == "ReceivePanel" || class_name == "CameraPanel"),
          class_name_(std::move(class_name)) {
        // The graph names new modules after the receive settings box and the camera type box.
        if (class_name_ == "ReceivePanel") {
            for (wxWindow* child : GetChildren())
                if (auto* box = dynamic_cast<wxStaticBox*>(child);
                    box != nullptr && box->GetLabel() == "Settings")
                    box->SetName(consts::NAME_REC_SET);
        } else if (class_name_ == "CameraPanel") {
            namespace ui = shared_ui::ui_methods;
            auto* box = ui::make_static_box(this, "Camera type", consts::NAME_CAM_TYPE);
            ui::add_sizers(box, {ui::make_combo_box(this, box, "Type:", consts::X_CAM_TYPE, {},
                                                    {.choices = {"axis", "hik"}, .value = 0})});
            GetSizer()->Add(box);
        }
    }
    std::string class_name() const override { return class_name_; }

  protected:
    void do_init(const InitArgs& args) override {
        if (class_name_ == "ReceivePanel" && args.data && !args.data->contains("type"))
            throw modules::base::InitError("A receive module needs a type.");
        TestPage::do_init(args);
        // A receive page offers its label to the aggregation pages made before it.
        if (class_name_ == "ReceivePanel")
            modules::aggregation::add_boss_receive_label(GetParent(), GetLabel());
    }

  private:
    std::string class_name_;
};

// A custom page: its module as free text. Form 5: TOML with `module_type`; form 4: the
// module element's children as XML. Text that does not parse fails the writers.
class StandInCustom : public Base {
  public:
    StandInCustom(wxWindow* notebook, const std::string& name) : Base(name) {
        create_window(notebook);
        text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE,
                              wxDefaultValidator, "data");
    }
    std::string class_name() const override { return "CustomPanel"; }
    wxTextCtrl* text = nullptr;

  protected:
    void do_init(const InitArgs& args) override {
        if (args.data) {
            TOMLTable table;
            if (module_type) table.append("module_type", *module_type);
            for (const auto& [key, value] : *args.data) table.set(key, value);
            text->ChangeValue(to_wx(toml::write(table)));
            downstream_modules = {args.downstream.begin(), args.downstream.end()};
        } else if (args.element) {
            std::string xml;
            for (const auto& child : args.element->children())
                if (child.tag() != consts::X0_NAME) xml += child.to_string();
            text->ChangeValue(to_wx(xml));
        }
    }
    void do_to_xml(Element module_element, const Keys&, const Keys&) override {
        const auto tree = ElementTree::parse_text("<r>" + from_wx(text->GetValue()) + "</r>");
        for (const auto& child : tree.root().children()) module_element.append_copy(child);
    }
    TOMLTable do_to_toml(const Keys&, const Keys&) override {
        return toml::parse(from_wx(text->GetValue()));
    }
};

// Stand-ins for the page classes; with `keep_real`, only for those that have no page yet.
inline void register_stand_ins(ovu::module_registry::Registry& registry, bool keep_real = false) {
    const std::set<std::string> pages = {"ReceivePanel", "CameraPanel", "PicturePanel",
                                         "AlarmPanel", "QTUPanel"};
    for (auto& [kind, page_class] : registry.module_map) {
        if (keep_real && page_class.factory) continue;
        if (page_class.name == "CustomPanel") {
            page_class.factory = [](wxWindow* book, const std::string& name) -> Base* {
                return new StandInCustom(book, name);
            };
        } else if (pages.contains(page_class.name)) {
            page_class.factory = [cls = page_class.name](wxWindow* book,
                                                         const std::string& name) -> Base* {
                return new StandInPage(book, name, cls);
            };
        }
    }
}

class DocumentsFixture : public ovu_test::StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        old_version_ = config::zelvo_i_version.load();
        config::zelvo_i_version = 5;
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        register_stand_ins(window->registry, keep_real_pages);
        add_missing_global_controls();
        pump();
    }
    void TearDown() override {
        config::zelvo_i_version = old_version_;
        StartupFixture::TearDown();
    }
    static void pump() { ovu_test::pump_events(); }

    // The Global box's channel combo and log-level box, where the layout has none yet.
    void add_missing_global_controls() {
        wxWindow* pane = shared_ui::find_window_by_name(window, consts::PANE_CONF_TOP_LEFT);
        if (shared_ui::find_window_by_name(window, consts::MAIN_CHANNEL) == nullptr)
            new wxComboBox(pane, wxID_ANY, "stable", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           0, wxDefaultValidator, consts::MAIN_CHANNEL);
        // The tests pick a channel of their own from the (read-only) list.
        auto& channel = named<wxComboBox>(consts::MAIN_CHANNEL);
        if (channel.FindString("beta", true) == wxNOT_FOUND) channel.Append("beta");
        if (shared_ui::find_window_by_name(window, consts::MAIN_LOG_LEVELS) == nullptr)
            new wxCheckBox(pane, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, consts::MAIN_LOG_LEVELS);
    }

    template <class T>
    T& named(const char* name) {
        return shared_ui::require_window<T>(window, name);
    }
    wxTextEntry& field(const char* name) { return named<wxTextEntry>(name); }
    std::string value(const char* name) { return from_wx(field(name).GetValue()); }
    wxCheckBox& reset_levels() { return named<wxCheckBox>(consts::MAIN_LOG_LEVELS); }
    wxNotebook& modules() { return named<wxNotebook>(consts::X_MODULES); }
    wxButton* make_custom() {
        return dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("Make custom", window));
    }

    // The Save and Load commands with the file chooser answered by `path`.
    void save(const std::filesystem::path& path) {
        dialogs->files.push_back(to_wx(path.string()));
        window->on_save();
        pump();
    }
    void load(const std::filesystem::path& path) {
        dialogs->files.push_back(to_wx(path.string()));
        window->on_load();
        pump();
    }

    std::vector<Base*> pages() { return ovu::module_pages::pages(*window); }
    Base& page(const std::string& name) {
        if (Base* found = ovu::module_pages::page_by_name(*window, name)) return *found;
        throw std::runtime_error("no page " + name);
    }
    std::vector<std::string> page_names() {
        std::vector<std::string> out;
        for (Base* p : pages()) out.push_back(from_wx(p->GetName()));
        return out;
    }
    std::vector<std::string> tab_texts() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            out.push_back(from_wx(modules().GetPageText(i)));
        return out;
    }
    // A page made as the New box makes it, with a label and links.
    Base& add(const std::string& kind, const std::string& name, const std::string& label = "",
              std::set<std::string> links = {}) {
        window->add_module(kind, name, std::nullopt, label);
        Base& made = page(name);
        made.downstream_modules = std::move(links);
        return made;
    }
    StandInCustom& add_custom(const std::string& name, const std::string& text) {
        auto& made = dynamic_cast<StandInCustom&>(add("cus", name));
        made.text->ChangeValue(to_wx(text));
        return made;
    }
    std::size_t boxes(const wxString& caption) {
        std::size_t n = 0;
        for (const auto& m : dialogs->messages) n += m.caption == caption ? 1 : 0;
        return n;
    }
    static const icm::TOMLDocument* doc(const icm::ConfSet& set, const std::string& name) {
        for (const auto& [conf, document] : set)
            if (conf == name) return &document;
        return nullptr;
    }
    static std::vector<std::string> conf_names(const icm::ConfSet& set) {
        std::vector<std::string> out;
        for (const auto& [name, document] : set) out.push_back(name);
        return out;
    }

    ovu::ZelvoOv* window = nullptr;
    bool keep_real_pages = false;  // set before SetUp: the real receive and custom pages

  private:
    int old_version_ = 4;
};

}  // namespace documents_test
